// The program's loader of the campus-card library: which file it loads, that it refuses a
// missing or incomplete library and then never calls into it, and that the real library's
// answers reach the terminal (on a pseudo-terminal standing in for the reader).

#include "cardreader/testing/FakeCardReader.h"
#include "core/platform/CardLibrary.h"
#include "fixture/TestEnv.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

using Platform::CardLibrary;

namespace {

// Placeholders in the data tables, filled in at run time.
const QString Real = QStringLiteral("<real>");
// filledIn turns this into libkvykt.so in the test executable's own folder. That is the file the
// loader is expected to pick when neither the caller nor ARVIK_CARD_LIBRARY names one, as the
// "beside the executable" and "empty environment" rows show.
const QString Beside = QStringLiteral("<beside>");

// Path of a library built without the one named operation, under the build-time folder
// KVYKT_STUB_DIR; stub("kvInitCom") gives KVYKT_STUB_DIR "/libkvykt_without_kvInitCom.so". Loading
// such a file must fail, and the error text must name the absent operation.
QString stub(const char *missing)
{
    return QStringLiteral(KVYKT_STUB_DIR "/libkvykt_without_%1.so").arg(QLatin1String(missing));
}

// Hands the library's settings dialog to action once shown; action must close it. The
// returned watch may be deleted when no dialog came.
QPointer<QTimer> whenParaForm(std::function<void(QDialog *)> action)
{
    // The timer has no parent. Once it finds the dialog it deletes itself; if no dialog comes, the
    // caller must delete it. It polls every 5 ms because kvShowParaForm blocks in the dialog's
    // modal loop, so the check has to run from inside that loop.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        // Only a visible modal QDialog named kvParaForm counts; any other modal window leaves the
        // timer polling.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog->objectName() != QLatin1String("kvParaForm"))
            return;
        // The timer is stopped and scheduled for deletion before the action runs, so the action
        // fires once. deleteLater is needed because the timer is still inside its own timeout
        // signal.
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
    // The QPointer turns null once the timer has deleted itself, so a caller's delete of
    // watch.data() does nothing when the dialog did come.
    return timer;
}

} // namespace

// The card library is one process-wide instance, so init and cleanup unload it around every test.
// They also put back ARVIK_CARD_LIBRARY, which some rows change or unset.
class TestCardLoader : public QObject
{
    Q_OBJECT

    QString m_realLibrary;

