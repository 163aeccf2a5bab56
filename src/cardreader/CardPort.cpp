#include "CardPort.h"

#include "ReaderSettings.h"
#include "kvykt.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSerialPort>

#include <cstring>
#include <unistd.h>

namespace KvYkt {

namespace {

// One round takes whatever the driver holds (up to QSerialPort's 32 KiB chunk); a few
// rounds bound the time a read may spend on a device that floods the line.
constexpr int MaxPollRounds = 8;

// A steady clock in milliseconds, for the age of a swiped card.
qint64 nowMs()
{
    return QDeadlineTimer::current().deadline();
}

int openFailure(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return KVYKT_DEVICE_MISSING;
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
        return KVYKT_DEVICE_BUSY;
    default:
        return KVYKT_DEVICE_FAILED;
    }
}

} // namespace

CardPort::CardPort() = default;

CardPort::~CardPort()
{
    close();
}

int CardPort::open()
{
    close();

    const LineSettings line = resolveLineSettings(readStoredSettings());
    if (line.problem != LineSettings::Problem::None)
        return KVYKT_BAD_SETTINGS;

    // Asked first: the port's lock is taken before the device is opened, and a missing
    // device must not be reported as a busy one.
    if (!QFileInfo::exists(line.device))
        return KVYKT_DEVICE_MISSING;

    auto port = std::make_unique<QSerialPort>();
    port->setPortName(line.device);
    port->setBaudRate(line.baud);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite))
        return openFailure(port->error());

    // A card swiped while the kiosk was not listening must not sign anybody in now.
    port->clear(QSerialPort::Input);

    // When the host runs an event loop the port also reads on its own, so a vanished
    // device may be reported there, between two reads. A hung-up descriptor stays
    // readable: left open it would wake the event loop without end. It is not closed
    // right here because the port is still inside its own read; the close comes as soon
    // as control is back in the event loop.
    QSerialPort *raw = port.get();
    // What arrives while the host's event loop runs is taken in at once, so that a number
    // counts from when it was swiped, not from when it is asked for.
    QObject::connect(raw, &QSerialPort::readyRead, raw, [this, raw] { m_lines.feed(raw->readAll(), nowMs()); });
    QObject::connect(raw, &QSerialPort::errorOccurred, raw, [this, raw](QSerialPort::SerialPortError error) {
        if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
            return;
        m_lost = true;
        QMetaObject::invokeMethod(
            raw, [this] { releaseLostPort(); }, Qt::QueuedConnection);
    });

    m_port = std::move(port);
    m_lost = false;
    m_lines.reset();
    return KVYKT_OK;
}

void CardPort::close()
{
    if (m_port) {
        m_port->disconnect();
        m_port->close();
        m_port.reset();
    }
    m_lost = false;
    m_reopen = false;
    m_lines.reset();
}

void CardPort::releaseLostPort()
{
    // Runs as a call queued on the port itself: the port is closed, not deleted.
    if (!m_lost || !m_port || !m_port->isOpen())
        return;
    m_port->disconnect();
    m_port->close();
    m_lines.reset();
    m_reopen = true;
}

void CardPort::reopenIfLost()
{
    // A reader that went away (unplugged, hung up) is looked for again at each read until it
    // is back: the terminal opens the port only at its start. One closed on purpose is not.
    if (!m_reopen || isOpen())
        return;
    if (open() != KVYKT_OK)
        m_reopen = true;
}

bool CardPort::isOpen() const
{
    return m_port && m_port->isOpen();
}

void CardPort::poll()
{
    if (!isOpen())
        return;

    // waitForReadyRead(0) checks the descriptor without waiting and moves what is there
    // into the port's buffer: the caller's thread never sleeps here.
    for (int round = 0; round < MaxPollRounds && !m_lost; ++round) {
        if (!m_port->waitForReadyRead(0))
            break;
    }
    if (m_lost) {
        // The device went away (unplugged, hung up). Reads report no card until it is back.
        close();
        m_reopen = true;
        return;
    }
    m_port->clearError();
    m_lines.feed(m_port->readAll(), nowMs());
}

void CardPort::beep()
{
    // Written straight to the (non-blocking) descriptor: the port's own write buffer is
    // only flushed by the event loop, and the host may not return to it before exiting.
    // A beep that cannot be written now is simply lost.
    static const char bel = '\a';
    if (!isOpen())
        return;
    [[maybe_unused]] const ssize_t written = ::write(m_port->handle(), &bel, 1);
}

int CardPort::read(char *buffer, int bufferSize, bool withBeep)
{
    reopenIfLost();
    poll();
    m_lines.expire(nowMs());
    // A read asked for by hand (F1/F12) answers with a beep, card or not.
    if (withBeep)
        beep();

    if (!m_lines.hasNumber()) {
        if (buffer && bufferSize > 0)
            buffer[0] = '\0';
        return KVYKT_NO_CARD;
    }

    const QByteArray number = m_lines.peekNumber();
    if (!buffer || bufferSize <= number.size()) {
        if (buffer && bufferSize > 0)
            buffer[0] = '\0';
        return KVYKT_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, number.constData(), static_cast<size_t>(number.size()));
    buffer[number.size()] = '\0';
    m_lines.takeNumber();
    return KVYKT_CARD;
}

CardPort &cardPort()
{
    static CardPort port;
    return port;
}

} // namespace KvYkt
