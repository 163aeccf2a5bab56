// The readers' notice window, opened from the kiosk's button: the first notice row, read-only,
// the help page, the zoom factor, and the kiosk as it was after it closes.

#include "core/db/SqlQuery.h"
#include "core/startup/unGlobal.h"
#include "fixture/DialogDriver.h"
#include "fixture/HeldKey.h"
#include "fixture/PageCatcher.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"
#include "widgets/terminal/frmXuZhi.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QScrollBar>
#include <QtTest>

using namespace Qt::StringLiterals;

// Every test seeds the notice table and starts the kiosk itself, then opens the notice through the
// kiosk's button. catcher receives each file URL the program asks the desktop to open, so a
// request for the help page is recorded in catcher.opened and no browser is started.
class TestNotice : public TerminalTestCase
{
    Q_OBJECT
    PageCatcher catcher;

    // Both helpers find a control by object name on the window they are given. The tests reach the
    // text and the exit button only through these two.
    static QPlainTextEdit *memo(QWidget *d) { return TerminalFixture::child<QPlainTextEdit>(d, "DBMemo1"); }
    static QPushButton *exitButton(QWidget *d) { return TerminalFixture::child<QPushButton>(d, "btExit"); }

    // Clicks the kiosk's notice button; `inside` runs while the window is open, then its exit
    // button closes it.
    void openNotice(const std::function<void(TXuZhi *)> &inside)
    {
        // The callback has to be registered before the click, because the window appears and is
        // handled inside that click. driven() is read as soon as the click returns, so by then the
        // callback must already have run.
        DialogDriver driver;
        driver.next<TXuZhi>([&](TXuZhi *d) {
            inside(d);
            // The window is closed from within the callback. The check that follows requires it to
            // be hidden at once, not after some later turn of the event loop.
            QTest::mouseClick(exitButton(d), Qt::LeftButton);
            QVERIFY(!d->isVisible());
        });
        QTest::mouseClick(TerminalFixture::child<QPushButton>(w.get(), "btXuZhi"), Qt::LeftButton);
        // Exactly one notice window must have been handled: zero means the button opened nothing,
        // and two means it opened a second window.
        QCOMPARE(driver.driven(), 1);
    }

    // The kiosk after the window closed: the poll may run, the code field has the focus, and
    // nothing of the window is left.
    void verifyKioskRestored()
    {
        // DialogOpen is true while the window is open (the layout test checks this from inside)
        // and must be false again here.
        QVERIFY(!w->DialogOpen);
        // Focus comes back through the event loop, so this is retried until the timeout rather
        // than checked once.
        QTRY_COMPARE(QApplication::focusWidget(), s->edCode());
        // No TXuZhi may remain among the kiosk's children, so a window that is only hidden on exit
        // fails here.
        QVERIFY(w->findChildren<TXuZhi *>().isEmpty());
    }

    void addNotices(const QVariantList &rows)
    {
        // Each entry is one insert, done in list order; the several-rows case expects the row
        // inserted first to be the one shown.
        for (const QVariant &row : rows)
            TestEnv::instance().sql("insert into lib_xuzhi (xz_text) values (?)", {row});
    }

private Q_SLOTS:
    // For the whole run QDesktopServices hands every file: URL to catcher's open slot.
    // cleanupTestCase removes the handler so that it cannot outlive catcher.
    void initTestCase() { QDesktopServices::setUrlHandler(u"file"_s, &catcher, "open"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"file"_s); }
    void init()
    {
        TerminalFixture::setUpRoom();
        // Cleared before each test so that the help-page comparison sees only the URLs that test
        // opened.
        catcher.opened.clear();
    }
    // Qt runs cleanup after each test even when a check failed, so the kiosk is stopped whatever
    // the outcome.
    void cleanup() { stop(); }

