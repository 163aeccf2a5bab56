#include "widgets/platform/ScreenReaderNotice.h"

#include <QAccessibleWidget>

namespace {

QAccessibleInterface *noticeFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ScreenReaderNotice") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

ScreenReaderNotice::ScreenReaderNotice(QWidget *parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(noticeFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("screenReaderNotice"));
    setGeometry(0, 0, 0, 0); // no place on the screen, whatever the zoom
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ScreenReaderNotice::announce(const QString &sentence)
{
    // A screen reader reads a notification as it appears: each sentence appears anew.
    hide();
    if (sentence.isEmpty())
        return;
    setAccessibleName(QString(sentence).replace(QLatin1String("\r\n"), QLatin1String(" ")));
    show();
}
