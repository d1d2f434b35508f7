// A virtual X display (Xvfb) for the test's own use, and the few X requests the program test
// needs: find a window by its title, read its size, take its picture and ask it to close.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", or empty when the server did not start (Problem() says why).
    QString Name() const { return name_; }
    QString Problem() const { return problem_; }

    // Starts a small window manager (Debian's openbox) on the display, kept until the display goes,
    // and waits until it manages windows. Empty on success, else what went wrong.
    QString StartWindowManager();

    // A viewable window whose title is `title`, at any depth (a window manager puts clients in
    // frames of its own).
    std::optional<std::uint32_t> FindWindow(const QString& title);
    QSize WindowSize(std::uint32_t window);
    // The window's WM_CLASS: its instance and class names, empty when it has none.
    QStringList WmClass(std::uint32_t window);
    // The whole window on the screen: the window manager's frame around it, or the window itself.
    QRect FrameGeometry(std::uint32_t window);
    QRect ScreenGeometry() const { return QRect(0, 0, 1024, 768); }
    QImage Grab(std::uint32_t window);
    // Asks the window to close, as a window manager's close box does (WM_DELETE_WINDOW).
    void Close(std::uint32_t window);

private:
    std::uint32_t Atom(const char* name);
    std::optional<std::uint32_t> FindWindowBelow(std::uint32_t parent, const QString& title, int depth);

    int serverPid_ = -1;
    int windowManagerPid_ = -1;
    QString name_;
    QString problem_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
};
