#pragma once
// Test support: a pseudo-terminal standing in for the campus-card reader.
//
// The test holds the master side and plays the reader: send() is what the reader puts on
// the line, takeFromLibrary() is what the library wrote to it (beeps). The library opens
// the slave side, named in the machine settings by pointCardLibraryAt().
//
//   QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, tmpDir.path());
//   KvYktTesting::FakeCardReader reader;
//   KvYktTesting::pointCardLibraryAt(reader.devicePath());
//   kvInitCom();            // opens reader.devicePath()
//   reader.send("12345\r\n");
//
// Bytes written to a pty reach the other side a moment later (the kernel hands them on
// from a work queue), so send() returns only once they can be read there: a read right
// after send() sees all of them, and one that finds no number means there is none.
// Header-only so that any test can use it without linking more than the library.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QSettings>
#include <QString>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <utility>

namespace KvYktTesting {

class FakeCardReader final
{
public:
    // How long send() and takeFromLibrary() wait for the kernel at most.
    static constexpr int SettleMs = 5000;

    FakeCardReader()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        char name[128] = {};
        if (::ptsname_r(m_master, name, sizeof name) != 0)
            return;
        m_devicePath = QString::fromLocal8Bit(name);
        // Our own slave descriptor: it keeps the pty configured while the library has it
        // closed, lets us see how much input waits on the library's side, and writes
        // markers that order the library's output (see takeFromLibrary).
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_slave < 0)
            return;
        // Raw: CR and LF must reach the library as sent, and a beep leave it as written.
        termios tio{};
        if (::tcgetattr(m_slave, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(m_slave, TCSANOW, &tio);
        }
    }

    ~FakeCardReader()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        unplug();
    }

    FakeCardReader(const FakeCardReader &) = delete;
    FakeCardReader &operator=(const FakeCardReader &) = delete;

    bool isValid() const { return m_master >= 0 && m_slave >= 0 && !m_devicePath.isEmpty(); }
    QString devicePath() const { return m_devicePath; }
    int masterDescriptor() const { return m_master; }
    int slaveDescriptor() const { return m_slave; }

    // Bytes waiting to be read on the library's side.
    int pendingInput() const
    {
        int n = 0;
        return m_slave >= 0 && ::ioctl(m_slave, FIONREAD, &n) == 0 ? n : -1;
    }

    // How many descriptors this process has open on the device, our own not counted:
    // 1 while the library has the port open, 0 once it let go. Still works after
    // unplug(), when the device's name is gone.
    int descriptorsOnDevice() const
    {
        struct stat own
        {
        };
        if (m_slave < 0 || ::fstat(m_slave, &own) != 0)
            return -1;
        int count = 0;
        const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
        for (const QString &name : fds) {
            bool ok = false;
            const int fd = name.toInt(&ok);
            struct stat st
            {
            };
            if (ok && fd != m_slave && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == own.st_rdev)
                ++count;
        }
        return count;
    }

    // Puts bytes on the line as the reader would, and returns once they all wait on the
    // library's side. Nothing may read the port meanwhile (no event loop in between).
    // At most about 4000 bytes at a time can wait there: send more in pieces, reading
    // in between. Returns false when the bytes did not arrive in time.
    bool send(const QByteArray &bytes)
    {
        if (m_master < 0)
            return false;
        const int before = pendingInput();
        qsizetype done = 0;
        const QDeadlineTimer deadline(SettleMs);
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            if (deadline.hasExpired())
                return false;
            pollFor(m_master, POLLOUT, 10);
        }
        while (pendingInput() < before + bytes.size()) {
            if (deadline.hasExpired())
                return false;
            QThread::usleep(200);
        }
        return true;
    }

    // Everything the library wrote to the line so far. A marker written from our own
    // slave descriptor queues behind whatever the library wrote before, so waiting for
    // it makes the answer exact, with no guessing how long to wait.
    QByteArray takeFromLibrary()
    {
        static const char marker = '\x1e';
        if (m_master < 0 || m_slave < 0 || ::write(m_slave, &marker, 1) != 1)
            return QByteArray("<not connected>");
        QByteArray received;
        const QDeadlineTimer deadline(SettleMs);
        while (!received.endsWith(marker)) {
            char chunk[256];
            const ssize_t n = ::read(m_master, chunk, sizeof chunk);
            if (n > 0) {
                received.append(chunk, n);
                continue;
            }
            if (deadline.hasExpired())
                return received + QByteArray("<no marker>");
            pollFor(m_master, POLLIN, 10);
        }
        received.chop(1);
        return received;
    }

    // The reader is pulled out: the library's side sees the line hang up.
    void unplug()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    static void pollFor(int fd, short events, int ms)
    {
        pollfd p{fd, events, 0};
        ::poll(&p, 1, ms);
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_devicePath;
};

// Writes reader settings to the machine-wide store the library reads (whatever folder
// QSettings::SystemScope points to in the test), replacing all values there.
inline bool writeCardSettings(std::initializer_list<std::pair<const char *, QString>> values)
{
    QSettings s(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("KelvaroSoft"), QStringLiteral("Lib"));
    s.setFallbacksEnabled(false);
    s.clear();
    for (const auto &[key, value] : values)
        s.setValue(QLatin1String(key), value);
    s.sync();
    return s.status() == QSettings::NoError;
}

// Points the library at a device (a FakeCardReader's devicePath()), at rate setting 0.
inline bool pointCardLibraryAt(const QString &device)
{
    return writeCardSettings(
        {{"YKT_PORT", QStringLiteral("1")}, {"YKT_RATE", QStringLiteral("0")}, {"YKT_DEVICE", device}});
}

} // namespace KvYktTesting
