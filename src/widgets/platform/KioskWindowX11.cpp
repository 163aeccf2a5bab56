#include "widgets/platform/KioskWindow.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Platform {

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The Motif window-manager hints, as window managers read them: which fields count, the window
// operations allowed, the decorations drawn.
constexpr uint32_t MotifFunctionsGiven = 1, MotifDecorationsGiven = 2;
constexpr uint32_t MotifMaximize = 16;
constexpr uint32_t AllDesktops = 0xFFFFFFFF;
constexpr uint32_t SourceApplication = 1;

} // namespace

void HoldKioskInPlace(QWidget *kiosk)
{
    // The offscreen platform may answer for X11 too, without a connection to a server.
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || QGuiApplication::platformName() != QLatin1String("xcb") || !kiosk->windowHandle())
        return;
    const auto window = xcb_window_t(kiosk->winId());

    // No border, and of the window operations only the maximising it is shown with. Qt gives a
    // window without border every operation.
    const uint32_t hints[5] = {MotifFunctionsGiven | MotifDecorationsGiven, MotifMaximize, 0, 0, 0};
    const xcb_atom_t motif = atom(connection, "_MOTIF_WM_HINTS");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, 5, hints);

    // On every desktop: written for a window manager that has yet to take the window in, and
    // asked of one that already has it.
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1, &AllDesktops);
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    if (geometry) {
        xcb_client_message_event_t message;
        std::memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = desktop;
        message.data.data32[0] = AllDesktops;
        message.data.data32[1] = SourceApplication;
        xcb_send_event(connection, 0, geometry->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
    }
    xcb_flush(connection);
}

} // namespace Platform
