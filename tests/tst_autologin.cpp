// The auto-login datagram: its bytes, and what a room computer really receives over UDP when a
// reader signs in with a chosen computer.

#include "core/platform/Gbk.h"
#include "core/startup/unGlobal.h"
#include "core/terminal/SignInRules.h"
#include "fixture/ModalHelper.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"

#include <QApplication>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QDateTime Noon(QDate(2026, 12, 9), QTime(12, 0));

// A room computer's client: a socket on a loopback address of its own, so that two copies of
// the tests never share one.
struct RoomComputer
{
    QUdpSocket socket;
    QHostAddress address;

    // Binds at the given port, or any free one for 0, on a random 127.x.y.z address.
    bool listen(quint16 port = 0)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const quint32 host = 0x7F000000u | (QRandomGenerator::global()->bounded(1u, 0xFFFFFEu));
            address = QHostAddress(host);
            if (socket.bind(address, port))
                return true;
        }
        return false;
    }
    QList<QByteArray> received()
    {
        QList<QByteArray> out;
        while (socket.hasPendingDatagrams())
            out << socket.receiveDatagram().data();
        return out;
    }
};
} // namespace

class TestAutoLogin : public TerminalTestCase
{
    Q_OBJECT

    RoomComputer computer;

    void useComputer(const QString &ip)
    {
        TestEnv::instance().sql("update lib_computer set cp_ip = ? where cp_code = '01'", {ip});
    }
    void chooseComputer01()
    {
        s->clickBox(s->ckbSelect());
        s->type(s->edJSJCode(), QStringLiteral("01"));
    }

