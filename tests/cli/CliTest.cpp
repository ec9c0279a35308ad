// velmora-cli run as a separate process: exact stdout bytes, exit statuses
// and the one-line messages on stderr.

#include "CliRun.h"
#include "support/FileBytes.h"

#include "content/PayloadJson.h"
#include "style/StyleJson.h"
#include "symbol/MatrixGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace velmora;

namespace {

using test::CliRun;
using test::runCli;

// Fixture for the tests that write input files: each test gets its own temporary folder `dir`,
// which is removed together with the fixture.
class CliTest : public ::testing::Test {
protected:
    // Writes `bytes` to `name` inside the temporary folder and returns the full path. A failed
    // write is only a non-fatal expectation, so the path is still returned and the run that uses
    // it fails later.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test::writeBytes(path, bytes));
        return path;
    }

    // Serialises an object as indented JSON, the text the CLI reads from files and from standard
    // input.
    static QByteArray json(const QJsonObject &object)
    {
        return QJsonDocument(object).toJson();
    }

    // Wraps `payload` in a saved-code record whose style carries `correction`. This lets a test
    // tell a saved code's own level apart from the default a bare payload gets. The fixed id and
    // timestamps make the file bytes the same on every run.
    static QJsonObject savedCode(const QRPayload &payload, Correction correction)
    {
        QRStyle style;
        style.correction = correction;
        return QJsonObject{{u"id"_qs, u"5747E101-0000-4000-8000-0000000000AA"_qs},
                           {u"name"_qs, u"Test"_qs},
                           {u"createdAt"_qs, u"2024-01-02T03:04:05Z"_qs},
                           {u"updatedAt"_qs, u"2024-01-02T03:04:05Z"_qs},
                           {u"payload"_qs, payloadToJson(payload)},
                           {u"style"_qs, styleToJson(style)}};
    }

    // Renders a matrix the way the matrix command must print it: one line per row, '1' for dark
    // and '0' for light, each line ending in '\n'. isDark takes the column first, then the row. A
    // 21-module symbol gives 21 lines of 21 characters plus newlines, 462 bytes.
    static QByteArray rowsOf(const QRMatrix &matrix)
    {
        QByteArray rows;
        for (int r = 0; r < matrix.size; ++r) {
            for (int c = 0; c < matrix.size; ++c)
                rows += matrix.isDark(c, r) ? '1' : '0';
            rows += '\n';
        }
        return rows;
    }

    QTemporaryDir dir;
};

// Builds the command-line form of an inline payload; fields("sms", {"number=555"}) gives --kind
// sms --field number=555, one --field pair per entry, in order.
QStringList fields(const QString &kind, const QStringList &nameValues)
{
    QStringList args{u"--kind"_qs, kind};
    for (const QString &nv : nameValues)
        args << u"--field"_qs << nv;
    return args;
}

} // namespace

