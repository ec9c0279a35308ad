/*
 * Builds the style form, a column of sections for presets, shape, color, logo and scanning, each
 * control bound to one member of the QRStyle kept in m_style. Each bound control registers a
 * refresher that copies m_style into it (run by refreshAll on setStyle or an applied preset), and
 * rows whose visibility or text depends on the style or the current matrix register a dependent,
 * run by showDependents. User changes pass through edit, which applies them, updates the
 * dependents and emits styleChanged. m_refreshing is raised while controls are filled so that the
 * signals they emit then are not taken as edits. Logo files are read by a LogoFileReader whose
 * result lands in finishLogoImport.
 */
#include "widgets/StyleEditor.h"

#include "kit/Accessibility.h"
#include "kit/FittedComboBox.h"
#include "kit/PanelHeader.h"
#include "kit/SymbolIcons.h"
#include "kit/WheelGuard.h"
#include "widgets/ColorField_p.h"
#include "scan/LogoCheck.h"
#include "scan/StyleChecks.h"
#include "widgets/StylePresetRow_p.h"
#include "kit/WrappingLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// Resolution of the fraction sliders: 0..1000 maps linearly onto each slider's [min, max].
constexpr int sliderSteps = 1000;
// The angle slider counts tenths of a degree, 0..3600, although each value is stored rounded to a
// whole degree.
constexpr int angleStepsPerDegree = 10;
// A fixed width keeps the slider's length steady as the label goes from "5°" to "360°".
constexpr int angleLabelWidth = 44;
// Upper bound of the quiet-zone stepper; its refresher clamps a stored value into 0..12.
constexpr int maxQuietZone = 12;

// A level's name and its recoverable share joined by an em dash, as one picker entry.
QString correctionRow(Correction correction)
{
    return StyleEditor::tr("%1 — %2").arg(displayName(correction), recoverableText(correction));
}

// The quiet-zone stepper: its value reads "4 modules", in the locale's digits.
class ModuleCountSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int value) const override
    {
        // Uses the widget's locale, the same one valueFromText and validate parse with, so the
        // shown text always reads back.
        return StyleEditor::tr("%1 modules").arg(locale().toString(value));
    }
    int valueFromText(const QString &text) const override
    {
        // Unparseable text keeps the current value instead of jumping to 0.
        bool ok = false;
        const int value = locale().toInt(leadingNumber(text), &ok);
        return ok ? value : this->value();
    }
    QValidator::State validate(QString &text, int &) const override
    {
        bool ok = false;
        const int value = locale().toInt(leadingNumber(text), &ok);
        // Intermediate rather than Invalid, so the user can clear and retype; "13 modules" with a
        // maximum of 12 stays Intermediate until corrected.
        if (!ok)
            return QValidator::Intermediate;
        return value >= minimum() && value <= maximum() ? QValidator::Acceptable
                                                        : QValidator::Intermediate;
    }

private:
    static QString leadingNumber(const QString &text)
    {
        // The text before the first space: "4 modules" gives "4", a bare "7" stays "7".
        return text.trimmed().section(QLatin1Char(' '), 0, 0);
    }
};

