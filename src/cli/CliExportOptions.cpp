/*
 * Defines the --style, --size and --dpi options, reads them back into a style and an export size,
 * and combines the style with the input into the symbol a drawing command draws. The option
 * definitions and the parser lookups share the same name constants. Size and resolution problems
 * are reported as bad usage before anything is encoded. Style file problems are reported as bad
 * input naming the file.
 */
#include "cli/CliExportOptions.h"

#include "cli/CliEncoding.h"
#include "cli/CliInput.h"
#include "cli/CliText.h"
#include "library/SavedCode.h"
#include "library/SavedStyle.h"
#include "render/RasterRenderer.h"
#include "render/SvgWriter.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace velmora {

namespace {

// One name per option, used both where the option is built and where the parser is asked for it.
const QString styleOption = QStringLiteral("style");
const QString sizeOption = QStringLiteral("size");
const QString dpiOption = QStringLiteral("dpi");

// Far above any printer; keeps the resolution a PNG can record.
constexpr double maxDotsPerInch = 1'000'000;

} // namespace

QCommandLineOption styleFileOption()
{
    return QCommandLineOption(
        styleOption,
        CliText::tr("Draw in the style of a saved style (.velmorastyle) or saved code; default: the saved code's, else the default style."),
        QStringLiteral("FILE"));
}

QCommandLineOption exportSizeOption()
{
    return QCommandLineOption(
        sizeOption,
        CliText::tr("Export size: pixels for png, points for svg and pdf, or a printed size such as 30mm or 1.5in; default: 1024."),
        QStringLiteral("N|Nmm|Nin"));
}

QCommandLineOption dotsPerInchOption()
{
    return QCommandLineOption(
        dpiOption,
        CliText::tr("Resolution of a png: the pixels of a printed size and the dots per inch it records; default: 300 for a printed size, else 72."),
        QStringLiteral("D"));
}

