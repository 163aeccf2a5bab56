// The sign-in against a large reading room: the time of a check and of a whole sign-in, next to
// the time of their own statements, how both change when the tables grow tenfold, and the
// memory of a kiosk that has served many readers.
//
//   bench_signin              runs every room size and lookup mode, each in a process of its own
//   bench_signin SCALE MODE   one room: SCALE 10 is 100,000 readers, 1,000,000 uses and 150,000
//                             blacklist entries; SCALE 100 is tenfold. MODE is the reader-id
//                             lookup mode (0: none; 9, the demo's: reader id, then campus card,
//                             then identity card).
//
// Every reader has a full record (sex, department, telephone, address, e-mail, dates), as the
// readers of a real room have: the panel shows it all.
// A check is a reader refused at the last check (the blacklist), so that every check runs and
// nothing is written; a sign-in is a reader who passes and is signed in with a chosen computer
// (the datagram goes to a local socket; the 500 ms pause and the printer are left out). Readers
// are distinct and random. Each measure runs five times: the minimum and the median are given.
// The statements alone are timed twice: back to back, where each finds the processor's caches
// as the one before left them, and each right after a check and its painting, which is where
// the handler finds them.
// "Warm" is a connection that has run a few checks; "cold" a new connection on a database file
// just dropped from the page cache. What the event loop does after a check (painting what
// changed) is timed on its own.
// The test database runs with SQLite's synchronous=OFF, as the tests do.

#include "core/db/ServerClock.h"
#include "core/db/SqlQuery.h"
#include "core/startup/GlobalSql.h"
#include "core/startup/unGlobal.h"
#include "core/terminal/SelfMainSql.h"
#include "fixture/ModalHelper.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUdpSocket>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Runs = 5;
constexpr int ReadersPerRun = 2000;

struct Room
{
    int scale = 10;
    int mode = 0;
    int readers() const { return 10000 * scale; }
};

QString readerId(int i)
{
    return QStringLiteral("R%1").arg(i, 7, 10, QLatin1Char('0'));
}

void populate(const Room &room)
{
    TerminalFixture::setUpRoom();
    auto &env = TestEnv::instance();
    const int readers = room.readers();
    env.sql("update lib_canshub set cs_card_ykt_all = ?", {room.mode});
    env.sql("update lib_duzhe set dz_day_times = 600 where dz_id = 'ALL'");
    env.sql("begin");
    env.sql(
        QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
            "insert into lib_people (pe_id, pe_passwd, pe_mark, pe_sign, pe_leftamt, pe_roomid, pe_termno, pe_dzlx, "
            "pe_yktno, pe_shenfenzheng, pe_name, pe_sex, pe_deptment, pe_telno, pe_address, pe_email, pe_cost, "
            "pe_bdate, pe_edate) "
            "select printf('R%07d', i), 'pw', '正常', '0', 0, 0, '', 'ALL', printf('C%09d', i), "
            "printf('S%012d', i), '读者' || i, case i % 2 when 0 then '男' else '女' end, "
            "case i % 4 when 0 then '计算机学院' when 1 then '外国语学院' when 2 then '经济管理学院' else '文学院' "
            "end, "
            "printf('138%08d', i), printf('学生公寓%d栋%d室', 1 + i % 12, 100 + i % 500), "
            "printf('r%07d@example.edu', i), 0.02, date('2022-09-01', printf('+%d days', i % 1200)), "
            "date('2026-07-01', printf('+%d days', i % 1200)) from n")
            .arg(readers));
    // Ten uses a reader over the last hundred days, a few of them today.
    env.sql(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                           "insert into lib_xiaofei (xf_id, xf_bdate, xf_times) "
                           "select printf('R%07d', 1 + (i * 7919) % %2), "
                           "datetime('now', 'localtime', printf('-%d minutes', (i * 37) % 144000)), 1 from n")
                .arg(readers * 10)
                .arg(readers));
    // Every even reader has three entries on the blacklist: refused at the last check.
    env.sql(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                           "insert into lib_heimingdan (hm_cardbar) select printf('R%07d', 2 * (1 + i / 3)) from n")
                .arg(readers / 2 * 3));
    env.sql("commit");
    env.sql("analyze");
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

double minimum(const QList<double> &v)
{
    return v.isEmpty() ? 0 : *std::min_element(v.begin(), v.end());
}

long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Distinct random readers of one parity (even: refused at the blacklist; odd: signed in).
class ReaderPicker
{
public:
    ReaderPicker(int readers, bool even) : m_readers(readers), m_even(even) {}
    QList<QString> take(int n)
    {
        if (m_used.size() + n > m_readers / 2)
            qFatal("the room has too few readers for this benchmark (scale 10 at least)");
        QList<QString> out;
        while (out.size() < n) {
            int i = 1 + int(QRandomGenerator::global()->bounded(quint32(m_readers)));
            if ((i % 2 == 0) != m_even)
                i = i % m_readers + 1;
            if (!m_used.contains(i)) {
                m_used.insert(i);
                out << readerId(i);
            }
        }
        return out;
    }

private:
    int m_readers;
    bool m_even;
    QSet<int> m_used;
};

