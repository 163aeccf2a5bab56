// What the kiosk hands to screen readers through the accessibility bridge, with the bridge
// really on: CTest runs this program in a D-Bus session of its own under a virtual X server,
// and the program starts the accessibility bus there. Without them it skips.

#include "fixture/ModalHelper.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"
#include "widgets/platform/LineEditAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A text change as handed on towards the screen reader.
struct Seen
{
    QString field;
    bool showsStars; // the field shows stars for what it holds
    QString text;    // what was inserted and removed
};
QList<Seen> seen;
// Where the focus went and where text was removed, in the order handed on: "Focus edCode",
// "TextRemoved edCode".
QStringList focusAndRemovals;
// The notifications that appeared, as a screen reader reads them.
QStringList notifications;

void record(QAccessibleEvent *event)
{
    const QString name = event->object() ? event->object()->objectName() : QString();
    if (event->type() == QAccessible::ObjectShow)
        if (QAccessibleInterface *shown = event->accessibleInterface();
            shown && shown->role() == QAccessible::Notification)
            notifications << shown->text(QAccessible::Name);
    if (event->type() == QAccessible::Focus)
        focusAndRemovals << u"Focus "_s + name;
    else if (event->type() == QAccessible::TextRemoved)
        focusAndRemovals << u"TextRemoved "_s + name;
    QString text;
    switch (event->type()) {
    case QAccessible::TextInserted:
        text = static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
        break;
    case QAccessible::TextRemoved:
        text = static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved();
        break;
    case QAccessible::TextUpdated: {
        const auto *e = static_cast<QAccessibleTextUpdateEvent *>(event);
        text = e->textRemoved() + e->textInserted();
        break;
    }
    default:
        return;
    }
    const auto *edit = qobject_cast<QLineEdit *>(event->object());
    seen.append({name, edit && edit->echoMode() != QLineEdit::Normal, text});
}

} // namespace

