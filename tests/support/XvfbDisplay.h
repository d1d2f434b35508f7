// A virtual X display (Xvfb) for the test's own use, and the few X requests the program test
// needs: find a window by its title, read its size, take its picture and ask it to close.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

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

    // A viewable top-level window whose title is `title`.
    std::optional<std::uint32_t> FindWindow(const QString& title);
    QSize WindowSize(std::uint32_t window);
    QImage Grab(std::uint32_t window);
    // Asks the window to close, as a window manager's close box does (WM_DELETE_WINDOW).
    void Close(std::uint32_t window);

private:
    std::uint32_t Atom(const char* name);

    int serverPid_ = -1;
    QString name_;
    QString problem_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
};
