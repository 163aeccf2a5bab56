// The zoom icon of the kiosk and the zoom dialog: the question, the dialog on the kiosk's
// screen with its track bar, preview and recommended factor, what OK stores, and the closing
// message. The kiosk's screen is 1024 x 768; a second screen of 1920 x 1080 stands beside it.

#include "core/db/SqlQuery.h"
#include "core/platform/Registry.h"
#include "core/startup/unGlobal.h"
#include "fixture/DialogDriver.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"
#include "widgets/maintenance/frmSetZoomInOut.h"
#include "widgets/startup/FormSupport.h"
#include "widgets/terminal/frmXuZhi.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString Question = u"配置此参数，系统将退出。退出后请重新启动。您确定要处理吗？"_s;
const QString Done = u"界面缩放参数已经设置好，系统退出后请重新运行！"_s;

Platform::RegistryKey userKey()
{
    return Platform::RegistryKey(Platform::Hive::CurrentUser, u"Arvik"_s);
}

// The dialog's controls, found by their names.
struct ZoomDialog
{
    QWidget *d;
    QSlider *tbPos() const { return TerminalFixture::child<QSlider>(d, "tbPos"); }
    QLabel *lbNum() const { return TerminalFixture::child<QLabel>(d, "lbNum"); }
    QLabel *lbScreen() const { return TerminalFixture::child<QLabel>(d, "lbScreen"); }
    QWidget *palScreen() const { return TerminalFixture::child<QWidget>(d, "palScreen"); }
    QLabel *palWork() const { return TerminalFixture::child<QLabel>(d, "palWork"); }
    QPushButton *button(const char *name) const { return TerminalFixture::child<QPushButton>(d, name); }
    void click(const char *name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    void key(Qt::Key k) const { QTest::keyClick(tbPos(), k); }
    // Drags the track bar's handle with the mouse to where the position `to` is.
    void drag(int to) const
    {
        QSlider *bar = tbPos();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.tickPosition = bar->tickPosition();
        option.tickInterval = bar->tickInterval();
        const QStyle *style = bar->style();
        const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
        const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, bar);
        const int span = groove.width() - handle.width();
        const int dx = QStyle::sliderPositionFromValue(bar->minimum(), bar->maximum(), to, span) -
                       QStyle::sliderPositionFromValue(bar->minimum(), bar->maximum(), bar->value(), span);
        QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
        QTest::mouseMove(bar, handle.center() + QPoint(dx, 0));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, handle.center() + QPoint(dx, 0));
    }
};

} // namespace

class TestZoom : public TerminalTestCase
{
    Q_OBJECT

    QLabel *icon() const { return TerminalFixture::child<QLabel>(w.get(), "Image14"); }
    void clickIcon() { QTest::mouseClick(icon(), Qt::LeftButton); }

    void verifyQuestion(const BoxRecord &box)
    {
        QCOMPARE(box.text, Question);
        QCOMPARE(box.caption, u"提示信息"_s);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.defaultButton, QMessageBox::No);
    }
    void verifyDone(const BoxRecord &box)
    {
        QCOMPARE(box.text, Done);
        QCOMPARE(box.caption, u"提示信息"_s);
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::Ok);
    }
    // Clicks the icon and answers Yes; `inside` drives the dialog. Checks the question before it
    // and the closing message after it, with `between` boxes (errors) in between.
    void zoomThroughTheIcon(const std::function<void(TSetZoomInOut *)> &inside, int between = 0)
    {
        boxes->clear();
        DialogDriver driver;
        driver.next<TSetZoomInOut>([&](TSetZoomInOut *d) {
            QVERIFY(!w->DialogOpen);
            inside(d);
            QVERIFY(!d->isVisible());
        });
        boxes->answerNext(QMessageBox::Yes);
        clickIcon();
        QCOMPARE(driver.driven(), 1);
        QCOMPARE(boxes->boxes().size(), 2 + between);
        verifyQuestion(boxes->boxes().first());
        verifyDone(boxes->boxes().last());
        QVERIFY(!w->DialogOpen);
    }
    // What the preview shows at the track bar's position.
    static void verifyPreview(const ZoomDialog &z, const QString &number, const QRect &workArea, int points)
    {
        QCOMPARE(z.lbNum()->text(), number);
        QCOMPARE(z.palWork()->geometry(), workArea);
        QCOMPARE(z.palWork()->font().pointSize(), points);
    }

