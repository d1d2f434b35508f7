#include "Platform/Controls/StatusBar.h"

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);  // the windows it sits in have a fixed size
}
