#include "kit/FittedComboBox.h"

#include <QAbstractItemModel>

namespace velmora {

FittedComboBox::FittedComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // The picker keeps the model it is made with.
    const QAbstractItemModel *entries = model();
    connect(entries, &QAbstractItemModel::rowsInserted, this, &FittedComboBox::entriesChanged);
    connect(entries, &QAbstractItemModel::rowsRemoved, this, &FittedComboBox::entriesChanged);
    connect(entries, &QAbstractItemModel::dataChanged, this, &FittedComboBox::entriesChanged);
    connect(entries, &QAbstractItemModel::modelReset, this, &FittedComboBox::entriesChanged);
    connect(entries, &QAbstractItemModel::layoutChanged, this, &FittedComboBox::entriesChanged);
}

void FittedComboBox::showEvent(QShowEvent *event)
{
    QComboBox::showEvent(event);
    m_shownOnce = true;
}

void FittedComboBox::entriesChanged()
{
    // Setting the policy measures the entries anew, and from then on QComboBox
    // does so with every change itself.
    if (m_shownOnce && sizeAdjustPolicy() != AdjustToContents)
        setSizeAdjustPolicy(AdjustToContents);
}

} // namespace velmora