private Q_SLOTS:
    void init() { TerminalFixture::setUpRoom(); }
    void cleanup() { stop(); }

    void answeringNoOpensNothing()
    {
        start();
        QCOMPARE(icon()->toolTip(), u"设置操作界面放大倍数"_s);
        DialogDriver driver;
        driver.next<TSetZoomInOut>([](TSetZoomInOut *) {});
        boxes->answerNext(QMessageBox::No);
        clickIcon();
        QCOMPARE(boxes->boxes().size(), 1);
        verifyQuestion(boxes->boxes().at(0));
        QCOMPARE(driver.driven(), 0);
        QVERIFY(!userKey().exists());
        QVERIFY(w->isVisible());
    }

    void cancelStoresNothingAndStillSaysSo_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("close box") << true;
    }
    void cancelStoresNothingAndStillSaysSo()
    {
        QFETCH(bool, closeBox);
        start();
        zoomThroughTheIcon([&](TSetZoomInOut *d) {
            const ZoomDialog z{d};
            z.key(Qt::Key_End);
            QCOMPARE(z.lbNum()->text(), u"4.0"_s);
            if (closeBox)
                QVERIFY(d->close());
            else
                z.click("btClose");
        });
        QVERIFY(!userKey().exists());
        QCOMPARE(ZoomRate, 10);
    }

    // Enter on the track bar chooses nothing; on the focused OK button it confirms.
    void enterPressesOnlyTheFocusedButton()
    {
        start();
        zoomThroughTheIcon([&](TSetZoomInOut *d) {
            const ZoomDialog z{d};
            z.tbPos()->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), z.tbPos());
            z.key(Qt::Key_Right);
            for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter})
                z.key(enter);
            QVERIFY(d->isVisible());
            QVERIFY(!userKey().exists());
            z.key(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), z.button("btOK"));
            QTest::keyClick(z.button("btOK"), Qt::Key_Return);
        });
        QCOMPARE(userKey().readString(u"WIN_ZOOM_RATE_"_s), u"11"_s);
    }

    // The dialog on a kiosk started with the factor 1.5: it is not scaled itself, the user moves
    // the track bar with keys and the mouse, asks for the recommended factor and confirms.
    void dialogOnTheKiosksScreenStoresTheChosenFactor()
    {
        TestEnv::instance().writeUserSettings(u"Arvik"_s, u"[General]\nWIN_ZOOM_RATE_=15\n"_s);
        start();
        QCOMPARE(w->screen()->size(), QSize(1024, 768));
        zoomThroughTheIcon([&](TSetZoomInOut *d) {
            const ZoomDialog z{d};
            QCOMPARE(d->windowTitle(), u"设置功能操作界面最大放大倍数"_s);
            QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);
            QVERIFY(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            const QPoint offCentre = d->frameGeometry().center() - w->frameGeometry().center();
            QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(u"%1,%2"_s.arg(offCentre.x()).arg(offCentre.y())));
            // At its design size whatever the kiosk's factor.
            QCOMPARE(z.tbPos()->geometry(), QRect(16, 8, 641, 33));
            QCOMPARE(z.button("btOK")->geometry(), QRect(16, 48, 145, 41));
            QCOMPARE(z.button("btOK")->text(), u"确认"_s);
            QCOMPARE(z.button("btOK")->font().pointSize(), 11);
            QCOMPARE(z.button("btClose")->geometry(), QRect(160, 48, 81, 41));
            QCOMPARE(z.button("btDefault")->geometry(), QRect(264, 48, 97, 41));
            QCOMPARE(z.button("btDefault")->text(), u"推荐倍数"_s);
            // The screen the kiosk is on, as a 640-pixel preview.
            QCOMPARE(z.lbScreen()->text(), u"屏幕大小 [分辨率：1024x768]"_s);
            QCOMPARE(z.palScreen()->geometry(), QRect(16, 112, 640, 480));
            QCOMPARE(d->size(), QSize(680, 600));
            QCOMPARE(z.palWork()->text(), u"工作区大小以及默认文字大小"_s);
            QCOMPARE(z.palWork()->toolTip(), u"工作区大小以及默认文字大小"_s);
            QCOMPARE(z.palScreen()->toolTip(), u"整个屏幕大小"_s);
            // The stored factor is where the track bar starts.
            QCOMPARE(z.tbPos()->value(), 15);
            verifyPreview(z, u"1.5"_s, QRect(-55, -41, 750, 563), 14);

            z.key(Qt::Key_Home);
            verifyPreview(z, u"1.0"_s, QRect(70, 52, 500, 375), 9);
            // What the user sees: the sky-blue screen around the money-green work area.
            const QImage seen = d->grab().toImage();
            QCOMPARE(seen.pixel(z.palScreen()->geometry().topLeft() + QPoint(10, 10)), qRgb(166, 202, 240));
            QCOMPARE(seen.pixel(z.palScreen()->geometry().topLeft() + QPoint(80, 62)), qRgb(192, 220, 192));

            z.drag(12);
            QCOMPARE(z.tbPos()->value(), 12);
            verifyPreview(z, u"1.2"_s, QRect(20, 15, 600, 450), 11);

            z.key(Qt::Key_End);
            verifyPreview(z, u"4.0"_s, QRect(-680, -510, 2000, 1500), 36);
            z.click("btDefault");
            verifyPreview(z, u"1.0"_s, QRect(70, 52, 500, 375), 9);
            for (int i = 0; i < 3; ++i)
                z.key(Qt::Key_Right);
            QCOMPARE(z.lbNum()->text(), u"1.3"_s);

            z.click("btOK");
        });
        // Stored for this user only; in force from the next start.
        QCOMPARE(userKey().readString(u"WIN_ZOOM_RATE_"_s), u"13"_s);
        QVERIFY(!Platform::RegistryKey(Platform::Hive::LocalMachine, u"Arvik"_s).exists());
        QCOMPARE(ZoomRate, 13);
        QCOMPARE(CurZoomRate, 15);

        // A window opened later in this run keeps the factor of the start.
        DialogDriver notice;
        notice.next<TXuZhi>([](TXuZhi *d) { QCOMPARE(d->size(), QSize(1044, 684)); });
        QTest::mouseClick(TerminalFixture::child<QPushButton>(w.get(), "btXuZhi"), Qt::LeftButton);
        QCOMPARE(notice.driven(), 1);

        // Opened again in the same run, the dialog starts at the new factor.
        zoomThroughTheIcon([](TSetZoomInOut *d) {
            const ZoomDialog z{d};
            QCOMPARE(z.tbPos()->value(), 13);
            z.click("btClose");
        });
        QVERIFY(!w->isHidden());
    }

    // The dialog measures the screen its owner is on, and a stored factor outside 1.0 .. 4.0
    // shows as the nearer bound, which OK then stores.
    void dialogMeasuresTheOwnersScreen_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("above the range") << 99 << 40;
        QTest::newRow("below the range") << 5 << 10;
        QTest::newRow("in range") << 27 << 27;
    }
    void dialogMeasuresTheOwnersScreen()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        const QList<QScreen *> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        QWidget owner;
        owner.setScreen(screens.at(1));
        owner.setGeometry(QRect(screens.at(1)->geometry().topLeft() + QPoint(100, 100), QSize(300, 200)));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QCOMPARE(owner.screen(), screens.at(1));

        ZoomRate = stored;
        TSetZoomInOut d(&owner);
        const ZoomDialog z{&d};
        d.show();
        QCOMPARE(z.lbScreen()->text(), u"屏幕大小 [分辨率：1920x1080]"_s);
        QCOMPARE(z.palScreen()->geometry(), QRect(16, 112, 640, 360));
        QCOMPARE(d.height(), 480);
        QCOMPARE(z.tbPos()->value(), shown);
        QCOMPARE(z.lbNum()->text(), QString::number(shown / 10.0, 'f', 1));
        QTest::mouseClick(z.button("btOK"), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(ZoomRate, shown);
        QCOMPARE(ReadUserSetting(u"WIN_ZOOM_RATE_"_s), QString::number(shown));

        d.show();
        z.click("btDefault");
        QCOMPARE(z.lbNum()->text(), u"1.8"_s);
    }

    void refusedStoreIsReportedAndTheDialogStaysOpen()
    {
        // The per-user key cannot be made: a file stands where its folder would be.
        QFile blocker(TestEnv::instance().userDir() + u"/KelvaroSoft"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        start();
        zoomThroughTheIcon(
            [&](TSetZoomInOut *d) {
                const ZoomDialog z{d};
                z.key(Qt::Key_Right);
                z.click("btOK");
                QCOMPARE(boxes->boxes().size(), 2);
                QCOMPARE(boxes->boxes().at(1).icon, QMessageBox::Critical);
                QCOMPARE(boxes->boxes().at(1).caption, ApplicationTitle());
                QVERIFY(d->isVisible());
                QCOMPARE(ZoomRate, 11);
                z.click("btClose");
            },
            1);
        QVERIFY(!userKey().exists());
    }

    // The faces the dialog names are drawn with installed ones of the same kind.
    void dialogFacesHaveInstalledStandIns()
    {
        ZoomRate = 10;
        QWidget owner;
        TSetZoomInOut d(&owner);
        const ZoomDialog z{&d};
        QCOMPARE(QFontInfo(z.button("btOK")->font()).family(), u"Liberation Sans"_s);
        QCOMPARE(QFontInfo(d.font()).family(), u"Liberation Sans"_s);
        const QFont figures = z.lbNum()->font();
        QCOMPARE(QFontInfo(figures).family(), u"DejaVu Serif"_s);
        QVERIFY(figures.bold());
        QVERIFY(figures.stretch() > 100);
        // The widest factor text still fits its label.
        QVERIFY(QFontMetrics(figures).horizontalAdvance(u"4.0"_s) <= z.lbNum()->width());
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    // Two screens: the kiosk's (the primary one) and another of a different size.
    const QString config = TestEnv::instance().root() + u"/screens.json"_s;
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the screen configuration");
    file.write(R"({"screens": [
        {"name": "kiosk", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96},
        {"name": "other", "x": 1024, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96}
    ]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", (u"offscreen:configfile="_s + config).toLocal8Bit());
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    InstallFontSubstitutes();
    TestZoom t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_zoom.moc"