// The statements a check or a sign-in sends, exactly those and no more, run alone: through the
// query helper (each prepared once and re-used) or the way the terminal used to run them
// (prepared anew each time). The day and the time they bind are read once beforehand: reading
// them in the timed loop would add statements of the server's clock that the kiosk does not run.
class Statements
{
public:
    explicit Statements(const Room &room)
        : m_room(room), m_now(ServerNow()), m_day(m_now.date().toString(QStringLiteral("yyyy-MM-dd"))),
          m_next(m_now.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")))
    {
    }

    void check(const QString &reader, bool reprepare)
    {
        if (m_room.mode == 9)
            run(GlobalSql::ReaderById, {reader}, reprepare);
        run(SelfMainSql::ReaderWithType, {reader}, reprepare);
        run(ServerClockSql::ServerClock, {}, reprepare);
        run(ServerClockSql::ServerClock, {}, reprepare);
        run(SelfMainSql::MinutesUsedOnDay, {reader, m_day, m_next}, reprepare);
        run(SelfMainSql::BlacklistCount, {reader}, reprepare);
    }
    // The statements after the checks, for a reader signed in with computer 01 while the
    // crowding question is off (as the benchmark's kiosk runs: no count of waiting readers).
    void signIn(const QString &reader)
    {
        run(SelfMainSql::FreeComputerCount, {1}, false);
        run(SelfMainSql::ChosenComputer, {QStringLiteral("01"), 1}, false);
        run(ServerClockSql::ServerClock, {}, false);
        exec(SelfMainSql::RecordSignIn, {1, TimeText(m_now), reader});
        run(SelfMainSql::StoredPassword, {reader}, false);
        run(SelfMainSql::ComputerAddress, {1, QStringLiteral("01")}, false);
        run(SelfMainSql::FirstFreeComputer, {1}, false);
    }

private:
    void run(const Statement &st, const QVariantList &values, bool reprepare)
    {
        if (!reprepare) {
            m_query.open(st, values);
            return;
        }
        QSqlQuery q(ArvikDB());
        q.setForwardOnly(true);
        if (!q.prepare(CurrentDialect().render(QString::fromUtf8(st.text))))
            qFatal("%s", qPrintable(q.lastError().text()));
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
        q.next();
        q.record();
        q.finish();
    }
    void exec(const Statement &st, const QVariantList &values) { m_query.exec(st, values); }

    Room m_room;
    QDateTime m_now;
    QString m_day, m_next;
    SqlQuery m_query;
};

struct Kiosk
{
    TerminalFixture fixture;
    std::unique_ptr<TSelfMain> w;
    std::unique_ptr<Screen> s;
    ModalHelper boxes;

