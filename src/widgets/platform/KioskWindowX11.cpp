#include "widgets/platform/KioskWindow.h"

#include <QGuiApplication>
#include <QHash>
#include <QWidget>

#include <xcb/xcb.h>
// The keyboard extension's C header names a field "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Platform {

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The atom of a name, asked of the server once: the program has one connection to it, and the
// frame's property is read at every event while a window is placed.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    static QHash<QByteArray, xcb_atom_t> known;
    const auto found = known.constFind(name);
    if (found != known.constEnd())
        return *found;
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (reply)
        known.insert(name, value);
    return value;
}

// The Motif window-manager hints, as window managers read them: which fields count, the window
// operations allowed, the decorations drawn.
constexpr uint32_t MotifFunctionsGiven = 1, MotifDecorationsGiven = 2;
constexpr uint32_t MotifMaximize = 16, MotifClose = 32;
constexpr uint32_t AllDesktops = 0xFFFFFFFF;
constexpr uint32_t SourceApplication = 1;

// The program's connection to the X server, if it has one. The offscreen platform may answer
// for X11 too, without a connection to a server.
xcb_connection_t *serverConnection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return x11->connection();
}

} // namespace

void HoldKioskInPlace(QWidget *kiosk)
{
    xcb_connection_t *connection = serverConnection();
    if (!connection || !kiosk->windowHandle())
        return;
    const auto window = xcb_window_t(kiosk->winId());

    // No border, and of the window operations only the maximising it is shown with and the
    // close request, which the kiosk answers with its warning. Qt gives a window without border
    // every operation.
    const uint32_t hints[5] = {MotifFunctionsGiven | MotifDecorationsGiven, MotifMaximize | MotifClose, 0, 0, 0};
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

void ReportOnlyRealKeyReleases()
{
    xcb_connection_t *connection = serverConnection();
    if (!connection)
        return;
    // Qt has taken the keyboard extension into use on this connection; a server without it
    // answers with an error, and keys are reported as before.
    std::free(xcb_xkb_per_client_flags_reply(
        connection,
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
        nullptr));
}

std::optional<QMargins> WindowFrameExtents(const QWidget *window)
{
    xcb_connection_t *connection = serverConnection();
    if (!connection || !window->windowHandle() || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, xcb_window_t(window->winId()), extents, XCB_ATOM_CARDINAL, 0, 4), nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto *value = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // Left, right, top, bottom.
    return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
}

} // namespace Platform
