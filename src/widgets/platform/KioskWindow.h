#pragma once
// What the window system is told of the kiosk window beyond what Qt's window flags say, and how
// it reports a held key.

#include <QMargins>

#include <optional>

class QWidget;

namespace Platform {

// Tells the window manager that the kiosk, which fills the screen, offers no window operations
// but the maximising it is shown with and the close request it answers with a warning (a window
// without border icons or system menu), so that it cannot be moved or resized from the window
// manager; and that it stands on every virtual desktop, so that switching desktops does not
// leave it behind. Called after each show: Qt writes its own hints as it shows the window. Does
// nothing without an X11 window system.
void HoldKioskInPlace(QWidget *kiosk);

// Asks the window system to report a held key as repeated presses and one release, when the
// key really comes up. X11 otherwise sends a release before each repeated press, which Qt marks
// as a repeat only when the press has already arrived: a held function key then acted twice.
// Does nothing without an X11 window system.
void ReportOnlyRealKeyReleases();

// The frame the window manager has put around a shown window, as it tells the X server; nothing
// without an X11 window system or before the window manager has framed the window. Qt's own view
// of the frame lags behind while the window manager sets it up.
std::optional<QMargins> WindowFrameExtents(const QWidget *window);

} // namespace Platform
