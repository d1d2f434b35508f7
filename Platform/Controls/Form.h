// Stands in for the class library's form: border style and icons, placement when first shown,
// screen snap, the form colour and a font height in pixels, all settable from a stored layout, and
// modal showing. It is a QDialog so that a modal form gets the dialog's own loop and its default
// button; Escape, which a dialog would take for "cancel", does nothing on a form, and Enter presses
// the focused push button, as the class library's forms do.
#pragma once

#include <QColor>
#include <QDialog>
#include <QRect>

class TForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TBorderIcons BorderIcons READ BorderIcons WRITE SetBorderIcons)
    Q_PROPERTY(TPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool ScreenSnap READ ScreenSnap WRITE SetScreenSnap)
    Q_PROPERTY(int SnapBuffer READ SnapBuffer WRITE SetSnapBuffer)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)

public:
    enum TFormBorderStyle { bsSizeable, bsSingle, bsDialog };
    Q_ENUM(TFormBorderStyle)
    enum TBorderIcon { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4 };
    Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
    Q_FLAG(TBorderIcons)
    enum TPosition { poDesigned, poDesktopCenter, poScreenCenter };
    Q_ENUM(TPosition)

    explicit TForm(QWidget* parent = nullptr);

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);

    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);

    // Where the form goes when it is first shown.
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }

    // While on, a form moved to less than SnapBuffer pixels from an edge of its monitor's work
    // area snaps to that edge.
    bool ScreenSnap() const { return screenSnap_; }
    void SetScreenSnap(bool snap) { screenSnap_ = snap; }
    int SnapBuffer() const { return snapBuffer_; }
    void SetSnapBuffer(int pixels) { snapBuffer_ = pixels; }

    // The colour the form's client area is filled with; the button face by default.
    QColor Color() const { return color_; }
    void SetColor(const QColor& color);

    // The font's height as the class library gives it: negative, the character height in pixels.
    int FontHeight() const;
    void SetFontHeight(int height);

    // Shows the form modally and returns its modal result once it has closed (1 for OK).
    int ShowModal() { return exec(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void UpdateWindowFlags();
    // Centres the window, frame included as far as it is known, where Position says.
    void PlaceOnScreen();

    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = TBorderIcons(biSystemMenu | biMinimize | biMaximize);
    TPosition position_ = poDesigned;
    bool screenSnap_ = false;
    int snapBuffer_ = 10;
    QColor color_;
    bool shownBefore_ = false;
    bool centringPending_ = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TForm::TBorderIcons)

// Where a window whose frame is at `frame` goes under screen snap: each edge less than `buffer`
// pixels from the same edge of the work area (on either side of it) lands on it.
QPoint SnapToWorkArea(const QRect& frame, const QRect& workArea, int buffer);
