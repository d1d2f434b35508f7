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

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {}

void TComboBox::showPopup()
{
    // The heights matter only in the drop-down list, whose view Qt makes when it is first needed:
    // a delegate set at construction would make the view, and its popup, before the window's first
    // paint.
    if (!heightsApplied_) {
        setItemDelegate(new FixedHeightDelegate(this, this));
        heightsApplied_ = true;
    }
    QComboBox::showPopup();
}

void TComboBox::SetItemHeight(int height)
{
    itemHeight_ = height;
}
