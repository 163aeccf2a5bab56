// Help pages: Ctrl+F1 (exactly Ctrl) opens a dialog's page with the desktop's default handler.

#include "fixture/PageCatcher.h"
#include "fixture/TestEnv.h"
#include "widgets/startup/FormSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>
#include <QtTest>

// Checks which key combinations make ShowHelpPage open a page, and how a relative page name
// becomes a file URL.
class TestHelpPages : public QObject
{
    Q_OBJECT
    PageCatcher catcher;

private Q_SLOTS:
    // QDesktopServices::openUrl sends file URLs to the catcher's "open" slot instead of the
    // desktop's handler, so the tests record which URLs were opened.
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open"); }
    // The handler is removed after the last test, so it is not left registered on the application.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init()
    {
        TestEnv::instance().reset();
        // Each test counts only the pages it opened itself.
        catcher.opened.clear();
    }

    void helpPageOpensOnlyOnCtrlF1_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        // Only Ctrl alone counts. Adding Shift or Alt, or leaving Ctrl out, opens nothing, but the
        // keypad flag is ignored.
        QTest::newRow("Ctrl+F1") << int(Qt::Key_F1) << int(Qt::ControlModifier) << true;
        QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+Shift+F1") << int(Qt::Key_F1) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Alt+Ctrl+F1") << int(Qt::Key_F1) << int(Qt::ControlModifier | Qt::AltModifier) << false;
        QTest::newRow("Shift+F1") << int(Qt::Key_F1) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+F2") << int(Qt::Key_F2) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl (keypad flag) +F1")
            << int(Qt::Key_F1) << int(Qt::ControlModifier | Qt::KeypadModifier) << true;
    }
    void helpPageOpensOnlyOnCtrlF1()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        // The return value reports whether a page was opened, and the catcher must hold exactly
        // one URL when it is true.
        QCOMPARE(ShowHelpPage(key, Qt::KeyboardModifiers(modifiers), QStringLiteral("ArvikHelp\\ch_6_10.htm")), opens);
        QCOMPARE(catcher.opened.size(), opens ? 1 : 0);
    }

    void helpPageResolvesAgainstTheCurrentFolderWithEitherSeparator_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("backslash") << "ArvikHelp\\ch_6_3.htm";
        QTest::newRow("slash") << "ArvikHelp/ch_6_3.htm";
    }
    void helpPageResolvesAgainstTheCurrentFolderWithEitherSeparator()
    {
        QFETCH(QString, name);
        const QString old = QDir::currentPath();
        // The relative name is resolved against the current folder, and a backslash counts as a
        // separator like a slash.
        QDir::setCurrent(TestEnv::instance().root());
        // A missing page still counts as opened: the handler's answer is not looked at.
        QVERIFY(ShowHelpPage(Qt::Key_F1, Qt::ControlModifier, name));
        // The current folder is restored before the comparisons, since a failing QCOMPARE returns
        // at once and would otherwise leave it changed.
        QDir::setCurrent(old);
        QCOMPARE(catcher.opened.size(), 1);
        QCOMPARE(catcher.opened.at(0),
                 QUrl::fromLocalFile(TestEnv::instance().root() + QStringLiteral("/ArvikHelp/ch_6_3.htm")));
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    // QGuiApplication is enough here, because no widget is created.
    QGuiApplication app(argc, argv);
    TestHelpPages t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_helppages.moc"
