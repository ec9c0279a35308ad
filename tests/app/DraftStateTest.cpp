// The window's pure pieces: unsaved-change detection, the default export file
// name, the private share folder and file, and the clipboard item of a copy.

#include "app/CodeClipboard.h"
#include "app/DraftState.h"
#include "app/ShareFile.h"
#include "base/AtomicFile.h"

#include "support/ScanDecode.h"
#include "symbol/MatrixGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;

namespace {

// Builds a SavedCode with only its name and link URL set, every other field at its default, so
// each test changes just what it checks; the URL is what the blank-name row falls back to as the
// summary.
SavedCode named(const QString &name, const QString &url = QStringLiteral("menu.example"))
{
    SavedCode code;
    code.name = name;
    code.payload.link.url = url;
    return code;
}

// Reads only the permission bits, and uses lstat so a symbolic link reports its own mode rather
// than its target's; the zeroed struct makes a failed lstat read as mode 0.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

} // namespace

TEST(DefaultExportFileName, MakesASafeShortNameFromTheTitle)
{
    const QString combiningE = QStringLiteral("e\u0301"); // one character, two code units
    // Two regional-indicator code points, each a surrogate pair, so four code units that form a
    // single user-perceived character.
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    struct Row {
        const char *name;
        SavedCode code;
        QString expected;
    };
    // A location payload whose label is only spaces and whose name is empty, so neither the name
    // nor the summary leaves any text and the fixed default is used.
    SavedCode blankLabel;
    blankLabel.payload.kind = PayloadKind::location;
    blankLabel.payload.location.label = QStringLiteral("   ");
    // Each separator becomes exactly one hyphen, so the ten characters between x and y give ten
    // hyphens. Length is counted in graphemes: 70 x's cut to 60; 61 accented e's (122 code units)
    // keep 60; "ab" plus 59 flags is 61 characters, which keeps "ab" plus 58 flags.
    const Row rows[] = {
        {"separators become hyphens", named(QStringLiteral("a/b:c")), QStringLiteral("a-b-c")},
        {"a run of separators gives a run of hyphens", named(QStringLiteral("??")), QStringLiteral("--")},
        {"all ten separators", named(QStringLiteral("x/\\:?%*|\"<>y")), QStringLiteral("x----------y")},
        {"line breaks and white-space runs become one space",
         named(QStringLiteral("  Line\none\r\n\t two  ")), QStringLiteral("Line one two")},
        {"a blank name falls back to the summary", named(QStringLiteral(" \n "), QStringLiteral("https://a.example/menu")),
         QStringLiteral("https---a.example-menu")},
        {"nothing left gives the default", blankLabel, QStringLiteral("QR Code")},
        {"cut to 60 characters", named(QString(70, QLatin1Char('x'))), QString(60, QLatin1Char('x'))},
        {"counted as user-perceived characters", named(combiningE.repeated(61)), combiningE.repeated(60)},
        {"a flag is one character", named(QStringLiteral("ab") + flag.repeated(59)),
         QStringLiteral("ab") + flag.repeated(58)},
    };
    for (const Row &row : rows) {
        // Tags any failure inside the loop with the row's name, since every row runs the same
        // assertion.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(defaultExportFileName(row.code), row.expected);
    }
}

