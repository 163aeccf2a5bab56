// The titles of the program's windows as the window system holds them: read back from a real
// X server (CTest runs this program under its own virtual one), not from the widgets.

#include "core/startup/unGlobal.h"
#include "fixture/ModalHelper.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"
#include "widgets/startup/FormSupport.h"
#include "widgets/startup/MainBlock.h"
#include "widgets/startup/frmDbPara.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class TestWindowTitles : public QObject
{
    Q_OBJECT
    TerminalFixture fixture;
    QStringList boxTitles; // "_NET_WM_NAME|WM_NAME" of each box as it showed

    // A property of a window as the X server holds it: what `value` captures of it.
    static QString xProperty(QWidget *window, const char *name, const QString &value)
    {
        QProcess xprop;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        xprop.setProcessEnvironment(e);
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                              QStringLiteral("-notype"), QLatin1String(name)});
        if (!xprop.waitForFinished() || xprop.exitCode() != 0)
            return QStringLiteral("<xprop failed: %1>").arg(QString::fromLocal8Bit(xprop.readAllStandardError()));
        const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
        const QRegularExpressionMatch m = QRegularExpression(value).match(out);
        return m.hasMatch() ? m.captured(1) : QStringLiteral("<%1>").arg(out);
    }
    // A text property.
    static QString xProperty(QWidget *window, const char *name)
    {
        return xProperty(window, name, QStringLiteral(R"re(^\S+ = "(.*)"$)re"));
    }
    // A property that names a window: its id.
    static QString xWindowProperty(QWidget *window, const char *name)
    {
        return xProperty(window, name, QStringLiteral(R"re(# (0x[0-9a-f]+)$)re"));
    }
    static QString xTitles(QWidget *window)
    {
        return xProperty(window, "_NET_WM_NAME") + QLatin1Char('|') + xProperty(window, "WM_NAME");
    }
    static QString twice(const QString &title) { return title + QLatin1Char('|') + title; }

    // Reads each box's titles once the X server shows it, then lets the helper answer it.
    void watch(ModalHelper &boxes)
    {
        boxes.inspect = [this](QWidget *box) {
            if (!QTest::qWaitForWindowExposed(box))
                boxTitles << QStringLiteral("<not shown>");
            else
                boxTitles << xTitles(box);
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X server could be reached");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty(),
                 "xprop is missing (tools/install-deps.sh installs it)");
        InitApplication();
    }
    void init()
    {
        TerminalFixture::setUpRoom();
        boxTitles.clear();
    }
    void cleanup() { TestEnv::instance().disconnect(); }

    void kioskAndItsBoxes()
    {
        ModalHelper boxes;
        watch(boxes);
        auto w = fixture.open();
        QCOMPARE(xTitles(w.get()), twice(QStringLiteral("电子阅览室自助签到端")));
        QTest::keyClick(w.get(), Qt::Key_F4, Qt::AltModifier);
        QTRY_COMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).text, QStringLiteral("别试图关闭此窗口，否则后果自负！！！"));
        QCOMPARE(boxTitles, QStringList{twice(QStringLiteral("警告信息"))});
    }

    // Another program had the keyboard and has gone: without a window manager the keyboard is
    // nobody's until a window takes it, and the kiosk takes it as it starts.
    void theKioskTakesTheKeyboardAsItStarts()
    {
        {
            QWidget before;
            before.show();
            QVERIFY(QTest::qWaitForWindowExposed(&before));
            before.activateWindow();
            QTRY_VERIFY(before.isActiveWindow());
        }
        QTRY_VERIFY(!QApplication::activeWindow());
        std::unique_ptr<QWidget> w(CreateMainWindow());
        QVERIFY(qobject_cast<TSelfMain *>(w.get()));
        ShowMainWindow(w.get());
        QTRY_VERIFY(w->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), w->findChild<QWidget *>(QStringLiteral("edCode")));
    }

    void unconfiguredKioskSaysSoUnderItsCaption()
    {
        TestEnv::instance().writeIni(QString());
        ModalHelper boxes;
        watch(boxes);
        // The start-up says so while the window is made.
        auto w = fixture.create();
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxTitles, QStringList{twice(QStringLiteral("提示信息"))});
    }

    void defaultErrorBoxCarriesTheApplicationTitle()
    {
        ModalHelper boxes;
        watch(boxes);
        ShowDefaultError(QStringLiteral("failure"));
        QCOMPARE(boxTitles, QStringList{twice(ApplicationTitle())});
    }

    // A box that follows another one belongs to the kiosk although no window is active yet
    // (the closed box has not handed the activation back): a box that belongs to no window
    // would open beneath the kiosk, which stays on top, and the kiosk would seem frozen.
    void aBoxRightAfterAnotherBelongsToTheKiosk()
    {
        auto &env = TestEnv::instance();
        // One free computer and one reader waiting: the crowding question comes; the record
        // then fails.
        env.sql("delete from lib_computer where cp_roomid = 1");
        env.sql("insert into lib_computer values ('01', 1, '1', '127.0.0.1')");
        TerminalFixture::addReader(QStringLiteral("W1"), QStringLiteral("pw"), QStringLiteral("ALL"),
                                   QStringLiteral("正常"), 0, QStringLiteral("1"));
        env.sql("update lib_people set pe_roomid = 1 where pe_id = 'W1'");
        TerminalFixture::addReader(QStringLiteral("R1"));
        env.sql("create trigger no_writes before update on lib_people "
                "begin select raise(abort, 'read-only table'); end");
        ModalHelper boxes;
        QList<QWidget *> owners;
        QStringList transientFor;
        boxes.inspect = [&](QWidget *box) {
            owners << box->parentWidget();
            transientFor << (QTest::qWaitForWindowExposed(box) ? xWindowProperty(box, "WM_TRANSIENT_FOR")
                                                               : QStringLiteral("<not shown>"));
        };
        boxes.answerNext(QMessageBox::Yes);
        auto w = fixture.open();
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        Screen(w.get()).signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(boxes.boxes().size(), 2);
        QVERIFY(boxes.boxes().at(1).text.contains(QLatin1String("read-only table")));
        QCOMPARE(owners, (QList<QWidget *>{w.get(), w.get()}));
        const QString kiosk = QStringLiteral("0x%1").arg(w->winId(), 0, 16);
        QCOMPARE(transientFor, (QStringList{kiosk, kiosk}));
    }

    void connectionDialogAndItsRightsMessage()
    {
        auto dialog = std::make_unique<TDbPara>();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(xTitles(dialog.get()), twice(QStringLiteral("设置数据库连接参数")));
        // The settings file's place is taken by a folder: the key cannot be written.
        QDir().mkpath(TestEnv::instance().machineDir() + QStringLiteral("/KelvaroSoft/Arvik.conf"));
        ModalHelper boxes;
        watch(boxes);
        QApplication::setActiveWindow(dialog.get());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btMod")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btOk")), Qt::LeftButton);
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxTitles, QStringList{twice(QStringLiteral("提示信息"))});
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    // The X server this program was given; without one, Qt falls back and the tests skip.
    qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestWindowTitles t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_windowtitles.moc"
