#include "Platform/Controls/ComboBox.h"

#include <QAbstractItemView>

#include <gtest/gtest.h>

namespace {

TEST(ComboBoxTest, TheDropDownListsEntriesHaveTheItemHeight)
{
    TComboBox box;
    box.addItems({QStringLiteral("pool.ntp.org"), QStringLiteral("time.nist.gov")});
    // Not the layout's 13, which is also Qt 6.4's own row height for the form's font.
    box.SetItemHeight(29);
    box.show();
    box.showPopup();
    EXPECT_EQ(box.view()->sizeHintForRow(0), 29);
    EXPECT_EQ(box.view()->sizeHintForRow(1), 29);
    box.hidePopup();
}

}  // namespace