// The symbol of a warning in front of its wrapped text.
QWidget *warningRow(const QString &symbol, bool caption, QLabel **text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    auto *icon = new QLabel(row);
    // Caption rows use a smaller icon to match their smaller caption font.
    const int side = caption ? 14 : 16;
    icon->setPixmap(symbolIcon(symbol).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    icon->setFixedWidth(side + 2);
    layout->addWidget(icon, 0, Qt::AlignTop);
    *text = new WrappingLabel(row);
    (*text)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (caption) {
        (*text)->setFont(captionFont((*text)->font()));
        useSecondaryTextColor(*text);
    }
    layout->addWidget(*text, 1);
    return row;
}

// The logo's Size slider, with a mark where the logo stops fitting the
// symbol's error correction: sizes right of it hide more than it repairs.
class LogoSizeSlider : public QSlider {
public:
    LogoSizeSlider(double min, double max, QWidget *parent)
        : QSlider(Qt::Horizontal, parent)
        , m_min(min)
        , m_max(max)
    {
    }

    /// The largest scale that fits; nothing hides the mark.
    void setBudgetEnd(std::optional<double> scale)
    {
        // An unchanged value skips the tooltip rebuild and the repaint.
        if (scale == m_budgetEnd)
            return;
        m_budgetEnd = scale;
        // Exposes the budget as a dynamic property, an invalid QVariant when there is none.
        setProperty("budgetEnd", scale ? QVariant(*scale) : QVariant());
        // Scale 0.2 reads "Logos up to 20 % fit what the error correction repairs."; no budget
        // clears tooltip and description.
        const QString text =
            scale ? StyleEditor::tr("Logos up to %1 % fit what the error correction repairs.")
                        .arg(QLocale().toString(int(std::lround(*scale * 100))))
                  : QString();
        setToolTip(text);
        setAccessibleDescription(text);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QSlider::paintEvent(event);
        // Everything on the slider fits: no mark needed.
        if (!m_budgetEnd || *m_budgetEnd >= m_max)
            return;
        // Maps the scale onto the slider's steps as addFractionSlider does: with 0.08..0.34 and
        // 1000 steps, a budget of 0.21 gives (0.13 / 0.26) · 1000 = 500; a budget below the
        // minimum clamps to 0, the left end.
        const int value = int(std::lround(std::clamp((*m_budgetEnd - m_min) / (m_max - m_min), 0.0, 1.0) * maximum()));
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // sliderPositionFromValue gives the handle's offset within the groove minus one handle
        // width; adding half a handle puts the mark under the handle's centre at that value.
        const int x = groove.x() + handle.width() / 2
                      + QStyle::sliderPositionFromValue(minimum(), maximum(), value,
                                                        groove.width() - handle.width(), option.upsideDown);
        QPainter painter(this);
        // The budget mark in the palette's danger red, readable in light and dark themes.
        painter.setPen(QPen(dangerColor(palette()), 2));
        // A vertical line over the slider's full height, inset one pixel at top and bottom.
        painter.drawLine(x, rect().top() + 1, x, rect().bottom() - 1);
    }

private:
    double m_min;
    double m_max;
    std::optional<double> m_budgetEnd;
};

// Range of the logo Size slider as a fraction of the code's side: 8 % to 34 %.
constexpr double logoScaleMin = 0.08;
constexpr double logoScaleMax = 0.34;

} // namespace

double StyleEditor::roundedAngle(double degrees)
{
    // Whole degrees, halves away from zero: 12.5 becomes 13, -0.5 becomes -1.
    return std::round(degrees);
}

StyleEditor::StyleEditor(StyleStore *presets, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("styleEditor"));
    installAccessibleControls();
    // Pickers, sliders and the stepper take the wheel only once focused, so
    // scrolling the long form never changes the style by accident.
    WheelGuard::install();
    m_sections = new QVBoxLayout(this);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(16);

    // Without a store there is no presets section and m_presetRow stays null, which showPreset
    // checks.
    if (presets)
        buildPresetsSection(presets);
    buildShapeSection();
    buildColorSection();
    buildLogoSection();
    buildScanningSection();
    // The stretch keeps the sections packed at the top when the editor is taller than its content.
    m_sections->addStretch(1);

    // setStyle comes last, once every refresher and dependent is registered, so all controls are
    // filled from the initial style.
    m_logoReader = new LogoFileReader(this);
    connect(m_logoReader, &LogoFileReader::finished, this, &StyleEditor::finishLogoImport);
    setStyle(m_style);
}

StyleEditor::~StyleEditor() = default;

void StyleEditor::showPreset(const QUuid &id)
{
    // Null when the editor was built without a preset store.
    if (m_presetRow)
        m_presetRow->showPreset(id);
}

void StyleEditor::setStyle(const QRStyle &style)
{
    m_style = style;
    refreshAll();
}

void StyleEditor::setMatrix(const std::optional<QRMatrix> &matrix)
{
    // An equal matrix skips the dependents, whose logo checks depend on it.
    if (matrix == m_matrix)
        return;
    m_matrix = matrix;
    // Raised so that a dependent whose widget signals back, such as the preset row, cannot reach
    // edit or re-apply a style.
    const QScopedValueRollback refreshing(m_refreshing, true);
    showDependents();
}

