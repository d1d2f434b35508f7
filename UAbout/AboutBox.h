// The About dialog: banner, author credit, running welcome line, contact line and a close
// button, all from its stored layout (AboutBox.ui).
#pragma once

#include "AniCtrls/epRunStr.h"
#include "Platform/Controls/Form.h"
#include "Platform/Controls/Image.h"
#include "Platform/Controls/Label.h"
#include "ui_AboutBox.h"

#include <QPointer>

class TAboutBox : public TForm, public Ui::AboutBox {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* owner = nullptr);
};

// The dialog last created, as the class library keeps a form's global; cleared when that dialog is
// freed. The program itself does not read it; tests reach the open dialog through it.
inline QPointer<TAboutBox> AboutBox;