// Each row expects encode to print exactly the payload text, with no newline added, exit 0 and an
// empty stderr. The rows cover ';' in an SSID escaped as "\;", a password dropped for an open
// network, spaces and '&' percent-encoded, a value split only at its first '=', UTF-8 output, and
// a repeated field where the last one counts.
TEST_F(CliTest, EncodePrintsTheExactText)
{
    struct Row {
        const char *name;
        QStringList args;
        QByteArray expected;
    };
    const Row rows[] = {
        {"wifi WPA", fields(u"wifi"_qs, {u"ssid=Cafe;Bar"_qs}), "WIFI:T:WPA;S:Cafe\\;Bar;;"},
        {"wifi open drops password", fields(u"wifi"_qs, {u"ssid=Home"_qs, u"security=nopass"_qs, u"password=pw"_qs}),
         "WIFI:T:nopass;S:Home;;"},
        {"wifi WEP hidden", fields(u"wifi"_qs, {u"ssid=Home"_qs, u"security=WEP"_qs, u"isHidden=true"_qs}),
         "WIFI:T:WEP;S:Home;H:true;;"},
        {"contact first name", fields(u"contact"_qs, {u"firstName=Ann"_qs}),
         "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nFN:Ann\nEND:VCARD"},
        {"contact phone", fields(u"contact"_qs, {u"phone=555"_qs}),
         "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nTEL;TYPE=CELL:555\nEND:VCARD"},
        {"email", fields(u"email"_qs, {u"address=x"_qs, u"subject=Hi there"_qs, u"body=a&b"_qs}),
         "mailto:x?subject=Hi%20there&body=a%26b"},
        {"email subject of a space", fields(u"email"_qs, {u"address=x"_qs, u"subject= "_qs}), "mailto:x?subject=%20"},
        {"sms", fields(u"sms"_qs, {u"number=555"_qs}), "SMSTO:555"},
        {"location", fields(u"location"_qs, {u"latitude=38.8977"_qs, u"longitude=-77.0365"_qs, u"label=The Studio"_qs}),
         "geo:38.8977,-77.0365?q=38.8977,-77.0365(The%20Studio)"},
        {"value keeps '=' and trailing newline", fields(u"text"_qs, {u"body=a=b\n"_qs}), "a=b\n"},
        {"non-ASCII as UTF-8", fields(u"text"_qs, {u"body=Café \U0001F600"_qs}), "Caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"later field wins", fields(u"phone"_qs, {u"number=1"_qs, u"number=2"_qs}), "tel:2"},
    };
    // All rows share one set of assertions, so the trace names the row in any failure message.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = runCli(QStringList{u"encode"_qs} + row.args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, row.expected);
        EXPECT_TRUE(run.err.isEmpty());
    }
}