void StyleEditor::refreshAll()
{
    const QScopedValueRollback refreshing(m_refreshing, true);
    // Refreshers run in registration order, and every control they set emits its change signal;
    // edit ignores those while the flag is up.
    for (const auto &refresh : m_refreshers)
        refresh();
    showDependents();
}

void StyleEditor::showDependents()
{
    for (const auto &update : m_dependents)
        update();
}

QFormLayout *StyleEditor::addSection(const QString &name, const QString &title,
                                     const QString &footer)
{
    auto *section = new QWidget(this);
    // Names such as "section.shape", with "section.shape.footer" for the note.
    section->setObjectName(QStringLiteral("section.") + name);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The presets section passes no title and so gets no header.
    if (!title.isEmpty())
        column->addWidget(new PanelHeader(title, nullptr, section));
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addLayout(form);
    if (!footer.isEmpty()) {
        auto *note = new WrappingLabel(footer, section);
        note->setObjectName(QStringLiteral("section.") + name + QStringLiteral(".footer"));
        note->setFont(captionFont(note->font()));
        useSecondaryTextColor(note);
        column->addWidget(note);
    }
    m_sections->addWidget(section);
    return form;
}

void StyleEditor::onRefresh(std::function<void()> refresh)
{
    m_refreshers.push_back(std::move(refresh));
}

void StyleEditor::onStyleShown(std::function<void()> update)
{
    m_dependents.push_back(std::move(update));
}

void StyleEditor::edit(const std::function<void(QRStyle &)> &change)
{
    // A fill would otherwise write back a rounded copy: logoScale 0.2 fills the Size slider with
    // lround(0.12 / 0.26 · 1000) = 462, which maps back to 0.08 + 0.26 · 0.462 = 0.20012.
    if (m_refreshing)
        return;
    change(m_style);
    {
        const QScopedValueRollback refreshing(m_refreshing, true);
        // Dependents run under the flag so that what they set does not re-enter edit.
        showDependents();
    }
    // One signal per user change, sent after the dependent rows are current.
    emit styleChanged(m_style);
}

template <typename Enum, std::size_t N>
QComboBox *StyleEditor::addPicker(QFormLayout *form, const QString &label,
                                  const char *objectName, const std::array<Enum, N> &values,
                                  QString (*text)(Enum), Enum QRStyle::*field)
{
    auto *picker = new FittedComboBox(form->parentWidget());
    picker->setObjectName(QString::fromLatin1(objectName));
    picker->setAccessibleName(label);
    // The closed picker shows its longest entry ("Medium — ~15% recoverable") whole.
    for (Enum value : values)
        picker->addItem(text(value));
    form->addRow(label, picker);

    connect(picker, &QComboBox::currentIndexChanged, this, [this, values, field](int index) {
        // -1 arrives when a refresher found the stored value missing from the list; it must not
        // write anything.
        if (index < 0 || index >= static_cast<int>(N))
            return;
        // Items were added in the order of values, so the index is the entry's position there.
        edit([&](QRStyle &style) { style.*field = values[static_cast<std::size_t>(index)]; });
    });
    onRefresh([this, picker, values, field] {
        const auto found = std::find(values.begin(), values.end(), m_style.*field);
        // A stored value missing from the list shows no selection rather than a wrong entry.
        picker->setCurrentIndex(found == values.end() ? -1
                                                      : static_cast<int>(found - values.begin()));
    });
    return picker;
}

