#pragma once

// Options that export, check and batch share: the style file, and the size
// with its unit and resolution; and the styled symbol they draw.

#include "cli/CliCommand.h"
#include "cli/CliFailure.h"
#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <optional>

namespace velmora {

/// --style FILE.
QCommandLineOption styleFileOption();
/// --size N|Nmm|Nin.
QCommandLineOption exportSizeOption();
/// --dpi D.
QCommandLineOption dotsPerInchOption();

/// The style a record file holds: a saved code when it has a "payload"
/// member, else a saved style. The whole record must be valid, as the app
/// would read it. Nothing with `failure` set (bad input, naming the file).
std::optional<QRStyle> readStyleFile(const QString &path, CliFailure *failure);

/// The style of --style FILE when given, else `fallback`.
std::optional<QRStyle> styleOrFile(const QCommandLineParser &parser, const QRStyle &fallback,
                                   CliFailure *failure);

/// What a drawing command draws: the chosen style (--style FILE when given,
/// else the input's own style, else the default), the input's encoded text
/// and its symbol at that style's correction.
struct StyledSymbol {
    QRStyle style;
    QString text;
    QRMatrix matrix;
};

/// The input's styled symbol; nothing with `failure` set when the style file,
/// the content or its fit at the correction fails.
std::optional<StyledSymbol> styledSymbolForCli(const CliInvocation &invocation, CliFailure *failure);

/// --size and --dpi for `format`, or for the bitmap the scan check draws when
/// there is none (1024 pixels when --size is absent); nothing with `failure`
/// set to bad usage for a size or resolution that is not a number above 0, a
/// resolution over the limit, or a png or check side beyond what the renderer
/// draws.
std::optional<ExportSize> exportSizeFromOptions(const QCommandLineParser &parser, std::optional<ExportFormat> format,
                                                CliFailure *failure);

/// The size as messages show it: "1024 px", "30mm", "1.5in".
QString exportSizeLabel(ExportFormat format, const ExportSize &size);

} // namespace velmora
