// The campus-card reader library on its own, driven through its C interface with a
// pseudo-terminal standing in for the reader. Links the library only, never the terminal.

#include "LineAssembler.h"
#include "ReaderSettings.h"
#include "fixture/WhenModal.h"
#include "kvykt.h"
#include "testing/FakeCardReader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <termios.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

using KvYktTesting::FakeCardReader;

namespace {

// One complete line as the fake reader sends it, and the six-character number the library should
// hand out for it. bufferTooSmall sizes its buffers around those six characters.
const QByteArray GoodLine = "778899\r\n";
const QByteArray GoodNumber = "778899";
// Stand for the fake reader's device path and the test's own folder in data tables.
const QString ReaderPath = QStringLiteral("<reader>");
// writeSettings replaces this text with the test's temporary settings folder, so the device paths
// in the table point into this test's own folder.
const QString TestDir = QStringLiteral("<dir>");

// The outcome of one read: the library's result code, which stays -1 until a read is made, and the
// text found in the buffer.
struct Read
{
    int result = -1;
    QByteArray text;
};

// A read into a buffer filled with junk, so that a missing terminator or a number left in
// the buffer shows.
Read readCard(bool beep = false, int bufferSize = 128)
{
    // Every byte starts as 'J', so any byte the library never wrote stays visible after the call.
    QByteArray buffer(bufferSize, 'J');
    Read r;
    r.result = beep ? kvReadCardBeep(buffer.data(), bufferSize) : kvReadCardNo(buffer.data(), bufferSize);
    // qstrnlen stops at bufferSize, so an unterminated buffer is never read past its end. For
    // "778899" written with its NUL into 128 bytes, length is 6 and text is "778899"; with no NUL
    // anywhere, text becomes "<unterminated>".
    const qsizetype length = qstrnlen(buffer.constData(), size_t(bufferSize));
    r.text = length < bufferSize ? buffer.left(length) : QByteArray("<unterminated>");
    return r;
}

// Path of the library's system-scope settings file. initTestCase points the system scope at the
// temporary folder, so this path lands there and not in the machine's real settings.
QString settingsFile()
{
    return QSettings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("KelvaroSoft"),
                     QStringLiteral("Lib"))
        .fileName();
}

// Fallbacks are off, so a key that exists only in the maker-wide file does not count as stored.
QString storedValue(const char *key)
{
    QSettings s(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("KelvaroSoft"), QStringLiteral("Lib"));
    s.setFallbacksEnabled(false);
    return s.value(QLatin1String(key)).toString();
}

// Hands the card library's settings dialog, recognised by its object name kvParaForm, to action
// once it shows modally.
void whenParaForm(std::function<void(QDialog *)> action)
{
    whenModal([](QWidget *w) { return w->objectName() == QLatin1String("kvParaForm"); },
              [action](QWidget *w) { action(qobject_cast<QDialog *>(w)); });
}

// Hands the first modal QMessageBox to action in the same way.
void whenMessageBox(std::function<void(QMessageBox *)> action)
{
    whenModal([](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; },
              [action](QWidget *w) { action(qobject_cast<QMessageBox *>(w)); });
}

// The click is queued, so it happens after the action returns and inside the dialog's own modal
// loop. If there is no button box named "buttons", or it lacks the wanted button, the dialog is
// rejected instead, so kvShowParaForm still returns.
void click(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttons"));
    QAbstractButton *button = buttons ? buttons->button(which) : nullptr;
    if (button)
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
}

// Returns the output speed set on the terminal behind fd. When tcgetattr fails it returns
// speed_t(-1), which matches none of the B constants, so the speed comparisons fail.
speed_t lineSpeed(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return speed_t(-1);
    return ::cfgetospeed(&tio);
}

} // namespace