QSlider *StyleEditor::addFractionSlider(QFormLayout *form, const QString &label,
                                        const char *objectName, double min, double max,
                                        double QRStyle::*field, QSlider *slider)
{
    // The logo section passes its LogoSizeSlider; other rows get a plain slider.
    if (!slider)
        slider = new QSlider(Qt::Horizontal, form->parentWidget());
    slider->setObjectName(QString::fromLatin1(objectName));
    slider->setAccessibleName(label);
    slider->setRange(0, sliderSteps);
    slider->setPageStep(sliderSteps / 10);
    // Read as the percentage of the code's side that the style stores.
    setSpokenScale(slider, SpokenScale{(max - min) * 100 / sliderSteps, min * 100, tr("%1%"), 1});
    form->addRow(label, slider);
    connect(slider, &QSlider::valueChanged, this, [this, min, max, field](int value) {
        // Linear between the ends: Size at 500 stores 0.08 + 0.26 · 0.5 = 0.21.
        edit([&](QRStyle &style) { style.*field = min + (max - min) * value / sliderSteps; });
    });
    onRefresh([this, slider, min, max, field] {
        const double at = (m_style.*field - min) / (max - min) * sliderSteps;
        // A non-finite position (a NaN stored, or max equal to min) shows 0; values out of range
        // clamp to the ends, without touching m_style.
        slider->setValue(std::isfinite(at) ? static_cast<int>(std::lround(std::clamp(at, 0.0, double(sliderSteps)))) : 0);
    });
    return slider;
}

QWidget *StyleEditor::addColorField(QFormLayout *form, const QString &label,
                                    const char *objectName, bool supportsOpacity,
                                    RGBAColor QRStyle::*field)
{
    auto *color = new ColorField(label, supportsOpacity, form->parentWidget());
    color->setObjectName(QString::fromLatin1(objectName));
    form->addRow(label, color);
    connect(color, &ColorField::colorEdited, this,
            [this, field](const RGBAColor &value) { edit([&](QRStyle &s) { s.*field = value; }); });
    onRefresh([this, color, field] { color->setColor(m_style.*field); });
    return color;
}

QWidget *StyleEditor::addWarning(QFormLayout *form, const char *objectName,
                                 std::function<std::optional<QString>(const QRStyle &)> check,
                                 const QString &symbol, bool caption)
{
    QLabel *text = nullptr;
    QWidget *row = warningRow(symbol, caption, &text);
    row->setObjectName(QString::fromLatin1(objectName));
    text->setObjectName(QString::fromLatin1(objectName) + QStringLiteral(".text"));
    form->addRow(row);
    // The check sees m_style each time the dependents run; the text is replaced only when there is
    // a message, and otherwise the row is hidden.
    onStyleShown([this, form, row, text, check = std::move(check)] {
        const std::optional<QString> message = check(m_style);
        if (message)
            text->setText(*message);
        form->setRowVisible(row, message.has_value());
    });
    return row;
}

void StyleEditor::buildPresetsSection(StyleStore *presets)
{
    QFormLayout *form = addSection(QStringLiteral("presets"), {});
    m_presetRow = new StylePresetRow(presets, form->parentWidget());
    form->addRow(tr("Style"), m_presetRow);
    // The label names the button that shows the preset, not the row around it.
    if (auto *label = qobject_cast<QLabel *>(form->labelForField(m_presetRow)))
        label->setBuddy(m_presetRow->findChild<QPushButton *>(QStringLiteral("stylePresetButton")));
    // Applying a preset replaces the whole style; the guard ignores an apply caused by a refresh.
    connect(m_presetRow, &StylePresetRow::styleApplied, this, [this](const QRStyle &style) {
        if (m_refreshing)
            return;
        m_style = style;
        // refreshAll rather than showDependents, since every control may change.
        refreshAll();
        emit styleChanged(m_style);
    });
    // Keeps the preset row in step with the style after every change and fill.
    onStyleShown([this] { m_presetRow->setStyle(m_style); });
}

void StyleEditor::buildShapeSection()
{
    QFormLayout *form = addSection(QStringLiteral("shape"), tr("Shape"));
    // The cast picks the ModuleShape overload of displayName.
    addPicker(form, tr("Modules"), "moduleShapePicker", allModuleShapes,
              static_cast<QString (*)(ModuleShape)>(&displayName), &QRStyle::moduleShape);
    addPicker(form, tr("Corners"), "eyeShapePicker", allEyeShapes,
              static_cast<QString (*)(EyeShape)>(&displayName), &QRStyle::eyeShape);
    addWarning(
        form, "eyeShapeNote",
        [](const QRStyle &s) -> std::optional<QString> {
            if (auto note = roundedEyesNote(s))
                return note->message;
            return std::nullopt;
        },
        QStringLiteral("info.circle"), true);
}