// Gives the same contact payload through every input form the CLI accepts and expects identical
// bytes each time. The URL set on the inactive link record must not appear in the vCard.
TEST_F(CliTest, EveryInputSourceGivesTheSamePayload)
{
    QRPayload payload;
    payload.kind = PayloadKind::contact;
    payload.contact.firstName = u"Ann"_qs;
    payload.contact.note = u"a;b\nc"_qs;
    payload.link.url = u"not the current kind"_qs;
    // The note's ';' and line break come out escaped as "\;" and "\n".
    const QByteArray expected = "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nFN:Ann\nNOTE:a\\;b\\nc\nEND:VCARD";

    const QString bare = write(u"bare.json"_qs, json(payloadToJson(payload)));
    // The two saved codes differ only in correction level, which encode output must not depend on.
    const QString saved = write(u"saved.velmoracode"_qs, json(savedCode(payload, Correction::high)));
    // The sources are a bare file, a saved file, "-" for standard input, /dev/stdin opened by
    // name, and "--" placed after INPUT.
    for (const auto &[name, args, input] :
         {std::tuple{"bare payload file", QStringList{bare}, QByteArray()},
          std::tuple{"saved code file", QStringList{saved}, QByteArray()},
          std::tuple{"saved code on stdin", QStringList{u"-"_qs}, json(savedCode(payload, Correction::low))},
          std::tuple{"saved code on a pipe by name", QStringList{u"/dev/stdin"_qs}, json(savedCode(payload, Correction::low))},
          std::tuple{"end-of-options marker after INPUT", QStringList{bare, u"--"_qs}, QByteArray()}}) {
        SCOPED_TRACE(name);
        const CliRun run = runCli(QStringList{u"encode"_qs} + args, input);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, expected);
    }
    // A process substitution names a pipe that exists only for this run.
    QProcess bash;
    // bash gets the CLI path as $0 and the payload file as $1. The `<(...)` form hands the program
    // a /dev/fd path to a pipe rather than a regular file.
    bash.start(u"bash"_qs, {u"-c"_qs, u"exec \"$0\" encode <(cat \"$1\")"_qs, QStringLiteral(VELMORA_CLI_PATH), bare});
    ASSERT_TRUE(bash.waitForFinished(60000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    EXPECT_EQ(bash.readAllStandardOutput(), expected);
}

// Checks that matrix picks the right correction level: the default M for a bare payload, the saved
// style's Q, and --correction overriding the saved level, in both the separate and the '='
// spellings. Each output is compared with generateMatrix for that level.
TEST_F(CliTest, MatrixPrintsTheSymbolAtTheChosenLevel)
{
    const QString text = u"https://example.com/velmora"_qs;
    QRPayload payload;
    payload.link.url = text;
    const QString bare = write(u"bare.json"_qs, json(payloadToJson(payload)));
    const QString saved = write(u"saved.velmoracode"_qs, json(savedCode(payload, Correction::quartile)));

    struct Row {
        const char *name;
        QStringList args;
        Correction expected;
    };
    const Row rows[] = {
        {"bare payload defaults to M", {bare}, Correction::medium},
        {"saved code uses its style's level", {saved}, Correction::quartile},
        {"option overrides the saved level", {saved, u"--correction"_qs, u"L"_qs}, Correction::low},
        {"option with --kind", fields(u"link"_qs, {u"url="_qs + text}) + QStringList{u"--correction=H"_qs},
         Correction::high},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // An ASSERT failure here returns from the whole test, so the later rows are not run.
        const CliRun run = runCli(QStringList{u"matrix"_qs} + row.args);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const auto matrix = generateMatrix(text, row.expected);
        ASSERT_TRUE(matrix.has_value());
        EXPECT_EQ(run.out, rowsOf(*matrix));

        // Shape alone: a square of 0/1 lines, newline after every row.
        const QList<QByteArray> lines = run.out.split('\n');
        // Splitting on '\n' leaves one empty piece after the final newline, hence size + 1 pieces.
        ASSERT_EQ(lines.size(), matrix->size + 1);
        EXPECT_TRUE(lines.last().isEmpty());
        for (int r = 0; r < matrix->size; ++r) {
            EXPECT_EQ(lines[r].size(), matrix->size);
            EXPECT_EQ(lines[r].count('0') + lines[r].count('1'), matrix->size);
        }
    }
    // The levels really differ for this text, so the rows above tell them apart.
    EXPECT_NE(generateMatrix(text, Correction::medium), generateMatrix(text, Correction::quartile));
    // Without these inequalities, a run that ignored the level could still match the expected
    // rows.
    EXPECT_NE(generateMatrix(text, Correction::low), generateMatrix(text, Correction::quartile));
}

// Every failing run must print nothing on stdout and exactly one line on stderr that starts with
// "velmora-cli: ". The rows expect 1 for usage errors, 2 for input that cannot be read or parsed,
// and 3 for a payload with nothing to encode or too much for the symbol. An option error is
// reported before the input is even opened.
TEST_F(CliTest, FailuresExitWithOneLineNamingTheProblem)
{
    // Starts from a default payload's JSON and removes only the "sms" record, so that record is
    // the only fault.
    QJsonObject noSms = payloadToJson(QRPayload{});
    noSms.remove(u"sms"_qs);
    QJsonObject unknownKind = payloadToJson(QRPayload{});
    unknownKind[u"kind"_qs] = u"foo"_qs;
    // A saved code whose style has an unknown correction letter.
    QJsonObject badStyle = savedCode(QRPayload{}, Correction::low);
    QJsonObject style = badStyle[u"style"_qs].toObject();
    style[u"correction"_qs] = u"X"_qs;
    badStyle[u"style"_qs] = style;
    // A saved code that lacks only its "name".
    QJsonObject noName = savedCode(QRPayload{}, Correction::low);
    noName.remove(u"name"_qs);
    QRPayload wifi;
    wifi.kind = PayloadKind::wifi;
    // An SSID of one space counts as no name: the row below expects exit 3 and the Wi-Fi message.
    wifi.wifi.ssid = u" "_qs;

    // An object that is opened and never closed, so the JSON does not parse.
    const QString badJson = write(u"bad.json"_qs, "{\"kind\": \"link\",");
    const QString noSmsFile = write(u"wifi.json"_qs, json(noSms));
    const QString unknownKindFile = write(u"kind.json"_qs, json(unknownKind));
    const QString badStyleFile = write(u"style.velmoracode"_qs, json(badStyle));
    const QString noNameFile = write(u"noname.velmoracode"_qs, json(noName));
    const QString emptyWifiFile = write(u"empty.json"_qs, json(payloadToJson(wifi)));
    // Valid JSON that is an array rather than an object.
    const QString arrayFile = write(u"array.json"_qs, "[]");
    // A path inside the temporary folder that is never created.
    const QString missing = dir.filePath(u"missing.json"_qs);
    // The rows expect 2954 characters to be too long even at L, while the first 2000 of them fit
    // at L but not at H.
    const QString tooLong(2954, u'a');

    struct Row {
        const char *name;
        QStringList args;
        int exitCode;
        QString message; // the whole line after "velmora-cli: "; empty: only the prefix is checked
    };
    // clang-format off
    const Row rows[] = {
        {"invalid JSON", {u"encode"_qs, badJson}, 2, QString()},
        {"missing record", {u"encode"_qs, noSmsFile}, 2, noSmsFile + u": payload is missing \"sms\""_qs},
        {"unknown kind", {u"matrix"_qs, unknownKindFile}, 2,
         unknownKindFile + u": payload \"kind\" is not a known kind: \"foo\""_qs},
        {"invalid style in saved code", {u"matrix"_qs, badStyleFile}, 2, QString()},
        {"saved code without a name", {u"encode"_qs, noNameFile}, 2, QString()},
        {"not an object", {u"encode"_qs, arrayFile}, 2, arrayFile + u": holds no JSON object"_qs},
        {"missing file", {u"encode"_qs, missing}, 2, missing + u": No such file or directory"_qs},
        {"folder as input", {u"encode"_qs, dir.path()}, 2, dir.path() + u": is a folder, not a file"_qs},
        {"endless input", {u"encode"_qs, u"/dev/zero"_qs}, 2,
         u"/dev/zero: is a device, not a file; to read standard input, give -"_qs},
        {"resolution beyond the limit", QStringList{u"export"_qs, u"--format"_qs, u"png"_qs, u"--output"_qs, u"-"_qs, u"--dpi"_qs, u"1e7"_qs}
         + fields(u"text"_qs, {u"body=x"_qs}), 1, u"--dpi takes a number above 0 and at most 1000000, not \"1e7\""_qs},
        {"check's size names no format", QStringList{u"check"_qs, u"--size"_qs, u"40000"_qs} + fields(u"text"_qs, {u"body=x"_qs}),
         1, u"--size for the check is at most 32767 pixels"_qs},
        {"nothing to encode", {u"encode"_qs, emptyWifiFile}, 3,
         u"nothing to encode: the Wi-Fi network has no name (ssid)"_qs},
        {"nothing to encode for matrix", QStringList{u"matrix"_qs} + fields(u"location"_qs, {u"latitude=38,9"_qs, u"longitude=1"_qs}),
         3, u"nothing to encode: the coordinate \"38,9\" is not a decimal number"_qs},
        {"too long at L", QStringList{u"matrix"_qs, u"--correction"_qs, u"L"_qs} + fields(u"text"_qs, {u"body="_qs + tooLong}),
         3, capacityProblemMessage()},
        {"fits at L but not at H", QStringList{u"matrix"_qs, u"--correction"_qs, u"H"_qs} + fields(u"text"_qs, {u"body="_qs + tooLong.left(2000)}),
         3, capacityProblemMessage()},
        {"no command", {}, 1, QString()},
        {"unknown command", {u"frobnicate"_qs}, 1, QString()},
        {"unknown option", {u"encode"_qs, u"--size"_qs, u"3"_qs, emptyWifiFile}, 1, QString()},
        {"no input", {u"encode"_qs}, 1, QString()},
        {"input and --kind", QStringList{u"encode"_qs, emptyWifiFile} + fields(u"text"_qs, {u"body=x"_qs}), 1, QString()},
        {"extra argument", {u"encode"_qs, emptyWifiFile, emptyWifiFile}, 1, QString()},
        {"extra argument after a missing file", {u"matrix"_qs, missing, missing}, 1,
         u"unexpected argument \""_qs + missing + u"\""_qs},
        {"--field without --kind", {u"encode"_qs, u"--field"_qs, u"body=x"_qs}, 1, QString()},
        {"unknown --kind", QStringList{u"encode"_qs} + fields(u"url"_qs, {}), 1, QString()},
        {"empty --kind", QStringList{u"encode"_qs} + fields(QString(), {u"body=x"_qs}), 1, QString()},
        {"field of another kind", QStringList{u"encode"_qs} + fields(u"wifi"_qs, {u"url=x"_qs}), 1, QString()},
        {"field without =", QStringList{u"encode"_qs} + fields(u"wifi"_qs, {u"ssid"_qs}), 1, QString()},
        {"bad boolean", QStringList{u"encode"_qs} + fields(u"wifi"_qs, {u"ssid=a"_qs, u"isHidden=yes"_qs}), 1, QString()},
        {"value with a line break stays on one line", QStringList{u"encode"_qs} + fields(u"wifi"_qs, {u"isHidden=a\nb"_qs}),
         1, u"--field isHidden takes true or false, not \"a b\""_qs},
        {"bad correction", QStringList{u"matrix"_qs, u"--correction"_qs, u"X"_qs} + fields(u"text"_qs, {u"body=x"_qs}),
         1, u"--correction takes L, M, Q or H, not \"X\""_qs},
        {"bad correction, missing input", {u"matrix"_qs, u"--correction"_qs, u"X"_qs, missing},
         1, u"--correction takes L, M, Q or H, not \"X\""_qs},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = runCli(row.args);
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        // Decoded as UTF-8 so the expected messages, which contain file paths, compare as text.
        const QString err = QString::fromUtf8(run.err);
        EXPECT_TRUE(err.startsWith(u"velmora-cli: "_qs)) << err.toStdString();
        // The only newline must be the last character; a value containing "a\nb" is expected in
        // the message as "a b".
        EXPECT_TRUE(err.endsWith(u'\n') && err.count(u'\n') == 1) << err.toStdString();
        // An empty expected message means only the prefix and the one-line shape are checked.
        if (!row.message.isEmpty()) {
            EXPECT_EQ(err, u"velmora-cli: "_qs + row.message + u'\n');
        }
    }
}

// /dev/full refuses every write, so both commands must fail on output with exit 4 and a prefixed
// message. The test is skipped where the device does not exist.
TEST_F(CliTest, UnwritableOutputExitsFour)
{
    if (!QFile::exists(u"/dev/full"_qs))
        GTEST_SKIP() << "no /dev/full";
    for (const char *command : {"encode", "matrix"}) {
        SCOPED_TRACE(command);
        // The third argument sends the child's stdout straight to /dev/full.
        const CliRun run = runCli(QStringList{QString::fromLatin1(command)} + fields(u"text"_qs, {u"body=x"_qs}),
                                  {}, u"/dev/full"_qs);
        EXPECT_EQ(run.exitCode, 4);
        EXPECT_TRUE(run.err.startsWith("velmora-cli: ")) << run.err.toStdString();
    }
}

// Inspects the child's descriptor 2 through /proc while the child is blocked on standard input. It
// expects the pipe QProcess created, not /dev/null or a closed descriptor.
TEST_F(CliTest, StandardErrorStaysOpenForCrashReports)
{
    // Crash and sanitizer reports are written to descriptor 2 directly; it
    // must still lead where the caller sent it while the command runs.
    QProcess process;
    process.start(QStringLiteral(VELMORA_CLI_PATH), {u"encode"_qs, u"-"_qs});
    ASSERT_TRUE(process.waitForStarted());
    // On Linux, /proc/<pid>/fd/2 is a symbolic link whose text names what descriptor 2 refers to.
    const QByteArray fd2 = QByteArray("/proc/") + QByteArray::number(process.processId()) + "/fd/2";
    const auto linkTarget = [](const QByteArray &link) {
        // readlink adds no terminating NUL, so only the returned length is used; a result of -1 or
        // 0 gives an empty string.
        char buffer[256];
        const ssize_t size = ::readlink(link.constData(), buffer, sizeof buffer);
        return size > 0 ? QString::fromLocal8Bit(buffer, size) : QString();
    };
    // Waits until the program has set itself up and blocks on its input.
    QString target;
    // True when the kernel wait channel names pipe_read, or when /proc/<pid>/syscall shows call 0
    // with first argument 0, which on x86-64 Linux is a read from standard input.
    const auto readsItsInput = [&] {
        QFile wchan(u"/proc/%1/wchan"_qs.arg(process.processId()));
        QFile syscall(u"/proc/%1/syscall"_qs.arg(process.processId()));
        return (wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("pipe_read"))
               || (syscall.open(QIODevice::ReadOnly) && syscall.readAll().startsWith("0 0x0 "));
    };
    // The link is read on each poll, so `target` holds its value from the poll that saw the child
    // waiting. qWaitFor gives up after 10 seconds.
    const bool settled = QTest::qWaitFor([&] {
        target = linkTarget(fd2);
        return readsItsInput();
    },
                                         10000);
    // Input is sent only after polling, so the child stays blocked while it is inspected; closing
    // the channel gives it end of file.
    process.write("{\"kind\":\"text\",\"text\":{\"body\":\"x\"}}");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished());
    // `settled` is checked only after the child has been fed and has finished, so a polling
    // timeout never leaves it blocked.
    ASSERT_TRUE(settled) << "never waited on its input";
    EXPECT_FALSE(target.isEmpty());
    EXPECT_NE(target, u"/dev/null"_qs);
    // A descriptor connected to a pipe reads back as "pipe:[inode]".
    EXPECT_TRUE(target.startsWith(u"pipe:"_qs)) << target.toStdString();
}

