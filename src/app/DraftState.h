#pragma once

// What the window and the editor pane derive from the draft and its stored
// copy: whether there are unsaved changes, the save-state line, when the
// action bar shows, the title and the default export file name. All pure.

#include "library/SavedCode.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace velmora {

/// The first code in `codes` whose id is `id`; nothing when there is none.
std::optional<SavedCode> storedVersion(const QList<SavedCode> &codes, const QUuid &id);

/// True when `draft` differs from `stored` in name, payload or style, or when
/// there is no stored version. Ids and time stamps are not compared.
bool hasUnsavedChanges(const SavedCode &draft, const std::optional<SavedCode> &stored);

class CodeStore;

/// As above against `store`'s copy, and also true while the store could not
/// write that copy: a failed save is still unsaved work.
bool hasUnsavedChanges(const SavedCode &draft, const CodeStore &store);

/// True when leaving `draft` would lose work: a code the library holds,
/// edited (or whose last write failed), or any code with content that the
/// library does not hold, however it reached the window (typed, dropped,
/// handed over, opened from a file). The one rule for every way of leaving.
bool holdsUnsavedWork(const SavedCode &draft, const CodeStore &store);

/// The draft's name without surrounding white space and line breaks, or its
/// payload summary when that is empty. Never empty.
QString draftTitle(const SavedCode &draft);

/// The name the save dialog and the share file use: the title with each of
/// / \ : ? % * | " < > turned into "-", white-space runs collapsed to one
/// space, trimmed and cut to 60 user-perceived characters; the localised
/// "QR Code" when nothing is left. Never empty, never contains a slash.
QString defaultExportFileName(const SavedCode &draft);

/// `text` cut to its first `count` grapheme clusters (whole when shorter).
QString firstGraphemes(const QString &text, int count);

/// Where the draft stands against the library.
enum class SaveStatus {
    notSavedYet,    ///< no stored version
    unsavedChanges, ///< stored, and the draft differs
    saved,          ///< stored and equal
};

SaveStatus saveStatus(bool inLibrary, bool hasChanges);

/// Localised "Not saved yet", "Unsaved changes" or "Saved".
QString saveStatusText(SaveStatus status);

/// The action bar shows while there is something to save or discard: a
/// matrix with changes, or a stored code with changes.
bool showsActionBar(bool hasMatrix, bool inLibrary, bool hasChanges);

} // namespace velmora
