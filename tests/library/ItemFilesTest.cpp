/*
 * Exercises the record files behind the library: loading a folder of records, writing one record
 * so a failure keeps the old file, deleting, migrating between folders, and unescaping slashes in
 * encoded JSON. Each test writes records into a QTemporaryDir through the shared helpers. It then
 * checks both what the library functions return and what is left on disk, byte for byte where it
 * matters. File names come from itemFileName with the record's id and its type's extension, and
 * pathOf wraps this for SavedCode. withReplaced derives malformed variants of one good encoding,
 * so each row breaks exactly one rule.
 */
#include "FailingWrites.h"
#include "LibraryTestSupport.h"

#include "library/ItemFiles.h"
#include "library/SavedCode.h"
#include "library/SavedStyle.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace velmora {
namespace {

using testing::entries;
using testing::linkCode;
using testing::readBytes;
using testing::utc;
using testing::writeBytes;

// Path where a SavedCode with this id lives in folder; only SavedCode's extension is used, so it
// suits code records alone.
QString pathOf(const QString &folder, const QUuid &id)
{
    return QDir(folder).filePath(itemFileName(id, SavedCode::fileExtension));
}

// Edits the first occurrence of from in a copy of bytes; the EXPECT names the pattern when the
// encoding no longer contains it, so a row meant to be malformed is not quietly a copy of the good
// file.
QByteArray withReplaced(QByteArray bytes, const char *from, const char *to)
{
    const qsizetype at = bytes.indexOf(from);
    EXPECT_GE(at, 0) << from;
    return bytes.replace(at, qsizetype(qstrlen(from)), to);
}

TEST(ItemFiles, LoadingSkipsWhatItCannotReadAndTouchesNothing)
{
    QTemporaryDir folder;
    const SavedCode first = linkCode(QStringLiteral("First"), QStringLiteral("a.example"), utc("2024-01-01T00:00:00Z"));
    const SavedCode second = linkCode(QStringLiteral("Second"), QStringLiteral("b.example"), utc("2024-01-02T00:00:00Z"));
    ASSERT_FALSE(writeItem(first, folder.path()));
    ASSERT_FALSE(writeItem(second, folder.path()));
    // The hidden record's bytes; the edits below depend on the encoder's exact spacing, e.g.
    // "name" : "Hidden", with a space on each side of the colon.
    const QByteArray good = *encodeItem(linkCode(QStringLiteral("Hidden"), {}, utc("2024-01-03T00:00:00Z")));

    struct Row {
        const char *file;
        QByteArray bytes;
        bool loads;
    };
    // Only the leading-dot file holds a record that loading should return, so hidden names are not
    // skipped; each other entry breaks one rule: a missing field, a fractional timestamp, an
    // unknown kind, a wrongly typed field, bad base64, cut bytes, no bytes, an extension in other
    // case, a suffix after the extension, or the style extension.
    const Row rows[] = {
        {".hidden.velmoracode", good, true},
        {"no-name.velmoracode", withReplaced(good, "\"name\" : \"Hidden\",", ""), false},
        {"fraction.velmoracode", withReplaced(good, "2024-01-03T00:00:00Z", "2024-01-03T00:00:00.5Z"), false},
        {"kind.velmoracode", withReplaced(good, "\"kind\" : \"link\"", "\"kind\" : \"fax\""), false},
        {"type.velmoracode", withReplaced(good, "\"isHidden\" : false", "\"isHidden\" : \"no\""), false},
        {"base64.velmoracode", withReplaced(good, "\"logoCornerRadius\"", "\"logoData\" : \"%%%\",\n    \"logoCornerRadius\""), false},
        {"truncated.velmoracode", good.left(good.size() / 2), false},
        {"empty.velmoracode", QByteArray(), false},
        {"upper.VELMORACODE", good, false},
        {"placeholder.velmoracode.icloud", good, false},
        {"style.velmorastyle", good, false},
    };
    for (const Row &row : rows)
        ASSERT_TRUE(writeBytes(folder.filePath(QLatin1String(row.file)), row.bytes));
    // A directory carrying the record extension must be passed over, not read as a file.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.velmoracode")));

    // Snapshot of every entry and its bytes, so the test can show that loading renames, deletes
    // and rewrites nothing.
    const QStringList before = entries(folder.path());
    QList<QByteArray> contents;
    for (const QString &name : before)
        contents.append(readBytes(folder.filePath(name)));

    // Three records come back: the two written normally and the hidden one; names are sorted
    // because load order is not asserted.
    const QList<SavedCode> loaded = loadItems<SavedCode>(folder.path());
    QStringList names;
    for (const SavedCode &code : loaded)
        names.append(code.name);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("First"), QStringLiteral("Hidden"), QStringLiteral("Second")}));

    EXPECT_EQ(entries(folder.path()), before);
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(readBytes(folder.filePath(before[i])), contents[i]) << before[i].toStdString();

    // A folder that does not exist loads as an empty list.
    EXPECT_TRUE(loadItems<SavedCode>(folder.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(ItemFiles, APipeNamedLikeARecordNeverBlocksLoading)
{
    QTemporaryDir folder;
    const SavedCode code = linkCode(QStringLiteral("Real"), QStringLiteral("r.example"), utc("2024-01-01T00:00:00Z"));
    ASSERT_FALSE(writeItem(code, folder.path()));
    // Makes a named pipe with the record extension; blockedSomebody then tells whether loading was
    // left waiting on it.
    testing::PipeWatchdog pipe(folder.filePath(QStringLiteral("pipe.velmoracode")));
    ASSERT_TRUE(pipe.made());

    const QList<SavedCode> loaded = loadItems<SavedCode>(folder.path());
    EXPECT_FALSE(pipe.blockedSomebody());
    // The pipe yields no record; only the real one loads, equal to what was written.
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first(), code);
}

TEST(ItemFiles, IdentityComesFromTheFileNotItsName)
{
    QTemporaryDir folder;
    const SavedCode code = linkCode(QStringLiteral("Moved"), QStringLiteral("c.example"), utc("2024-01-01T00:00:00Z"));
    // A file name built from a fresh id unrelated to code.id, so the name and the content
    // disagree.
    const QString otherName = itemFileName(QUuid::createUuid(), SavedCode::fileExtension);
    ASSERT_TRUE(writeBytes(folder.filePath(otherName), *encodeItem(code)));

    const QList<SavedCode> once = loadItems<SavedCode>(folder.path());
    ASSERT_EQ(once.size(), 1);
    // The loaded id is the one inside the bytes, not the one in the file name.
    EXPECT_EQ(once.first().id, code.id);

    // Saving it writes the file named by its own id beside the other one.
    ASSERT_FALSE(writeItem(once.first(), folder.path()));
    // The misnamed copy stays in place, so the folder now holds two files with the same content.
    EXPECT_EQ(entries(folder.path()).size(), 2);
    const QList<SavedCode> twice = loadItems<SavedCode>(folder.path());
    ASSERT_EQ(twice.size(), 2);
    // Both files decode to the same record, so loading returns it twice.
    EXPECT_EQ(twice.at(0), twice.at(1));
}

TEST(ItemFiles, AFailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir folder;
    SavedCode code = linkCode(QStringLiteral("Before"), QStringLiteral("d.example"), utc("2024-01-01T00:00:00Z"));
    ASSERT_FALSE(writeItem(code, folder.path()));
    // Bytes of the saved version, to compare after the failing write.
    const QByteArray before = readBytes(pathOf(folder.path(), code.id));

    code.name = QStringLiteral("After");
    std::optional<WriteError> error;
    {
        // Writes into the folder are made to fail only while this object lives; the error is kept
        // to check after the block.
        testing::FailingWrites failing(folder.path());
        error = writeItem(code, folder.path());
    }
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->message.isEmpty());
    EXPECT_EQ(readBytes(pathOf(folder.path(), code.id)), before);
    EXPECT_EQ(entries(folder.path()).size(), 1); // no temporary file left behind

    // A writable folder takes the new content, keeping the file's permissions.
    QFile::setPermissions(pathOf(folder.path(), code.id), QFile::ReadOwner | QFile::WriteOwner);
    // The file now has owner read and write only, and the rewrite must carry those same bits over
    // to the replacement.
    ASSERT_FALSE(writeItem(code, folder.path()));
    EXPECT_EQ(readItem<SavedCode>(code.id, folder.path())->name, QStringLiteral("After"));
    // ReadUser and WriteUser appear because Qt also reports the running user's access, and the
    // test user owns the file.
    EXPECT_EQ(QFile::permissions(pathOf(folder.path(), code.id)), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // A target folder that does not exist makes writeItem report an error.
    EXPECT_TRUE(writeItem(code, folder.filePath(QStringLiteral("missing"))));
}

TEST(ItemFiles, WritesNeedNoSharedLockFolder)
{
    // No runtime directory, and the lock folder in the temporary directory is
    // open to everybody (as if another user had made it first).
    QTemporaryDir folder;
    QTemporaryDir temp;
    // Named with the real user id inside the temporary directory that TMPDIR will name below.
    const QString planted = temp.filePath(QStringLiteral("velmora-locks-%1").arg(::getuid()));
    ASSERT_TRUE(QDir().mkpath(planted));
    // 0x7777 sets every read, write and execute flag Qt has for owner, user, group and others.
    ASSERT_TRUE(QFile::setPermissions(planted, QFile::Permissions(0x7777)));
    // Keeps an unset variable distinct from one set to empty, so restore puts back exactly what
    // was there.
    const auto saved = [](const char *name) { return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt; };
    const auto restore = [](const char *name, const std::optional<QByteArray> &value) {
        value ? qputenv(name, *value) : qunsetenv(name);
    };
    const auto runtime = saved("XDG_RUNTIME_DIR");
    const auto tmp = saved("TMPDIR");
    // With no runtime directory and TMPDIR at the planted folder's parent, any use of a lock
    // folder there would leave entries in planted.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));

    const SavedCode code = linkCode(QStringLiteral("Saved"), QStringLiteral("s.example"), utc("2024-01-01T00:00:00Z"));
    const auto written = writeItem(code, folder.path());
    const auto removed = deleteItem<SavedCode>(code.id, folder.path());

    // The environment is restored before the checks, so later tests see it whatever these report.
    restore("XDG_RUNTIME_DIR", runtime);
    restore("TMPDIR", tmp);
    // The message is streamed only when the check fails, which is exactly when the optional holds
    // an error.
    EXPECT_FALSE(written) << written->message.toStdString();
    EXPECT_FALSE(removed) << removed->message.toStdString();
    EXPECT_TRUE(entries(folder.path()).isEmpty());
    EXPECT_TRUE(entries(planted).isEmpty()); // nothing of ours in a folder others can write
}

TEST(ItemFiles, DeleteRemovesTheFileAndToleratesAbsence)
{
    QTemporaryDir folder;
    const SavedStyle style;
    ASSERT_FALSE(writeItem(style, folder.path()));
    // The first delete removes the file; the second finds nothing and still reports no error.
    EXPECT_FALSE(deleteItem<SavedStyle>(style.id, folder.path()));
    EXPECT_TRUE(entries(folder.path()).isEmpty());
    EXPECT_FALSE(deleteItem<SavedStyle>(style.id, folder.path()));

    // A path that cannot be unlinked reports the system's error.
    const QUuid blocked = QUuid::createUuid();
    // A non-empty directory at the record's path cannot be unlinked, so the delete must fail.
    ASSERT_TRUE(QDir(folder.path()).mkpath(itemFileName(blocked, SavedStyle::fileExtension) + QStringLiteral("/inner")));
    const auto error = deleteItem<SavedStyle>(blocked, folder.path());
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->message.isEmpty());
}