void StyleEditor::buildColorSection()
{
    QFormLayout *form = addSection(QStringLiteral("color"), tr("Color"));
    addColorField(form, tr("Foreground"), "foregroundField", false, &QRStyle::foreground);

    // Toggles carry their own text in the field column, so that the long
    // "Transparent background" does not widen every label of the form.
    auto *gradient = new QCheckBox(tr("Gradient"), form->parentWidget());
    gradient->setObjectName(QStringLiteral("gradientToggle"));
    gradient->setAccessibleName(tr("Gradient"));
    // An empty label: the checkbox carries its own text.
    form->addRow(QString(), gradient);
    connect(gradient, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](QRStyle &s) { s.gradientEnabled = on; }); });
    onRefresh([this, gradient] { gradient->setChecked(m_style.gradientEnabled); });

    QWidget *fadeTo =
        addColorField(form, tr("Fade to"), "fadeToField", false, &QRStyle::foregroundEnd);

    // The angle: a continuous slider whose every value is stored to the whole
    // degree, with the degrees in a fixed column so the slider does not jump.
    auto *angleRow = new QWidget(form->parentWidget());
    angleRow->setObjectName(QStringLiteral("angleRow"));
    auto *angleLayout = new QHBoxLayout(angleRow);
    angleLayout->setContentsMargins(0, 0, 0, 0);
    angleLayout->setSpacing(6);
    auto *angle = new QSlider(Qt::Horizontal, angleRow);
    angle->setObjectName(QStringLiteral("angleSlider"));
    angle->setAccessibleName(tr("Angle"));
    angle->setRange(0, 360 * angleStepsPerDegree);
    angle->setSingleStep(angleStepsPerDegree);
    // Page Up and Page Down move the angle by 15 degrees.
    angle->setPageStep(15 * angleStepsPerDegree);
    // Spoken in degrees, the slider value scaled by one tenth.
    setSpokenScale(angle, SpokenScale{1.0 / angleStepsPerDegree, 0, tr("%1°"), 0});
    auto *degrees = new QLabel(angleRow);
    degrees->setObjectName(QStringLiteral("angleLabel"));
    degrees->setFixedWidth(angleLabelWidth);
    degrees->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    useSecondaryTextColor(degrees);
    angleLayout->addWidget(angle, 1);
    angleLayout->addWidget(degrees);
    form->addRow(tr("Angle"), angleRow);
    connect(angle, &QSlider::valueChanged, this, [this](int value) {
        edit([&](QRStyle &s) {
            // Slider value 455 gives 45.5 and stores 46; the slider keeps its own position, only
            // the style and the label show 46.
            s.gradientAngle = roundedAngle(static_cast<double>(value) / angleStepsPerDegree);
        });
    });
    onRefresh([this, angle] {
        // 46 degrees sets the slider to 460; angles outside 0..360 clamp to its ends.
        const double at = m_style.gradientAngle * angleStepsPerDegree;
        angle->setValue(std::isfinite(at) ? static_cast<int>(std::lround(
                            std::clamp(at, 0.0, 360.0 * angleStepsPerDegree)))
                                          : 0);
    });

    auto *transparent = new QCheckBox(tr("Transparent background"), form->parentWidget());
    transparent->setObjectName(QStringLiteral("transparentToggle"));
    transparent->setAccessibleName(tr("Transparent background"));
    form->addRow(QString(), transparent);
    connect(transparent, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](QRStyle &s) { s.transparentBackground = on; }); });
    onRefresh([this, transparent] { transparent->setChecked(m_style.transparentBackground); });

    QWidget *background =
        addColorField(form, tr("Background"), "backgroundField", true, &QRStyle::background);

    addWarning(
        form, "contrastWarning",
        [](const QRStyle &s) -> std::optional<QString> {
            if (auto warning = lowContrast(s))
                return warning->message;
            return std::nullopt;
        },
        QStringLiteral("exclamationmark.triangle"), false);

    onStyleShown([this, form, fadeTo, angleRow, degrees, background] {
        // Fade to and Angle show only with a gradient on, Background only while it is not
        // transparent.
        form->setRowVisible(fadeTo, m_style.gradientEnabled);
        form->setRowVisible(angleRow, m_style.gradientEnabled);
        form->setRowVisible(background, !m_style.transparentBackground);
        // A non-finite angle is shown as 0°.
        const double whole = std::isfinite(m_style.gradientAngle) ? roundedAngle(m_style.gradientAngle) : 0;
        degrees->setText(tr("%1°").arg(QLocale().toString(static_cast<qlonglong>(whole))));
    });
}

