#include "app/DraftState.h"

#include "kit/Accessibility.h"

#include "library/CodeStore.h"

#include "content/PayloadEncoding.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace velmora {

std::optional<SavedCode> storedVersion(const QList<SavedCode> &codes, const QUuid &id)
{
    for (const SavedCode &code : codes) {
        if (code.id == id)
            return code;
    }
    return std::nullopt;
}

bool hasUnsavedChanges(const SavedCode &draft, const std::optional<SavedCode> &stored)
{
    if (!stored)
        return true;
    return stored->name != draft.name || stored->payload != draft.payload
           || stored->style != draft.style;
}

bool hasUnsavedChanges(const SavedCode &draft, const CodeStore &store)
{
    return hasUnsavedChanges(draft, storedVersion(store.codes(), draft.id)) || !store.isStored(draft.id);
}

bool holdsUnsavedWork(const SavedCode &draft, const CodeStore &store)
{
    if (storedVersion(store.codes(), draft.id))
        return hasUnsavedChanges(draft, store);
    // A new code that was never given content has nothing to lose.
    return !encodedText(draft.payload).isEmpty();
}

QString draftTitle(const SavedCode &draft)
{
    // An unnamed code is titled by its content, which may be pages of text:
    // the window title, the prompts and what a screen reader reads take one
    // short line of it.
    return elidedLine(draft.effectiveName());
}

QString firstGraphemes(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int kept = 0;
    while (kept < count) {
        if (finder.toNextBoundary() < 0)
            return text;
        ++kept;
    }
    return text.left(finder.position());
}

QString defaultExportFileName(const SavedCode &draft)
{
    // Characters that file systems or file managers on some platform refuse
    // in a name; the slash above all would turn the name into a path.
    static const QString separators = QStringLiteral("/\\:?%*|\"<>");
    QString name = draftTitle(draft).trimmed();
    for (QChar &c : name) {
        if (separators.contains(c))
            c = QLatin1Char('-');
    }
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    name.replace(whiteSpace, QStringLiteral(" "));
    name = firstGraphemes(name.trimmed(), 60);
    if (name.isEmpty())
        return QCoreApplication::translate("DraftState", "QR Code", "Default export filename");
    return name;
}

SaveStatus saveStatus(bool inLibrary, bool hasChanges)
{
    if (!inLibrary)
        return SaveStatus::notSavedYet;
    return hasChanges ? SaveStatus::unsavedChanges : SaveStatus::saved;
}

QString saveStatusText(SaveStatus status)
{
    switch (status) {
    case SaveStatus::notSavedYet:
        return QCoreApplication::translate("DraftState", "Not saved yet");
    case SaveStatus::unsavedChanges:
        return QCoreApplication::translate("DraftState", "Unsaved changes");
    case SaveStatus::saved:
        return QCoreApplication::translate("DraftState", "Saved");
    }
    return {};
}

bool showsActionBar(bool hasMatrix, bool inLibrary, bool hasChanges)
{
    return hasChanges && (hasMatrix || inLibrary);
}

} // namespace velmora
