/*
 * Wraps encoding and matrix generation for the commands, turning an empty text or a failed
 * generation into a cannotEncode failure; either function accepts a null failure pointer.
 */
#include "cli/CliEncoding.h"

#include "cli/CliText.h"
#include "content/PayloadEncoding.h"
#include "symbol/MatrixGenerator.h"

#include <QCoreApplication>

namespace velmora {

std::optional<QString> encodedTextForCli(const QRPayload &payload, CliFailure *failure)
{
    QString text = encodedText(payload);
    // An empty encoded text counts as nothing to encode, whatever the payload holds.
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
