// The rule that decides what survives a background read of the library
// folder while the user saves, deletes and restores records: the list ends as
// if the read had come first and the user's changes after it.

#include "LibraryTestSupport.h"

#include "library/BackgroundRead.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::linkCode;
using testing::utc;

/// Records are named by a letter, which also fixes their id.
QUuid idOf(QChar letter)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-0000000000%1").arg(letter.unicode(), 2, 16, QLatin1Char('0')));
}

SavedCode record(QChar letter, const QString &name = {})
{
    SavedCode code = linkCode(name.isEmpty() ? QString(letter) : name, QStringLiteral("x.example"), utc("2024-01-01T00:00:00Z"));
    code.id = idOf(letter);
    return code;
}

QList<SavedCode> records(const QString &letters)
{
    QList<SavedCode> list;
    for (QChar letter : letters)
        list.append(record(letter));
    return list;
}

QString namesOf(const QList<SavedCode> &codes)
{
    QStringList names;
    for (const SavedCode &code : codes)
        names.append(code.name);
    return names.join(u' ');
}

/// One thing the user does while the read is under way, as the stores do it.
struct Op {
    enum Kind { save,
                remove,
                restore } kind;
    QChar letter;
    QString name = {}; ///< for save: the record's new name
};

/// Applies `op` to `list` the way CodeStore does, noting it in `edits` the way
/// ItemFolder does; `disk` holds the letters that have a file.
void apply(const Op &op, QList<SavedCode> &list, ReadEdits *edits, QSet<QChar> &disk)
{
    const QUuid id = idOf(op.letter);
    const auto listed = std::find_if(list.begin(), list.end(), [&](const SavedCode &c) { return c.id == id; });
    switch (op.kind) {
    case Op::save:
        if (listed != list.end())
            *listed = record(op.letter, op.name);
        else
            list.prepend(record(op.letter, op.name));
        break;
    case Op::restore:
        list.removeIf([&](const SavedCode &c) { return c.id == id; });
        list.prepend(record(op.letter));
        break;
    case Op::remove:
        list.removeIf([&](const SavedCode &c) { return c.id == id; });
        if (edits)
            edits->noteRemoved(id);
        disk.remove(op.letter);
        return;
    }
    if (edits)
        edits->noteWritten(id, disk.contains(op.letter));
    disk.insert(op.letter);
}

struct Interleaving {
    const char *what;
    QString before; ///< the list when the read begins
    QString files;  ///< what the read found, in file order
    QString onDisk; ///< the files when the user begins; the read's by default
    QList<Op> ops;  ///< what the user did before the read was in
    QString expected;
};

TEST(MergeBackgroundRead, KeepsWhatTheUserDidDuringTheRead)
{
    const QList<Interleaving> cases{
        {"nothing happens", "", "ABC", {}, {}, "A B C"},
        {"records deleted elsewhere leave the list", "ABC", "AB", {}, {}, "A B"},
        {"a saved record keeps its place and the edit", "", "ABC", {}, {{Op::save, u'B', "B2"}}, "A B2 C"},
        {"a rename of a listed record stays in place", "ABC", "ABC", {}, {{Op::save, u'A', "A2"}}, "A2 B C"},
        {"a new record goes in front", "", "ABC", {}, {{Op::save, u'N'}}, "N A B C"},
        {"new records keep the list's order", "", "ABC", {}, {{Op::save, u'N'}, {Op::save, u'M'}}, "M N A B C"},
        {"a deleted record does not come back", "", "ABC", {}, {{Op::remove, u'C'}}, "A B"},
        {"deleted and put back goes in front", "", "ABC", {}, {{Op::remove, u'B'}, {Op::restore, u'B'}}, "B A C"},
        {"saved, then deleted, is gone", "", "ABC", {}, {{Op::save, u'N'}, {Op::remove, u'N'}}, "A B C"},
        {"a new record the read already saw is not doubled", "", "NABC", "ABC", {{Op::save, u'N'}}, "N A B C"},
        {"a saved record the read missed stays, in front", "", "AC", "ABC", {{Op::save, u'B', "B2"}}, "B2 A C"},
        {"a deleted record the read saw stays gone", "ABC", "ABC", {}, {{Op::remove, u'A'}, {Op::save, u'B', "B2"}}, "B2 C"},
        {"everything at once", "", "ABC", {}, {{Op::save, u'B', "B2"}, {Op::save, u'N'}, {Op::remove, u'C'}, {Op::remove, u'A'}, {Op::restore, u'A'}}, "A N B2"},
    };
    for (const Interleaving &row : cases) {
        SCOPED_TRACE(row.what);
        QSet<QChar> disk;
        for (QChar letter : row.onDisk.isEmpty() ? row.files : row.onDisk)
            disk.insert(letter);
        QList<SavedCode> list = records(row.before);
        ReadEdits edits;
        QSet<QChar> replayDisk = disk;
        for (const Op &op : row.ops)
            apply(op, list, &edits, disk);

        const QList<SavedCode> merged = mergeBackgroundRead(records(row.files), list, edits);
        EXPECT_EQ(namesOf(merged), row.expected);
        // The same as the read coming first and the user's changes after it.
        QList<SavedCode> replayed = records(row.files);
        for (const Op &op : row.ops)
            apply(op, replayed, nullptr, replayDisk);
        EXPECT_EQ(merged, replayed);
    }
}

} // namespace
} // namespace velmora
