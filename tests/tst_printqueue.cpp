// The receipt handed to a real print queue: a print server of the test's own (CUPS, on a socket
// in the test's folder) whose default queue takes or refuses jobs.

#include "fixture/ModalHelper.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"
#include "widgets/startup/FormSupport.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QDateTime Noon(QDate(2026, 12, 9), QTime(12, 0, 7));
const QString Queue = u"receipts"_s;
const QString LetterQueue = u"letters"_s;

// A PostScript printer that knows Letter and A4 and no other paper, with Letter loaded.
const QString LetterPrinter = uR"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "LETTERS.PPD"
*Manufacturer: "Test"
*Product: "(Letter Printer)"
*ModelName: "Letter Printer"
*ShortNickName: "Letter Printer"
*NickName: "Letter Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "18 36 594 756"
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension A4/A4: "595 842"
)ppd"_s;

// A CUPS scheduler in a folder of its own, reached through a socket there, with a queue that
// writes what it prints to /dev/null and takes any paper, and one whose printer knows only the
// usual sizes and has Letter loaded. The documents it was sent are kept.
class PrintServer
{
public:
    PrintServer()
    {
        if (!m_dir.isValid() || QStandardPaths::findExecutable(u"lpadmin"_s).isEmpty() ||
            !QFileInfo::exists(u"/usr/sbin/cupsd"_s)) {
            m_problem = u"no CUPS scheduler (cups-daemon, cups-client) on this machine"_s;
            return;
        }
        for (const char *sub : {"root", "spool", "cache", "state", "log"})
            QDir(m_dir.path()).mkpath(QLatin1String(sub));
        write(u"cupsd.conf"_s,
              u"Listen %1\nLogLevel warn\nDefaultAuthType None\nWebInterface No\n"
              "Browsing No\nPreserveJobFiles Yes\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"_s.arg(socket()));
        write(u"cups-files.conf"_s, u"ServerRoot %1/root\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                                    "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                    "FileDevice Yes\nSandboxing Relaxed\n"_s.arg(m_dir.path()));
        // Its output goes nowhere: a scheduler left behind must not hold the test's output open.
        m_cupsd.setStandardOutputFile(QProcess::nullDevice());
        m_cupsd.setStandardErrorFile(QProcess::nullDevice());
        m_cupsd.start(u"/usr/sbin/cupsd"_s, {u"-f"_s, u"-c"_s, m_dir.filePath(u"cupsd.conf"_s), u"-s"_s,
                                             m_dir.filePath(u"cups-files.conf"_s)});
        // Ready once it answers on its socket and takes the queue (the first requests may
        // still find it starting up); a scheduler that ended will not be.
        bool ready = false;
        const bool settled = QTest::qWaitFor(
            [&] {
                ready = run(u"lpstat"_s, {u"-r"_s}) && m_output.contains(u"is running"_s) &&
                        run(u"lpadmin"_s, {u"-p"_s, Queue, u"-E"_s, u"-v"_s, u"file:///dev/null"_s});
                return ready || m_cupsd.state() == QProcess::NotRunning;
            },
            30000);
        if (!settled || !ready)
            m_problem = u"the CUPS scheduler did not start: %1"_s.arg(m_output);
        else if (write(u"letters.ppd"_s, LetterPrinter),
                 !run(u"lpadmin"_s, {u"-p"_s, LetterQueue, u"-E"_s, u"-v"_s, u"file:///dev/null"_s, u"-P"_s,
                                     m_dir.filePath(u"letters.ppd"_s)}))
            m_problem = u"the CUPS scheduler did not take the Letter printer: %1"_s.arg(m_output);
    }
    ~PrintServer()
    {
        m_cupsd.terminate();
        m_cupsd.waitForFinished(10000);
    }
    QString problem() const { return m_problem; }
    QString socket() const { return m_dir.filePath(u"cups.sock"_s); }

    // Stops the scheduler where it stands, or lets it go on: it keeps its socket and takes
    // connections, and answers nothing meanwhile.
    void pause(bool paused) { ::kill(pid_t(m_cupsd.processId()), paused ? SIGSTOP : SIGCONT); }
    bool accept(bool jobs) { return run(jobs ? u"cupsaccept"_s : u"cupsreject"_s, {Queue}); }
    // The document of the job the scheduler was sent last.
    QString lastDocument() const
    {
        const QStringList documents =
            QDir(m_dir.filePath(u"spool"_s)).entryList({u"d*-001"_s}, QDir::Files, QDir::Name | QDir::Reversed);
        return documents.isEmpty() ? QString() : m_dir.filePath(u"spool/"_s + documents.first());
    }
    // The jobs the queue has taken, printed or not.
    int jobs()
    {
        run(u"lpstat"_s, {u"-W"_s, u"all"_s, u"-o"_s, Queue});
        return int(m_output.split(u'\n', Qt::SkipEmptyParts).size());
    }

private:
    void write(const QString &name, const QString &text)
    {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    bool run(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"CUPS_SERVER"_s, socket());
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        p.waitForFinished(30000);
        m_output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_dir{u"/tmp/arvik-cups-XXXXXX"_s}; // short: a socket's path has a small limit
    QProcess m_cupsd;
    QString m_problem;
    QString m_output;
};

PrintServer *server = nullptr;

} // namespace