    void open()
    {
        w = fixture.open();
        s = std::make_unique<Screen>(w.get());
    }
    // One press of OK for a code; returns microseconds. Between two readers the window's event
    // loop runs and paints what changed: that is timed apart.
    double press(const QString &code, double *repaintUs = nullptr)
    {
        s->edCode()->setText(code);
        s->edPass()->setText(QStringLiteral("pw"));
        QElapsedTimer t;
        t.start();
        w->btSelectClick();
        const double us = t.nsecsElapsed() / 1000.0;
        t.restart();
        QCoreApplication::processEvents();
        if (repaintUs)
            *repaintUs = t.nsecsElapsed() / 1000.0;
        if (!boxes.boxes().isEmpty())
            qFatal("a box came up: %s", qPrintable(boxes.texts().join(QLatin1Char('|'))));
        return us;
    }
};

void dropFromPageCache(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void result(const char *key, double value)
{
    std::printf("RESULT %s %.3f\n", key, value);
    std::fflush(stdout);
}

// The minimum and the median of the runs of one measure.
void results(const char *key, const QList<double> &runs)
{
    result(QByteArray(key).append(".min").constData(), minimum(runs));
    result(QByteArray(key).append(".median").constData(), median(runs));
}

int runRoom(const Room &room)
{
    populate(room);
    auto &env = TestEnv::instance();
    Kiosk kiosk;
    kiosk.open();
    Statements statements(room);
    ReaderPicker refused(room.readers(), true);
    ReaderPicker passing(room.readers(), false);
    for (const QString &r : refused.take(50)) // warm up the connection and the window
        kiosk.press(r);

    // Checks, warm: the handler, its repaint, its statements after a check, and back to back
    // prepared once and prepared anew. Between two timed pieces runs an untimed check of a
    // reader of a small set, so that each timed piece follows a check and its painting.
    const QList<QString> filler = refused.take(20);
    QList<double> handler, repaint, alone, prepared, reprepared;
    for (int run = 0; run < Runs; ++run) {
        const QList<QString> readers = refused.take(ReadersPerRun);
        const QList<QString> others = refused.take(ReadersPerRun);
        double h = 0, p = 0, a = 0, st = 0, re = 0;
        QElapsedTimer t;
        for (int i = 0; i < readers.size(); ++i) {
            double paint = 0;
            h += kiosk.press(readers.at(i), &paint);
            p += paint;
            kiosk.press(filler.at(i % filler.size()));
            t.start();
            statements.check(others.at(i), false);
            a += t.nsecsElapsed() / 1000.0;
            kiosk.press(filler.at((i + 1) % filler.size()));
        }
        // Back to back, each set of readers read once before (by the handler or the statements).
        t.start();
        for (const QString &r : others)
            statements.check(r, false);
        st = t.nsecsElapsed() / 1000.0;
        t.restart();
        for (const QString &r : readers)
            statements.check(r, true);
        re = t.nsecsElapsed() / 1000.0;
        handler << h / readers.size();
        repaint << p / readers.size();
        alone << a / readers.size();
        prepared << st / readers.size();
        reprepared << re / readers.size();
    }
    results("check.handler", handler);
    result("check.repaint.median", median(repaint));
    results("check.alone", alone);
    results("check.statements", prepared);
    results("check.reprepared", reprepared);

    // Checks, cold: a new connection on a file dropped from the page cache.
    QList<double> cold;
    for (int run = 0; run < Runs; ++run) {
        env.disconnect();
        dropFromPageCache(env.databaseFile());
        if (!env.connect())
            qFatal("the database did not open again");
        double h = 0;
        const QList<QString> readers = refused.take(200);
        for (const QString &r : readers)
            h += kiosk.press(r);
        cold << h / readers.size();
    }
    results("check.cold", cold);

    // Memory of many refused checks (the operation log keeps its newest entries).
    for (const QString &r : refused.take(100))
        kiosk.press(r);
    const long after100 = statusKb("VmRSS:");
    for (const QString &r : refused.take(9900))
        kiosk.press(r);
    const long after10000 = statusKb("VmRSS:");
    result("check.rss.after100.kb", after100);
    result("check.rss.after10000.kb", after10000);

    // Sign-ins with a chosen computer; the datagram goes to a socket of ours, the pause is not
    // waited for (a clock that only records it).
    QUdpSocket client;
    client.bind(QHostAddress::LocalHost, 0);
    env.sql("update lib_computer set cp_ip = '127.0.0.1' where cp_code = '01' and cp_roomid = 1");
    env.sql("update lib_canshub_e set cs_broadcastport = ?", {client.localPort()});
    kiosk.w.reset();
    env.setLocalClock(QDateTime::currentDateTime());
    kiosk.open();
    kiosk.s->clickBox(kiosk.s->ckbSelect());
    kiosk.s->clickBox(kiosk.s->cbNotice()); // no crowding question
    if (!kiosk.s->ckbSelect()->isChecked() || kiosk.s->edJSJCode()->text() != QLatin1String("01"))
        qFatal("computer 01 was not proposed");
    for (const QString &r : passing.take(50))
        kiosk.press(r);
    const auto signOutEveryone = [&env] { env.sql("update lib_people set pe_sign = '0' where pe_sign = '1'"); };
    // The statements alone sign in readers of their own, whose rows the handler has not just read.
    QList<double> signIn, signInStatements, signInAlone;
    for (int run = 0; run < Runs; ++run) {
        const QList<QString> readers = passing.take(ReadersPerRun);
        const QList<QString> backToBack = passing.take(ReadersPerRun);
        const QList<QString> afterACheck = passing.take(ReadersPerRun);
        double h = 0;
        for (const QString &r : readers)
            h += kiosk.press(r);
        while (client.hasPendingDatagrams())
            client.receiveDatagram();
        signOutEveryone();
        QElapsedTimer t;
        t.start();
        for (const QString &r : backToBack) {
            statements.check(r, false);
            statements.signIn(r);
        }
        const double st = t.nsecsElapsed() / 1000.0;
        signOutEveryone();
        double a = 0;
        for (int i = 0; i < afterACheck.size(); ++i) {
            kiosk.press(filler.at(i % filler.size())); // a check and its painting, as before a sign-in
            t.start();
            statements.check(afterACheck.at(i), false);
            statements.signIn(afterACheck.at(i));
            a += t.nsecsElapsed() / 1000.0;
        }
        signOutEveryone();
        signIn << h / readers.size();
        signInStatements << st / readers.size();
        signInAlone << a / readers.size();
    }
    results("signin.handler", signIn);
    results("signin.statements", signInStatements);
    results("signin.alone", signInAlone);

    const long before = statusKb("VmRSS:");
    const QList<QString> many = passing.take(10000);
    long at1000 = 0;
    for (int i = 0; i < many.size(); ++i) {
        kiosk.press(many.at(i));
        if (i % 100 == 0)
            while (client.hasPendingDatagrams())
                client.receiveDatagram();
        if (i == 999)
            at1000 = statusKb("VmRSS:");
    }
    result("signin.rss.before.kb", before);
    result("signin.rss.after1000.kb", at1000);
    result("signin.rss.after10000.kb", statusKb("VmRSS:"));
    result("signin.rss.peak.kb", statusKb("VmHWM:"));
    kiosk.w.reset();
    env.disconnect();
    return 0;
}

QMap<QString, double> runChild(const QString &self, const Room &room)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QString::number(room.scale), QString::number(room.mode)});
    child.waitForFinished(-1);
    QMap<QString, double> values;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("RESULT ")) {
            const QList<QByteArray> f = line.split(' ');
            values.insert(QString::fromLatin1(f.value(1)), f.value(2).toDouble());
        }
    if (child.exitCode() != 0 || values.isEmpty())
        qFatal("the room of scale %d, mode %d failed", room.scale, room.mode);
    return values;
}

