/*
 * Maps each correction level to its localised title, its localised recovery text and the share of
 * the symbol area a logo may cover before the scan checks warn. Each of these is a switch over the
 * enumerators.
 */
#include "style/CorrectionText.h"

#include <QCoreApplication>
#include <QLocale>

namespace velmora {

QString displayName(Correction correction)
{
    switch (correction) {
    case Correction::low: return QCoreApplication::translate("Correction", "Low");
    case Correction::medium: return QCoreApplication::translate("Correction", "Medium");
    case Correction::quartile: return QCoreApplication::translate("Correction", "Quartile");
    case Correction::high: return QCoreApplication::translate("Correction", "High");
    }
    // A value outside the enumerators, for example one cast from an integer, gets an empty title.
    return {};
}

QString recoverableText(Correction correction)
{
    // The format keeps a literal percent sign after the number: "~15% recoverable".
    return QCoreApplication::translate("Correction", "~%1% recoverable")
        .arg(QLocale().toString(recoverablePercent(correction)));
}

double logoBudget(Correction correction)
{
    switch (correction) {
    case Correction::low: return 0.049;
    case Correction::medium: return 0.105;
    case Correction::quartile: return 0.175;
    case Correction::high: return 0.21;
    }
    // A value outside the enumerators gets the medium budget.
    return 0.105;
}

} // namespace velmora