    QString filledIn(QString path) const
    {
        path.replace(Real, m_realLibrary);
        path.replace(Beside, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libkvykt.so")));
        return path;
    }

    // Every operation answers "not installed" / "no card" and none reaches a library.
    void verifyNothingForwarded()
    {
        // kvYktExist answers 1 with no library loaded and 0 with one; whichFileIsLoaded checks
        // both ways.
        QCOMPARE(kvYktExist(), 1);
        QVERIFY(kvInitCom() != 0);
        // A stale value shows whether a refused read empties the caller's string instead of
        // leaving it as it was.
        QString cardNo = QStringLiteral("stale");
        QVERIFY(kvReadCardNo(cardNo) != 0);
        QCOMPARE(cardNo, QString());
        cardNo = QStringLiteral("stale");
        QVERIFY(kvReadCardBeep(cardNo) != 0);
        QCOMPARE(cardNo, QString());
        QVERIFY(kvCloseCom() != 0);
        QWidget owner;
        bool shown = false;
        // If the form does come, the watch rejects it through a queued call so kvShowParaForm
        // returns. If it does not come, the watch is deleted below so it cannot catch a dialog of
        // a later test.
        const QPointer<QTimer> watch = whenParaForm([&shown](QDialog *dialog) {
            shown = true;
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        });
        kvShowParaForm(owner.winId());
        delete watch.data();
        QVERIFY(!shown);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Read once and kept, because whichFileIsLoaded rewrites or unsets the variable and init
        // and cleanup put it back.
        m_realLibrary = qEnvironmentVariable("ARVIK_CARD_LIBRARY");
        QVERIFY2(QFile::exists(m_realLibrary), "ARVIK_CARD_LIBRARY must name the built libkvykt.so");
    }

    void init()
    {
        TestEnv::instance().reset();
        qputenv("ARVIK_CARD_LIBRARY", m_realLibrary.toLocal8Bit());
        // Every test starts with no library loaded, whatever the previous one left.
        CardLibrary::instance().unload();
    }

    void cleanup()
    {
        // Any port the library opened is closed before the library is unloaded, so no open device
        // outlives the test.
        kvCloseCom();
        CardLibrary::instance().unload();
        qputenv("ARVIK_CARD_LIBRARY", m_realLibrary.toLocal8Bit());
    }

    void refusedLibraryIsNeverCalled_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("errorNames");

        // File-level failures carry no operation name to look for in the error text.
        QTest::newRow("no such file") << QStringLiteral("/nonexistent/libkvykt.so") << QString();
        QTest::newRow("not a library") << QStringLiteral("<text>") << QString();
        for (const char *operation :
             {"kvYktExist", "kvInitCom", "kvReadCardNo", "kvReadCardBeep", "kvCloseCom", "kvShowParaForm"})
            QTest::addRow("lacks %s", operation) << stub(operation) << QString::fromLatin1(operation);
    }
    void refusedLibraryIsNeverCalled()
    {
        QFETCH(QString, file);
        QFETCH(QString, errorNames);
        // The "<text>" row writes a text file named libkvykt.so under the test environment's root,
        // so the loader meets a file that exists but is no shared library.
        if (file == QLatin1String("<text>")) {
            file = TestEnv::instance().root() + QStringLiteral("/libkvykt.so");
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("not a shared library\n");
        }
        CardLibrary &lib = CardLibrary::instance();
        QVERIFY(!lib.load(file));
        QVERIFY(!lib.isLoaded());
        // fileName reports the file that was tried, even after a refusal.
        QCOMPARE(lib.fileName(), file);
        QVERIFY(!lib.errorString().isEmpty());
        if (!errorNames.isEmpty())
            QVERIFY2(lib.errorString().contains(errorNames), qPrintable(lib.errorString()));
        verifyNothingForwarded();
    }

    // A failed load leaves nothing of the library loaded before.
    void failedLoadDropsThePreviousLibrary()
    {
        CardLibrary &lib = CardLibrary::instance();
        // The real library is loaded first, so the refused stub that follows has a library to
        // drop. verifyNothingForwarded then proves that no call reaches the earlier one.
        QVERIFY(lib.load(m_realLibrary));
        QCOMPARE(kvYktExist(), 0);
        QVERIFY(!lib.load(stub("kvCloseCom")));
        verifyNothingForwarded();
    }

    void whichFileIsLoaded_data()
    {
        QTest::addColumn<QString>("given");
        // A null QString unsets the variable, while an empty one sets it to nothing; the last row
        // expects that empty value to fall back to the file beside the executable.
        QTest::addColumn<QString>("environment"); // null: unset
        QTest::addColumn<QString>("expectedFile");
        QTest::addColumn<bool>("loaded");

        // A file given by the caller wins, even over an environment that names a refused stub.
        QTest::newRow("given file") << Real << stub("kvInitCom") << Real << true;
        // A given file that is absent is refused outright; the real library named by the
        // environment is not tried instead.
        QTest::newRow("given file absent, no fallback") << QStringLiteral("/nonexistent/libkvykt.so") << Real
                                                        << QStringLiteral("/nonexistent/libkvykt.so") << false;
        QTest::newRow("environment") << QString() << Real << Real << true;
        QTest::newRow("environment names a refused library")
            << QString() << stub("kvReadCardBeep") << stub("kvReadCardBeep") << false;
        QTest::newRow("beside the executable") << QString() << QString() << Beside << true;
        QTest::newRow("empty environment") << QString() << QStringLiteral("") << Beside << true;
    }
    void whichFileIsLoaded()
    {
        QFETCH(QString, given);
        QFETCH(QString, environment);
        QFETCH(QString, expectedFile);
        QFETCH(bool, loaded);
        // isNull tells "unset" apart from "set to empty", which an isEmpty test would merge.
        if (environment.isNull())
            qunsetenv("ARVIK_CARD_LIBRARY");
        else
            qputenv("ARVIK_CARD_LIBRARY", filledIn(environment).toLocal8Bit());

        CardLibrary &lib = CardLibrary::instance();
        QCOMPARE(lib.load(filledIn(given)), loaded);
        QCOMPARE(lib.isLoaded(), loaded);
        QCOMPARE(lib.fileName(), filledIn(expectedFile));
        // The error text is empty exactly when the load succeeded.
        QCOMPARE(lib.errorString().isEmpty(), loaded);
        QCOMPARE(kvYktExist(), loaded ? 0 : 1);
    }

