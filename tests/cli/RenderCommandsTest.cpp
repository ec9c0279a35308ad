// velmora-cli export and check run as separate processes: the bytes they
// write against the core's own output, which style wins, and the exit
// status and message of every way they can fail.

#include "CliRun.h"
#include "support/FileBytes.h"

#include "content/PayloadEncoding.h"
#include "content/PayloadJson.h"
#include "library/SampleLibrary.h"
#include "library/SavedCode.h"
#include "library/SavedStyle.h"
#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "scan/StyleChecks.h"
#include "symbol/MatrixGenerator.h"
#include "support/ScanDecode.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

namespace velmora {
namespace {

/// A small image file that decodes, for styles whose logo only has to be there.
QByteArray tinyPng()
{
    // Eight by eight black pixels saved as PNG into memory, so a style holding these bytes has a
    // logo that really decodes; the risky check style needs that for its logo warnings and budget
    // line.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

using test::CliRun;
using test::runCli;

// Only kind and URL are set; every other field of the payload stays at its default.
QRPayload linkPayload(const QString &url)
{
    QRPayload payload;
    payload.kind = PayloadKind::link;
    payload.link.url = url;
    return payload;
}

// One fixed UTC instant serves as both timestamps, so the saved files never depend on the clock.
const QDateTime stamp = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone::utc());

// Wraps payload and style in a SavedCode under a fresh UUID and returns the JSON text a code file
// on disk would hold.
QByteArray savedCodeFile(const QRPayload &payload, const QRStyle &style)
{
    const SavedCode code(QUuid::createUuid(), QStringLiteral("Test"), payload, style, stamp, stamp);
    return QJsonDocument(*code.toJson()).toJson();
}

// Same as savedCodeFile, for a style preset file with no payload.
QByteArray savedStyleFile(const QRStyle &style)
{
    const SavedStyle saved(QUuid::createUuid(), QStringLiteral("Look"), style, stamp, stamp);
    return QJsonDocument(*saved.toJson()).toJson();
}

// A look far from the default, so output in the wrong style cannot pass.
QRStyle codeStyle()
{
    QRStyle style;
    style.correction = Correction::high;
    style.moduleShape = ModuleShape::dot;
    style.eyeShape = EyeShape::circle;
    style.transparentBackground = true;
    return style;
}

// Differs from both the default style and codeStyle, so a row that takes its style from the wrong
// source renders different bytes.
QRStyle presetStyle()
{
    QRStyle style;
    style.correction = Correction::low;
    style.gradientEnabled = true;
    style.gradientAngle = 90;
    style.moduleShape = ModuleShape::rounded;
    return style;
}

class RenderCommandsTest : public ::testing::Test {
protected:
    // A failed write is recorded but does not stop the test; the path is returned either way.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test::writeBytes(path, bytes));
        return path;
    }

    // A file that is missing or unreadable compares as empty bytes, so an output that was never
    // created fails a byte comparison instead of throwing.
    QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What the app would export for the same content.
    static QByteArray expected(ExportFormat format, const QRPayload &payload, const QRStyle &style, double size)
    {
        // Rebuilds what export should produce: encode the payload, generate the matrix at the
        // style's correction level, then render. Any failure yields empty bytes, which every
        // caller rejects before comparing.
        const std::optional<QRMatrix> matrix = generateMatrix(encodedText(payload), style.correction);
        return matrix ? exportData(format, *matrix, style, size).value_or(QByteArray()) : QByteArray();
    }

