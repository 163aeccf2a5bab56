/*
 * Queues one Return key press for the focused widget, or for the active window when nothing has
 * the focus; with neither, nothing is sent.
 */
#include "platform/SimulatedKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace Platform {

void SimulateEnterKeyDown()
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        return;
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
}

} // namespace Platform
