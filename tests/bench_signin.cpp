// The sign-in checks against a large reading room: the time per check, the statements it
// sends, and how each statement's cost changes when the tables grow tenfold.
//
//   bench_signin [scale]     scale 10: 100,000 readers, 1,000,000 uses, 100,000 blacklist entries;
//                            scale 100 is the tenfold room. Default: both.

#include "core/db/ServerClock.h"
#include "core/db/SqlQuery.h"
#include "core/platform/Clock.h"
#include "core/terminal/SelfMainSql.h"
#include "fixture/ModalHelper.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>

namespace {

constexpr int Rounds = 400;
const QDateTime Noon(QDate(2026, 12, 9), QTime(12, 0));

void populate(int scale)
{
    TerminalFixture::setUpRoom();
    auto &env = TestEnv::instance();
    const int readers = 10000 * scale, uses = 100000 * scale, black = 10000 * scale;
    env.sql("update lib_duzhe set dz_day_times = 600 where dz_id = 'ALL'");
    env.sql("begin");
    env.sql(
        QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
            "insert into lib_people (pe_id, pe_passwd, pe_mark, pe_sign, pe_leftamt, pe_roomid, pe_termno, pe_dzlx, "
            "pe_yktno, pe_shenfenzheng, pe_name) "
            "select printf('R%07d', i), 'pw', '正常', '0', 0, 0, '', 'ALL', printf('C%09d', i), printf('S%012d', i), "
            "'读者' || i from n")
            .arg(readers));
    // Uses spread over the last 100 days, several per reader.
    env.sql(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                           "insert into lib_xiaofei (xf_id, xf_bdate, xf_times) "
                           "select printf('R%07d', 1 + (i * 7919) % %2), "
                           "datetime('2026-12-09 08:00:00', printf('-%d minutes', (i * 37) % 144000)), 1 from n")
                .arg(uses)
                .arg(readers));
    env.sql(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                       "insert into lib_heimingdan (hm_cardbar) select printf('R%07d', 1 + (i * 104729) % %2) from n")
            .arg(black)
            .arg(readers));
    env.sql("commit");
    env.sql("analyze");
}

struct Result
{
    double perCheckUs = 0;
    double statementsPerCheck = 0;
    double statementsOnlyUs = 0;
    QMap<QString, double> perStatementUs;
};

double timeStatement(const Statement &st, const QVariantList &values)
{
    SqlQuery q;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Rounds; ++i) {
        q.open(st, values);
        q.close();
    }
    return t.nsecsElapsed() / 1000.0 / Rounds;
}

Result run(int scale)
{
    populate(scale);
    TestEnv::instance().setServerClock(Noon);
    TerminalFixture fixture;
    ModalHelper boxes;
    auto w = fixture.open();
    Screen s(w.get());
    const QString reader = QStringLiteral("R%1").arg(5000 * scale, 7, 10, QLatin1Char('0'));
    const QString readerAlt = QStringLiteral("R%1").arg(1, 7, 10, QLatin1Char('0'));

    // Warm up, and make sure the reader passes every check (so that every statement runs).
    s.signIn(reader, QStringLiteral("pw"));
    if (!s.lbNotice()->text().isEmpty() || !boxes.boxes().isEmpty())
        qFatal("the benchmark reader was refused: %s", qPrintable(s.memNotice()->toPlainText()));

    Result r;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Rounds; ++i)
        s.signIn(i % 2 ? reader : readerAlt, QStringLiteral("pw"));
    r.perCheckUs = t.nsecsElapsed() / 1000.0 / Rounds;

    const QString day = Noon.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString next = Noon.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    r.perStatementUs[QStringLiteral("reader")] = timeStatement(SelfMainSql::ReaderWithType, {reader});
    r.perStatementUs[QStringLiteral("clock")] = 2 * timeStatement(ServerClockSql::ServerClock, {});
    r.perStatementUs[QStringLiteral("minutes today")] =
        timeStatement(SelfMainSql::MinutesUsedOnDay, {reader, day, next});
    r.perStatementUs[QStringLiteral("blacklist")] = timeStatement(SelfMainSql::BlacklistCount, {reader});
    for (double v : r.perStatementUs)
        r.statementsOnlyUs += v;
    w.reset();
    TestEnv::instance().disconnect();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QApplication app(argc, argv);
    QList<int> scales{10, 100};
    if (argc > 1)
        scales = {QString::fromLocal8Bit(argv[1]).toInt()};
    QList<Result> results;
    for (int scale : scales) {
        const Result r = run(scale);
        results << r;
        std::printf("scale %d: %d readers, %d uses, %d blacklist entries\n", scale, 10000 * scale, 100000 * scale,
                    10000 * scale);
        std::printf("  sign-in check: %.1f us, %.2f statements\n", r.perCheckUs, r.statementsPerCheck);
        std::printf("  its statements alone: %.1f us (handler adds %.1f us)\n", r.statementsOnlyUs,
                    r.perCheckUs - r.statementsOnlyUs);
        for (auto it = r.perStatementUs.cbegin(); it != r.perStatementUs.cend(); ++it)
            std::printf("    %-16s %8.1f us\n", qPrintable(it.key()), it.value());
    }
    if (results.size() == 2) {
        std::printf("tenfold growth, cost ratio per statement:\n");
        bool flat = true;
        for (auto it = results[0].perStatementUs.cbegin(); it != results[0].perStatementUs.cend(); ++it) {
            const double ratio = results[1].perStatementUs.value(it.key()) / it.value();
            flat = flat && ratio <= 2.0;
            std::printf("    %-16s %5.2fx\n", qPrintable(it.key()), ratio);
        }
        std::printf("    %-16s %5.2fx\n", "whole check", results[1].perCheckUs / results[0].perCheckUs);
        std::printf("%s\n", flat ? "flat (within 2x)" : "NOT flat");
    }
    return 0;
}