class TestPrintQueue : public TerminalTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!server->problem().isEmpty())
            QSKIP(qPrintable(server->problem()));
    }
    void init()
    {
        TerminalFixture::setUpRoom();
        TestEnv::instance().setServerClock(Noon);
        TestEnv::instance().setLocalClock(Noon);
        TerminalFixture::addReader(u"R1"_s);
    }
    void cleanup() { stop(); }

    // A queue that takes the slip prints it without a word; one that refuses it has the reader
    // told, and the sign-in stands either way.
    void theSlipGoesToTheDefaultQueue_data()
    {
        QTest::addColumn<bool>("accepting");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("the queue takes jobs") << true << QStringList();
        QTest::newRow("the queue refuses jobs") << false << QStringList{u"回执单据打印失败，请检查打印机！"_s};
    }
    void theSlipGoesToTheDefaultQueue()
    {
        QFETCH(bool, accepting);
        QFETCH(QStringList, said);
        QVERIFY(server->accept(accepting));
        const int before = server->jobs();
        start();
        s->pressFunctionKey(Qt::Key_F3);
        s->signIn(u"R1"_s, u"pw"_s);
        QCOMPARE(boxes->texts(), said);
        QCOMPARE(TestEnv::instance().scalar("select pe_sign from lib_people where pe_id = 'R1'").toString(), u"1"_s);
        QCOMPARE(s->lbNotice1()->text(), u"成功"_s);
        QCOMPARE(s->edCode()->text(), QString());
        QCOMPARE(server->jobs(), before + (accepting ? 1 : 0));
    }

    // A print server that takes the connection and answers nothing (stopped) is given up on:
    // the reader is told and the sign-in stands, and the next slip goes out once it answers.
    void aPrintServerThatDoesNotAnswerIsGivenUpOn()
    {
        QVERIFY(server->accept(true));
        const int before = server->jobs();
        start();
        s->pressFunctionKey(Qt::Key_F3);
        server->pause(true);
        auto goOn = qScopeGuard([] { server->pause(false); });
        s->signIn(u"R1"_s, u"pw"_s);
        server->pause(false);
        goOn.dismiss();
        QCOMPARE(boxes->texts(), QStringList{u"回执单据打印失败，请检查打印机！"_s});
        QCOMPARE(TestEnv::instance().scalar("select pe_sign from lib_people where pe_id = 'R1'").toString(), u"1"_s);
        QCOMPARE(s->lbNotice1()->text(), u"成功"_s);

        TerminalFixture::addReader(u"R2"_s);
        s->pressFunctionKey(Qt::Key_F3);
        s->signIn(u"R2"_s, u"pw"_s);
        QCOMPARE(boxes->texts().size(), 1);
        QTRY_COMPARE(server->jobs(), before + 1);
    }

    // The slip goes out on its own paper to a queue that takes any, and on the paper the
    // printer has to one that knows only the usual sizes (told of paper it does not know, the
    // print system would be sent A4). Read from the document the scheduler was sent.
    void theSlipIsSentOnPaperTheQueueHas_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("pageSize"); // as pdfinfo gives it, in points
        QTest::newRow("a queue that takes any paper: 70 x 50 mm") << Queue << u"198 x 142 pts"_s;
        QTest::newRow("a printer with Letter loaded: Letter") << LetterQueue << u"612 x 792 pts (letter)"_s;
    }
    void theSlipIsSentOnPaperTheQueueHas()
    {
        QFETCH(QString, queue);
        QFETCH(QString, pageSize);
        const QByteArray defaultQueue = qgetenv("PRINTER");
        qputenv("PRINTER", queue.toLocal8Bit());
        const auto restore = qScopeGuard([&] { qputenv("PRINTER", defaultQueue); });
        QVERIFY(server->accept(true));
        const QString before = server->lastDocument();
        start();
        s->pressFunctionKey(Qt::Key_F3);
        s->signIn(u"R1"_s, u"pw"_s);
        QCOMPARE(boxes->texts(), QStringList());
        QString document;
        QVERIFY(QTest::qWaitFor([&] { return (document = server->lastDocument()) != before; }, 30000));
        QProcess pdfinfo;
        pdfinfo.start(u"pdfinfo"_s, {document});
        QVERIFY(pdfinfo.waitForFinished(30000));
        const QString info = QString::fromLocal8Bit(pdfinfo.readAllStandardOutput());
        const QRegularExpressionMatch size = QRegularExpression(u"Page size:\\s+(.*)"_s).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        QCOMPARE(size.captured(1).trimmed(), pageSize);
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    // The print server is started before anything asks for a printer: the CUPS library reads
    // where its server is once.
    PrintServer printServer;
    server = &printServer;
    qputenv("CUPS_SERVER", printServer.socket().toLocal8Bit());
    qputenv("PRINTER", Queue.toLocal8Bit());
    qunsetenv("LPDEST");
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    TestPrintQueue t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_printqueue.moc"