TEST(DraftState, ChangesAreNameContentAndStyleOnly)
{
    const SavedCode stored = named(QStringLiteral("Menu"));
    SavedCode draft = stored;
    // Both time stamps move, in opposite directions, to show that neither is part of the
    // comparison.
    draft.updatedAt = draft.updatedAt.addSecs(3600);
    draft.createdAt = draft.createdAt.addSecs(-3600);
    EXPECT_FALSE(hasUnsavedChanges(draft, stored)) << "time stamps are not changes";
    // With no stored version the draft is a new code, and it counts as changed whatever it holds.
    EXPECT_TRUE(hasUnsavedChanges(draft, std::nullopt));

    SavedCode renamed = stored;
    // A single trailing space counts, so names are compared as they are, without trimming.
    renamed.name += QLatin1Char(' ');
    SavedCode recoloured = stored;
    recoloured.style.foreground.red = 0.5;
    SavedCode retyped = stored;
    // The text body is set while the payload kind stays a link, so the comparison covers the whole
    // payload and not just the fields of the kind in use.
    retyped.payload.text.body = QStringLiteral("unseen field of another kind");
    for (const SavedCode &changed : {renamed, recoloured, retyped})
        EXPECT_TRUE(hasUnsavedChanges(changed, stored));

    // renamed is a copy of stored and keeps its id, so two entries match; the lookup must return
    // the earlier one, named "Menu".
    const QList<SavedCode> codes{named(QStringLiteral("Other")), stored, renamed};
    ASSERT_TRUE(storedVersion(codes, stored.id));
    EXPECT_EQ(storedVersion(codes, stored.id)->name, QStringLiteral("Menu")) << "the first match wins";
    // A fresh random id matches nothing and gives no value.
    EXPECT_FALSE(storedVersion(codes, QUuid::createUuid()));
}

TEST(DraftState, ActionBarAndStatusFollowTheDraft)
{
    struct Row {
        const char *name;
        bool hasMatrix, inLibrary, hasChanges;
        bool shown;
        SaveStatus status;
    };
    // The action bar shows for a new code only when it has a matrix, but for a stored code
    // whenever it has changes, even with no matrix, as in the last row. The status depends only on
    // whether the code is in the library and whether it has changes.
    const Row rows[] = {
        {"new code without content", false, false, true, false, SaveStatus::notSavedYet},
        {"new code with content", true, false, true, true, SaveStatus::notSavedYet},
        {"stored code unchanged", true, true, false, false, SaveStatus::saved},
        {"stored code edited", true, true, true, true, SaveStatus::unsavedChanges},
        {"stored code edited to too much content", false, true, true, true, SaveStatus::unsavedChanges},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(showsActionBar(row.hasMatrix, row.inLibrary, row.hasChanges), row.shown);
        EXPECT_EQ(saveStatus(row.inLibrary, row.hasChanges), row.status);
    }
    EXPECT_EQ(saveStatusText(SaveStatus::notSavedYet), QStringLiteral("Not saved yet"));
    EXPECT_EQ(saveStatusText(SaveStatus::unsavedChanges), QStringLiteral("Unsaved changes"));
    EXPECT_EQ(saveStatusText(SaveStatus::saved), QStringLiteral("Saved"));
}

TEST(ShareFolder, IsPrivateToTheUser)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());

    // privateFolder creates the named folder inside the given base with mode 0700 and returns its
    // path.
    const auto made = privateFolder(base.path(), QStringLiteral("Velmora-share"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(QFileInfo(*made).isDir());
    EXPECT_EQ(modeOf(*made), 0700u);
    // A second call on the existing folder returns the same path instead of failing.
    EXPECT_EQ(privateFolder(base.path(), QStringLiteral("Velmora-share")), made) << "reused";

    // One of ours that others can read is closed to them.
    const QString open = base.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    // An existing folder of ours is accepted and narrowed to 0700 rather than refused.
    ASSERT_TRUE(privateFolder(base.path(), QStringLiteral("open")));
    EXPECT_EQ(modeOf(open), 0700u);

    // A link planted at the path is refused, whatever it points to.
    const QString target = base.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkdir(target));
    // The link points at a real folder, so the refusal comes from the link itself and not from its
    // target.
    ASSERT_TRUE(QFile::link(target, base.filePath(QStringLiteral("planted"))));
    EXPECT_FALSE(privateFolder(base.path(), QStringLiteral("planted")));

    // A plain file is no folder.
    QFile file(base.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(privateFolder(base.path(), QStringLiteral("file")));
    // The base does not exist, and privateFolder does not create parent folders, so this fails.
    EXPECT_FALSE(privateFolder(base.filePath(QStringLiteral("missing")), QStringLiteral("x")));

    if (::geteuid() == 0) {
        // Only root can hand a folder to another user to try this.
        const QString foreign = base.filePath(QStringLiteral("foreign"));
        ASSERT_TRUE(QDir().mkdir(foreign));
        // Hands the folder to a user id other than the test's, which needs root; privateFolder
        // must then refuse it.
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        EXPECT_FALSE(privateFolder(base.path(), QStringLiteral("foreign")));
    }
}

TEST(ShareFolder, DefaultLivesInTheRuntimeFolder)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Kept as a QByteArray so that isNull can tell an unset variable apart from one set to an
    // empty value when it is restored below.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const auto folder = defaultShareFolder();
    // The variable is restored before any assertion, so an ASSERT that returns early cannot leave
    // the override in place for later tests.
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
    ASSERT_TRUE(folder);
    // With a runtime folder set, the share folder is a fixed name directly inside it.
    EXPECT_EQ(*folder, runtime.filePath(QStringLiteral("Velmora-share")));
}

