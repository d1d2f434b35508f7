#include "XvfbDisplay.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Owned(T* reply)
{
    return Reply<T>(reply, &std::free);
}

// In the child of a fork: the program goes with the test, even one that crashes, and keeps none of
// the test's output channels open, which CTest would otherwise wait on.
void QuietChild()
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int nowhere = open("/dev/null", O_RDWR);
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
}

}  // namespace

XvfbDisplay::XvfbDisplay()
{
    // -displayfd lets the server pick a free display number and tell it through the pipe, so
    // tests running side by side never collide over one.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        problem_ = "pipe failed";
        return;
    }
    serverPid_ = fork();
    if (serverPid_ == 0) {
        QuietChild();
        close(pipeFds[0]);
        const std::string fd = std::to_string(pipeFds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-nolisten", "unix", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string number;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeFds[0]);
    if (number.empty()) {
        problem_ = "Xvfb did not start (is the xvfb package installed?)";
        return;
    }
    name_ = ":" + QString::fromStdString(number);
    connection_ = xcb_connect(name_.toUtf8().constData(), nullptr);
    if (xcb_connection_has_error(connection_) != 0) {
        problem_ = "cannot connect to Xvfb at " + name_;
        name_.clear();
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XvfbDisplay::~XvfbDisplay()
{
    if (windowManagerPid_ > 0) {
        kill(windowManagerPid_, SIGTERM);
        waitpid(windowManagerPid_, nullptr, 0);
    }
    if (connection_ != nullptr)
        xcb_disconnect(connection_);
    if (serverPid_ > 0) {
        kill(serverPid_, SIGTERM);
        waitpid(serverPid_, nullptr, 0);
    }
}

std::uint32_t XvfbDisplay::Atom(const char* name)
{
    const auto reply = Owned(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

QString XvfbDisplay::StartWindowManager()
{
    if (connection_ == nullptr)
        return problem_;
    const QByteArray display = name_.toUtf8();
    windowManagerPid_ = fork();
    if (windowManagerPid_ == 0) {
        QuietChild();
        setenv("DISPLAY", display.constData(), 1);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    // A window manager says it runs on the root window (EWMH) early in its start, before it has
    // looked at the windows already there; a window that a program maps meanwhile may never be
    // managed (openbox gives up on one it finds half mapped). So the wait is for the window manager
    // to frame a window of ours, which it does only once it is running; the probe then goes.
    // Generous: on a loaded machine openbox has taken more than ten seconds to start.
    const xcb_window_t probe = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection_, probe);
    xcb_flush(connection_);
    QString problem = "openbox did not take the display";
    for (int tries = 0; tries < 3000; ++tries) {
        const auto tree = Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, probe), nullptr));
        if (tree && tree->parent != root_) {
            problem.clear();
            break;
        }
        if (waitpid(windowManagerPid_, nullptr, WNOHANG) == windowManagerPid_) {
            windowManagerPid_ = -1;
            problem = "openbox did not start (is the openbox package installed?)";
            break;
        }
        usleep(20'000);
    }
    xcb_destroy_window(connection_, probe);
    xcb_flush(connection_);
    return problem;
}

std::optional<std::uint32_t> XvfbDisplay::FindWindow(const QString& title)
{
    if (connection_ == nullptr)
        return std::nullopt;
    return FindWindowBelow(root_, title, 3);
}

std::optional<std::uint32_t> XvfbDisplay::FindWindowBelow(std::uint32_t parent, const QString& title, int depth)
{
    const std::uint32_t netWmName = Atom("_NET_WM_NAME");
    const std::uint32_t utf8 = Atom("UTF8_STRING");
    const auto tree = Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto attributes = Owned(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const auto name = Owned(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, children[i], netWmName, utf8, 0, 1024), nullptr));
        if (name) {
            const QString windowTitle = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                                          xcb_get_property_value_length(name.get()));
            if (windowTitle == title)
                return children[i];
        }
        if (depth > 1) {
            if (const auto found = FindWindowBelow(children[i], title, depth - 1))
                return found;
        }
    }
    return std::nullopt;
}

QRect XvfbDisplay::FrameGeometry(std::uint32_t window)
{
    // The ancestor that is a child of the root window is the whole window on the screen.
    std::uint32_t outer = window;
    for (;;) {
        const auto tree = Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, outer), nullptr));
        if (!tree || tree->parent == root_ || tree->parent == XCB_WINDOW_NONE)
            break;
        outer = tree->parent;
    }
    const auto geometry = Owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, outer), nullptr));
    if (!geometry)
        return {};
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
}

QSize XvfbDisplay::WindowSize(std::uint32_t window)
{
    const auto geometry = Owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

QStringList XvfbDisplay::WmClass(std::uint32_t window)
{
    const auto property = Owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!property || property->format != 8)
        return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(property.get())),
                           xcb_get_property_value_length(property.get()));
    QStringList names;
    for (const QByteArray& name : value.split('\0'))
        if (!name.isEmpty())
            names << QString::fromLocal8Bit(name);
    return names;
}

QImage XvfbDisplay::Grab(std::uint32_t window)
{
    const QSize size = WindowSize(window);
    const auto image = Owned(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<std::uint16_t>(size.width()),
                      static_cast<std::uint16_t>(size.height()), ~0u),
        nullptr));
    if (!image || image->depth != 24)
        return {};
    // A 24-bit depth screen keeps each pixel in 32 bits, in the byte order of QImage's RGB32.
    const QImage view(xcb_get_image_data(image.get()), size.width(), size.height(), size.width() * 4,
                      QImage::Format_RGB32);
    return view.copy();
}

void XvfbDisplay::Close(std::uint32_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom("WM_PROTOCOLS");
    event.data.data32[0] = Atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}