// --help must exit 0 and mention each command, kind, field choice and correction level; "matrix
// --help" must print the same text.
TEST_F(CliTest, HelpListsCommandsKindsAndLevels)
{
    const CliRun run = runCli({u"--help"_qs});
    EXPECT_EQ(run.exitCode, 0);
    for (const char *word : {"encode INPUT", "matrix INPUT", "--kind KIND", "--field NAME=VALUE", "link",
                             "text", "wifi", "contact", "email", "sms", "phone", "location",
                             "security (WPA|WEP|nopass)", "isHidden (true|false)", ".velmoracode",
                             "L (low)", "H (high)"})
        EXPECT_TRUE(run.out.contains(word)) << word;
    EXPECT_EQ(runCli({u"matrix"_qs, u"--help"_qs}).out, run.out);
}

namespace {

/// The shared libraries the dynamic loader opened while velmora-cli ran
/// `arguments`, as its debug output names them.
QByteArray librariesLoadedBy(const QStringList &arguments)
{
    // The loader's log goes into a private temporary folder. glibc adds the process id to the
    // LD_DEBUG_OUTPUT name, so every file found there is read.
    QTemporaryDir dir;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LD_DEBUG=files makes the glibc dynamic loader log each shared object it opens.
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), dir.filePath(QStringLiteral("loader")));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELMORA_CLI_PATH), arguments);
    process.waitForFinished(60000);
    QByteArray log;
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            log += file.readAll();
    }
    return log;
}

} // namespace