std::optional<QRStyle> readStyleFile(const QString &path, CliFailure *failure)
{
    // Every style file failure is bad input with the path in front, e.g. "look.velmorastyle: holds
    // no JSON object".
    const auto fail = [&](const QString &why) -> std::optional<QRStyle> {
        *failure = {CliExit::badInput, path + QStringLiteral(": ") + why};
        return std::nullopt;
    };
    QString why;
    // The path goes through the same reader as INPUT, so "-" reads standard input and the same
    // byte limit applies.
    const std::optional<QByteArray> read = readCliSource(path, &why);
    if (!read)
        return fail(why);
    const QByteArray &bytes = *read;

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // The offset Qt reports is a byte position, which is how the message presents it.
    if (parseError.error != QJsonParseError::NoError)
        return fail(CliText::tr("not valid JSON: %1 at byte %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!document.isObject())
        return fail(CliText::tr("holds no JSON object"));
    const QJsonObject object = document.object();
    // A "payload" member marks a saved code; only its style is kept, but the whole record must
    // parse.
    if (object.contains(QStringLiteral("payload"))) {
        if (const auto code = SavedCode::fromJson(object, &why))
            return code->style;
        return fail(why);
    }
    // Any other object is taken for a saved style, so an object that is neither fails with
    // SavedStyle's reason.
    if (const auto saved = SavedStyle::fromJson(object, &why))
        return saved->style;
    return fail(why);
}

std::optional<QRStyle> styleOrFile(const QCommandLineParser &parser, const QRStyle &fallback,
                                   CliFailure *failure)
{
    // Without --style the fallback comes back unchanged and failure is left untouched.
    if (parser.isSet(styleOption))
        return readStyleFile(parser.value(styleOption), failure);
    return fallback;
}

std::optional<ExportSize> exportSizeFromOptions(const QCommandLineParser &parser, std::optional<ExportFormat> format,
                                                CliFailure *failure)
{
    // Every rejection here is bad usage, since it concerns the options rather than the input.
    const auto usage = [&](const QString &message) -> std::optional<ExportSize> {
        *failure = {CliExit::badUsage, message};
        return std::nullopt;
    };
    // Without --size this keeps ExportSize's default, the 1024 the option's help names.
    ExportSize size;
    if (parser.isSet(sizeOption)) {
        const std::optional<ExportSize> given = parseExportSize(parser.value(sizeOption));
        // Anything parseExportSize rejects is reported with the text exactly as given.
        if (!given)
            return usage(CliText::tr("--size takes a number above 0, in pixels or with mm or in, not \"%1\"")
                             .arg(parser.value(sizeOption)));
        size = *given;
    }
    // --dpi applies with or without --size and replaces only the resolution, leaving the size's
    // value and unit as they were.
    if (parser.isSet(dpiOption)) {
        bool ok = false;
        size.dotsPerInch = parser.value(dpiOption).toDouble(&ok);
        // The accepted range is above 0 up to maxDotsPerInch, so 0 and 1000001 fail while 1000000
        // passes; isfinite also rejects an infinite or NaN conversion.
        if (!ok || !std::isfinite(size.dotsPerInch) || size.dotsPerInch <= 0
            || size.dotsPerInch > maxDotsPerInch)
            return usage(CliText::tr("--dpi takes a number above 0 and at most %1, not \"%2\"")
                             .arg(maxDotsPerInch, 0, 'f', 0)
                             .arg(parser.value(dpiOption)));
    }
    // A bitmap side beyond what the renderer draws is a usage error, not a
    // failed write: say so before encoding anything. The scan check draws
    // such a bitmap whatever the format.
    if ((!format || *format == ExportFormat::png) && size.pixels() > maxRenderPixels) {
        // No format means the bitmap a scan check draws, so the message speaks of the check; a
        // printed size also names its resolution and the pixels it comes to.
        if (!format)
            return usage(size.isPrinted() ? CliText::tr("--size %1 at %2 dpi is %3 pixels; the check draws at most %4")
                                                .arg(parser.value(sizeOption))
                                                .arg(size.effectiveDotsPerInch())
                                                .arg(size.pixels())
                                                .arg(maxRenderPixels)
                                          : CliText::tr("--size for the check is at most %1 pixels").arg(maxRenderPixels));
        // Only png reaches here, because the condition above is false for svg and pdf, which have
        // no pixel limit.
        return usage(size.isPrinted()
                         ? CliText::tr("--size %1 at %2 dpi is %3 pixels; png is at most %4")
                               .arg(parser.value(sizeOption))
                               .arg(size.effectiveDotsPerInch())
                               .arg(size.pixels())
                               .arg(maxRenderPixels)
                         : CliText::tr("--size for png is at most %1 pixels").arg(maxRenderPixels));
    }
    return size;
}

QString exportSizeLabel(ExportFormat format, const ExportSize &size)
{
    // A size without a unit is labelled per format by sizeLabel; a printed one shows its number
    // and unit, e.g. 30 and mm give "30mm".
    if (!size.isPrinted())
        return sizeLabel(format, size.value);
    return svgNumber(size.value) + storedValue(size.unit);
}

std::optional<StyledSymbol> styledSymbolForCli(const CliInvocation &invocation, CliFailure *failure)
{
    // invocation.input must be present, so this serves only commands that read input; with no
    // --style and no saved style, a default QRStyle is used.
    const std::optional<QRStyle> style = styleOrFile(*invocation.parser, invocation.input->style.value_or(QRStyle{}), failure);
    if (!style)
        return std::nullopt;
    // The style is resolved first, so a bad style file is reported even when the content would not
    // encode.
    const std::optional<QString> text = encodedTextForCli(invocation.input->payload, failure);
    if (!text)
        return std::nullopt;
    // The matrix is built at the chosen style's correction, so a --style file also sets the
    // symbol's error-correction level.
    std::optional<QRMatrix> matrix = matrixForCli(*text, style->correction, failure);
    if (!matrix)
        return std::nullopt;
    return StyledSymbol{*style, *text, std::move(*matrix)};
}

} // namespace velmora
