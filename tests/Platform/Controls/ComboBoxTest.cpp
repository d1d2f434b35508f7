#include "Platform/Controls/ComboBox.h"

#include <QAbstractItemView>

#include <gtest/gtest.h>

namespace {

TEST(ComboBoxTest, TheDropDownListsEntriesHaveTheItemHeight)
{
    TComboBox box;
    box.addItems({QStringLiteral("pool.ntp.org"), QStringLiteral("time.nist.gov")});
    box.SetItemHeight(13);
    box.show();
    box.showPopup();
    EXPECT_EQ(box.view()->sizeHintForRow(0), 13);
    EXPECT_EQ(box.view()->sizeHintForRow(1), 13);
    box.hidePopup();
}

}  // namespace