void report(const Room &room, const QMap<QString, double> &v)
{
    std::printf("\nscale %d (%d readers), lookup mode %d\n", room.scale, room.readers(), room.mode);
    const auto value = [&v](const char *key) { return v.value(QString::fromLatin1(key)); };
    std::printf("  check, warm:    handler %.1f us (min %.1f); its statements after a check %.1f us (min %.1f); "
                "back to back, prepared once %.1f us (min %.1f), prepared anew %.1f us (min %.1f)\n",
                value("check.handler.median"), value("check.handler.min"), value("check.alone.median"),
                value("check.alone.min"), value("check.statements.median"), value("check.statements.min"),
                value("check.reprepared.median"), value("check.reprepared.min"));
    std::printf("                  handler / statements after a check %.2fx, back to back %.2fx (target <= 1.5); "
                "statements prepared once / anew %.0f%% (target <= 55%%); painting after a check %.1f us\n",
                value("check.handler.median") / value("check.alone.median"),
                value("check.handler.median") / value("check.statements.median"),
                100 * value("check.statements.median") / value("check.reprepared.median"),
                value("check.repaint.median"));
    std::printf("  check, cold:    %.1f us (min %.1f)\n", value("check.cold.median"), value("check.cold.min"));
    std::printf("  memory:         %.0f kB after 100 refused checks, %.0f kB after 10,000 (%+.0f kB; target within "
                "5,000)\n",
                value("check.rss.after100.kb"), value("check.rss.after10000.kb"),
                value("check.rss.after10000.kb") - value("check.rss.after100.kb"));
    std::printf("  sign-in:        handler %.1f us (min %.1f); its statements after a check %.1f us (min %.1f), back "
                "to back %.1f us (min %.1f); %.2fx and %.2fx (target <= 1.5)\n",
                value("signin.handler.median"), value("signin.handler.min"), value("signin.alone.median"),
                value("signin.alone.min"), value("signin.statements.median"), value("signin.statements.min"),
                value("signin.handler.median") / value("signin.alone.median"),
                value("signin.handler.median") / value("signin.statements.median"));
    std::printf("  sign-in memory: %.0f kB before, %.0f kB after 1,000, %.0f kB after 10,000 sign-ins; peak %.0f kB "
                "(target < 80,000)\n",
                value("signin.rss.before.kb"), value("signin.rss.after1000.kb"), value("signin.rss.after10000.kb"),
                value("signin.rss.peak.kb"));
}

} // namespace

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QApplication app(argc, argv);
    if (argc == 3) {
        Room room;
        room.scale = QString::fromLocal8Bit(argv[1]).toInt();
        room.mode = QString::fromLocal8Bit(argv[2]).toInt();
        return runRoom(room);
    }
    const QString self = QCoreApplication::applicationFilePath();
    for (int mode : {0, 9}) {
        Room small{10, mode}, large{100, mode};
        const auto a = runChild(self, small);
        report(small, a);
        const auto b = runChild(self, large);
        report(large, b);
        std::printf(
            "  tenfold data, lookup mode %d: check %.2fx (target within 1.2), sign-in %.2fx (target within 2)\n", mode,
            b.value(QStringLiteral("check.handler.median")) / a.value(QStringLiteral("check.handler.median")),
            b.value(QStringLiteral("signin.handler.median")) / a.value(QStringLiteral("signin.handler.median")));
    }
    return 0;
}