    void readsThroughTheLibrary()
    {
        // Without an argument the loader takes ARVIK_CARD_LIBRARY, which init set to the real
        // library.
        QVERIFY(CardLibrary::instance().load());
        KvYktTesting::FakeCardReader reader;
        QVERIFY(reader.isValid());
        // The loaded library is pointed at the pseudo-terminal before opening; kvInitCom answers 0
        // once the port is open.
        QVERIFY(KvYktTesting::pointCardLibraryAt(reader.devicePath()));
        QCOMPARE(kvInitCom(), 0);

        QString cardNo = QStringLiteral("stale");
        // Through this interface 0 means a number was read and 1 means none; a read without a card
        // still empties the string.
        QCOMPARE(kvReadCardNo(cardNo), 1);
        QCOMPARE(cardNo, QString());

        QVERIFY(reader.send("0012345678\r\n"));
        QCOMPARE(kvReadCardNo(cardNo), 0);
        QCOMPARE(cardNo, QStringLiteral("0012345678"));

        // 64 characters, a line length the library still accepts.
        const QByteArray longest(64, 'Z');
        QVERIFY(reader.send(longest + "\n"));
        QCOMPARE(kvReadCardBeep(cardNo), 0);
        QCOMPARE(cardNo, QString::fromLatin1(longest));
        // A read with beep sends one BEL byte to the reader.
        QCOMPARE(reader.takeFromLibrary(), QByteArray("\a"));

        QCOMPARE(kvReadCardBeep(cardNo), 1);
        QCOMPARE(cardNo, QString());
        QCOMPARE(reader.takeFromLibrary(), QByteArray("\a")); // asked by hand: it beeps, card or not

        // Once the port is closed, a line sent to the reader is not handed out.
        QCOMPARE(kvCloseCom(), 0);
        QVERIFY(reader.send("99\r\n"));
        QCOMPARE(kvReadCardNo(cardNo), 1);
        QCOMPARE(cardNo, QString());
    }

    void paraFormOwnedByTheCallersWindow_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::newRow("no owner") << QStringLiteral("none");
        QTest::newRow("window") << QStringLiteral("window");
    }
    void paraFormOwnedByTheCallersWindow()
    {
        QFETCH(QString, owner);
        QVERIFY(CardLibrary::instance().load());
        QWidget window;
        window.show();

        bool shown = false;
        QPointer<QWidget> parent;
        whenParaForm([&](QDialog *dialog) {
            shown = true;
            parent = dialog->parentWidget();
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        });
        // kvShowParaForm blocks until the queued reject closes the form. Passing 0 asks for a form
        // without an owner; passing a window id asks for one parented to that window.
        kvShowParaForm(owner == QLatin1String("none") ? 0 : window.winId());

        QVERIFY(shown);
        // With no owner the form must have no parent widget; with an owner its parent must be the
        // shown window.
        QCOMPARE(parent.data(), owner == QLatin1String("none") ? nullptr : &window);
    }
};

int main(int argc, char **argv)
{
    // Called before QApplication is created.
    TestEnv::setUpProcess();
    QApplication app(argc, argv);
    TestCardLoader t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_cardloader.moc"