    // Each test gets a fresh directory, removed with all its files when the fixture is destroyed.
    QTemporaryDir dir;
    const QRPayload payload = linkPayload(QStringLiteral("https://velmora.example/cli"));
};

TEST_F(RenderCommandsTest, ExportWritesWhatTheAppWouldExport)
{
    // Three kinds of input: a saved code carrying its own style, a preset carrying only a style,
    // and a bare payload with no style at all.
    const QString code = write(QStringLiteral("code.velmoracode"), savedCodeFile(payload, codeStyle()));
    const QString preset = write(QStringLiteral("look.velmorastyle"), savedStyleFile(presetStyle()));
    const QString bare = write(QStringLiteral("payload.json"), QJsonDocument(payloadToJson(payload)).toJson());
    struct Row {
        const char *name;
        QStringList arguments;
        ExportFormat format;
        QRStyle style;
        double size;
    };
    // clang-format off
    const Row rows[] = {
        {"svg in the saved code's style, default size", {code, QStringLiteral("--format"), QStringLiteral("svg")},
         ExportFormat::svg, codeStyle(), 1024},
        {"pdf at a fractional size", {code, QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("--size"), QStringLiteral("511.5")},
         ExportFormat::pdf, codeStyle(), 511.5},
        {"--style replaces the saved code's style", {code, QStringLiteral("--format"), QStringLiteral("svg"), QStringLiteral("--style"), preset},
         ExportFormat::svg, presetStyle(), 1024},
        {"a saved code can lend its style", {bare, QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("--style"), code, QStringLiteral("--size"), QStringLiteral("300")},
         ExportFormat::pdf, codeStyle(), 300},
        {"a bare payload takes the default style", {bare, QStringLiteral("--format"), QStringLiteral("png"), QStringLiteral("--size"), QStringLiteral("290")},
         ExportFormat::png, QRStyle{}, 290},
        {"--kind input, format name in capitals", {QStringLiteral("--kind"), QStringLiteral("link"), QStringLiteral("--field"), QStringLiteral("url=") + payload.link.url,
                                                    QStringLiteral("--format"), QStringLiteral("PNG"), QStringLiteral("--size"), QStringLiteral("300.5")},
         ExportFormat::png, QRStyle{}, 300.5},
    };
    // clang-format on
    for (const Row &row : rows) {
        // Every row writes to a file and to stdout, so the trace names which row failed.
        SCOPED_TRACE(row.name);
        const QByteArray want = expected(row.format, payload, row.style, row.size);
        // An empty expectation would make a failing CLI indistinguishable from a match, so the row
        // stops here.
        ASSERT_FALSE(want.isEmpty());

        // The extension comes from the format's stored name, so one output path per format is
        // reused across rows and overwritten each time.
        const QString out = dir.filePath(QStringLiteral("out.") + storedValue(row.format));
        // Written to a file, the export must print nothing on stdout and leave exactly the core's
        // bytes in the file.
        const CliRun toFile = runCli(QStringList{QStringLiteral("export")} + row.arguments
                                     + QStringList{QStringLiteral("--output"), out});
        EXPECT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
        EXPECT_TRUE(toFile.out.isEmpty());
        EXPECT_EQ(readFile(out), want);

        // Output "-" sends the same bytes to stdout; they must match the file run exactly.
        const CliRun toStdout = runCli(QStringList{QStringLiteral("export")} + row.arguments
                                       + QStringList{QStringLiteral("--output"), QStringLiteral("-")});
        EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err.toStdString();
        EXPECT_EQ(toStdout.out, want);
    }
}

TEST_F(RenderCommandsTest, ExportedPngScansAndUndecodableLogoIsNoError)
{
    // A PNG signature with a broken header makes the image decoder complain;
    // a successful export still prints nothing on standard error.
    const QByteArray brokenPng = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + QByteArray(40, '\0');
    // Two logos that cannot be drawn: plain text, and a PNG signature followed by a broken header
    // and zeros.
    for (const QByteArray &logo : {QByteArray("not an image"), brokenPng}) {
        SCOPED_TRACE(logo.left(12).toStdString());
        QRStyle style;
        style.logoData = logo;
        const QString code = write(QStringLiteral("code.velmoracode"), savedCodeFile(payload, style));
        const CliRun run = runCli({QStringLiteral("export"), code, QStringLiteral("--format"), QStringLiteral("png"),
                                   QStringLiteral("--output"), QStringLiteral("-")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Stderr must be exactly empty, not just free of a failure message.
        EXPECT_EQ(run.err, QByteArray());
        const QImage image = QImage::fromData(run.out, "PNG");
        // No --size was given, so the default of 1024 pixels applies.
        EXPECT_EQ(image.size(), QSize(1024, 1024));
        EXPECT_EQ(test::decodeWithZXing(image), payload.link.url.toUtf8());
        // Clearing the optional logo makes the core render without one; byte equality shows the
        // unreadable logo was dropped rather than partly drawn.
        style.logoData.reset();
        EXPECT_EQ(run.out, expected(ExportFormat::png, payload, style, 1024)) << "drawn as without a logo";
    }
}

TEST_F(RenderCommandsTest, ExportFailuresExitWithTheirStatusAndLeaveOutputAlone)
{
    const QString code = write(QStringLiteral("code.velmoracode"), savedCodeFile(payload, QRStyle{}));
    const QString notJson = write(QStringLiteral("broken.velmorastyle"), "{ nope");
    // Starts from a valid style file and removes only the logoScale member, so the loader's
    // message must name that member.
    QJsonObject incomplete = QJsonDocument::fromJson(savedStyleFile(QRStyle{})).object();
    QJsonObject styleObject = incomplete.value(QStringLiteral("style")).toObject();
    styleObject.remove(QStringLiteral("logoScale"));
    incomplete.insert(QStringLiteral("style"), styleObject);
    const QString missingMember = write(QStringLiteral("incomplete.velmorastyle"), QJsonDocument(incomplete).toJson());
    // A regular file used as if it were a folder in the output path; writing under it fails with
    // status 4, and its contents must survive.
    const QString blocker = write(QStringLiteral("blocker"), "keep me");
    // Every row points at this file or near it; it must still hold "old bytes" afterwards, so no
    // failure truncates or replaces an existing output.
    const QString existing = write(QStringLiteral("existing.png"), "old bytes");
    // A link payload with an empty URL; exporting it fails with status 3 and "nothing to encode".
    const QString empty = write(QStringLiteral("empty.velmoracode"), savedCodeFile(linkPayload(QString()), QRStyle{}));

    const QString fmt = QStringLiteral("--format");
    const QString outOpt = QStringLiteral("--output");
    struct Row {
        const char *name;
        QStringList arguments;
        int exitCode;
        const char *messagePart;
    };
    // Status 1 is for arguments, 2 for the style file, 3 for empty content, 4 for writing. The row
    // with both an unknown format and a missing input still gets 1, so arguments are checked
    // before the input is read.
    const Row rows[] = {
        {"no format", {code, outOpt, existing}, 1, "--format"},
        {"unknown format", {code, fmt, QStringLiteral("gif"), outOpt, existing}, 1, "\"gif\""},
        {"size zero", {code, fmt, QStringLiteral("png"), QStringLiteral("--size"), QStringLiteral("0"), outOpt, existing}, 1, "--size"},
        {"size not a number", {code, fmt, QStringLiteral("pdf"), QStringLiteral("--size"), QStringLiteral("big"), outOpt, existing}, 1, "\"big\""},
        {"png larger than can be drawn", {code, fmt, QStringLiteral("png"), QStringLiteral("--size"), QStringLiteral("40000"), outOpt, existing}, 1, "32767"},
        {"no output", {code, fmt, QStringLiteral("png")}, 1, "--output"},
        {"unknown format, missing input", {dir.filePath(QStringLiteral("none.velmoracode")), fmt, QStringLiteral("gif"), outOpt, existing}, 1, "\"gif\""},
        {"extra argument", {code, QStringLiteral("more"), fmt, QStringLiteral("png"), outOpt, existing}, 1, "\"more\""},
        {"style file missing", {code, fmt, QStringLiteral("png"), QStringLiteral("--style"), dir.filePath(QStringLiteral("none.velmorastyle")), outOpt, existing}, 2, "none.velmorastyle"},
        {"style file not JSON", {code, fmt, QStringLiteral("png"), QStringLiteral("--style"), notJson, outOpt, existing}, 2, "broken.velmorastyle"},
        {"style record missing a member", {code, fmt, QStringLiteral("png"), QStringLiteral("--style"), missingMember, outOpt, existing}, 2, "logoScale"},
        {"nothing to encode", {empty, fmt, QStringLiteral("svg"), outOpt, existing}, 3, "nothing to encode"},
        {"output folder does not exist", {code, fmt, QStringLiteral("png"), outOpt, blocker + QStringLiteral("/code.png")}, 4, "code.png"},
        {"output is a folder", {code, fmt, QStringLiteral("pdf"), outOpt, dir.path()}, 4, "could not write"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = runCli(QStringList{QStringLiteral("export")} + row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode);
        // Every failure message carries the program prefix and fits on one line, and nothing goes
        // to stdout.
        EXPECT_TRUE(run.err.startsWith("velmora-cli: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(row.messagePart)) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << "one line";
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(readFile(existing), QByteArray("old bytes"));
        EXPECT_EQ(readFile(blocker), QByteArray("keep me"));
    }
    // The six files are the ones made with write above; a temporary file left by an aborted write
    // would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 6) << "no stray temporary files";
}

TEST_F(RenderCommandsTest, CheckPrintsEachWarningThatFires)
{
    QRStyle risky;
    risky.foreground = {0.8, 0.8, 0.8, 1};
    risky.quietZone = 2;
    risky.correction = Correction::low;
    risky.logoData = tinyPng();
    risky.eyeShape = EyeShape::circle;
    // A copy with a transparent background added; it still gives five lines, so transparency is
    // judged alongside the other warnings.
    QRStyle transparentRisky = risky;
    transparentRisky.transparentBackground = true;

    const QString safe = write(QStringLiteral("safe.velmoracode"), savedCodeFile(payload, QRStyle{}));
    const QString riskyCode = write(QStringLiteral("risky.velmoracode"), savedCodeFile(payload, risky));
    const QString riskyPreset = write(QStringLiteral("risky.velmorastyle"), savedStyleFile(transparentRisky));

    // The warnings, exact for the symbol, then the logo's budget line.
    const auto linesFor = [](const QRPayload &content, const QRStyle &style) {
        const QRMatrix matrix = *generateMatrix(encodedText(content), style.correction);
        QByteArray lines;
        for (const StyleWarning &warning : styleWarnings(style, matrix))
            lines += warning.message.toUtf8() + '\n';
        if (const auto use = logoBudgetUse(style, matrix))
            lines += QStringLiteral("logo: %1 of %2 correctable codewords in the worst block\n")
                         .arg(use->worstBlockCodewords)
                         .arg(use->correctableCodewords)
                         .toUtf8();
        return lines;
    };
    // Plain text payload for the row that takes its input from --kind and --field.
    QRPayload hi;
    hi.kind = PayloadKind::text;
    hi.text.body = QStringLiteral("hi");
    struct Row {
        const char *name;
        QStringList arguments;
        QByteArray out;
        int exitCode; // 5 when a reader does not read the code
    };
    const Row rows[] = {
        {"default style: no warning", {safe}, QByteArray(), 0},
        {"all four fire, in order", {riskyCode}, linesFor(payload, risky), 5},
        {"--style wins over the saved code", {safe, QStringLiteral("--style"), riskyPreset}, linesFor(payload, transparentRisky), 5},
        {"--kind input uses the default style", {QStringLiteral("--kind"), QStringLiteral("text"), QStringLiteral("--field"), QStringLiteral("body=hi")}, linesFor(hi, QRStyle{}), 0},
    };
    // Guards the row expectations: if the core stopped warning, the rows would compare against
    // fewer lines and still pass.
    ASSERT_EQ(linesFor(payload, risky).count('\n'), 5);
    ASSERT_EQ(linesFor(payload, transparentRisky).count('\n'), 5) << "a see-through background is judged too";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = runCli(QStringList{QStringLiteral("check")} + row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err.toStdString();
        // The warnings come first; the rest of stdout is compared separately.
        ASSERT_TRUE(run.out.startsWith(row.out)) << run.out.toStdString();
        // Then one line per reader.
        const QList<QByteArray> readers = run.out.mid(row.out.size()).split('\n');
        ASSERT_EQ(readers.size(), 3) << run.out.toStdString();
        EXPECT_TRUE(readers[0].startsWith("zxing-cpp: "));
        EXPECT_TRUE(readers[1].startsWith("ZBar: "));
        // A code that does not scan is named on stderr with its cause.
        EXPECT_EQ(run.err.startsWith("velmora-cli: May not scan: "), row.exitCode == 5) << run.err.toStdString();
    }
    // The default style gives no warnings, so stdout is just the two reader lines at the requested
    // 300 px.
    const CliRun plain = runCli({QStringLiteral("check"), safe, QStringLiteral("--size"), QStringLiteral("300")});
    EXPECT_EQ(plain.out, QByteArray("zxing-cpp: reads at 300 px and far away (111 px)\n"
                                    "ZBar: reads at 300 px and far away (111 px)\n"));

    // A logo no reader decodes is drawn nowhere; check says so after the style's warnings.
    QRStyle unreadableLogo;
    // Bytes that are not an image: check still exits 0 and reports the logo as left out.
    unreadableLogo.logoData = QByteArrayLiteral("not an image");
    const QString unreadable = write(QStringLiteral("unreadable.velmoracode"), savedCodeFile(payload, unreadableLogo));
    const CliRun withoutLogo = runCli({QStringLiteral("check"), unreadable});
    EXPECT_EQ(withoutLogo.exitCode, 0);
    EXPECT_TRUE(withoutLogo.out.contains("The logo can't be read as an image, so the code is drawn without it.\n"))
        << withoutLogo.out.toStdString();

    // A folder given as --style is a style-file error with status 2, while a zero --size is an
    // argument error with status 1.
    const CliRun bad = runCli({QStringLiteral("check"), safe, QStringLiteral("--style"), dir.path()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("is a folder")) << bad.err.toStdString();
    EXPECT_EQ(runCli({QStringLiteral("check"), safe, QStringLiteral("--size"), QStringLiteral("0")}).exitCode, 1);
}

TEST_F(RenderCommandsTest, ALogoOverTheLimitsIsLeftOutAndCheckSaysWhy)
{
    // A 1.5 kB code whose 280-byte logo claims 30000 x 30000 pixels took
    // 3.5 GB to export and 1.7 GB to check: the header alone refuses it now.
    const QString bomb = QStringLiteral(VELMORA_FIXTURES_DIR "/logos/code-with-progressive-30000-logo.velmoracode");
    // Export succeeds at the default 1024 pixels with the oversized logo simply left out.
    const CliRun exported = runCli({QStringLiteral("export"), bomb, QStringLiteral("--format"), QStringLiteral("png"),
                                    QStringLiteral("--output"), QStringLiteral("-")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(QImage::fromData(exported.out, "PNG").size(), QSize(1024, 1024));

    const QString code = write(QStringLiteral("code.velmoracode"), savedCodeFile(payload, QRStyle{}));
    // The fixture is a saved code, used here as the source of the style.
    const CliRun checked = runCli({QStringLiteral("check"), code, QStringLiteral("--style"), bomb});
    // The fixture's violet ink on pink-white is too faint for zxing-cpp far
    // away: the check runs to the end and says so.
    EXPECT_EQ(checked.exitCode, 5) << checked.err.toStdString();
    // The notice gives the claimed size and the 67 megapixel limit as readable text.
    EXPECT_TRUE(checked.out.contains("The logo is 30,000 × 30,000 pixels, more than the 67 megapixels a logo may "
                                     "have, so the code is drawn without it.\n"))
        << checked.out.toStdString();
    // The logo is left out, and its plate with it: no budget and no advice to shrink it.
    EXPECT_FALSE(checked.out.contains("correctable codewords")) << checked.out.toStdString();
    EXPECT_FALSE(checked.out.contains("Shrink the logo")) << checked.out.toStdString();
    EXPECT_FALSE(checked.out.contains("covers")) << checked.out.toStdString();
}

TEST_F(RenderCommandsTest, VerifiedExportWritesOnlyACodeThatScans)
{
    // The first sample as it once was: a logo of 0.34 at quartile correction.
    QRStyle tooBig;
    // Quartile correction with a logo scale of 0.34: check reports 14 codewords needed in the
    // worst block against 9 correctable, and ZBar does not read the code.
    tooBig.correction = Correction::quartile;
    tooBig.logoData = sampleLogoData();
    tooBig.logoScale = 0.34;
    const QRPayload sample = linkPayload(QStringLiteral("https://velmora.example/"));
    const QString broken = write(QStringLiteral("old-sample.velmoracode"), savedCodeFile(sample, tooBig));

    const CliRun check = runCli({QStringLiteral("check"), broken});
    EXPECT_EQ(check.exitCode, 5);
    EXPECT_TRUE(check.out.contains("logo: 14 of 9 correctable codewords in the worst block\n")) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains("ZBar: does not read")) << check.out.toStdString();

    // SVG is covered too, so the scan check applies to vector output and not only to PNG.
    for (const char *format : {"png", "svg"}) {
        SCOPED_TRACE(format);
        const QString out = dir.filePath(QStringLiteral("out.") + QLatin1String(format));
        // With --verify the unreadable code is refused with status 5, a message naming ZBar, and
        // no file created.
        const CliRun refused = runCli({QStringLiteral("export"), broken, QStringLiteral("--format"),
                                       QLatin1String(format), QStringLiteral("--output"), out, QStringLiteral("--verify")});
        EXPECT_EQ(refused.exitCode, 5);
        EXPECT_TRUE(refused.err.contains("does not scan")) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains("ZBar")) << refused.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
        // Written to stdout, a refused export prints nothing, so no partial output reaches a pipe.
        const CliRun toStdout = runCli({QStringLiteral("export"), broken, QStringLiteral("--format"),
                                        QLatin1String(format), QStringLiteral("--output"), QStringLiteral("-"),
                                        QStringLiteral("--verify")});
        EXPECT_EQ(toStdout.exitCode, 5);
        EXPECT_TRUE(toStdout.out.isEmpty());
        // The single-dash spelling the parser also takes checks just the same.
        EXPECT_EQ(runCli({QStringLiteral("export"), broken, QStringLiteral("--format"), QLatin1String(format),
                          QStringLiteral("--output"), out, QStringLiteral("-verify")})
                      .exitCode,
                  5);
        EXPECT_FALSE(QFile::exists(out));

        // A code that scans is written byte for byte as without the check.
        QRStyle fits = tooBig;
        // Shrinking the logo to 0.26 brings it within budget, so the code scans and --verify lets
        // it through.
        fits.logoScale = 0.26;
        const QString good = write(QStringLiteral("sample.velmoracode"), savedCodeFile(sample, fits));
        const CliRun verified = runCli({QStringLiteral("export"), good, QStringLiteral("--format"),
                                        QLatin1String(format), QStringLiteral("--output"), out, QStringLiteral("--verify")});
        EXPECT_EQ(verified.exitCode, 0) << verified.err.toStdString();
        const CliRun unverified = runCli({QStringLiteral("export"), good, QStringLiteral("--format"),
                                          QLatin1String(format), QStringLiteral("--output"), QStringLiteral("-")});
        // A verified file must be byte for byte the unverified stdout output, so verifying does
        // not change the rendering.
        EXPECT_EQ(readFile(out), unverified.out);
        EXPECT_FALSE(unverified.out.isEmpty());
        // Removed so that only the written inputs remain in the directory.
        QFile::remove(out);
    }
}

} // namespace
} // namespace velmora
