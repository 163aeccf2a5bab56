#pragma once
// This terminal's campus-card settings in the machine-wide store: whether it has a card
// reader (YKT_OK under "Arvik", written by the campus-card dialog) and how the card library
// is polled (YKT_AUTO and YKT_STEPSEC under "Lib", written by the library's own dialog).

#include <QString>

// A settings text as a whole number, the strict way: '' or anything but a decimal integer
// raises an error that names the text.
int SettingToInt(const QString &text);

// Reads the polling settings into JSPara: YktAuto := YKT_AUTO trimmed, YktStepSec := "0"
// followed by YKT_STEPSEC trimmed, as a whole number (so an empty value gives 0); "0" and
// 1500 when the library's key does not exist. A YKT_STEPSEC that is not a whole number
// raises an error, with YktAuto already set.
void ReadCardPollSettings();

// Stores whether this terminal has a card reader: JSPara.YktOk and YKT_OK := "1" or "0".
// A missing key is created first; one that cannot be created raises RegistryError and
// nothing is written. Returns false, with nothing written and JSPara.YktOk unchanged, when
// the key cannot be opened for writing.
bool StoreYktOk(bool hasReader);
