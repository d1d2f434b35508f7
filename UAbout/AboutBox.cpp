#include "UAbout/AboutBox.h"

#include "Platform/Controls/Application.h"

TAboutBox::TAboutBox(QWidget* owner) : TForm(owner)
{
    // The layout's Chinese faces, which the font configuration knows by other names.
    InstallFontSubstitutes();
    setupUi(this);
}
