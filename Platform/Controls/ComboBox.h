// Stands in for the class library's combo box where Qt's differs: a fixed item height in pixels.
#pragma once

#include <QComboBox>

class TComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)

public:
    explicit TComboBox(QWidget* parent = nullptr);

    // The height of each entry of the drop-down list, in pixels.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);

    void showPopup() override;

private:
    int itemHeight_ = 16;
    bool heightsApplied_ = false;
};
