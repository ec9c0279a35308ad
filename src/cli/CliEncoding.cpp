#include "cli/CliEncoding.h"

#include "content/PayloadEncoding.h"
#include "symbol/MatrixGenerator.h"

#include <QCoreApplication>

namespace velmora {

namespace {

// This file's messages, in the "VelmoraCli" translation context.
struct CliText {
    Q_DECLARE_TR_FUNCTIONS(VelmoraCli)
};

} // namespace

std::optional<QString> encodedTextForCli(const QRPayload &payload, CliFailure *failure)
{
    QString text = encodedText(payload);
    if (!text.isEmpty())
        return text;
    if (failure)
        *failure = {CliExit::cannotEncode,
                    CliText::tr("nothing to encode: %1").arg(missingContentReason(payload))};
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
