#pragma once

// Reading a library folder in the background while the user goes on working:
// the rule that decides what of the read and what of the user's changes ends
// in the list, and the one thread those reads run on.

#include "library/LibraryItem.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>

class QThreadPool;

namespace velmora {

/// What the store did to its records while a background read was under way.
struct ReadEdits {
    QSet<QUuid> edited;  ///< written during the read: the list's copy wins
    QSet<QUuid> removed; ///< deleted during the read: the read's copy is dropped
    QSet<QUuid> added;   ///< written where no file was: in front, in the list's order

    /// A record's file was written; `hadFile` tells whether one was there before.
    void noteWritten(const QUuid &id, bool hadFile);
    /// A record was taken out of the list and its file deleted.
    void noteRemoved(const QUuid &id);

    bool operator==(const ReadEdits &) const = default;
};

/// The list once a background read is in: as if the read had come first and
/// the edits after it. Records added since the read began stay in front in
/// the list's order (so do edited ones the read did not see); the others take
/// their place in file order, the list's copy winning for those edited
/// meanwhile; a record deleted meanwhile does not come back.
/// Defined for SavedCode and SavedStyle.
template <LibraryItem Item>
QList<Item> mergeBackgroundRead(QList<Item> files, const QList<Item> &list, const ReadEdits &edits);

/// The thread background reads run on: one, since reading a large library
/// on every core would take the core the window needs while it starts.
QThreadPool *libraryReaderPool();

/// For tests: `hold` runs on the reader thread after each background read
/// has read its folder and before the result goes back to the store, so a
/// test can change the folder while a read is open. Empty to run none.
void setBackgroundReadHold(std::function<void()> hold);
/// Runs the hold set by setBackgroundReadHold, if any.
void runBackgroundReadHold();

} // namespace velmora