    // There are four cases: no row gives empty text, several rows show only the first, a NULL text
    // gives empty text, and CR LF line ends come out as a bare LF.
    void showsTheFirstRowReadOnly_data()
    {
        QTest::addColumn<QVariantList>("rows");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no row: empty") << QVariantList{} << QString();
        QTest::newRow("several rows: the first delivered")
            << QVariantList{u"一、读者上机前须先签到。"_s, u"第二条"_s, u"第三条"_s} << u"一、读者上机前须先签到。"_s;
        QTest::newRow("NULL text: empty") << QVariantList{NullText()} << QString();
        QTest::newRow("Windows line ends")
            << QVariantList{u"一、先签到。\r\n二、后上机。"_s} << u"一、先签到。\n二、后上机。"_s;
    }
    void showsTheFirstRowReadOnly()
    {
        QFETCH(QVariantList, rows);
        QFETCH(QString, shown);
        addNotices(rows);
        start();
        openNotice([&](TXuZhi *d) {
            QCOMPARE(d->windowTitle(), u"读者上机须知"_s);
            QCOMPARE(memo(d)->toPlainText(), shown);
            QVERIFY(memo(d)->isReadOnly());
            // The vertical scroll bar must be visible in every row, even when the text is empty.
            QVERIFY(memo(d)->verticalScrollBar()->isVisible());
            // The light 3-D colour behind the text, where no text is: the grey of the kiosk's log.
            const QImage seen = memo(d)->viewport()->grab().toImage();
            const QImage log = s->memOpr()->viewport()->grab().toImage();
            QCOMPARE(seen.pixel(seen.width() - 3, seen.height() - 3), log.pixel(log.width() - 3, log.height() - 3));
            // The colour is also checked against a fixed value, so a change that alters both
            // widgets in the same way still fails.
            QCOMPARE(seen.pixel(seen.width() - 3, seen.height() - 3), qRgb(227, 227, 227));
            // Only a close box; over the kiosk, in the middle.
            QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);
            QVERIFY(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            // 696 by 456 is the size at the default zoom, the same as the 1.0 row of the zoom
            // test.
            QCOMPARE(d->size(), QSize(696, 456));
            const QPoint offCentre = d->frameGeometry().center() - w->frameGeometry().center();
            // Up to 2 px of combined horizontal and vertical offset is allowed for rounding; the
            // failure message prints the offset.
            QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(u"%1,%2"_s.arg(offCentre.x()).arg(offCentre.y())));
            // While the window is open the kiosk holds DialogOpen, and ShareMsg reads VIEW.
            QVERIFY(w->DialogOpen);
            QCOMPARE(ShareMsg, u"VIEW"_s);
        });
        verifyKioskRestored();
        // The normal path shows no message box at all.
        QVERIFY(boxes->boxes().isEmpty());
    }

    // Some window managers give the window a minimise button all the same, and minimise the
    // kiosk with it, leaving a blank screen. The window comes back at once.
    void aMinimisedNoticeComesBack()
    {
        start();
        openNotice([&](TXuZhi *d) {
            // As the window manager's minimising reaches the window (the offscreen platform
            // has no window manager to report it).
            d->showMinimized();
            QVERIFY(d->isMinimized());
            // The window is restored on a later turn of the event loop, so this check is retried.
            // After that the window must be visible and the kiosk must not have been minimised
            // along with it.
            QTRY_VERIFY(!d->isMinimized());
            QVERIFY(d->isVisible());
            QVERIFY(!w->isMinimized());
        });
        verifyKioskRestored();
    }

    void longNoticeScrollsAndTypingChangesNothing()
    {
        QStringList lines;
        // 120 lines are far more than the 456 px window can show, so the scroll bar must have a
        // range above zero.
        for (int i = 1; i <= 120; ++i)
            lines << u"第%1条：上机须知。"_s.arg(i);
        const QString notice = lines.join(u'\n');
        addNotices({notice});
        start();
        openNotice([&](TXuZhi *d) {
            QPlainTextEdit *m = memo(d);
            QScrollBar *bar = m->verticalScrollBar();
            QVERIFY(bar->maximum() > 0);
            QCOMPARE(bar->value(), 0);
            // A click 30 px above the lower end of the bar, which is below the handle while the
            // value is 0, must move the view down.
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 30));
            QVERIFY(bar->value() > 0);
            // Typing, the editing keys and Ctrl+X (cut) are all sent with the text focused, and
            // none of them may change it.
            m->setFocus();
            QTest::keyClicks(m, u"abc 1"_s);
            for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return})
                QTest::keyClick(m, key);
            QTest::keyClick(m, Qt::Key_X, Qt::ControlModifier);
            QCOMPARE(m->toPlainText(), notice);
        });
        verifyKioskRestored();
    }

    // Enter in the notice leaves the window open; on the focused exit button it closes it.
    void enterPressesOnlyTheFocusedButton()
    {
        addNotices({u"上机须知。"_s});
        start();
        DialogDriver driver;
        driver.next<TXuZhi>([&](TXuZhi *d) {
            // Focus is set and then waited for, because key events go to the focused widget and
            // focus changes arrive through the event loop.
            memo(d)->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), memo(d));
            // Both the main Return key and the keypad Enter are tried.
            for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter})
                QTest::keyClick(memo(d), enter);
            QVERIFY(d->isVisible());
            // Tab must move the focus out of the text to the exit button, which also pins the
            // button as next in the tab order.
            QTest::keyClick(memo(d), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), exitButton(d));
            // Return on the focused button must close the window just as a click does.
            QTest::keyClick(exitButton(d), Qt::Key_Return);
            QVERIFY(!d->isVisible());
        });
        QTest::mouseClick(TerminalFixture::child<QPushButton>(w.get(), "btXuZhi"), Qt::LeftButton);
        QCOMPARE(driver.driven(), 1);
        verifyKioskRestored();
    }

    // The notice is read line by line with the arrow keys, where a screen reader follows the caret.
    void theArrowKeysGoThroughTheNotice()
    {
        const QStringList lines{u"一、先签到。"_s, u"二、后上机。"_s, u"三、记住签退。"_s};
        addNotices({lines.join(u'\n')});
        start();
        openNotice([&](TXuZhi *d) {
            QPlainTextEdit *m = memo(d);
            m->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), m);
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(m);
            QVERIFY(read && read->textInterface());
            QCOMPARE(read->textInterface()->cursorPosition(), 0);
            QTest::keyClick(m, Qt::Key_Down);
            QTest::keyClick(m, Qt::Key_Down);
            // Two Down presses from offset 0 put the caret at the start of the third line: 6
            // characters in the first line, 6 in the second and 2 line breaks make 14.
            QCOMPARE(read->textInterface()->cursorPosition(), int(lines.at(0).size() + lines.at(1).size() + 2));
            QCOMPARE(m->toPlainText(), lines.join(u'\n')); // still read-only
        });
        verifyKioskRestored();
    }

    void closeBoxClosesItLikeTheExitButton()
    {
        addNotices({u"须知"_s});
        start();
        DialogDriver driver;
        driver.next<TXuZhi>([&](TXuZhi *d) {
            // DialogOpen is already set when the callback runs, before the close.
            QVERIFY(w->DialogOpen);
            // close() returns true only when the window accepts the close.
            QVERIFY(d->close()); // what the window system's close box asks
        });
        QTest::mouseClick(TerminalFixture::child<QPushButton>(w.get(), "btXuZhi"), Qt::LeftButton);
        QCOMPARE(driver.driven(), 1);
        // After the close box the kiosk must be left exactly as it is after the exit button.
        verifyKioskRestored();
    }

    void unreadableNoticeIsReportedAndTheWindowStillOpens()
    {
        // With the table dropped, reading the notice fails, yet the window must still open with
        // the failure already reported.
        TestEnv::instance().sql("drop table lib_xuzhi");
        start();
        openNotice([&](TXuZhi *d) {
            // The error box appears before the window's callback runs, so exactly one box is
            // recorded by then. It carries the application title and a Critical icon, and its text
            // names the table.
            QCOMPARE(boxes->boxes().size(), 1);
            const BoxRecord box = boxes->boxes().at(0);
            QCOMPARE(box.caption, ApplicationTitle());
            QCOMPARE(box.icon, QMessageBox::Critical);
            QVERIFY2(box.text.contains(u"lib_xuzhi"_s), qPrintable(box.text));
            QCOMPARE(memo(d)->toPlainText(), QString());
            QVERIFY(memo(d)->isReadOnly());
            QVERIFY(w->DialogOpen);
        });
        verifyKioskRestored();
        // Closing the window adds no second box.
        QCOMPARE(boxes->boxes().size(), 1);
    }

    void ctrlF1OpensTheHelpPage_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<bool>("opens");
        // F1 with Ctrl alone opens the help page, whether the text or the exit button has the
        // focus. F1 alone, or with Shift added, opens nothing.
        QTest::newRow("Ctrl+F1 in the text") << "DBMemo1" << int(Qt::ControlModifier) << 0 << true;
        QTest::newRow("Ctrl+F1 on the exit button") << "btExit" << int(Qt::ControlModifier) << 0 << true;
        // The keyboard repeats a held key: the page still opens once, when the key comes up.
        QTest::newRow("Ctrl+F1 held down") << "DBMemo1" << int(Qt::ControlModifier) << 3 << true;
        QTest::newRow("F1 alone") << "DBMemo1" << int(Qt::NoModifier) << 0 << false;
        QTest::newRow("Ctrl+Shift+F1") << "DBMemo1" << int(Qt::ControlModifier | Qt::ShiftModifier) << 0 << false;
    }
    void ctrlF1OpensTheHelpPage()
    {
        QFETCH(QString, control);
        QFETCH(int, modifiers);
        QFETCH(int, repeats);
        QFETCH(bool, opens);
        start();
        openNotice([&](TXuZhi *d) {
            // control holds the object name of the widget that receives the focus and the key.
            auto *target = d->findChild<QWidget *>(control);
            target->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), target);
            holdKey(target, Qt::Key_F1, Qt::KeyboardModifiers(modifiers), repeats);
            // Opening the help page leaves the notice window open.
            QVERIFY(d->isVisible());
        });
        // The expected list holds exactly one file URL, for the page resolved against the working
        // directory, so a page opened twice fails just as surely as one never opened.
        const QList<QUrl> expected{QUrl::fromLocalFile(QDir::current().absoluteFilePath(u"ArvikHelp/ch_6_10.htm"_s))};
        QCOMPARE(catcher.opened, opens ? expected : QList<QUrl>{});
    }

    // zoom is given in tenths, so 10 is 1.0 and 15 is 1.5. The 1.5 row is the 1.0 row times 1.5
    // with halves rounded up: 657 becomes 985.5 and then 986, 83 becomes 124.5 and then 125, and
    // the 11 pt text font becomes 16.5 pt.
    void zoomFactorScalesTheWindow_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("memoGeometry");
        QTest::addColumn<QRect>("exitGeometry");
        QTest::addColumn<qreal>("memoPoints");
        QTest::newRow("1.0") << 10 << QSize(696, 456) << QRect(16, 8, 657, 377) << QRect(592, 392, 83, 41) << 11.0;
        QTest::newRow("1.5") << 15 << QSize(1044, 684) << QRect(24, 12, 986, 566) << QRect(888, 588, 125, 62) << 16.5;
    }
    void zoomFactorScalesTheWindow()
    {
        QFETCH(int, zoom);
        QFETCH(QSize, size);
        QFETCH(QRect, memoGeometry);
        QFETCH(QRect, exitGeometry);
        QFETCH(qreal, memoPoints);
        // The zoom is stored before start() so that the kiosk reads it as it starts; CurZoomRate
        // confirms that it did.
        TerminalFixture::storeZoom(zoom);
        start();
        QCOMPARE(CurZoomRate, zoom);
        openNotice([&](TXuZhi *d) {
            QCOMPARE(d->size(), size);
            QCOMPARE(memo(d)->geometry(), memoGeometry);
            QCOMPARE(exitButton(d)->geometry(), exitGeometry);
            QCOMPARE(memo(d)->font().pointSizeF(), memoPoints);
            // The exit button's font is 9 pt at zoom 10, which gives 13.5 pt at zoom 15.
            QCOMPARE(exitButton(d)->font().pointSizeF(), 9.0 * zoom / 10);
        });
        verifyKioskRestored();
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QApplication app(argc, argv);
    // Closing the notice or the kiosk window must not end the application between tests.
    app.setQuitOnLastWindowClosed(false);
    TestNotice t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_notice.moc"