// Start-up time is mostly the loader mapping libraries: the commands that do
// not draw must not pull in QtGui and cairo.
TEST_F(CliTest, OnlyTheCommandsThatDrawLoadTheDrawingLibraries)
{
    // The same inline link payload is used for every run below.
    const QStringList link{u"--kind"_qs, u"link"_qs, u"--field"_qs, u"url=https://velmora.example"_qs};
    for (const QStringList &arguments : {QStringList{u"--version"_qs}, QStringList{u"encode"_qs} + link}) {
        const QByteArray log = librariesLoadedBy(arguments);
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        // Without any loader output, the absence of the drawing libraries would prove nothing, so
        // QtCore must show up first.
        ASSERT_TRUE(log.contains("libQt6Core")) << "no loader output to judge by";
        EXPECT_FALSE(log.contains("libQt6Gui"));
        EXPECT_FALSE(log.contains("libcairo"));
    }
    // A PNG export to stdout takes the drawing path, so it must load both libraries.
    const QByteArray drawing = librariesLoadedBy(
        QStringList{u"export"_qs} + link
        + QStringList{u"--format"_qs, u"png"_qs, u"--size"_qs, u"64"_qs, u"--output"_qs, u"-"_qs});
    EXPECT_TRUE(drawing.contains("libQt6Gui"));
    EXPECT_TRUE(drawing.contains("libcairo"));
}