// Drives the library through its C interface against a fresh fake reader in every test.
// System-scope settings are kept in a temporary folder that is emptied after each test.
class TestCardReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    // Created in init and destroyed in cleanup after kvCloseCom, so every test opens a
    // pseudo-terminal of its own.
    std::unique_ptr<FakeCardReader> m_reader;

    // Settings with the fake reader's path put in for ReaderPath.
    bool writeSettings(const QStringList &keyValues)
    {
        // Every stored key is cleared first, so each call replaces the settings completely. The
        // list holds key, value pairs; an odd trailing key is skipped by the i + 1 < size bound.
        QSettings s(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("KelvaroSoft"),
                    QStringLiteral("Lib"));
        s.setFallbacksEnabled(false);
        s.clear();
        for (qsizetype i = 0; i + 1 < keyValues.size(); i += 2) {
            QString value = keyValues.at(i + 1);
            value.replace(ReaderPath, m_reader->devicePath());
            value.replace(TestDir, m_settingsDir.path());
            s.setValue(keyValues.at(i), value);
        }
        // The settings are written to disk before the library reads them, and the status shows
        // whether the write went through.
        s.sync();
        return s.status() == QSettings::NoError;
    }

    // Returns -100 when the library cannot be pointed at the fake reader, and kvInitCom's own
    // result otherwise.
    int openOnReader()
    {
        if (!KvYktTesting::pointCardLibraryAt(m_reader->devicePath()))
            return -100;
        return kvInitCom();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_settingsDir.isValid());
        // This must come before any settings are read, so that the library and these tests use the
        // same temporary store.
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_settingsDir.path());
        // The library is linked in directly, so it reports itself present from the start.
        QCOMPARE(kvYktExist(), 0);
    }

    void init()
    {
        m_reader = std::make_unique<FakeCardReader>();
        // Without a pseudo-terminal no test here can run.
        QVERIFY2(m_reader->isValid(), "no pseudo-terminal");
    }

    void cleanup()
    {
        // The port is closed while the fake reader still exists, and only then is the reader
        // dropped.
        kvCloseCom();
        m_reader.reset();
        // Deletes every settings file a test wrote, then recreates the folder the system scope
        // points at. The next test thus starts with no settings file, and so with the default
        // settings.
        QDir(m_settingsDir.path()).removeRecursively();
        QDir().mkpath(m_settingsDir.path());
    }

    // ---- Numbers on the line ------------------------------------------------------------

    // Each piece is put on the line, then one read is made; expected holds what each read
    // hands out (empty: no card).
    void numbersArrive_data()
    {
        // Both lists of a row run in step: piece i is sent, then one read must hand out
        // expected[i].
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QByteArrayList>("expected");

        QTest::newRow("LF") << QByteArrayList{"20230001\n"} << QByteArrayList{"20230001"};
        QTest::newRow("CR") << QByteArrayList{"20230001\r"} << QByteArrayList{"20230001"};
        QTest::newRow("CRLF") << QByteArrayList{"20230001\r\n"} << QByteArrayList{"20230001"};
        // Partial pieces give no card; the number comes only with the end of its line.
        QTest::newRow("in three pieces") << QByteArrayList{"2023", "00", "01\r\n"}
                                         << QByteArrayList{"", "", "20230001"};
        QTest::newRow("line end in the next piece")
            << QByteArrayList{"20230001", "\r\n"} << QByteArrayList{"", "20230001"};
        // A CR alone ends the line. The LF that follows in the next piece then ends an empty line,
        // which gives nothing.
        QTest::newRow("CR and LF in separate pieces")
            << QByteArrayList{"20230001\r", "\n"} << QByteArrayList{"20230001", ""};
        // A number is handed out only once; the next read finds no card.
        QTest::newRow("handed out once") << QByteArrayList{"20230001\r\n", ""} << QByteArrayList{"20230001", ""};
        QTest::newRow("after empty lines") << QByteArrayList{"\r\n\n\r\r\n20230001\n"} << QByteArrayList{"20230001"};
        QTest::newRow("padded with blanks") << QByteArrayList{"  20230001 \r\n"} << QByteArrayList{"20230001"};
        QTest::newRow("letters and punctuation") << QByteArrayList{"A12-34/5.x\r\n"} << QByteArrayList{"A12-34/5.x"};
        QTest::newRow("longest line") << QByteArrayList{QByteArray(64, '7') + "\r\n"}
                                      << QByteArrayList{QByteArray(64, '7')};
        QTest::newRow("one after another") << QByteArrayList{"111\r\n", "222\r\n"} << QByteArrayList{"111", "222"};
        // When two complete lines arrive before any read, only the later one is kept, and nothing
        // is left for the read after it.
        QTest::newRow("two before one read: latest wins")
            << QByteArrayList{"111\r\n222\r\n", ""} << QByteArrayList{"222", ""};
        // The first read takes "111" while "22" waits. The piece "2\n" then completes "222" for
        // the second read.
        QTest::newRow("two in pieces: latest wins")
            << QByteArrayList{"111\n22", "2\n", ""} << QByteArrayList{"111", "222", ""};
        QTest::newRow("complete and a partial one")
            << QByteArrayList{"111\r\n22", "2\r\n"} << QByteArrayList{"111", "222"};
    }
    void numbersArrive()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QByteArrayList, expected);
        // Every row starts from a port opened on the fake reader.
        QCOMPARE(openOnReader(), KVYKT_OK);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            QVERIFY(m_reader->send(pieces.at(i)));
            const Read r = readCard();
            QCOMPARE(r.text, expected.at(i));
            // An empty expectation means the read must answer KVYKT_NO_CARD; any other expectation
            // means KVYKT_CARD with that text.
            QCOMPARE(r.result, expected.at(i).isEmpty() ? KVYKT_NO_CARD : KVYKT_CARD);
        }
    }

    // Whatever the line carries that is not a clean number gives no number, and a good
    // number right after it still comes through. A read follows each piece.
    void noiseGivesNoNumber_data()
    {
        QTest::addColumn<QByteArrayList>("pieces");

        QTest::newRow("empty lines") << QByteArrayList{"\r\n\r\n\n\r"};
        QTest::newRow("blanks") << QByteArrayList{"    \r\n"};
        // The literal is split so the NUL escape cannot swallow the digits after it, and the size
        // 11 keeps the embedded NUL: 4 digits, NUL, 4 digits, CR, LF.
        QTest::newRow("NUL inside") << QByteArrayList{QByteArray("1234\0"
                                                                 "5678\r\n",
                                                                 11)};
        QTest::newRow("bytes above ASCII") << QByteArrayList{"1234\xff\xfe\r\n"};
        QTest::newRow("tab") << QByteArrayList{"12\t34\n"};
        QTest::newRow("escape sequence") << QByteArrayList{"\x1b[2J\r\n"};
        // The literal is split so the hex escape ends after 01 and does not take in the digits
        // that follow. The control byte spoils the whole line.
        QTest::newRow("noise ahead of a number") << QByteArrayList{"\x01"
                                                                   "20230001\r\n"};
        // A control byte that arrives in a later piece still spoils the line begun earlier.
        QTest::newRow("control byte in a later piece") << QByteArrayList{"2023", "\x07"
                                                                                 "0001\r\n"};
        // One character more than the 64 accepted in numbersArrive's longest row.
        QTest::newRow("65 characters") << QByteArrayList{QByteArray(65, '5') + "\n"};
        // 40 plus 25 characters: the limit applies to the assembled line, not to each piece.
        QTest::newRow("65 characters in pieces") << QByteArrayList{QByteArray(40, '5'), QByteArray(25, '5') + "\r\n"};

        // Ten pieces of 1000 digits each, every piece a different digit, followed by CRLF. The
        // result is a line far past the limit made only of printable characters.
        QByteArrayList printable;
        for (int i = 0; i < 10; ++i)
            printable << QByteArray(1000, char('0' + i));
        printable << "\r\n";
        QTest::newRow("10,000 digits on one line") << printable;

        // A fixed seed, so every run feeds the same bytes.
        QRandomGenerator random(20240611);
        QByteArrayList noise;
        for (int i = 0; i < 10; ++i) {
            QByteArray chunk(1000, '\0');
            // CR and LF are drawn again whenever they come up, so all 10,000 bytes stay on one
            // line until the closing LF.
            for (char &c : chunk) {
                do
                    c = char(random.bounded(256));
                while (c == '\r' || c == '\n');
            }
            noise << chunk;
        }
        noise << "\n";
        QTest::newRow("10,000 random bytes on one line") << noise;
    }
    void noiseGivesNoNumber()
    {
        QFETCH(QByteArrayList, pieces);
        QCOMPARE(openOnReader(), KVYKT_OK);
        // Every piece, even a partial one, is followed by a read that must find nothing.
        for (const QByteArray &piece : pieces) {
            QVERIFY(m_reader->send(piece));
            const Read r = readCard();
            QCOMPARE(r.text, QByteArray());
            QCOMPARE(r.result, KVYKT_NO_CARD);
        }
        // A clean line right after the noise must still be read, so the noise cannot leave the
        // line assembly stuck.
        QVERIFY(m_reader->send(GoodLine));
        const Read r = readCard();
        QCOMPARE(r.text, GoodNumber);
        QCOMPARE(r.result, KVYKT_CARD);
    }

    // ---- Beep -----------------------------------------------------------------------------

    void beep_data()
    {
        QTest::addColumn<bool>("beepRead");
        QTest::addColumn<bool>("cardWaiting");
        QTest::addColumn<QByteArray>("written");

        // A beep read sends the BEL whether or not a card is waiting; a plain read writes nothing.
        QTest::newRow("beep read, card") << true << true << QByteArray("\a");
        QTest::newRow("beep read, no card") << true << false << QByteArray("\a");
        QTest::newRow("plain read, card") << false << true << QByteArray();
        QTest::newRow("plain read, no card") << false << false << QByteArray();
    }
    void beep()
    {
        QFETCH(bool, beepRead);
        QFETCH(bool, cardWaiting);
        QFETCH(QByteArray, written);
        QCOMPARE(openOnReader(), KVYKT_OK);
        if (cardWaiting)
            QVERIFY(m_reader->send(GoodLine));
        const Read r = readCard(beepRead);
        QCOMPARE(r.result, cardWaiting ? KVYKT_CARD : KVYKT_NO_CARD);
        QCOMPARE(r.text, cardWaiting ? GoodNumber : QByteArray());
        // takeFromLibrary returns what the library wrote toward the reader since the last call.
        QCOMPARE(m_reader->takeFromLibrary(), written);
    }

    // ---- The caller's buffer ------------------------------------------------------------------

    void bufferTooSmall_data()
    {
        QTest::addColumn<bool>("nullBuffer");
        QTest::addColumn<int>("bufferSize");
        QTest::addColumn<int>("result");

        // GoodNumber has 6 characters.
        QTest::newRow("no room for the terminator") << false << 6 << KVYKT_BUFFER_TOO_SMALL;
        // A buffer of one byte has room for the terminator alone.
        QTest::newRow("one byte") << false << 1 << KVYKT_BUFFER_TOO_SMALL;
        QTest::newRow("size zero") << false << 0 << KVYKT_BUFFER_TOO_SMALL;
        // Negative sizes are refused just like zero.
        QTest::newRow("negative size") << false << -5 << KVYKT_BUFFER_TOO_SMALL;
        // A null pointer is refused even with a large size.
        QTest::newRow("null buffer") << true << 128 << KVYKT_BUFFER_TOO_SMALL;
        // 7 bytes hold the six characters and the terminating NUL.
        QTest::newRow("just fits") << false << 7 << KVYKT_CARD;
    }
    void bufferTooSmall()
    {
        QFETCH(bool, nullBuffer);
        QFETCH(int, bufferSize);
        QFETCH(int, result);
        QCOMPARE(openOnReader(), KVYKT_OK);
        QVERIFY(m_reader->send(GoodLine));

        // Guard bytes around the buffer show any write past its end.
        QByteArray guarded(bufferSize > 0 ? bufferSize + 16 : 16, 'G');
        // The buffer starts 8 bytes into the guarded array. For size 6 the array has 22 bytes: the
        // buffer uses bytes 8 to 13 and bytes 14 to 21 are the rear guard. For a size of zero or
        // less, or a null buffer, all 16 bytes are guard.
        char *buffer = nullBuffer ? nullptr : guarded.data() + 8;
        QCOMPARE(kvReadCardNo(buffer, bufferSize), result);
        // Only the buffer's own bytes may change; both guards must still be all 'G'.
        const qsizetype used = bufferSize > 0 ? bufferSize : 0;
        QCOMPARE(guarded.left(8), QByteArray(8, 'G'));
        QCOMPARE(guarded.mid(8 + used), QByteArray(guarded.size() - 8 - used, 'G'));
        // A successful read consumes the number, so a second read finds no card.
        if (result == KVYKT_CARD) {
            QCOMPARE(QByteArray(buffer), GoodNumber);
            QCOMPARE(readCard().result, KVYKT_NO_CARD);
        } else {
            // A refused read leaves an empty string in any buffer it is able to write to.
            if (!nullBuffer && bufferSize > 0)
                QCOMPARE(buffer[0], '\0');
            // The number was not handed out, so it is still there.
            const Read r = readCard();
            QCOMPARE(r.result, KVYKT_CARD);
            QCOMPARE(r.text, GoodNumber);
        }
    }

    // ---- Opening ----------------------------------------------------------------------------

    void openFailures_data()
    {
        // Key, value pairs for writeSettings, which fills in ReaderPath and TestDir.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<int>("result");

        // Paths of this test's own: a port's lock is machine-wide, and a test running
        // at the same time must not make the device look busy.
        QTest::newRow("device missing") << QStringList{u"YKT_DEVICE"_s, TestDir + u"/no-such-card-reader"_s}
                                        << KVYKT_DEVICE_MISSING;
        // plain-file exists, because openFailures creates it, but it is no terminal.
        QTest::newRow("device not a terminal")
            << QStringList{u"YKT_DEVICE"_s, TestDir + u"/plain-file"_s} << KVYKT_DEVICE_FAILED;
        // The port must be a plain decimal number: "COM1", hex, empty and absent values are all
        // refused.
        QTest::newRow("port not a number") << QStringList{u"YKT_PORT"_s, u"COM1"_s} << KVYKT_BAD_SETTINGS;
        QTest::newRow("port in hex") << QStringList{u"YKT_PORT"_s, u"0x1"_s} << KVYKT_BAD_SETTINGS;
        QTest::newRow("port empty") << QStringList{u"YKT_PORT"_s, u""_s} << KVYKT_BAD_SETTINGS;
        // A settings file that holds only a rate has neither port nor device. This is refused, not
        // taken as port 1.
        QTest::newRow("port value absent") << QStringList{u"YKT_RATE"_s, u"0"_s} << KVYKT_BAD_SETTINGS;
        // Ports count from 1: zero, negative numbers and a value far past int range are refused.
        QTest::newRow("port zero") << QStringList{u"YKT_PORT"_s, u"0"_s} << KVYKT_BAD_SETTINGS;
        QTest::newRow("port negative") << QStringList{u"YKT_PORT"_s, u"-2"_s} << KVYKT_BAD_SETTINGS;
        QTest::newRow("port too large") << QStringList{u"YKT_PORT"_s, u"99999999999"_s} << KVYKT_BAD_SETTINGS;
        QTest::newRow("rate not a number")
            << QStringList{u"YKT_DEVICE"_s, ReaderPath, u"YKT_RATE"_s, u"9600bps"_s} << KVYKT_BAD_SETTINGS;
        // The rate is an index into the five speeds that rateSetsLineSpeed checks, numbered 0 to
        // 4, so 5, -1 and 1.5 are all refused.
        QTest::newRow("rate past the table")
            << QStringList{u"YKT_DEVICE"_s, ReaderPath, u"YKT_RATE"_s, u"5"_s} << KVYKT_BAD_SETTINGS;
        QTest::newRow("rate negative") << QStringList{u"YKT_DEVICE"_s, ReaderPath, u"YKT_RATE"_s, u"-1"_s}
                                       << KVYKT_BAD_SETTINGS;
        QTest::newRow("rate a fraction") << QStringList{u"YKT_DEVICE"_s, ReaderPath, u"YKT_RATE"_s, u"1.5"_s}
                                         << KVYKT_BAD_SETTINGS;
    }
    void openFailures()
    {
        QFETCH(QStringList, settings);
        QFETCH(int, result);
        // An empty ordinary file, used as the device in the "device not a terminal" row.
        QFile plain(m_settingsDir.filePath(QStringLiteral("plain-file")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(writeSettings(settings));
        QCOMPARE(kvInitCom(), result);

        // Nothing is handed out from a port that did not open, even with data on the line.
        QVERIFY(m_reader->send(GoodLine));
        const Read r = readCard(true);
        QCOMPARE(r.result, KVYKT_NO_CARD);
        QCOMPARE(r.text, QByteArray());
        QCOMPARE(m_reader->takeFromLibrary(), QByteArray());
    }

    void deviceBusy()
    {
        // Another QSerialPort holding the device makes the library find it busy. Once that port is
        // released, the same settings open the device.
        QSerialPort other;
        other.setPortName(m_reader->devicePath());
        QVERIFY(other.open(QIODevice::ReadWrite));
        QCOMPARE(openOnReader(), KVYKT_DEVICE_BUSY);
        other.close();
        QCOMPARE(kvInitCom(), KVYKT_OK);
    }

    // A device path stands for the port number, whatever the port number says.
    void devicePathOverridesPort_data()
    {
        // Each row sets a port that would, on its own, point elsewhere or be refused; the device
        // path still wins.
        QTest::addColumn<QString>("port");
        QTest::newRow("port set") << QStringLiteral("7");
        QTest::newRow("port not a number") << QStringLiteral("COM1");
        QTest::newRow("path padded") << QStringLiteral("1");
    }
    void devicePathOverridesPort()
    {
        QFETCH(QString, port);
        // For "path padded" the device text has blanks around it, and they must be trimmed before
        // the path is opened.
        const QString device =
            QTest::currentDataTag() == QByteArray("path padded") ? QStringLiteral("  <reader> ") : ReaderPath;
        QVERIFY(writeSettings({u"YKT_PORT"_s, port, u"YKT_DEVICE"_s, device}));
        QCOMPARE(kvInitCom(), KVYKT_OK);
        QVERIFY(m_reader->send(GoodLine));
        QCOMPARE(readCard().text, GoodNumber);
    }

    void rateSetsLineSpeed_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<uint>("speed");

        // From rate index to line speed: 0 to 4 give 9600, 19200, 38400, 57600 and 115200.
        QTest::newRow("0") << QStringLiteral("0") << uint(B9600);
        QTest::newRow("1") << QStringLiteral("1") << uint(B19200);
        QTest::newRow("2") << QStringLiteral("2") << uint(B38400);
        QTest::newRow("3") << QStringLiteral("3") << uint(B57600);
        QTest::newRow("4") << QStringLiteral("4") << uint(B115200);
        // An empty rate means index 0, and blanks around an index are trimmed.
        QTest::newRow("empty") << QString() << uint(B9600);
        QTest::newRow("padded") << QStringLiteral(" 3 ") << uint(B57600);
    }
    void rateSetsLineSpeed()
    {
        QFETCH(QString, rate);
        QFETCH(uint, speed);
        QVERIFY(writeSettings({u"YKT_DEVICE"_s, ReaderPath, u"YKT_RATE"_s, rate}));
        QCOMPARE(kvInitCom(), KVYKT_OK);
        // The speed is read on the pseudo-terminal's other end, which the library does not hold.
        QCOMPARE(uint(lineSpeed(m_reader->slaveDescriptor())), speed);
    }

    // Opening again closes first and applies the settings as they are now.
    void reopenWhileOpen()
    {
        QCOMPARE(openOnReader(), KVYKT_OK);
        // New settings are written while the port is still open. Rate 4 must take effect at the
        // next kvInitCom without any kvCloseCom in between.
        QVERIFY(writeSettings({u"YKT_DEVICE"_s, ReaderPath, u"YKT_RATE"_s, u"4"_s}));
        QCOMPARE(kvInitCom(), KVYKT_OK);
        QCOMPARE(uint(lineSpeed(m_reader->slaveDescriptor())), uint(B115200));
        QVERIFY(m_reader->send(GoodLine));
        QCOMPARE(readCard().text, GoodNumber);
    }

    // No number is handed out while the port is not open, and what the reader sent
    // meanwhile is not handed out later: that swipe was meant for nobody.
    void closedPortHandsOutNothing_data()
    {
        // Four ways of having no open port: never opened, closed once, closed twice, and a failed
        // open.
        QTest::addColumn<QString>("state");
        QTest::newRow("never opened") << QStringLiteral("never");
        QTest::newRow("closed") << QStringLiteral("closed");
        QTest::newRow("closed twice") << QStringLiteral("closed twice");
        QTest::newRow("open failed") << QStringLiteral("failed");
    }
    void closedPortHandsOutNothing()
    {
        QFETCH(QString, state);
        if (state == QLatin1String("closed") || state == QLatin1String("closed twice")) {
            // After one open the library holds exactly one descriptor on the device.
            QCOMPARE(openOnReader(), KVYKT_OK);
            QCOMPARE(m_reader->descriptorsOnDevice(), 1);
            // This line arrives while the port is open but is never read before the close.
            QVERIFY(m_reader->send("111\r\n"));
            QCOMPARE(kvCloseCom(), 0);
            // Closing a port that is already closed still answers 0.
            if (state == QLatin1String("closed twice"))
                QCOMPARE(kvCloseCom(), 0);
        } else if (state == QLatin1String("failed")) {
            // Rate "x" is not a number, so the open fails.
            QVERIFY(writeSettings({u"YKT_DEVICE"_s, ReaderPath, u"YKT_RATE"_s, u"x"_s}));
            QVERIFY(kvInitCom() != KVYKT_OK);
        }
        // In every state the library holds no descriptor on the device.
        QCOMPARE(m_reader->descriptorsOnDevice(), 0);
        // This line arrives while no port is open, and a beep read must neither hand it out nor
        // beep.
        QVERIFY(m_reader->send(GoodLine));
        Read r = readCard(true);
        QCOMPARE(r.result, KVYKT_NO_CARD);
        QCOMPARE(r.text, QByteArray());

        // Reopening does not bring back lines sent before it; only lines that arrive after the
        // open count.
        QCOMPARE(openOnReader(), KVYKT_OK);
        r = readCard();
        QCOMPARE(r.result, KVYKT_NO_CARD);
        QCOMPARE(r.text, QByteArray());
        QVERIFY(m_reader->send("222\r\n"));
        // A line sent after the reopen is read as usual.
        QCOMPARE(readCard().text, QByteArray("222"));
    }

    // The reader is pulled out while open: reads say "no card" at once, for good, and
    // opening again finds the device gone.
    void deviceUnplugged_data()
    {
        QTest::addColumn<QByteArray>("sentBefore");
        QTest::addColumn<bool>("eventLoopRuns");

        // Rows: an idle line, half a number pending, and a case where the event loop alone must
        // notice the hang-up.
        QTest::newRow("idle line") << QByteArray() << false;
        QTest::newRow("half a number sent") << QByteArray("2023") << false;
        QTest::newRow("event loop runs meanwhile") << QByteArray() << true;
    }
    void deviceUnplugged()
    {
        QFETCH(QByteArray, sentBefore);
        QFETCH(bool, eventLoopRuns);
        QCOMPARE(openOnReader(), KVYKT_OK);
        // An empty sentBefore writes nothing at all.
        QVERIFY(m_reader->send(sentBefore));
        // Half a number is not a card yet.
        QCOMPARE(readCard().result, KVYKT_NO_CARD);
        QCOMPARE(m_reader->descriptorsOnDevice(), 1);

        // The device disappears while the library holds it open through one descriptor.
        m_reader->unplug();
        // A program idling in its event loop: the library lets go of the dead line by
        // itself (a hung-up line left open would keep waking the event loop).
        if (eventLoopRuns)
            QTRY_COMPARE(m_reader->descriptorsOnDevice(), 0);
        // Three reads, the middle one with beep, all answering no card.
        for (int i = 0; i < 3; ++i) {
            const Read r = readCard(i == 1);
            QCOMPARE(r.result, KVYKT_NO_CARD);
            QCOMPARE(r.text, QByteArray());
        }
        // The descriptor has been released, whether by the event loop or by the reads.
        QCOMPARE(m_reader->descriptorsOnDevice(), 0);
        QCOMPARE(kvCloseCom(), 0);
        // The device path no longer exists, so reopening reports the device missing.
        QCOMPARE(kvInitCom(), KVYKT_DEVICE_MISSING);
    }

    // The reader is plugged in again (here under the name the settings now give): the next
    // read finds it and reads its cards, without the terminal opening the port again.
    void readerPluggedInAgainIsReadAgain()
    {
        QCOMPARE(openOnReader(), KVYKT_OK);
        m_reader->unplug();
        // The first read after the unplug notices it and releases the descriptor.
        QCOMPARE(readCard().result, KVYKT_NO_CARD);
        QCOMPARE(m_reader->descriptorsOnDevice(), 0);

        // A new pseudo-terminal gets a new path, and pointCardLibraryAt makes the library's
        // settings name it.
        m_reader = std::make_unique<FakeCardReader>();
        QVERIFY(m_reader->isValid());
        QVERIFY(KvYktTesting::pointCardLibraryAt(m_reader->devicePath()));
        // This read reopens the device, so one descriptor is held again, but there is no card yet.
        QCOMPARE(readCard().result, KVYKT_NO_CARD);
        QCOMPARE(m_reader->descriptorsOnDevice(), 1);
        QVERIFY(m_reader->send(GoodLine));
        QCOMPARE(readCard().text, GoodNumber);
    }

    // A card swiped while the host only runs its event loop is taken in at once and handed
    // out at the next read.
    void numberArrivingMeanwhileIsKept()
    {
        QCOMPARE(openOnReader(), KVYKT_OK);
        QVERIFY(m_reader->send(GoodLine));
        // QTRY keeps the event loop running until the library has drained the line, so the number
        // was taken in before any read asked for it.
        QTRY_COMPARE(m_reader->pendingInput(), 0); // the event loop runs, the library reads
        QCOMPARE(readCard().text, GoodNumber);
        // The number is handed out once.
        QCOMPARE(readCard().result, KVYKT_NO_CARD);
    }

    // A swiped card counts as at the reader for five seconds from the end of its line; asked
    // for later, it is gone (whoever swiped it may have left).
    void aSwipeCountsForFiveSeconds_data()
    {
        // Piece i is fed at 1000 * i ms.
        QTest::addColumn<QByteArrayList>("pieces"); // fed at 0 ms, 1000 ms, ...
        QTest::addColumn<qint64>("askedAt");
        QTest::addColumn<QByteArray>("handedOut");
        // "111" ends at 0 ms. Asked at 5000 ms it is exactly five seconds old and is kept; at 5001
        // ms it is gone.
        QTest::newRow("at once") << QByteArrayList{"111\r\n"} << qint64(0) << QByteArray("111");
        QTest::newRow("five seconds later") << QByteArrayList{"111\r\n"} << qint64(5000) << QByteArray("111");
        QTest::newRow("a moment more") << QByteArrayList{"111\r\n"} << qint64(5001) << QByteArray();
        // The line ends with the second piece at 1000 ms, so at 5500 ms it is only 4500 ms old and
        // is kept.
        QTest::newRow("counted from the line's end")
            << QByteArrayList{"11", "1\r\n"} << qint64(5500) << QByteArray("111");
        // "222" ends at 2000 ms and is 4000 ms old at 6000 ms, while "111" from 0 ms would have
        // expired already.
        QTest::newRow("a later swipe counts anew")
            << QByteArrayList{"111\r\n", "", "222\r\n"} << qint64(6000) << QByteArray("222");
    }
    void aSwipeCountsForFiveSeconds()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(qint64, askedAt);
        QFETCH(QByteArray, handedOut);
        // The assembler is fed directly with explicit times in milliseconds, so no clock or
        // pseudo-terminal is involved.
        KvYkt::LineAssembler lines;
        for (qsizetype i = 0; i < pieces.size(); ++i)
            lines.feed(pieces.at(i), 1000 * i);
        // expire drops a number older than five seconds at askedAt; hasNumber then tells whether
        // one is left.
        lines.expire(askedAt);
        QCOMPARE(lines.hasNumber() ? lines.takeNumber() : QByteArray(), handedOut);
    }

    // ---- Settings -------------------------------------------------------------------------

    void lineSettings_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("expectedDevice");
        QTest::addColumn<int>("expectedBaud");
        QTest::addColumn<int>("problem");

        using P = KvYkt::LineSettings::Problem;
        // Port n names /dev/ttyS(n-1): 1 gives ttyS0, 12 gives ttyS11, and 256, the highest, gives
        // ttyS255.
        QTest::newRow("port 1") << "1"
                                << "0"
                                << ""
                                << "/dev/ttyS0" << 9600 << int(P::None);
        QTest::newRow("port 2") << "2"
                                << "1"
                                << ""
                                << "/dev/ttyS1" << 19200 << int(P::None);
        QTest::newRow("port 12") << "12"
                                 << "2"
                                 << ""
                                 << "/dev/ttyS11" << 38400 << int(P::None);
        QTest::newRow("highest port") << "256"
                                      << "3"
                                      << ""
                                      << "/dev/ttyS255" << 57600 << int(P::None);
        // "03" reads as 3, which gives /dev/ttyS2.
        QTest::newRow("leading zero") << "03"
                                      << "4"
                                      << ""
                                      << "/dev/ttyS2" << 115200 << int(P::None);
        // Blanks around port and rate are trimmed, and a device made only of blanks counts as
        // none.
        QTest::newRow("blanks") << " 3 "
                                << " 4 "
                                << "  "
                                << "/dev/ttyS2" << 115200 << int(P::None);
        // An empty rate means index 0, which is 9600.
        QTest::newRow("empty rate") << "1"
                                    << ""
                                    << ""
                                    << "/dev/ttyS0" << 9600 << int(P::None);
        // A device path is used as given, and the unusable port beside it raises no problem.
        QTest::newRow("device wins") << "COM1"
                                     << "1"
                                     << "/dev/ttyUSB0"
                                     << "/dev/ttyUSB0" << 19200 << int(P::None);
        // An empty port is reported as out of range, not as "not a number"; usable ports run from
        // 1 to 256.
        QTest::newRow("empty port") << ""
                                    << "0"
                                    << ""
                                    << "" << 9600 << int(P::PortOutOfRange);
        QTest::newRow("port 0") << "0"
                                << "0"
                                << ""
                                << "" << 9600 << int(P::PortOutOfRange);
        QTest::newRow("port 257") << "257"
                                  << "0"
                                  << ""
                                  << "" << 9600 << int(P::PortOutOfRange);
        // "1 2" is refused as not a number, although both parts are digits.
        QTest::newRow("port COM1") << "COM1"
                                   << "0"
                                   << ""
                                   << "" << 9600 << int(P::PortNotANumber);
        QTest::newRow("port 1 2") << "1 2"
                                  << "0"
                                  << ""
                                  << "" << 9600 << int(P::PortNotANumber);
        // The rate is an index, so a value of 9600 is itself out of range.
        QTest::newRow("rate 5") << "1"
                                << "5"
                                << ""
                                << "" << 0 << int(P::RateOutOfRange);
        QTest::newRow("rate 9600") << "1"
                                   << "9600"
                                   << ""
                                   << "" << 0 << int(P::RateOutOfRange);
        // A bad rate is reported even when a device path is set.
        QTest::newRow("rate fast") << "1"
                                   << "fast"
                                   << "/dev/ttyUSB0"
                                   << "" << 0 << int(P::RateNotANumber);
    }
    void lineSettings()
    {
        QFETCH(QString, port);
        QFETCH(QString, rate);
        QFETCH(QString, device);
        QFETCH(QString, expectedDevice);
        QFETCH(int, expectedBaud);
        QFETCH(int, problem);
        KvYkt::StoredSettings stored;
        // Set as if a settings file had been found.
        stored.keyExists = true;
        stored.port = port;
        stored.rate = rate;
        stored.device = device;
        const KvYkt::LineSettings line = KvYkt::resolveLineSettings(stored);
        QCOMPARE(int(line.problem), problem);
        // Device and speed are checked only for rows without a problem.
        if (line.problem == KvYkt::LineSettings::Problem::None) {
            QCOMPARE(line.device, expectedDevice);
            QCOMPARE(line.baud, expectedBaud);
        }
    }

    // The store as written by hand or by another program: values are trimmed texts, and
    // no settings at all means the reader on the first port at the lowest rate.
    void storedSettings_data()
    {
        QTest::addColumn<QByteArray>("fileText");  // null: no settings file
        QTest::addColumn<QByteArray>("makerWide"); // the maker's file for all its programs
        QTest::addColumn<QString>("expectedDevice");
        QTest::addColumn<int>("expectedBaud");

        const QByteArray none;
        // With no file at all the result is port 1 at index 0, which gives /dev/ttyS0 at 9600.
        QTest::newRow("no settings file") << none << none << "/dev/ttyS0" << 9600;
        QTest::newRow("port and rate") << QByteArray("[General]\nYKT_PORT=2\nYKT_RATE=1\n") << none << "/dev/ttyS1"
                                       << 19200;
        // Quoted values lose their blanks: " 3 " and "4 " give ttyS2 at 115200.
        QTest::newRow("quoted with blanks")
            << QByteArray("[General]\nYKT_PORT=\" 3 \"\nYKT_RATE=\"4 \"\n") << none << "/dev/ttyS2" << 115200;
        // The device wins over port 2, and without a rate the speed is 9600.
        QTest::newRow("device") << QByteArray("[General]\nYKT_PORT=2\nYKT_DEVICE=/dev/ttyUSB0\n") << none
                                << "/dev/ttyUSB0" << 9600;
        // The maker-wide file's rate and device are not used: port 4 from the library's own file
        // gives ttyS3, and the rate stays at 9600.
        QTest::newRow("maker-wide values ignored")
            << QByteArray("[General]\nYKT_PORT=4\n") << QByteArray("[General]\nYKT_RATE=2\nYKT_DEVICE=/dev/ttyUSB9\n")
            << "/dev/ttyS3" << 9600;
        // With no file of its own, the maker-wide values change nothing.
        QTest::newRow("no file, maker-wide values ignored")
            << none << QByteArray("[General]\nYKT_PORT=4\nYKT_RATE=2\n") << "/dev/ttyS0" << 9600;
    }
    void storedSettings()
    {
        QFETCH(QByteArray, fileText);
        QFETCH(QByteArray, makerWide);
        QFETCH(QString, expectedDevice);
        QFETCH(int, expectedBaud);
        // The settings file's folder. The maker-wide file is that folder's path with ".conf"
        // appended, the place QSettings looks for organisation-wide values.
        const QString folder = QFileInfo(settingsFile()).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        // Returns true only when the whole text was written.
        const auto write = [](const QString &path, const QByteArray &text) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
        };
        if (!fileText.isNull())
            QVERIFY(write(settingsFile(), fileText));
        if (!makerWide.isNull())
            QVERIFY(write(folder + QStringLiteral(".conf"), makerWide));
        const KvYkt::StoredSettings stored = KvYkt::readStoredSettings();
        // keyExists is true exactly when the library's own file was written.
        QCOMPARE(stored.keyExists, !fileText.isNull());
        const KvYkt::LineSettings line = KvYkt::resolveLineSettings(stored);
        QCOMPARE(int(line.problem), int(KvYkt::LineSettings::Problem::None));
        QCOMPARE(line.device, expectedDevice);
        QCOMPARE(line.baud, expectedBaud);
    }

    // ---- The settings dialog --------------------------------------------------------------

    void paraFormShowsStoredValues_data()
    {
        // Pairs for writeSettings; an empty list leaves no settings file.
        QTest::addColumn<QStringList>("settings"); // empty: no settings file
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("autoPoll");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<QString>("device");

        QTest::newRow("stored values") << QStringList{u"YKT_PORT"_s,   u"3"_s,           u"YKT_RATE"_s,    u"2"_s,
                                                      u"YKT_AUTO"_s,   u"1"_s,           u"YKT_STEPSEC"_s, u"750"_s,
                                                      u"YKT_DEVICE"_s, u"/dev/ttyUSB0"_s}
                                       << 3 << 2 << true << 750 << "/dev/ttyUSB0";
        QTest::newRow("padded values") << QStringList{u"YKT_PORT"_s,    u" 3 "_s,
                                                      u"YKT_RATE"_s,    u"2 "_s,
                                                      u"YKT_AUTO"_s,    u" 1"_s,
                                                      u"YKT_STEPSEC"_s, u" 750 "_s,
                                                      u"YKT_DEVICE"_s,  u" /dev/ttyUSB0 "_s}
                                       << 3 << 2 << true << 750 << "/dev/ttyUSB0";
        // Unusable values show as port 1, rate index 0, unchecked, 0 ms and an empty device.
        QTest::newRow("unusable values show defaults")
            << QStringList{u"YKT_PORT"_s, u"COM3"_s,        u"YKT_RATE"_s, u"9"_s,          u"YKT_AUTO"_s,
                           u"yes"_s,      u"YKT_STEPSEC"_s, u"soon"_s,     u"YKT_DEVICE"_s, u""_s}
            << 1 << 0 << false << 0 << "";
        QTest::newRow("empty interval is 0")
            << QStringList{u"YKT_AUTO"_s, u"1"_s, u"YKT_STEPSEC"_s, u""_s} << 1 << 0 << true << 0 << "";
        // With no settings file the dialog offers 1500 ms.
        QTest::newRow("no settings yet: the terminal's defaults") << QStringList() << 1 << 0 << false << 1500 << "";
    }
    void paraFormShowsStoredValues()
    {
        QFETCH(QStringList, settings);
        QFETCH(int, port);
        QFETCH(int, rate);
        QFETCH(bool, autoPoll);
        QFETCH(int, stepMs);
        QFETCH(QString, device);
        if (!settings.isEmpty())
            QVERIFY(writeSettings(settings));
        // A snapshot of the file before the dialog opens, empty when there is no file. It is used
        // to show that Cancel leaves the file unchanged byte for byte.
        QByteArray before;
        {
            QFile f(settingsFile());
            if (f.open(QIODevice::ReadOnly))
                before = f.readAll();
        }

        bool shown = false;
        // Start values that no correct display can produce, so a missing widget fails its
        // comparison. shownAuto starts as the opposite of the expected state.
        int shownPort = -1, shownRate = -1, shownStep = -1;
        bool shownAuto = !autoPoll;
        QString shownDevice = QStringLiteral("<none>");
        whenParaForm([&](QDialog *dialog) {
            shown = true;
            if (auto *w = dialog->findChild<QSpinBox *>(QStringLiteral("portSpin")))
                shownPort = w->value();
            if (auto *w = dialog->findChild<QComboBox *>(QStringLiteral("rateCombo")))
                shownRate = w->currentData().toInt();
            if (auto *w = dialog->findChild<QCheckBox *>(QStringLiteral("autoCheck")))
                shownAuto = w->isChecked();
            if (auto *w = dialog->findChild<QSpinBox *>(QStringLiteral("stepSpin")))
                shownStep = w->value();
            if (auto *w = dialog->findChild<QLineEdit *>(QStringLiteral("deviceEdit")))
                shownDevice = w->text();
            // Change everything, then cancel: nothing may be stored.
            if (auto *w = dialog->findChild<QSpinBox *>(QStringLiteral("portSpin")))
                w->setValue(9);
            if (auto *w = dialog->findChild<QLineEdit *>(QStringLiteral("deviceEdit")))
                w->setText(QStringLiteral("/dev/ttyACM0"));
            click(dialog, QDialogButtonBox::Cancel);
        });
        // Opens without an owner and returns once the dialog closes.
        kvShowParaForm(0);

        QVERIFY(shown);
        QCOMPARE(shownPort, port);
        QCOMPARE(shownRate, rate);
        QCOMPARE(shownAuto, autoPoll);
        QCOMPARE(shownStep, stepMs);
        QCOMPARE(shownDevice, device);
        // Cancel never creates a settings file where there was none.
        QCOMPARE(QFile::exists(settingsFile()), !settings.isEmpty());
        QFile f(settingsFile());
        if (f.open(QIODevice::ReadOnly))
            QCOMPARE(f.readAll(), before);
    }

    // The dialog speaks the terminal's language, whatever translations the host loaded; each
    // caption is its field's buddy, so the fields are announced by their captions.
    void paraFormSpeaksChinese()
    {
        QString title, autoText, suffix, okText, cancelText;
        QStringList captions;
        QList<bool> buddies;
        whenParaForm([&](QDialog *dialog) {
            title = dialog->windowTitle();
            auto *form = dialog->findChild<QFormLayout *>();
            for (const char *name : {"portSpin", "rateCombo", "stepSpin", "deviceEdit"}) {
                QWidget *field = dialog->findChild<QWidget *>(QLatin1String(name));
                // labelForField finds the caption that the form layout placed beside the field.
                auto *label = form && field ? qobject_cast<QLabel *>(form->labelForField(field)) : nullptr;
                captions << (label ? label->text() : QStringLiteral("<none>"));
                buddies << (label && label->buddy() == field);
            }
            if (auto *w = dialog->findChild<QCheckBox *>(QStringLiteral("autoCheck")))
                autoText = w->text();
            if (auto *w = dialog->findChild<QSpinBox *>(QStringLiteral("stepSpin")))
                suffix = w->suffix();
            if (auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttons"))) {
                okText = buttons->button(QDialogButtonBox::Ok)->text();
                cancelText = buttons->button(QDialogButtonBox::Cancel)->text();
            }
            click(dialog, QDialogButtonBox::Cancel);
        });
        kvShowParaForm(0);

        QCOMPARE(title, u"一卡通通信参数设置"_s);
        QCOMPARE(captions, (QStringList{u"通信端口（1 = /dev/ttyS0）"_s, u"波特率"_s, u"读卡间隔"_s,
                                        u"设备文件（优先于通信端口）"_s}));
        QCOMPARE(buddies, (QList<bool>{true, true, true, true}));
        QCOMPARE(autoText, u"自动读卡"_s);
        QCOMPARE(suffix, u" 毫秒"_s);
        QCOMPARE(okText, u"确定"_s);
        QCOMPARE(cancelText, u"取消"_s);
    }

    // What OK stores is what the library then opens.
    void paraFormStoresWhatTheLibraryUses()
    {
        // Known starting values, each different from what the dialog is about to set.
        QVERIFY(writeSettings(
            {u"YKT_PORT"_s, u"1"_s, u"YKT_RATE"_s, u"0"_s, u"YKT_AUTO"_s, u"0"_s, u"YKT_STEPSEC"_s, u"500"_s}));
        QWidget owner;
        // The owner is shown so that it has a native window id to pass.
        owner.show();

        QPointer<QWidget> parent;
        const QString device = m_reader->devicePath();
        whenParaForm([&](QDialog *dialog) {
            parent = dialog->parentWidget();
            if (auto *w = dialog->findChild<QSpinBox *>(QStringLiteral("portSpin")))
                w->setValue(4);
            if (auto *w = dialog->findChild<QComboBox *>(QStringLiteral("rateCombo")))
                w->setCurrentIndex(w->findData(3));
            if (auto *w = dialog->findChild<QCheckBox *>(QStringLiteral("autoCheck")))
                w->setChecked(true);
            if (auto *w = dialog->findChild<QSpinBox *>(QStringLiteral("stepSpin")))
                w->setValue(250);
            // The device is typed with blanks around it; storedValue below expects the path
            // without them.
            if (auto *w = dialog->findChild<QLineEdit *>(QStringLiteral("deviceEdit")))
                w->setText(QLatin1Char(' ') + device + QLatin1Char(' '));
            click(dialog, QDialogButtonBox::Ok);
        });
        // The owner's window id is passed as an integer, and the form must be parented to that
        // window.
        kvShowParaForm(static_cast<uintptr_t>(owner.winId()));

        QCOMPARE(parent.data(), &owner);
        // Every value is stored as text.
        QCOMPARE(storedValue("YKT_PORT"), QStringLiteral("4"));
        QCOMPARE(storedValue("YKT_RATE"), QStringLiteral("3"));
        QCOMPARE(storedValue("YKT_AUTO"), QStringLiteral("1"));
        QCOMPARE(storedValue("YKT_STEPSEC"), QStringLiteral("250"));
        QCOMPARE(storedValue("YKT_DEVICE"), device);

        // The stored device wins over port 4, and rate index 3 gives 57600.
        QCOMPARE(kvInitCom(), KVYKT_OK);
        QCOMPARE(uint(lineSpeed(m_reader->slaveDescriptor())), uint(B57600));
        QVERIFY(m_reader->send(GoodLine));
        QCOMPARE(readCard().text, GoodNumber);
    }

    // A store that refuses the write: the person is told, and the dialog stays open so that
    // the values are not silently lost.
    void paraFormRefusedSaveStaysOpen()
    {
        // A folder where the settings file should be: no one, root included, can write it.
        QVERIFY(QDir().mkpath(settingsFile()));

        // The handlers nest. The form's handler arms a message-box watch and presses OK. The box
        // handler records the box, accepts it and arms a second form watch, which checks that the
        // form is still up and then cancels it.
        QString boxCaption, boxText;
        bool openAfterBox = false;
        QPointer<QDialog> form;
        whenParaForm([&](QDialog *dialog) {
            form = dialog;
            whenMessageBox([&](QMessageBox *box) {
                boxCaption = box->windowTitle();
                boxText = box->text();
                // Queued, so the box closes within its own modal loop and control returns to the
                // form, which is still open.
                QMetaObject::invokeMethod(box, &QDialog::accept, Qt::QueuedConnection);
                whenParaForm([&](QDialog *after) {
                    // True only if the very same dialog object is still visible after the box has
                    // closed.
                    openAfterBox = after == form && after->isVisible();
                    click(after, QDialogButtonBox::Cancel);
                });
            });
            // OK is pressed after the box watch is armed, so the box that the refused save shows
            // is caught.
            click(dialog, QDialogButtonBox::Ok);
        });
        kvShowParaForm(0);

        QCOMPARE(boxCaption, u"提示信息"_s);
        QCOMPARE(boxText,
                 u"保存您配置的参数失败！只有系统管理员才有权修改本机的一卡通通信参数，请与系统管理员联系！"_s);
        QVERIFY(openAfterBox);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the test object.
QTEST_MAIN(TestCardReader)
#include "tst_cardreader.moc"
