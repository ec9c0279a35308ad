#pragma once

#include <QProxyStyle>

namespace velmora {

/// The desktop's style, with its standard icons read when first drawn or
/// measured instead of when asked for. A style reads most of them from image
/// files without naming the format, and the first such read loads every
/// image-format plugin to ask each whether it knows the file; the menu bar
/// asks for its overflow button's icon as it is made, so without this every
/// window start would pay for the plugins.
class DeferredIconStyle : public QProxyStyle {
    Q_OBJECT

public:
    /// Takes over \a base, which stays the style that draws everything.
    explicit DeferredIconStyle(QStyle *base);

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

} // namespace velmora
