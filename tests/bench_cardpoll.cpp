// What a tick of the kiosk's card poll costs the window thread when no card is presented: the
// real card library reading a pseudo-terminal that stands in for the reader. Run by hand:
//   bench_cardpoll

#include "fixture/ModalHelper.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"

#include "testing/FakeCardReader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QApplication app(argc, argv);
    TerminalFixture::setUpRoom();
    KvYktTesting::FakeCardReader reader;
    // The poll runs, but rarely: the ticks measured here are called one after another.
    if (!reader.isValid() || !TerminalFixture::useCardReader(reader.devicePath(), QStringLiteral("1"),
                                                             QStringLiteral("YKT_AUTO=1\nYKT_STEPSEC=3600000\n")))
        qFatal("no card library");
    TerminalFixture fixture;
    auto w = fixture.open();
    ModalHelper boxes;
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()) || !w->ReaderReady)
        qFatal("the kiosk is not ready to read cards");

    constexpr int Ticks = 20000, Runs = 5;
    QList<double> perTick;
    for (int run = 0; run < Runs; ++run) {
        const int readsBefore = TestEnv::instance().cardReader.counts().readCardNo;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < Ticks; ++i)
            w->tmReadCardTimer();
        perTick << t.nsecsElapsed() / 1000.0 / Ticks;
        if (TestEnv::instance().cardReader.counts().readCardNo - readsBefore != Ticks)
            qFatal("a tick did not read the card library");
    }
    w.reset();
    TestEnv::instance().disconnect();
    std::sort(perTick.begin(), perTick.end());
    std::printf("card poll tick without a card: median %.2f us, min %.2f us (target: at most 1,000 us)\n",
                perTick.at(Runs / 2), perTick.first());
    return 0;
}
