#include "cli/CliEncoding.h"

#include "content/PayloadEncoding.h"
#include "symbol/MatrixGenerator.h"

#include <QCoreApplication>

namespace velmora {

namespace {

QString tr(const char *english)
{
    return QCoreApplication::translate("velmora-cli", english);
}

} // namespace

std::optional<QString> encodedTextForCli(const QRPayload &payload, CliFailure *failure)
{
    QString text = encodedText(payload);
    if (!text.isEmpty())
        return text;
    if (failure)
        *failure = {CliExit::cannotEncode,
                    tr("nothing to encode: %1").arg(missingContentReason(payload))};
    return std::nullopt;
}

std::optional<QRMatrix> matrixForCli(const QString &text, Correction correction,
                                     CliFailure *failure)
{
    auto matrix = generateMatrix(text, correction);
    if (!matrix && failure)
        *failure = {CliExit::cannotEncode, capacityProblemMessage()};
    return matrix;
}

} // namespace velmora