TEST(ItemFiles, MigrationKeepsTheNewerCopyAndLosesNothing)
{
    QTemporaryDir source;
    QTemporaryDir target;
    const QDateTime older = utc("2024-01-01T00:00:00Z");
    const QDateTime newer = utc("2024-06-01T00:00:00Z");

    // One id per row: the copy in the source, the copy in the target, and which one the target
    // must hold afterwards.
    struct Row {
        const char *name;
        std::optional<QDateTime> sourceTime; ///< nothing: not in the source
        std::optional<QDateTime> targetTime; ///< nothing: not in the target
        bool targetUnreadable;
        const char *expectedInTarget; ///< "source", "target" or "unreadable"
        bool sourceFileStays;
    };
    // A tie keeps the target's copy; an unreadable target copy is left alone and the source file
    // is kept, so nothing is lost.
    const Row rows[] = {
        {"only local", older, std::nullopt, false, "source", false},
        {"local newer", newer, older, false, "source", false},
        {"synced newer", older, newer, false, "target", false},
        {"tie", older, older, false, "target", false},
        {"synced copy unreadable", newer, std::nullopt, true, "unreadable", true},
    };
    QList<QUuid> ids;
    for (const Row &row : rows) {
        const QUuid id = QUuid::createUuid();
        ids.append(id);
        if (row.sourceTime) {
            SavedCode local = linkCode(QStringLiteral("source"), QString::fromLatin1(row.name), *row.sourceTime);
            local.id = id;
            ASSERT_FALSE(writeItem(local, source.path()));
        }
        if (row.targetTime) {
            SavedCode synced = linkCode(QStringLiteral("target"), QString::fromLatin1(row.name), *row.targetTime);
            synced.id = id;
            ASSERT_FALSE(writeItem(synced, target.path()));
        }
        if (row.targetUnreadable) {
            // Overwrites the target file for this row's id with bytes that do not parse.
            ASSERT_TRUE(writeBytes(pathOf(target.path(), id), "{ not yet downloaded"));
        }
    }
    // A source file that does not decode must stay where it is.
    ASSERT_TRUE(writeBytes(source.filePath(QStringLiteral("broken.velmoracode")), "{}"));

    migrateItems<SavedCode>(source.path(), target.path());

    for (qsizetype i = 0; i < ids.size(); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.name);
        const auto kept = readItem<SavedCode>(ids[i], target.path());
        // For the unreadable row the record cannot be read, yet its file must still exist.
        if (QByteArray(row.expectedInTarget) == "unreadable") {
            EXPECT_FALSE(kept);
            EXPECT_TRUE(QFileInfo::exists(pathOf(target.path(), ids[i])));
        } else {
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->name, QString::fromLatin1(row.expectedInTarget));
        }
        // Source files are removed once their record is settled in the target, except where the
        // target copy was unreadable.
        EXPECT_EQ(QFileInfo::exists(pathOf(source.path(), ids[i])), row.sourceFileStays);
    }
    EXPECT_TRUE(QFileInfo::exists(source.filePath(QStringLiteral("broken.velmoracode"))));

    // Migrating a folder onto itself changes nothing.
    const QStringList before = entries(target.path());
    // "/." names the same folder by a different path; migrating must recognise this and neither
    // delete nor rewrite anything.
    migrateItems<SavedCode>(target.path(), target.path() + QStringLiteral("/."));
    EXPECT_EQ(entries(target.path()), before);
}

} // namespace
} // namespace velmora

