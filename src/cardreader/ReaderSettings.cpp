/*
 * Keeps the reader's five text values in the machine-wide QSettings store and turns them into the
 * device path and baud rate that the port opens. Each read or write opens a fresh store object
 * with fallbacks off. resolveLineSettings checks the rate first, then lets a device path override
 * the port number, and reports the first problem it finds in the Problem field.
 */
#include "ReaderSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <memory>
#include <optional>

namespace KvYkt {

namespace {

// A new store each call, so each read sees what another process may have written since.
std::unique_ptr<QSettings> machineStore()
{
    auto s = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("KelvaroSoft"),
                                         QStringLiteral("Lib"));
    // Only this key counts; values of other applications of the maker must not leak in.
    s->setFallbacksEnabled(false);
    return s;
}

// Empty reads as 0, as the settings were always read; anything but decimal digits
// (an optional sign allowed) is not a number.
std::optional<int> decimal(const QString &text)
{
    // A blank YKT_RATE therefore means 9600, and a blank YKT_PORT means port 0, which is then out
    // of range.
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

StoredSettings readStoredSettings()
{
    const auto store = machineStore();
    const QSettings &s = *store;
    StoredSettings out;
    // Existence is judged by the store's file: a file that holds no keys still counts, and its
    // values read as empty texts.
    out.keyExists = QFileInfo::exists(s.fileName());
    if (!out.keyExists) {
        out.port = QStringLiteral("1");
        out.rate = QStringLiteral("0");
        return out;
    }
    // A key that is absent yields an empty text.
    const auto text = [&s](const char *key) { return s.value(QLatin1String(key)).toString().trimmed(); };
    out.port = text(Key::Port);
    out.rate = text(Key::Rate);
    out.autoPoll = text(Key::Auto);
    out.stepMs = text(Key::StepMs);
    out.device = text(Key::Device);
    return out;
}

bool writeStoredSettings(const StoredSettings &settings)
{
    const auto store = machineStore();
    QSettings &s = *store;
    s.setValue(QLatin1String(Key::Port), settings.port);
    s.setValue(QLatin1String(Key::Rate), settings.rate);
    s.setValue(QLatin1String(Key::Auto), settings.autoPoll);
    s.setValue(QLatin1String(Key::StepMs), settings.stepMs);
    s.setValue(QLatin1String(Key::Device), settings.device);
    // sync() pushes the values to storage now; a refusal such as missing permission shows up in
    // status().
    s.sync();
    return s.status() == QSettings::NoError;
}

const QList<qint32> &baudRates()
{
    static const QList<qint32> rates{9600, 19200, 38400, 57600, 115200};
    return rates;
}

QString deviceForPort(int port)
{
    // Port 1 gives /dev/ttyS0, and port 256 gives /dev/ttyS255.
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

LineSettings resolveLineSettings(const StoredSettings &settings)
{
    LineSettings out;

    const std::optional<int> rate = decimal(settings.rate.trimmed());
    if (!rate) {
        out.problem = LineSettings::Problem::RateNotANumber;
        return out;
    }
    // Only indexes 0 to 4 are valid; for example "5" is RateOutOfRange.
    if (*rate < 0 || *rate >= baudRates().size()) {
        out.problem = LineSettings::Problem::RateOutOfRange;
        return out;
    }
    out.baud = baudRates().at(*rate);

    const QString device = settings.device.trimmed();
    // The path is not checked here: with it set, even a non-numeric YKT_PORT is no problem.
    if (!device.isEmpty()) {
        // A device path stands for the port number entirely, whatever YKT_PORT says.
        out.device = device;
        return out;
    }
    const std::optional<int> port = decimal(settings.port.trimmed());
    if (!port) {
        out.problem = LineSettings::Problem::PortNotANumber;
        return out;
    }
    // For example "0" or a blank port is PortOutOfRange.
    if (*port < 1 || *port > MaxPortNumber) {
        out.problem = LineSettings::Problem::PortOutOfRange;
        return out;
    }
    out.device = deviceForPort(*port);
    return out;
}

} // namespace KvYkt
