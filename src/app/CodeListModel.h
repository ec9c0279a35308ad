#pragma once

// The library list: the code store's codes matching the search text, newest
// update first, one row per code. It follows the store, so a save, delete or
// reload elsewhere shows up at once.

#include "widgets/ThumbnailCache.h"
#include "library/SavedCode.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace velmora {

class CodeStore;

/// The row title of `code`: its name without surrounding white space and
/// line breaks, or its payload's summary when that leaves nothing.
QString rowTitle(const SavedCode &code);

class CodeListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, ///< QUuid of the row's code
        KindTitleRole,             ///< QString, e.g. "Wi-Fi"
        KindSymbolRole,            ///< QString symbol name, e.g. "wifi"
        ThumbnailKeyRole,          ///< ThumbnailKey of the row's code
    };

    /// Rows over `store`'s codes; a null store gives no rows.
    explicit CodeListModel(CodeStore *store, QObject *parent = nullptr);

    /// The search text as given (empty shows every code).
    QString query() const { return m_query; }
    /// Filters again with `query`; nothing happens when it is equal.
    void setQuery(const QString &query);

    /// True when the store holds no codes at all, whatever the search.
    bool libraryIsEmpty() const;

    /// The code of row `row` (0 ≤ row < rowCount()).
    const SavedCode &codeAt(int row) const;
    /// The row showing the code with `id`; nothing when it is not listed.
    std::optional<int> rowOf(const QUuid &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    /// DisplayRole gives rowTitle; ToolTipRole the same as escaped rich text
    /// (so markup-like names show as typed); AccessibleTextRole adds the
    /// kind; the Role values as described there.
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void refresh();

    QPointer<CodeStore> m_store;
    QString m_query;
    QList<SavedCode> m_rows;
    // Encoded texts are worked out only for rows that are painted.
    mutable std::vector<std::optional<ThumbnailKey>> m_keys;
};

} // namespace velmora