TEST(ShareFolder, WithoutARuntimeFolderNothingPlantedInTempStopsSharing)
{
    // Whatever sits at the name the folder once had in the shared temporary
    // folder, sharing gets a fresh private folder of its own.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Builds the name that, per the test's comment, the folder once had in the shared temporary
    // folder; the per-user suffix is the effective user id.
    const QString oldName = QStringLiteral("Velmora-share-%1").arg(static_cast<qulonglong>(::geteuid()));
    QTemporaryDir elsewhere;
    // A symbolic link planted at that name points at another folder, which sharing must not
    // follow.
    ASSERT_TRUE(QFile::link(elsewhere.path(), temp.filePath(oldName)));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const auto first = defaultShareFolder();
    // Called twice so that the test can check both calls give the same folder.
    const auto again = defaultShareFolder();
    // Both variables are put back before any assertion can return early.
    runtime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
    tmpdir.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmpdir);

    ASSERT_TRUE(first);
    EXPECT_EQ(again, first) << "one folder for the process";
    // The folder sits directly inside TMPDIR but under a different name from the planted link.
    EXPECT_EQ(QFileInfo(*first).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    EXPECT_NE(QFileInfo(*first).fileName(), oldName);
    struct stat info {};
    // lstat, not stat, so a link at the returned path would fail the directory check instead of
    // passing through to its target.
    ASSERT_EQ(::lstat(QFile::encodeName(*first).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
}

TEST(ShareFile, WritesTheExportUnderTheGivenName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto matrix = generateMatrix(QStringLiteral("https://menu.example"), Correction::medium);
    ASSERT_TRUE(matrix);
    // The aggregate's fields are, in order, the matrix, style, format, export size and file name.
    ShareKey key{matrix, QRStyle{}, ExportFormat::png, {300}, QStringLiteral("Menu card")};

    const auto png = writeShareFile(key, folder.path());
    ASSERT_TRUE(png);
    // The file is named after the key's file name plus the format's extension, directly inside the
    // folder.
    EXPECT_EQ(*png, folder.filePath(QStringLiteral("Menu card.png")));
    const QImage image(*png);
    EXPECT_EQ(image.size(), QSize(300, 300));
    // A round trip through an independent decoder shows the PNG holds a readable code of the right
    // text.
    EXPECT_EQ(test::decodeWithZXing(image), QByteArray("https://menu.example"));

    key.format = ExportFormat::pdf;
    const auto pdf = writeShareFile(key, folder.path());
    ASSERT_TRUE(pdf);
    QFile written(*pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The PDF bytes match exportData for the same matrix, style and size, so writeShareFile adds
    // nothing of its own.
    EXPECT_EQ(written.readAll(), exportData(ExportFormat::pdf, *matrix, QRStyle{}, 300));

    // A newer file of the same name replaces the old one.
    key.size = {400};
    // The same name and format with a new size writes to the same path, replacing the old
    // contents.
    ASSERT_TRUE(writeShareFile(key, folder.path()));
    // The file is reopened so that readAll sees the new contents from the start.
    written.close();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), exportData(ExportFormat::pdf, *matrix, QRStyle{}, 400));

    ShareKey empty = key;
    empty.matrix.reset();
    // No matrix means nothing to render, so no file.
    EXPECT_FALSE(writeShareFile(empty, folder.path()));
    // The target folder does not exist and is not created.
    EXPECT_FALSE(writeShareFile(key, folder.filePath(QStringLiteral("missing"))));
    ShareKey unrenderable = key;
    unrenderable.format = ExportFormat::png;
    // A side of a billion pixels cannot be rendered, so the write fails rather than producing a
    // file.
    unrenderable.size = {1e9};
    EXPECT_FALSE(writeShareFile(unrenderable, folder.path()));
}

TEST(ShareFile, NamesLongInBytesOrWithLoneSurrogatesAreWritten)
{
    // The name a code of this name gets, as the editor makes it; the share
    // file must be written under a name the file system takes (255 bytes),
    // cut where a character ends, and say which code it is.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    // Each case pairs a code name with the prefix its share file name must keep after being cut to
    // fit.
    struct Case {
        const char *name;
        QString codeName;
        QString fileStartsWith;
    };
    // A family emoji is four 4-byte code points joined by three 3-byte joiners, 25 bytes, so ten
    // are 250 bytes and fit with a four-byte extension. Sixty 4-byte characters are 240 bytes. "a"
    // plus 300 accents is one grapheme of 601 bytes, too long to keep whole, so only "a" and one
    // accent are required. A lone surrogate becomes U+FFFD.
    const Case cases[] = {
        {"ten family emoji (250 bytes)", family.repeated(10), family.repeated(10)},
        {"sixty emoji (240 bytes)", QStringLiteral("\U0001F375").repeated(60), QStringLiteral("\U0001F375").repeated(60)},
        {"one letter and 300 accents", u'a' + QStringLiteral("\u0301").repeated(300), QStringLiteral("a\u0301")},
        {"a lone surrogate", QStringLiteral("Caf") + QChar(0xD800) + u'e', QStringLiteral("Caf\uFFFDe")},
    };
    QTemporaryDir folder;
    const auto matrix = generateMatrix(QStringLiteral("share"), Correction::medium);
    ASSERT_TRUE(matrix);
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        SavedCode code;
        code.name = row.codeName;
        code.payload.kind = PayloadKind::text;
        code.payload.text.body = QStringLiteral("share");
        for (const ExportFormat format : {ExportFormat::png, ExportFormat::svg}) {
            // The file name comes from defaultExportFileName, as the editor would make it, so this
            // covers that function's cut and the byte cut together.
            const ShareKey key{matrix, QRStyle{}, format, {64}, defaultExportFileName(code)};
            const auto path = writeShareFile(key, folder.path());
            ASSERT_TRUE(path);
            const QString name = QFileInfo(*path).fileName();
            // 255 bytes in the file system's encoding is the limit the test's comment gives for a
            // name.
            EXPECT_LE(QFile::encodeName(name).size(), 255);
            EXPECT_TRUE(name.startsWith(row.fileStartsWith)) << name.toStdString();
            EXPECT_TRUE(name.endsWith(u'.' + storedValue(format)));
            // The default name already turns question marks into hyphens, so any question mark
            // here would have come from a later step.
            EXPECT_FALSE(name.contains(u'?'));
            // Encoding and decoding give back the same name, which shows it is valid text in the
            // file system's encoding.
            EXPECT_EQ(QFileInfo(*path).fileName(), QFile::decodeName(QFile::encodeName(name))) << "valid text";
        }
    }
    // Cutting keeps whole characters: never half a pair, never a mark
    // without its letter when a whole grapheme fits.
    EXPECT_EQ(fitToBytes(QStringLiteral("ab\U0001F375"), 5), QStringLiteral("ab"));
    // Each e plus accent is 3 bytes, so 4 bytes holds one whole grapheme, and the second is
    // dropped together with its mark.
    EXPECT_EQ(fitToBytes(QStringLiteral("e\u0301e\u0301"), 4), QStringLiteral("e\u0301"));
    EXPECT_EQ(fitToBytes(QStringLiteral("plain"), 255), QStringLiteral("plain"));
}

