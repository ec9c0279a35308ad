/*
 * Builds the six starter presets from a constant table. makeStarterStyles walks the table in order
 * and gives preset k, counting from 1, an id formatted from k. It copies the table's colours,
 * shapes and correction into a QRStyle, translates the name at call time, and stamps each preset
 * one minute further back per position.
 */
#include "library/StarterStyles.h"

#include "library/RecordFormat.h"

#include <QCoreApplication>

namespace velmora {

namespace {

// name holds the untranslated source text. gradientEnd is copied even when gradient is false, so
// presets without a gradient still store indigo as their end colour.
struct Starter {
    const char *name;
    RGBAColor foreground;
    RGBAColor background;
    bool gradient;
    RGBAColor gradientEnd;
    ModuleShape modules;
    EyeShape eyes;
    Correction correction;
};

constexpr RGBAColor indigo{0.353, 0.361, 0.902, 1.0};

// The inks keep a contrast of at least 2.2 against their backgrounds in the
// grey a camera records, both ends of a gradient alike. Every starter is at
// medium correction: a contact card at quartile is too dense for jsQR at
// 256 pixels.
// clang-format off
const Starter starters[] = {
    {QT_TRANSLATE_NOOP("StarterStyles", "Classic"), {0.07, 0.07, 0.09, 1.0}, {1.0, 1.0, 1.0, 1.0}, false, indigo,
     ModuleShape::square, EyeShape::square, Correction::medium},
    {QT_TRANSLATE_NOOP("StarterStyles", "Midnight"), {0.204, 0.286, 0.478, 1.0}, {0.925, 0.945, 0.98, 1.0}, true,
     {0.055, 0.098, 0.22, 1.0}, ModuleShape::rounded, EyeShape::rounded, Correction::medium},
    {QT_TRANSLATE_NOOP("StarterStyles", "Aqua"), {0.048, 0.532, 0.485, 1.0}, {0.89, 0.961, 0.937, 1.0}, false, indigo,
     ModuleShape::dot, EyeShape::circle, Correction::medium},
    {QT_TRANSLATE_NOOP("StarterStyles", "Neon"), {0.353, 0.361, 0.902, 1.0}, {0.929, 0.918, 1.0, 1.0}, true,
     {0.646, 0.193, 0.681, 1.0}, ModuleShape::rounded, EyeShape::circle, Correction::medium},
    {QT_TRANSLATE_NOOP("StarterStyles", "Sunset"), {0.711, 0.27, 0.204, 1.0}, {1.0, 0.945, 0.89, 1.0}, true,
     {0.572, 0.365, 0.07, 1.0}, ModuleShape::rounded, EyeShape::rounded, Correction::medium},
    {QT_TRANSLATE_NOOP("StarterStyles", "Ink"), {0.07, 0.07, 0.09, 1.0}, {1.0, 1.0, 1.0, 1.0}, false, indigo,
     ModuleShape::diamond, EyeShape::leaf, Correction::medium},
};
// clang-format on

} // namespace

QList<SavedStyle> makeStarterStyles(const QDateTime &now)
{
    QList<SavedStyle> styles;
    int k = 1;
    for (const Starter &starter : starters) {
        // k = 3 gives 5747E103-0000-4000-8000-000000000003, so the ids are the same on every call.
        const auto id = uuidFromText(QString::asprintf("5747E1%02X-0000-4000-8000-%012X", k, k));
        QRStyle style;
        style.foreground = starter.foreground;
        style.background = starter.background;
        style.gradientEnabled = starter.gradient;
        style.foregroundEnd = starter.gradientEnd;
        style.moduleShape = starter.modules;
        style.eyeShape = starter.eyes;
        style.correction = starter.correction;
        // k = 1 is stamped at now and k = 6 at now minus 300 seconds.
        const QDateTime stamp = now.addSecs(-60 * (k - 1));
        // If the text does not parse, a random id is used instead.
        styles.append(SavedStyle(id.value_or(QUuid::createUuid()),
                                 QCoreApplication::translate("StarterStyles", starter.name), style, stamp, stamp));
        ++k;
    }
    return styles;
}

} // namespace velmora