void StyleEditor::buildLogoSection()
{
    QFormLayout *form = addSection(QStringLiteral("logo"), tr("Logo"));

    auto *add = new QPushButton(tr("Add Image…"), form->parentWidget());
    add->setObjectName(QStringLiteral("addLogoButton"));
    // Add is shown only while there is no logo; Replace and Remove only while there is one.
    form->addRow(add);
    connect(add, &QPushButton::clicked, this, &StyleEditor::chooseLogoFile);

    auto *buttons = new QWidget(form->parentWidget());
    buttons->setObjectName(QStringLiteral("logoButtons"));
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto *replace = new QPushButton(tr("Replace Image…"), buttons);
    replace->setObjectName(QStringLiteral("replaceLogoButton"));
    auto *remove = new QPushButton(tr("Remove Image"), buttons);
    remove->setObjectName(QStringLiteral("removeLogoButton"));
    // Destructive: drawn in a red that stays readable on light and dark themes.
    useDangerTextColor(remove);
    buttonRow->addWidget(replace);
    buttonRow->addWidget(remove);
    buttonRow->addStretch(1);
    form->addRow(buttons);
    connect(replace, &QPushButton::clicked, this, &StyleEditor::chooseLogoFile);
    connect(remove, &QPushButton::clicked, this,
            [this] { edit([](QRStyle &s) { s.logoData.reset(); }); });

    auto *sizeSlider = new LogoSizeSlider(logoScaleMin, logoScaleMax, form->parentWidget());
    QSlider *size = addFractionSlider(form, tr("Size"), "logoSizeSlider", logoScaleMin, logoScaleMax,
                                      &QRStyle::logoScale, sizeSlider);
    QSlider *padding = addFractionSlider(form, tr("Padding"), "logoPaddingSlider", 0, 0.06,
                                         &QRStyle::logoPadding);
    QSlider *rounding = addFractionSlider(form, tr("Rounding"), "logoRoundingSlider", 0, 0.5,
                                          &QRStyle::logoCornerRadius);

    addWarning(
        form, "logoWarning",
        [this](const QRStyle &s) -> std::optional<QString> {
            // Exact for the symbol on show; an estimate before there is one.
            // A logo that is left out covers nothing.
            const QRStyle drawn = styleAsDrawn(s);
            if (auto warning = m_matrix ? logoCovers(drawn, *m_matrix) : logoCovers(drawn))
                return warning->message;
            return std::nullopt;
        },
        QStringLiteral("exclamationmark.triangle"), false);
    // A style from a file may carry bytes that are no image: every output
    // leaves such a logo out, and the user should know why it is missing.
    addWarning(
        form, "logoUnreadableWarning",
        [](const QRStyle &s) -> std::optional<QString> {
            if (auto warning = logoUnreadable(s))
                return warning->message;
            return std::nullopt;
        },
        QStringLiteral("exclamationmark.triangle"), false);

    // Shows why the last chosen file could not be used, only while m_logoError is non-empty.
    m_logoErrorLabel = new WrappingLabel(form->parentWidget());
    m_logoErrorLabel->setObjectName(QStringLiteral("logoError"));
    useDangerTextColor(m_logoErrorLabel);
    form->addRow(m_logoErrorLabel);

    onStyleShown([this, form, add, buttons, size, sizeSlider, padding, rounding] {
        const bool logo = m_style.hasLogo();
        // The mark needs both a logo and a symbol; otherwise it is cleared.
        sizeSlider->setBudgetEnd(logo && m_matrix ? largestFittingLogoScale(m_style, *m_matrix) : std::nullopt);
        form->setRowVisible(add, !logo);
        for (QWidget *row : {static_cast<QWidget *>(buttons), static_cast<QWidget *>(size),
                             static_cast<QWidget *>(padding), static_cast<QWidget *>(rounding)})
            form->setRowVisible(row, logo);
        // Never disabled while a file is read: a newer choice drops a read
        // stuck on a stalled mount.
        form->setRowVisible(m_logoErrorLabel, !m_logoError.isEmpty());
        m_logoErrorLabel->setText(m_logoError);
    });
}

