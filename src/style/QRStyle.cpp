/*
 * Hashes for colours and styles that agree with their == operators, the hex text of a colour, and
 * localised titles for the two shape enums. The style hash folds its fields in three qHashMulti
 * rounds, each round's result becoming the next round's seed.
 */
#include "style/QRStyle.h"

#include <QCoreApplication>
#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace velmora {

std::size_t qHash(const RGBAColor &color, std::size_t seed) noexcept
{
    // qHash(double) maps -0.0 and 0.0 alike, matching == on the components.
    return qHashMulti(seed, color.red, color.green, color.blue, color.alpha);
}

std::size_t qHash(const QRStyle &style, std::size_t seed) noexcept
{
    // Enums are cast to int so that qHashMulti hashes their underlying values; the colour fields
    // go through the RGBAColor overload above.
    seed = qHashMulti(seed, style.foreground, style.background, style.transparentBackground,
                      style.gradientEnabled, style.foregroundEnd, style.gradientAngle,
                      static_cast<int>(style.moduleShape), static_cast<int>(style.eyeShape),
                      static_cast<int>(style.correction), style.quietZone);
    // An absent logo and an empty one are different styles.
    seed = qHashMulti(seed, style.logoData.has_value(), style.logoData.value_or(QByteArray()));
    return qHashMulti(seed, style.logoScale, style.logoPadding, style.logoCornerRadius);
}

namespace {

int hexChannel(double value)
{
    // `!(value > 0)` also sends NaN to 0, so a broken component never reaches the cast.
    if (!(value > 0))
        return 0;
    // Values above 1 give 255. For example, 0.5 gives round(127.5) = 128, because std::round
    // rounds halves away from zero.
    return static_cast<int>(std::round(std::min(value, 1.0) * 255.0));
}

} // namespace

QString hexString(const RGBAColor &color)
{
    return QString::asprintf("#%02X%02X%02X", hexChannel(color.red), hexChannel(color.green),
                             hexChannel(color.blue));
}

QString displayName(ModuleShape shape)
{
    switch (shape) {
    case ModuleShape::square: return QCoreApplication::translate("ModuleShape", "Square");
    case ModuleShape::rounded: return QCoreApplication::translate("ModuleShape", "Rounded");
    case ModuleShape::dot: return QCoreApplication::translate("ModuleShape", "Dot");
    case ModuleShape::diamond: return QCoreApplication::translate("ModuleShape", "Diamond");
    }
    // A value that is none of the enumerators falls out of the switch and gets an empty title.
    return {};
}

QString displayName(EyeShape shape)
{
    switch (shape) {
    case EyeShape::square: return QCoreApplication::translate("EyeShape", "Square");
    case EyeShape::rounded: return QCoreApplication::translate("EyeShape", "Rounded");
    case EyeShape::circle: return QCoreApplication::translate("EyeShape", "Circle");
    case EyeShape::leaf: return QCoreApplication::translate("EyeShape", "Leaf");
    }
    // As with ModuleShape, a value outside the enumerators gets an empty string.
    return {};
}

} // namespace velmora