// Outside the velmora namespaces, so withPlainSlashes is named in full.
TEST(ItemFiles, EscapedSlashesAreUnescapedOnlyWhereTheyAreEscapes)
{
    // Each row: an input, and the bytes expected once escaped slashes become plain.
    struct Row {
        const char *name;
        QByteArray json;
        QByteArray plain;
    } rows[] = {
        {"no escapes", R"({"url" : "https://a.example/x"})", R"({"url" : "https://a.example/x"})"},
        {"escaped slashes", R"({"url" : "https:\/\/a.example\/x"})", R"({"url" : "https://a.example/x"})"},
        {"escaped backslash before a slash", R"({"p" : "a\\/b"})", R"({"p" : "a\\/b"})"},
        {"escaped backslash then escaped slash", R"({"p" : "a\\\/b"})", R"({"p" : "a\\/b"})"},
        {"other escapes kept", R"({"p" : "\"\n\u00e9\/"})", R"({"p" : "\"\n\u00e9/"})"},
        {"trailing backslash", "\"a\\/\\", "\"a/\\"},
    };
    // A backslash escapes the next byte, so in a\\\/b the first pair is an escaped backslash and
    // the \/ after it becomes /, giving a\\/b; in a\\/b the slash follows an escaped backslash and
    // stays; a lone trailing backslash is copied as is.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(velmora::withPlainSlashes(row.json), row.plain);
        // Whatever the JSON reader makes of the one, it makes of the other.
        EXPECT_EQ(QJsonDocument::fromJson(velmora::withPlainSlashes(row.json)),
                  QJsonDocument::fromJson(row.json));
    }
}
