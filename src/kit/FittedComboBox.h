#pragma once

#include <QComboBox>

namespace velmora {

/// A picker as wide as its longest entry, also when its entries change.
/// QComboBox does this under AdjustToContents, but setting that policy builds
/// the popup list on the spot: nine widgets a picker, before anyone opens it.
/// Until the picker is first shown, the default policy fits it to its entries
/// when it shows; entries that change after that switch to AdjustToContents.
class FittedComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit FittedComboBox(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void entriesChanged();

    bool m_shownOnce = false;
};

} // namespace velmora
