/*
 * Tests writeFileAtomically and privateFolder on POSIX files, reading modes with lstat through
 * modeOf. Each write uses either recordWrite or exportWrite: a record replaces a symbolic link
 * with a private file, while an export writes through the link to its target and keeps the
 * target's mode without set-id bits. A write returns an optional error, empty on success, and a
 * failed write returns the system error for its errno. The umask test sets 022 and puts the
 * previous mask back at its end.
 */
#include "base/AtomicFile.h"
#include "support/FileBytes.h"
#include "base/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmora;

namespace {

using test::readBytes;
using test::writeBytes;

unsigned modeOf(const QString &path)
{
    struct stat info {};
    // lstat reports a symbolic link's own mode, not its target's; only permission and set-id bits
    // are kept, and 0 means the path could not be read.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

TEST(AtomicFile, RecordsReplaceALinkAndExportsWriteThroughIt)
{
    struct Case {
        const char *name;
        AtomicWriteOptions options;
        bool linkStays;
    };
    const Case cases[] = {
        {"record", recordWrite, false},
        {"export", exportWrite, true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target"));
        const QString link = dir.filePath(QStringLiteral("link"));
        ASSERT_TRUE(writeBytes(target, "old"));
        // 06640 is 0640 plus the set-user-ID and set-group-ID bits, so the export case can check
        // those bits are dropped.
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 06640), 0);
        ASSERT_TRUE(QFile::link(target, link));

        // Success returns no error, hence ASSERT_FALSE.
        ASSERT_FALSE(writeFileAtomically(link, "new", row.options));
        EXPECT_EQ(QFileInfo(link).isSymLink(), row.linkStays);
        EXPECT_EQ(readBytes(link), QByteArray("new"));
        EXPECT_EQ(readBytes(target), row.linkStays ? QByteArray("new") : QByteArray("old"));
        if (row.linkStays) {
            EXPECT_EQ(modeOf(target), 0640u) << "keeps its mode, without the set-id bits";
        }
        // Only target and link remain, hidden files counted, so no temporary file is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
            << "no temporary left behind";

        // A failed write says why and leaves the old file whole.
        const auto error = writeFileAtomically(dir.filePath(QStringLiteral("missing/file")), "x", row.options);
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, systemWriteError(ENOENT));
    }
}

TEST(PrivateFolder, ClosesAFolderOthersMayReadAndRefusesOneTheyMayWrite)
{
    struct Case {
        unsigned mode;
        bool usable;
    };
    // Folders that group or others may only read (0750, 0755) are closed to 0700; any write bit
    // for group or others (0770, 0703, 0777) refuses the folder and leaves its mode unchanged.
    const Case cases[] = {{0700, true}, {0750, true}, {0755, true}, {0770, false}, {0703, false}, {0777, false}};
    for (const Case &row : cases) {
        SCOPED_TRACE(row.mode);
        QTemporaryDir base;
        const QString path = base.filePath(QStringLiteral("private"));
        ASSERT_TRUE(QDir().mkdir(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), row.mode), 0);
        EXPECT_EQ(privateFolder(base.path(), QStringLiteral("private")).has_value(), row.usable);
        EXPECT_EQ(modeOf(path), row.usable ? 0700u : row.mode);
    }
}

TEST(AtomicFile, RecordsArePrivateAndExportsFollowTheUmask)
{
    QTemporaryDir dir;
    // umask returns the previous mask, which is restored at the end.
    const mode_t mask = ::umask(022);
    const QString record = dir.filePath(QStringLiteral("record"));
    const QString exported = dir.filePath(QStringLiteral("export.png"));
    EXPECT_FALSE(writeFileAtomically(record, "r", recordWrite));
    EXPECT_FALSE(writeFileAtomically(exported, "e", exportWrite));
    // Under umask 022 a record is still 0600 while an export follows the umask and gets 0644.
    EXPECT_EQ(modeOf(record), 0600u);
    EXPECT_EQ(modeOf(exported), 0644u);
    // A replaced export keeps what the user gave it; a replaced record only
    // what is at least as private.
    ASSERT_EQ(::chmod(QFile::encodeName(exported).constData(), 0664), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(record).constData(), 0664), 0);
    EXPECT_FALSE(writeFileAtomically(exported, "e2", exportWrite));
    EXPECT_FALSE(writeFileAtomically(record, "r2", recordWrite));
    EXPECT_EQ(modeOf(exported), 0664u);
    // The record's 0664 is more open than private, so the rewrite narrows it back to 0600.
    EXPECT_EQ(modeOf(record), 0600u);
    ::umask(mask);
}

TEST(AtomicFile, ANameAsLongAsTheFileSystemTakesCanBeWritten)
{
    // The temporary beside it must not pass the limit either.
    QTemporaryDir dir;
    // Both names are exactly maxFileNameBytes long in bytes: the first has maxFileNameBytes - 4
    // letters plus ".png", the second (max / 2 - 2) two-byte é characters plus ".png", giving max
    // bytes.
    const QString longest = QString(maxFileNameBytes - 4, u'n') + QStringLiteral(".png");
    const QString accented = QStringLiteral("\u00e9").repeated(maxFileNameBytes / 2 - 2) + QStringLiteral(".png");
    for (const QString &name : {longest, accented}) {
        ASSERT_LE(QFile::encodeName(name).size(), maxFileNameBytes);
        const QString path = dir.filePath(name);
        EXPECT_FALSE(writeFileAtomically(path, "bytes", exportWrite));
        EXPECT_EQ(readBytes(path), QByteArray("bytes"));
    }
    // Only the two written files remain, so no temporary was left behind by either write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary left behind";
}
