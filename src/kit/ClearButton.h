#pragma once

class QLineEdit;

namespace velmora {

/// Gives the field its clear button once it first holds text. An empty field
/// shows no clear button anyway, and the button's icon is the style's, whose
/// first reading waits for the image-format plugins being loaded at start:
/// a field made empty leaves that wait out of the first frame.
void enableClearButtonWhenFilled(QLineEdit *field);

} // namespace velmora
