/*
 * Keeps a copy of the store's codes that match the search text as list rows and serves them to
 * item views through roles. Every rebuild goes through refresh, which the constructor, setQuery
 * and each codesChanged signal of the store call. refresh compares the new list with the old one.
 * When the ids line up it reports only the changed rows; otherwise it resets the whole model.
 * Thumbnail keys sit in a parallel vector of the same length as the rows. data() fills that vector
 * lazily, and refresh clears a row's slot when its code changes.
 */
#include "app/CodeListModel.h"

#include "kit/Accessibility.h"

#include "content/PayloadEncoding.h"
#include "content/PayloadSummary.h"
#include "content/PayloadKind.h"
#include "library/CodeStore.h"

#include <algorithm>

namespace velmora {

// A name made only of spaces or line breaks counts as no name, so such a code is listed under its
// payload summary.
QString rowTitle(const SavedCode &code)
{
    // QString::trimmed drops every white-space character, line breaks included.
    const QString name = code.name.trimmed();
    return name.isEmpty() ? summary(code.payload) : name;
}

CodeListModel::CodeListModel(CodeStore *store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    // With a null store no connection is made, and refresh yields an empty list.
    if (store)
        connect(store, &CodeStore::codesChanged, this, &CodeListModel::refresh);
    refresh();
}

void CodeListModel::setQuery(const QString &query)
{
    // An equal query returns early, so it triggers no refresh and no model signals.
    if (query == m_query)
        return;
    m_query = query;
    refresh();
}

bool CodeListModel::libraryIsEmpty() const
{
    return !m_store || m_store->codes().isEmpty();
}

const SavedCode &CodeListModel::codeAt(int row) const
{
    Q_ASSERT(row >= 0 && row < m_rows.size());
    return m_rows.at(row);
}

std::optional<int> CodeListModel::rowOf(const QUuid &id) const
{
    // This is a linear search. It gives nothing when the current filter hides the code, even if
    // the store holds it.
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).id == id)
            return static_cast<int>(row);
    }
    return std::nullopt;
}

int CodeListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has children only under the invalid root index; any valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant CodeListModel::data(const QModelIndex &index, int role) const
{
    // Indexes from another model, out of range, or with a parent are rejected, so the row read
    // below is in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SavedCode &code = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return rowTitle(code);
    case Qt::ToolTipRole:
        // A tool tip that looks like markup is shown as rich text; wrapping the
        // escaped title keeps a name such as "<b>Menu</b>" exactly as typed.
        return QStringLiteral("<p style=\"white-space:pre\">%1</p>")
            .arg(rowTitle(code).toHtmlEscaped());
    case Qt::AccessibleTextRole:
        // The title is passed through elidedLine and followed by the kind, e.g. "Home network,
        // Wi-Fi".
        return tr("%1, %2").arg(elidedLine(rowTitle(code)), title(code.payload.kind));
    case IdRole:
        return code.id;
    case KindTitleRole:
        return title(code.payload.kind);
    case KindSymbolRole:
        return symbolName(code.payload.kind);
    case ThumbnailKeyRole: {
        // m_keys holds one slot per row, because refresh keeps both sizes equal. A key is computed
        // the first time its row is asked for and reused after that, which is why m_keys is
        // mutable in a const method.
        std::optional<ThumbnailKey> &key = m_keys[static_cast<std::size_t>(index.row())];
        if (!key)
            key = thumbnailKey(code);
        return QVariant::fromValue(*key);
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> CodeListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "codeId");
    names.insert(KindTitleRole, "kindTitle");
    names.insert(KindSymbolRole, "kindSymbol");
    names.insert(ThumbnailKeyRole, "thumbnailKey");
    return names;
}

void CodeListModel::refresh()
{
    // Identical rows emit no signal at all.
    QList<SavedCode> rows = m_store ? m_store->filtered(m_query) : QList<SavedCode>();
    if (rows == m_rows)
        return;
    // Only ids are compared, position by position. Lists of different lengths count as unequal, so
    // an added or removed code falls through to the reset.
    const bool sameOrder = std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), m_rows.cend(),
                                      [](const SavedCode &a, const SavedCode &b) { return a.id == b.id; });
    if (sameOrder) {
        // Same codes in the same places (a reload that changed some content):
        // update those rows and keep the view's selection and scroll position.
        int first = -1;
        int last = -1;
        // Because the lists differ while the ids match, at least one row differs, so first is set
        // before the emit. Only differing rows lose their cached key. first and last bound one
        // range, e.g. changes at rows 2 and 5 report rows 2 to 5.
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (rows.at(row) == m_rows.at(row))
                continue;
            m_keys[static_cast<std::size_t>(row)].reset();
            first = first < 0 ? static_cast<int>(row) : first;
            last = static_cast<int>(row);
        }
        m_rows = std::move(rows);
        emit dataChanged(index(first), index(last));
        return;
    }
    // Any other change resets the model. The key cache is rebuilt at the new row count with every
    // slot empty.
    beginResetModel();
    m_rows = std::move(rows);
    m_keys.assign(static_cast<std::size_t>(m_rows.size()), std::nullopt);
    endResetModel();
}

} // namespace velmora
