#include "Platform/Controls/ComboBox.h"

#include <QStyledItemDelegate>

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(const TComboBox* box, QObject* parent) : QStyledItemDelegate(parent), box_(box) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), box_->ItemHeight()};
    }

private:
    const TComboBox* box_;
};

}  // namespace

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new FixedHeightDelegate(this, this));
}

void TComboBox::SetItemHeight(int height)
{
    itemHeight_ = height;
}
