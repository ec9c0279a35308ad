#pragma once

// A colour control of the style editor: a 44 x 20 swatch of the colour that
// opens the colour picker in a popup. Edits in the picker are reported as
// they happen; the owner writes them into its style and hands the colour
// back with setColor, which the open picker then reads in.

#include "style/QRStyle.h"

#include <QAbstractButton>
#include <QPointer>

namespace velmora {

class ColorPickerPopover;

class ColorField : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int swatchWidth = 44;
    static constexpr int swatchHeight = 20;

    /// `title` (translated) names the field for assistive technology; the
    /// form shows it as the row's label. Without opacity the picker writes
    /// every colour fully opaque.
    ColorField(const QString &title, bool supportsOpacity, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    bool supportsOpacity() const { return m_supportsOpacity; }

    RGBAColor color() const { return m_color; }
    /// Shows `color` without emitting colorEdited; an open picker follows it.
    void setColor(const RGBAColor &color);

    /// Opens the picker (as pressing the swatch does); returns it.
    ColorPickerPopover *openPicker();
    /// The open picker, or null.
    ColorPickerPopover *picker() const;

    QSize sizeHint() const override { return {swatchWidth, swatchHeight}; }

signals:
    /// The user picked `color` in the picker.
    void colorEdited(const velmora::RGBAColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showColorText();

    QString m_title;
    bool m_supportsOpacity;
    RGBAColor m_color;
    QPointer<ColorPickerPopover> m_picker;
};

} // namespace velmora