// An installation whose QR readers are missing says so, instead of claiming
// the code does not scan or cannot be drawn.
TEST_F(CliTest, ACheckWithoutTheReadersNamesThem)
{
    // Runs check from a copy of the program that has only its drawing and scanning modules beside
    // it. The check must exit 4 and report that the QR readers cannot be loaded.
    QTemporaryDir dir;
    const QFileInfo cli(QStringLiteral(VELMORA_CLI_PATH));
    for (const QString &name : {cli.fileName(), u"velmora-cli-draw.so"_qs, u"velmora-cli-scan.so"_qs})
        ASSERT_TRUE(QFile::copy(cli.dir().filePath(name), dir.filePath(name))) << name.toStdString();
    // Gives the copied program the original's permissions so it can be started.
    QFile::setPermissions(dir.filePath(cli.fileName()), QFile::permissions(cli.filePath()));
    QProcess process;
    process.start(dir.filePath(cli.fileName()),
                  {u"check"_qs, u"--kind"_qs, u"link"_qs, u"--field"_qs, u"url=https://velmora.example"_qs});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 4);
    EXPECT_TRUE(process.readAllStandardError().contains("cannot load the QR readers: "));
}

// A drawing module left from another version beside the program is refused
// before anything in it runs (its entry would abort): the export says which
// file and what was expected, as an installation without the module would.
TEST_F(CliTest, AStaleDrawingModuleIsRefusedByName)
{
    // Plants the test's stale module under the drawing module's file name, beside a private copy
    // of the program.
    QTemporaryDir dir;
    const QFileInfo cli(QStringLiteral(VELMORA_CLI_PATH));
    ASSERT_TRUE(QFile::copy(cli.filePath(), dir.filePath(cli.fileName())));
    QFile::setPermissions(dir.filePath(cli.fileName()), QFile::permissions(cli.filePath()));
    const QString planted = dir.filePath(QStringLiteral("velmora-cli-draw.so"));
    ASSERT_TRUE(QFile::copy(cli.dir().filePath(QStringLiteral("velmora-test-stale.so")), planted));
    QProcess process;
    process.start(dir.filePath(cli.fileName()), {u"export"_qs, u"--kind"_qs, u"link"_qs, u"--field"_qs,
                                                 u"url=https://velmora.example"_qs, u"--format"_qs, u"png"_qs,
                                                 u"--output"_qs, u"-"_qs});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // The exit must be a normal exit with status 1, not a crash, which shows the module was
    // refused before its entry ran.
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    const QString messages = QString::fromUtf8(process.readAllStandardError());
    // The message names the planted path and what was expected. The expected version is left open
    // because it follows the build, and the signature is checked separately below.
    EXPECT_TRUE(messages.startsWith(QStringLiteral("velmora-cli: cannot load the drawing commands: ") + planted
                                    + QStringLiteral(" is refused: it is from Velmora 0.0.1; expected a module of "
                                                     "Velmora ")))
        << messages.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("with velmoraDrawCommands signature 1\n")))
        << messages.toStdString();
}
