#include "widgets/startup/ClickFilter.h"

#include <QMouseEvent>
#include <QWidget>

ClickFilter::ClickFilter(QWidget *control) : QObject(control), m_control(control)
{
    control->installEventFilter(this);
}

bool ClickFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A press that slides off the control before the release is no click.
        if (mouse->button() == Qt::LeftButton && m_control->rect().contains(mouse->position().toPoint()))
            Q_EMIT clicked();
    }
    return false;
}