void StyleEditor::buildScanningSection()
{
    QFormLayout *form = addSection(
        QStringLiteral("scanning"), tr("Scanning"),
        tr("Higher correction survives more damage and bigger logos, but makes a denser code."));
    addPicker(form, tr("Error correction"), "correctionPicker", allCorrections, &correctionRow,
              &QRStyle::correction);

    auto *quietZone = new ModuleCountSpinBox(form->parentWidget());
    quietZone->setObjectName(QStringLiteral("quietZoneStepper"));
    quietZone->setAccessibleName(tr("Quiet zone"));
    quietZone->setRange(0, maxQuietZone);
    quietZone->setAlignment(Qt::AlignRight);
    form->addRow(tr("Quiet zone"), quietZone);
    connect(quietZone, &QSpinBox::valueChanged, this,
            [this](int value) { edit([&](QRStyle &s) { s.quietZone = value; }); });
    // Clamped for display only; m_style keeps its value.
    onRefresh([this, quietZone] { quietZone->setValue(std::clamp(m_style.quietZone, 0, maxQuietZone)); });

    addWarning(
        form, "quietZoneNote",
        [](const QRStyle &s) -> std::optional<QString> {
            if (auto warning = quietZoneTooSmall(s))
                return warning->message;
            return std::nullopt;
        },
        QStringLiteral("info.circle"), true);
}

void StyleEditor::chooseLogoFile()
{
    // Every format QImageReader can decode on this system.
    QStringList types;
    for (const QByteArray &type : QImageReader::supportedMimeTypes())
        types << QString::fromLatin1(type);
    auto *dialog = new QFileDialog(window(), tr("Choose an Image"));
    // open() is non-blocking; the dialog deletes itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // One filter made of the glob patterns of those types; duplicates go because several types
    // share patterns.
    QStringList filters{tr("Images (%1)").arg([&] {
        QStringList globs;
        const QMimeDatabase mimes;
        for (const QString &type : types)
            globs << mimes.mimeTypeForName(type).globPatterns();
        globs.removeDuplicates();
        return globs.join(QLatin1Char(' '));
    }())};
    dialog->setNameFilters(filters);
    // The file mode allows one existing file, so fileSelected carries exactly one path.
    connect(dialog, &QFileDialog::fileSelected, this, &StyleEditor::importLogo);
    dialog->open();
}

void StyleEditor::importLogo(const QString &path)
{
    // Cleared at once so the old error row hides while the new read runs.
    m_logoError.clear();
    m_logoReader->start(path); // the newer choice wins; the older read is dropped
    const QScopedValueRollback refreshing(m_refreshing, true);
    showDependents();
}

void StyleEditor::cancelLogoImport()
{
    // Nothing running: no dependents pass needed.
    if (!isImportingLogo())
        return;
    m_logoReader->cancel();
    const QScopedValueRollback refreshing(m_refreshing, true);
    showDependents();
}

void StyleEditor::finishLogoImport(const LogoImport &result)
{
    // A cancelled read changes nothing.
    if (result.cancelled)
        return;
    if (result.bytes) {
        m_logoError.clear();
        // Scale and bytes change in one edit, so one styleChanged covers both.
        edit([&](QRStyle &s) {
            // A first logo starts as large as the symbol's correction
            // allows (at most the usual size); a replaced one keeps its size.
            if (!s.hasLogo() && m_matrix)
                s.logoScale = std::clamp(newLogoScale(s, *m_matrix), logoScaleMin, logoScaleMax);
            s.logoData = result.bytes;
        });
    } else {
        // The style is untouched, so a failed replace keeps the old logo.
        m_logoError = result.error;
    }
    // Shows or hides the error row; after a successful edit this repeats the dependents pass.
    const QScopedValueRollback refreshing(m_refreshing, true);
    showDependents();
}

} // namespace velmora
