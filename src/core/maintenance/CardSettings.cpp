/*
 * Reads and writes this terminal's campus-card settings in the machine-wide registry and mirrors
 * them into JSPara.
 */
#include "core/maintenance/CardSettings.h"

#include "core/platform/Gbk.h"
#include "core/platform/Registry.h"
#include "core/startup/unGlobal.h"

#include <stdexcept>

int SettingToInt(const QString &text)
{
    bool ok = false;
    // Base 10 and strict: "15" gives 15, while "" and "1.5" raise.
    const int n = text.toInt(&ok, 10);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return n;
}

void ReadCardPollSettings()
{
    const Platform::RegistryKey lib(Platform::Hive::LocalMachine, QStringLiteral("Lib"));
    if (!lib.exists()) {
        JSPara.YktAuto = QStringLiteral("0");
        JSPara.YktStepSec = 1500;
        return;
    }
    JSPara.YktAuto = Platform::TrimControl(lib.readString(QStringLiteral("YKT_AUTO")));
    JSPara.YktStepSec =
        SettingToInt(QLatin1Char('0') + Platform::TrimControl(lib.readString(QStringLiteral("YKT_STEPSEC"))));
}

bool StoreYktOk(bool hasReader)
{
    const Platform::RegistryKey key = Platform::ArvikMachineKey();
    if (!key.exists())
        key.create();
    // JSPara.YktOk is set only after this check, so a refused write leaves it as it was.
    if (!key.isWritable())
        return false;
    JSPara.YktOk = hasReader ? QStringLiteral("1") : QStringLiteral("0");
    key.writeString(QStringLiteral("YKT_OK"), JSPara.YktOk);
    return true;
}
