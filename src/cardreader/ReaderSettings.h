#pragma once
// The reader's settings in the machine-wide store (HKEY_LOCAL_MACHINE
// "SOFTWARE\KelvaroSoft\Lib" on Windows; on Linux the system-scope QSettings file
// KelvaroSoft/Lib.conf). Every value is a text; see docs/cardreader.md.

#include <QList>
#include <QString>
#include <QtGlobal>

namespace KvYkt {

namespace Key {
inline constexpr char Port[] = "YKT_PORT";      // port number N -> /dev/ttyS<N-1>
inline constexpr char Rate[] = "YKT_RATE";      // rate setting, see baudRates()
inline constexpr char Auto[] = "YKT_AUTO";      // "1": the terminal polls on a timer
inline constexpr char StepMs[] = "YKT_STEPSEC"; // the terminal's poll interval in ms
inline constexpr char Device[] = "YKT_DEVICE";  // device path; overrides the port number
} // namespace Key

// The stored values, trimmed, as found.
struct StoredSettings
{
    bool keyExists = false;
    QString port;
    QString rate;
    QString autoPoll;
    QString stepMs;
    QString device;
};

// Reads the store. A missing key (no settings file) reads as port 1, rate 0: the reader
// on the first serial port at the lowest rate, as delivered.
StoredSettings readStoredSettings();
// Writes all five values as given. Returns false when the store refused the write.
bool writeStoredSettings(const StoredSettings &settings);

// Baud rate of each rate setting: index = YKT_RATE.
const QList<qint32> &baudRates();

// What kvInitCom opens.
struct LineSettings
{
    enum class Problem { None, PortNotANumber, PortOutOfRange, RateNotANumber, RateOutOfRange };

    Problem problem = Problem::None;
    QString device;
    qint32 baud = 0;
};

inline constexpr int MaxPortNumber = 256;

LineSettings resolveLineSettings(const StoredSettings &settings);

// "/dev/ttyS<N-1>" for port number N (1..MaxPortNumber).
QString deviceForPort(int port);

} // namespace KvYkt