    // After an error that came once the sign-in was recorded: the sign-in stays and is shown,
    // nothing was sent, the input is reset, and two more Enters (closing the box once more)
    // do not cancel it.
    void verifySignedInWithTheInputReset()
    {
        auto &env = TestEnv::instance();
        const qsizetype shown = boxes->boxes().size();
        QCOMPARE(env.scalar("select pe_sign from lib_people").toString(), QStringLiteral("1"));
        QCOMPARE(s->lbNotice1()->text(), QStringLiteral("成功"));
        QCOMPARE(s->edCode()->text(), QString());
        QCOMPARE(s->edPass()->text(), QString());
        QTRY_COMPARE(QApplication::focusWidget(), s->edCode());
        QVERIFY(computer.received().isEmpty());

        QTest::keyClick(s->edCode(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(env.scalar("select pe_sign from lib_people").toString(), QStringLiteral("1"));
        QCOMPARE(boxes->boxes().size(), shown);
    }

private Q_SLOTS:
    // --- the bytes --------------------------------------------------------------------

    void datagramBytes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain") << "R1"
                               << "secret" << QByteArray("AUTOLOGIN:R1:secret");
        QTest::newRow("empty password ends with the colon") << "R1"
                                                            << "" << QByteArray("AUTOLOGIN:R1:");
        QTest::newRow("blanks around the password go") << "R1"
                                                       << " \tpw \r\n"
                                                       << QByteArray("AUTOLOGIN:R1:pw");
        QTest::newRow("a stored digest goes as stored") << "R1"
                                                        << "JehoXwxclEDQ" << QByteArray("AUTOLOGIN:R1:JehoXwxclEDQ");
        QTest::newRow("colons are not escaped") << "A:B"
                                                << "p:w" << QByteArray("AUTOLOGIN:A:B:p:w");
        QTest::newRow("GBK text") << "读者"
                                  << "密码" << QByteArray("AUTOLOGIN:\xB6\xC1\xD5\xDF:\xC3\xDC\xC2\xEB");
        QTest::newRow("exactly 1024 bytes")
            << "R1" << QString(1011, QLatin1Char('x')) << QByteArray("AUTOLOGIN:R1:") + QByteArray(1011, 'x');
        QTest::newRow("longer: the first 1024 bytes")
            << "R1" << QString(2000, QLatin1Char('x')) << QByteArray("AUTOLOGIN:R1:") + QByteArray(1011, 'x');
        // 13 bytes of head, then two-byte characters: byte 1024 is the first half of one.
        QTest::newRow("cut inside a two-byte character")
            << "R1" << QString(506, QChar(0x5BC6))
            << QByteArray("AUTOLOGIN:R1:") + QByteArray("\xC3\xDC").repeated(505) + "\xC3";
    }
    void datagramBytes()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QByteArray, bytes);
        const QByteArray datagram = SignInRules::AutoLoginDatagram(code, password);
        QCOMPARE(datagram.size(), bytes.size());
        QCOMPARE(datagram, bytes);
        QVERIFY(datagram.size() <= 1024);
    }

    // --- over the network ---------------------------------------------------------------

    void init()
    {
        TerminalFixture::setUpRoom();
        TestEnv::instance().setServerClock(Noon);
        TestEnv::instance().setLocalClock(Noon);
        QVERIFY(computer.listen());
        TestEnv::instance().sql("update lib_canshub_e set cs_broadcastport = ?", {computer.socket.localPort()});
        useComputer(computer.address.toString());
    }
    void cleanup()
    {
        stop();
        computer.socket.close();
    }

    void theComputerReceivesTheExactBytes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("deviceMode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("password mode") << "pw" << false << "pw" << QByteArray("AUTOLOGIN:R1:pw");
        QTest::newRow("stored blanks trimmed") << "  pw " << false << "pw" << QByteArray("AUTOLOGIN:R1:pw");
        QTest::newRow("reader-device mode sends the stored password")
            << "stored1" << true << "" << QByteArray("AUTOLOGIN:R1:stored1");
        QTest::newRow("no password stored (NULL) is an empty one")
            << "<null>" << true << "" << QByteArray("AUTOLOGIN:R1:");
    }
    void theComputerReceivesTheExactBytes()
    {
        QFETCH(QString, stored);
        QFETCH(bool, deviceMode);
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        auto &env = TestEnv::instance();
        if (deviceMode)
            env.writeUserSettings(QStringLiteral("Arvik"), QStringLiteral("[General]\nZHIWEN=Yes\n"));
        TerminalFixture::addReader(QStringLiteral("R1"), stored);
        if (stored == QLatin1String("<null>"))
            env.sql("update lib_people set pe_passwd = null");
        start();
        chooseComputer01();
        s->signIn(QStringLiteral("r1"), typed);
        QVERIFY2(boxes->boxes().isEmpty(), qPrintable(boxes->texts().join(QLatin1Char('|'))));
        QTRY_VERIFY(computer.socket.hasPendingDatagrams());
        const QNetworkDatagram datagram = computer.socket.receiveDatagram();
        QCOMPARE(datagram.data(), bytes);
        QCOMPARE(datagram.senderPort(), w->udpLocalPort());
        QVERIFY(computer.received().isEmpty()); // one datagram only
    }

    // The reader id is the code field's text: in capitals, whatever the stored letter case.
    void theCodeGoesAsTheFieldShowsIt()
    {
        TerminalFixture::addReader(QStringLiteral("ab1"), QStringLiteral("pw"));
        start();
        chooseComputer01();
        s->signIn(QStringLiteral("ab1"), QStringLiteral("pw"));
        QTRY_VERIFY(computer.socket.hasPendingDatagrams());
        QCOMPARE(computer.socket.receiveDatagram().data(), QByteArray("AUTOLOGIN:AB1:pw"));
    }

    void aHostNameIsLookedUp()
    {
        // A name that this machine resolves to 127.0.0.1.
        RoomComputer local;
        QVERIFY(local.socket.bind(QHostAddress::LocalHost, 0));
        TestEnv::instance().sql("update lib_canshub_e set cs_broadcastport = ?", {local.socket.localPort()});
        useComputer(QStringLiteral("localhost"));
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        chooseComputer01();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QTRY_VERIFY(local.socket.hasPendingDatagrams());
        QCOMPARE(local.socket.receiveDatagram().data(), QByteArray("AUTOLOGIN:R1:pw"));
    }

    // Without a parameter row the client's port is 15809.
    void defaultPortWithoutAParameterRow()
    {
        RoomComputer client;
        QVERIFY(client.listen(15809));
        auto &env = TestEnv::instance();
        env.sql("delete from lib_canshub_e");
        useComputer(client.address.toString());
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        QCOMPARE(w->udpRemotePort(), quint16(15809));
        chooseComputer01();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QTRY_VERIFY(client.socket.hasPendingDatagrams());
        QCOMPARE(client.socket.receiveDatagram().data(), QByteArray("AUTOLOGIN:R1:pw"));
    }

    // A computer that has not reported its address: the reader is told, and the sign-in goes on.
    void aComputerWithoutAddress_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("NULL") << "<null>";
    }
    void aComputerWithoutAddress()
    {
        QFETCH(QString, ip);
        auto &env = TestEnv::instance();
        if (ip == QLatin1String("<null>"))
            env.sql("update lib_computer set cp_ip = null where cp_code = '01'");
        else
            useComputer(ip);
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        chooseComputer01();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(boxes->texts(),
                 QStringList{QStringLiteral("此计算机的信息还没有上传到服务器，请检查或直接到此计算机上进行登录。")});
        QCOMPARE(boxes->boxes().at(0).icon, QMessageBox::NoIcon);
        QCOMPARE(boxes->boxes().at(0).caption, QStringLiteral("提示信息"));
        QCOMPARE(env.scalar("select pe_sign from lib_people").toString(), QStringLiteral("1"));
        QCOMPARE(s->lbNotice1()->text(), QStringLiteral("成功"));
        // The pause, the proposal and the input reset still come.
        QCOMPARE(env.pauses(), QList<int>{500});
        QCOMPARE(s->edCode()->text(), QString());
        QVERIFY(computer.received().isEmpty());
    }

    // An address that cannot be used is an error: nothing is sent, the sign-in stays and its
    // success stays shown. The proposal and the input reset still come, so that the reader's
    // next Enter (closing the box once more) does not cancel the sign-in.
    void anAddressThatCannotBeUsed_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::newRow("unresolvable name") << "no-such-computer.invalid";
        QTest::newRow("0.0.0.0") << "0.0.0.0";
    }
    void anAddressThatCannotBeUsed()
    {
        QFETCH(QString, ip);
        auto &env = TestEnv::instance();
        useComputer(ip);
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        chooseComputer01();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(boxes->boxes().size(), 1);
        QCOMPARE(boxes->boxes().at(0).caption, ApplicationTitle());
        QCOMPARE(boxes->boxes().at(0).icon, QMessageBox::Critical);
        QVERIFY2(boxes->boxes().at(0).text.contains(ip), qPrintable(boxes->boxes().at(0).text));
        QVERIFY(env.pauses().isEmpty());
        QCOMPARE(s->edJSJCode()->text(), QStringLiteral("01")); // still free: proposed again
        verifySignedInWithTheInputReset();
    }

    // A computers table that cannot be read once the sign-in is recorded (the address for the
    // datagram, then the next proposal): each error is shown, and the input reset still comes.
    void aComputerTableThatFailsAfterTheRecord()
    {
        auto &env = TestEnv::instance();
        useComputer(QStringLiteral("127.0.0.1"));
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        chooseComputer01();
        env.sql("alter table lib_computer rename column cp_ip to cp_address");
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(boxes->boxes().size(), 2);
        for (const BoxRecord &box : boxes->boxes()) {
            QCOMPARE(box.caption, ApplicationTitle());
            QVERIFY2(box.text.contains(QLatin1String("cp_ip")), qPrintable(box.text));
        }
        QCOMPARE(s->edJSJCode()->text(), QString()); // no proposal
        verifySignedInWithTheInputReset();
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QApplication app(argc, argv);
    TestAutoLogin t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_autologin.moc"
