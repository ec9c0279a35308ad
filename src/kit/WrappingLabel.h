#pragma once

#include <QLabel>

#include <array>

namespace velmora {

/// A label whose text wraps onto more lines, and which remembers the height
/// it needs at a width. Layouts ask a wrapping label for that height over and
/// over while they settle, and QLabel lays its text out anew each time: in
/// the first frame that was a sixth of the window's painting.
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(QWidget *parent = nullptr);
    explicit WrappingLabel(const QString &text, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

private:
    /// What the height depends on besides the width.
    struct Layout {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::AutoText;
        bool operator==(const Layout &) const = default;
    };
    struct Height {
        int width = -1;
        int height = 0;
    };

    Layout currentLayout() const;

    mutable Layout m_layout;
    mutable std::array<Height, 4> m_heights{};
    mutable std::size_t m_nextSlot = 0;
};

} // namespace velmora
