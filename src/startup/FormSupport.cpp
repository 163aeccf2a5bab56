/*
 * Provides helpers for the forms: a message box, substitute fonts for the Chinese font names the
 * forms ask for, and KeyPreview, which lets a form see keys before its controls do. KeyPreview
 * filters the events of the form and of every widget below it, and takes in widgets that arrive
 * later through ChildAdded. It hands each key event to the handler only at the widget where the
 * event first arrives.
 */
#include "startup/FormSupport.h"

#include "startup/unGlobal.h"

#include <QApplication>
#include <QChildEvent>
#include <QFont>
#include <QKeyEvent>
#include <QWidget>

void ShowDefaultError(const QString &text)
{
    MessageBox(text, ApplicationTitle(), QMessageBox::Critical);
}

void InstallFontSubstitutes()
{
    const QStringList song{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                           QStringLiteral("WenQuanYi Micro Hei")};
    // When a form asks for SimSun, by either of its names, Qt tries these families in order.
    QFont::insertSubstitutions(QStringLiteral("SimSun"), song);
    QFont::insertSubstitutions(QStringLiteral("宋体"), song);
    const QStringList hei{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    QFont::insertSubstitutions(QStringLiteral("SimHei"), hei);
    QFont::insertSubstitutions(QStringLiteral("黑体"), hei);
}

QMessageBox::StandardButton MessageBox(const QString &text, const QString &caption, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                       QWidget *owner)
{
    // Owned by a window, the box stays above it: the kiosk window itself is always on top.
    QMessageBox box(icon, caption, text, buttons, owner ? owner->window() : QApplication::activeWindow());
    // NoButton leaves QMessageBox to choose its own default button.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

KeyPreview::KeyPreview(QWidget *form, Handler handler) : QObject(form), m_form(form), m_handler(std::move(handler))
{
    watch(form);
}

void KeyPreview::watch(QObject *o)
{
    // A child that is not a widget is skipped, together with everything below it.
    if (!o->isWidgetType())
        return;
    o->installEventFilter(this);
    for (QObject *child : o->children())
        watch(child);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent *>(event)->child());
        // The filter never swallows ChildAdded; the new child is only added to the widgets being
        // watched.
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A key that its control ignores travels on to the parents; the form sees it once,
        // where it first arrives.
        QWidget *focus = QApplication::focusWidget();
        // When the focus lies outside the form, the key reaches the form itself first.
        QObject *first = (focus && (focus == m_form || m_form->isAncestorOf(focus))) ? focus : m_form;
        if (watched != first)
            return false;
        return m_handler(watched, event);
    }
    default:
        return false;
    }
}
