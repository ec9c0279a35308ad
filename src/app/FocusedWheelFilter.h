#pragma once

// Keeps the mouse wheel from changing a control the pointer merely passes
// over while the user scrolls a long form: sliders, pickers and spin boxes
// take the wheel only once they have keyboard focus; until then the wheel
// scrolls whatever holds them.

class QWidget;

namespace velmora {

/// Installs the filter on `control` and lets it take focus by click or Tab
/// but not by the wheel.
void ignoreWheelUnlessFocused(QWidget *control);

} // namespace velmora
