// velmora-cli matrix INPUT [--correction L|M|Q|H]: the symbol as rows of
// '1' (dark) and '0' (light), no quiet zone.

#include "cli/CliCommand.h"
#include "cli/CliEncoding.h"
#include "cli/CliOutput.h"
#include "cli/CliText.h"

#include <QCoreApplication>

namespace velmora {

namespace {

// Rows top to bottom, isDark taking column then row; the reserve counts one line feed per row, so
// a 21-module symbol fills 21 × 22 = 462 bytes.
QByteArray matrixRows(const QRMatrix &matrix)
{
    QByteArray rows;
    rows.reserve(static_cast<qsizetype>(matrix.size) * (matrix.size + 1));
    for (int row = 0; row < matrix.size; ++row) {
        for (int column = 0; column < matrix.size; ++column)
            rows.append(matrix.isDark(column, row) ? '1' : '0');
        rows.append('\n');
    }
    return rows;
}

const QString correctionOption = QStringLiteral("correction");

/// The level --correction names (any letter case); nothing when the option
/// is not given. Sets `failure` (bad usage) for any other letter.
std::optional<Correction> chosenCorrection(const QCommandLineParser &parser, CliFailure *failure)
{
    // An absent option yields nothing, leaving the caller to choose the default.
    if (!parser.isSet(correctionOption))
        return std::nullopt;
    const QString letter = parser.value(correctionOption);
    // Upper-cased first, so "q" selects the quartile level; the message quotes the letter as
    // typed.
    const auto chosen = fromStoredValue<Correction>(letter.toUpper());
    if (!chosen)
        *failure = {CliExit::badUsage, CliText::tr("--correction takes L, M, Q or H, not \"%1\"").arg(letter)};
    return chosen;
}

} // namespace

CliCommand matrixCommand()
{
    CliCommand command;
    command.name = QStringLiteral("matrix");
    command.synopsis = QStringLiteral("INPUT [--correction L|M|Q|H]");
    command.description = CliText::tr("one line per row, '1' dark, '0' light, no quiet zone");
    command.readsInput = true;
    command.options = {QCommandLineOption(
        QStringLiteral("correction"),
        CliText::tr("Error correction level L, M, Q or H; default: the saved code's, else M."),
        QStringLiteral("L|M|Q|H"))};
    // chosenCorrection signals a bad letter only through failure, so done serves as "no failure"
    // and any other exit means the letter was rejected.
    command.checkUsage = [](const QCommandLineParser &parser) -> std::optional<CliFailure> {
        CliFailure failure{CliExit::done, {}};
        chosenCorrection(parser, &failure);
        if (failure.exit != CliExit::done)
            return failure;
        return std::nullopt;
    };
    command.run = [](const CliInvocation &invocation) -> std::optional<CliFailure> {
        if (auto failure = unexpectedArguments(invocation.arguments))
            return failure;
        const CliInput &input = *invocation.input;
        CliFailure failure{CliExit::done, {}};
        const std::optional<Correction> chosen = chosenCorrection(*invocation.parser, &failure);
        if (failure.exit != CliExit::done)
            return failure;
        // The order of choice: --correction, then the saved code's own correction, then medium for
        // a bare payload or --kind input.
        const Correction correction =
            chosen.value_or(input.style ? input.style->correction : Correction::medium);
        const auto text = encodedTextForCli(input.payload, &failure);
        if (!text)
            return failure;
        // The payload is encoded to text first, and the matrix is built from that text at the
        // chosen level; either step can fail with its own failure.
        const auto matrix = matrixForCli(*text, correction, &failure);
        if (!matrix)
            return failure;
        return writeStandardOutput(matrixRows(*matrix));
    };
    return command;
}

} // namespace velmora
