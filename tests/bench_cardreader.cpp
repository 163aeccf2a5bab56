// How long a read takes when there is nothing to hand out: the terminal calls it from its
// GUI thread's timer, so it must return at once.

#include "kvykt.h"
#include "testing/FakeCardReader.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class BenchCardReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    KvYktTesting::FakeCardReader m_reader;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_settingsDir.isValid());
        QVERIFY(m_reader.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_settingsDir.path());
        QVERIFY(KvYktTesting::pointCardLibraryAt(m_reader.devicePath()));
    }

    void readNoCardWaiting()
    {
        QCOMPARE(kvInitCom(), KVYKT_OK);
        char buffer[KVYKT_MAX_CARDNO + 1];
        int result = -1;
        QBENCHMARK
        {
            result = kvReadCardNo(buffer, sizeof buffer);
        }
        QCOMPARE(result, KVYKT_NO_CARD);
        kvCloseCom();
    }

    void readPortNotOpen()
    {
        char buffer[KVYKT_MAX_CARDNO + 1];
        int result = -1;
        QBENCHMARK
        {
            result = kvReadCardNo(buffer, sizeof buffer);
        }
        QCOMPARE(result, KVYKT_NO_CARD);
    }
};

QTEST_GUILESS_MAIN(BenchCardReader)
#include "bench_cardreader.moc"