TEST(ShareKey, EveryFieldCounts)
{
    // The base key; each copy below changes exactly one of its five fields.
    const ShareKey base{generateMatrix(QStringLiteral("a"), Correction::low), QRStyle{}, ExportFormat::png, {1024}, QStringLiteral("a")};
    ShareKey otherMatrix = base, otherStyle = base, otherFormat = base, otherSize = base, otherName = base;
    // Removing the matrix makes the key unequal, so whether a matrix is present counts as well as
    // its contents.
    otherMatrix.matrix.reset();
    otherStyle.style.quietZone = 2;
    otherFormat.format = ExportFormat::svg;
    otherSize.size = {2048};
    otherName.filename = QStringLiteral("b");
    for (const ShareKey &other : {otherMatrix, otherStyle, otherFormat, otherSize, otherName})
        EXPECT_NE(other, base);
    ShareKey same = base;
    EXPECT_EQ(same, base);
    // Equal keys give equal hashes, which a QHash key needs.
    EXPECT_EQ(qHash(same), qHash(base));
}

TEST(CodeClipboard, OneItemWithAPdfPageAndAPngBitmap)
{
    const auto matrix = generateMatrix(QStringLiteral("Copy me"), Correction::medium);
    ASSERT_TRUE(matrix);
    // A size of 255.5 with no unit is a size in pixels.
    const auto data = codeMimeData(*matrix, QRStyle{}, {255.5});
    ASSERT_TRUE(data);
    // Exactly two formats in this order: the PDF page comes before the PNG bitmap.
    EXPECT_EQ(data->formats(), (QStringList{QStringLiteral("application/pdf"), QStringLiteral("image/png")}));
    EXPECT_TRUE(data->data(QStringLiteral("application/pdf")).startsWith("%PDF-"));
    const QImage png = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
    // 255.5 is rounded to 256, not down to 255.
    EXPECT_EQ(png.size(), QSize(256, 256)) << "halves round away from zero";
    EXPECT_EQ(test::decodeWithZXing(png), QByteArray("Copy me"));

    // 40000 is above the largest side pixelSide accepts, 32767, so no clipboard item is made at
    // all, not even the PDF.
    EXPECT_FALSE(codeMimeData(*matrix, QRStyle{}, {40000})) << "a bitmap that cannot be rendered copies nothing";

    // A printed size: a page of its printed length, a bitmap at its resolution.
    const auto printed = codeMimeData(*matrix, QRStyle{}, {30, SizeUnit::millimetres, 600});
    ASSERT_TRUE(printed);
    // 30 mm at 600 dpi is 30 / 25.4 × 600 ≈ 708.66 pixels, which rounds to 709.
    EXPECT_EQ(QImage::fromData(printed->data(QStringLiteral("image/png")), "PNG").size(), QSize(709, 709));
    // The clipboard PDF is byte for byte the export of the same printed size.
    EXPECT_EQ(printed->data(QStringLiteral("application/pdf")),
              exportData(ExportFormat::pdf, *matrix, QRStyle{}, ExportSize{30, SizeUnit::millimetres, 600}));
}

TEST(CodeClipboard, PixelSideRoundsHalvesAwayFromZero)
{
    struct Row {
        double size;
        // No value means the size gives no side that can be rendered.
        std::optional<int> side;
    };
    // clang-format off
    const Row rows[] = {{1024, 1024},       {2047.5, 2048}, {0.5, 1},
                        {0.49, std::nullopt}, {-3, std::nullopt}, {32767.4, 32767},
                        {32767.5, std::nullopt}, {std::nan(""), std::nullopt},
                        {std::numeric_limits<double>::infinity(), std::nullopt}};
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(row.size);
        EXPECT_EQ(pixelSide(row.size), row.side);
    }
}
