#pragma once
// What every window of the terminal shares: the settings record, the process-wide
// variables and the shared routines.

#include <QDateTime>
#include <QString>

// The terminal's one settings record, filled when the terminal window starts.
struct TJSParaType
{
    QString FineCont;      // exactly "0": readers who owe money may not sign in
    int MaxCardBarLen = 0; // longest reader code, in bytes
    int CardCutRight = 0;  // nonzero keeps the head of a long code, 0 its tail
    int HeiMingDan = 0;    // blacklist entries at which a reader is refused
    int BroadcastPort = 0; // UDP port of the room's client computers
    int CardYktAll = 0;    // reader-id lookup mode, 0 (none) to 10
    int YkLen = 0;         // length of a raw campus-card number
    int YkLenB = 0;        // characters dropped from its start
    int YkLenE = 0;        // characters dropped from its end
    int YkCardSign = 0;    // 1: the campus card's own status counts (shown and stored only)
    int YkYktNoSign = 0;   // 1: card numbers map to reader ids through pe_yktno
    QString YktOk;         // "1": this terminal has a campus-card reader
    QString YktAuto;       // "1": poll the reader on a timer
    int YktStepSec = 0;    // polling interval in milliseconds
};

extern TJSParaType JSPara;

extern QString ShareMsg;      // start-up status, then "OK"; "VIEW" for the notice window
extern QDateTime SvrDateTime; // the server time of the last cancellation or receipt
extern bool YktLibOk;         // the card library reported a card interface at start
extern bool CardTimerFree;    // the poll timer may start a read
extern QString LastYktCardNo; // the last campus-card number read, checked and cut
extern int ZoomRate;          // stored zoom factor, in tenths
extern int CurZoomRate;       // zoom factor in force for this run
extern QString InputCode;     // the reader code as typed, trimmed, before cutting
extern bool PassDigestOn;     // passwords are stored and compared as digests

inline const QString WaitText = QStringLiteral("系统正在连接数据库，请稍候...");

// Puts every shared variable and the record back to their program-start values.
void ResetGlobals();

// A moment as the statements write it: "yyyy-mm-dd hh:nn:ss" (24-hour clock).
QString TimeText(const QDateTime &moment);

// The application title: task-bar text and caption of the standard error box.
QString ApplicationTitle();

// Cipher wrappers for the stored login name and password.
QString BeSecrectStr(const QString &text);
QString DeSecrectStr(const QString &text);

// The 12-character password digest (the password unchanged while digests are off).
QString MakePassDigest(const QString &password);
// Operators' passwords are stored as the first six characters of the digest.
bool OperatorPasswordMatches(const QString &password, const QString &stored);

// Trims a reader code and cuts it to MaxCardBarLen bytes.
QString CutCardCode(const QString &code);
// Maps a code to a reader id by one of the ten lookup modes; the code itself when nothing
// matches. Database failures pass to the caller as DbError.
QString FindReaderId(const QString &code, const QString &rawCode, int mode);

// A raw campus-card number tested against the configured length (its bytes as delivered) and cut
// by the layout: lenB bytes dropped at the start, lenE at the end.
struct CardNumberCut
{
    bool lengthOk = false;
    QString number; // '' when the length is wrong, or nothing is left after the cut
};
CardNumberCut CutCardNumber(const QString &raw, int len, int lenB, int lenE);

// Per-user string settings under "Software\KelvaroSoft\Arvik".
QString ReadUserSetting(const QString &name);
void WriteUserSetting(const QString &name, const QString &value);