class TestScreenReader : public TerminalTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != "xcb"_L1)
            QSKIP("no X server could be reached");
        if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 20000))
            QSKIP("no accessibility bus (D-Bus session, at-spi2-core)");
        // Everything the kiosk hands on passes the program's own masking first, then is recorded.
        QAccessible::installUpdateHandler(record);
        InstallLineEditAccessibility();
    }
    void init()
    {
        TerminalFixture::setUpRoom();
        TerminalFixture::addReader(u"R1"_s, u"xyz"_s);
        seen.clear();
        focusAndRemovals.clear();
        notifications.clear();
    }
    void cleanup() { stop(); }

    // The reader's password and the operator's reach the screen reader as stars, typed, set and
    // cleared; the reader's code as it is.
    void secretsReachTheScreenReaderAsStars()
    {
        start();
        s->signIn(u"R1"_s, u"xyz"_s); // typed key by key; the input reset clears both fields
        QCOMPARE(s->lbNotice1()->text(), u"成功"_s);
        boxes->typeNext(u"oper12"_s);
        s->pressFunctionKey(Qt::Key_F8);    // the operator's password box
        QVERIFY(!s->edPass()->isVisible()); // the right password: reader-device mode
        QStringList secret, code;
        for (const Seen &change : std::as_const(seen)) {
            if (change.showsStars)
                secret << change.text;
            else if (change.field == "edCode"_L1)
                code << change.text;
        }
        QVERIFY2(code.join(QString()).contains(u"R1"_s), qPrintable(code.join(u',')));
        // Three stars typed and three cleared in the reader's field, six set in the operator's.
        QVERIFY2(secret.join(QString()) == QString(12, u'*'), qPrintable(secret.join(u',')));
    }

    // The notice is never focused, and screen readers read out what happens where the focus is:
    // the sentence goes with the field the focus comes back to, which is focused before its text
    // goes (a screen reader takes a change of text under a field that is not yet focused as the
    // focus having arrived, and says nothing). Typing the next code takes the sentence away.
    void theOutcomeGoesWithTheFieldTheFocusComesBackTo()
    {
        TerminalFixture::addReader(u"R2"_s, u"pw"_s, u"ALL"_s, u"挂失"_s);
        start();
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        s->signIn(u"R2"_s, u"pw"_s);
        const QString sentence = u"此证号状态为[挂失]，不能使用！"_s;
        QCOMPARE(s->memNotice()->toPlainText(), sentence);
        QCOMPARE(QApplication::focusWidget(), s->edCode());
        QCOMPARE(QAccessible::queryAccessibleInterface(s->edCode())->text(QAccessible::Description), sentence);
        const qsizetype focus = focusAndRemovals.lastIndexOf(u"Focus edCode"_s);
        const qsizetype cleared = focusAndRemovals.lastIndexOf(u"TextRemoved edCode"_s);
        QVERIFY2(focus >= 0 && focus < cleared, qPrintable(focusAndRemovals.join(u',')));

        QTest::keyClicks(s->edCode(), u"R1"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(s->edCode())->text(QAccessible::Description), QString());
        QCOMPARE(QAccessible::queryAccessibleInterface(s->edPass())->text(QAccessible::Description), QString());
    }

    // An outcome that leaves the focus where it was is read out all the same, as a notification
    // that appears for it (each time, also for the same sentence again), with nothing on the
    // screen. Where the focus comes back to a field, the field's description tells it, and
    // it is not told twice.
    void anOutcomeWhereTheFocusStaysIsReadOutAsANotification()
    {
        start();
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        s->keyIn(u"R1"_s, u"bad"_s);
        QCOMPARE(QApplication::focusWidget(), s->edPass());
        const QString sentence = u"您输入的密码不正确，注意密码的大小写，初始密码中的字符为大写！"_s;
        QTRY_COMPARE(notifications, QStringList{sentence});
        const auto *notice = w->findChild<QWidget *>(u"screenReaderNotice"_s);
        QVERIFY(notice && notice->isVisible());
        QVERIFY(notice->size().isEmpty()); // nothing on the screen
        QTest::keyClicks(s->edPass(), u"bad"_s);
        QTest::keyClick(s->edPass(), Qt::Key_Return);
        QTRY_COMPARE(notifications, (QStringList{sentence, sentence}));

        QTest::keyClicks(s->edPass(), u"xyz"_s);
        QTest::keyClick(s->edPass(), Qt::Key_Return);
        QCOMPARE(s->lbNotice1()->text(), u"成功"_s);
        QCOMPARE(QApplication::focusWidget(), s->edCode());
        QCOMPARE(QAccessible::queryAccessibleInterface(s->edCode())->text(QAccessible::Description), u"您签到成功！"_s);
        QCoreApplication::sendPostedEvents(w.get(), QEvent::MetaCall); // what the handler left for after it
        QCOMPARE(notifications.size(), 2);
        QVERIFY(!notice->isVisible());
    }

    // In reader-device mode the focus stays in the code field: each outcome is a notification,
    // and the next code typed takes it away.
    void aCodeReadByADeviceIsAnsweredByANotification()
    {
        TestEnv::instance().writeUserSettings(u"Arvik"_s, u"[General]\nZHIWEN=Yes\n"_s);
        start();
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        s->keyIn(u"NOBODY"_s);
        QCOMPARE(QApplication::focusWidget(), s->edCode());
        QTRY_COMPARE(notifications, QStringList{u"您输入的证号不存在！"_s});
        const auto *notice = w->findChild<QWidget *>(u"screenReaderNotice"_s);
        QVERIFY(notice->isVisible());
        QTest::keyClicks(s->edCode(), u"R"_s);
        QVERIFY(!notice->isVisible());
    }

    // The log sends the focus back to the code field, by Shift+Tab from it or by a click: the
    // screen reader is told last of the code field, where the keys go, not of the log.
    void theLogSendsTheFocusBackWhereTheKeysGo_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("Shift+Tab") << false;
        QTest::newRow("click") << true;
    }
    void theLogSendsTheFocusBackWhereTheKeysGo()
    {
        QFETCH(bool, click);
        start();
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        s->pressFunctionKey(Qt::Key_F5);
        QCOMPARE(QApplication::focusWidget(), s->edCode());
        focusAndRemovals.clear();
        if (click)
            QTest::mouseClick(s->memOpr()->viewport(), Qt::LeftButton);
        else
            QTest::keyClick(s->edCode(), Qt::Key_Backtab, Qt::ShiftModifier);
        const auto lastFocus = [] {
            const QStringList focus = focusAndRemovals.filter(QRegularExpression(u"^Focus "_s));
            return focus.isEmpty() ? QString() : focus.last();
        };
        QTRY_VERIFY2(focusAndRemovals.contains(u"Focus memOpr"_s), qPrintable(focusAndRemovals.join(u',')));
        QTRY_COMPARE(lastFocus(), u"Focus edCode"_s);
        QCOMPARE(QApplication::focusWidget(), s->edCode());
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    // The bus screen readers listen on; Qt's bridge finds it once it is up.
    QProcess busLauncher;
    const QString launcher = u"/usr/libexec/at-spi-bus-launcher"_s;
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") && QFileInfo::exists(launcher)) {
        busLauncher.setStandardOutputFile(QProcess::nullDevice());
        busLauncher.setStandardErrorFile(QProcess::nullDevice());
        busLauncher.start(launcher, {u"--launch-immediately"_s});
    }
    TestScreenReader t;
    const int rc = QTest::qExec(&t, argc, argv);
    busLauncher.terminate();
    busLauncher.waitForFinished(5000);
    return rc;
}

#include "tst_screenreader.moc"
