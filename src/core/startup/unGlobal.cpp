/*
 * Holds the program-wide state used at start-up and by the shared helpers: ciphering stored
 * secrets, the operator password digest, card-code cutting, reader lookup by card, and per-user
 * settings. ResetGlobals restores every global defined here to its start value. Card cutting reads
 * JSPara and MakePassDigest reads PassDigestOn, so both follow whatever was last set there.
 */
#include "core/startup/unGlobal.h"

#include "core/db/SqlQuery.h"
#include "core/platform/Cipher.h"
#include "core/platform/Gbk.h"
#include "core/platform/Registry.h"
#include "core/startup/GlobalSql.h"

TJSParaType JSPara;
QString ShareMsg;
QDateTime SvrDateTime;
bool YktLibOk = false;
bool CardTimerFree = false;
QString LastYktCardNo;
int ZoomRate = 0;
int CurZoomRate = 0;
QString InputCode;
bool PassDigestOn = false;

void ResetGlobals()
{
    JSPara = TJSParaType{};
    ShareMsg.clear();
    SvrDateTime = QDateTime();
    YktLibOk = false;
    CardTimerFree = false;
    LastYktCardNo.clear();
    ZoomRate = 0;
    CurZoomRate = 0;
    InputCode.clear();
    PassDigestOn = false;
}

QString TimeText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ApplicationTitle()
{
    return QStringLiteral("自助登录系统--Arvik电子阅览室管理系统");
}

QString BeSecrectStr(const QString &text)
{
    return Platform::Encipher(text);
}

QString DeSecrectStr(const QString &text)
{
    return Platform::Decipher(text);
}

QString MakePassDigest(const QString &password)
{
    static const char alphabet[] = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstyvwxyz";
    static_assert(sizeof(alphabet) == 63);
    // With digests off, the password is compared exactly as given.
    if (!PassDigestOn)
        return password;
    QByteArray s = Platform::ToGbk(password);
    if (s.isEmpty())
        s = QByteArray(" ");
    // Each pass doubles the bytes and puts a 0x02 between the halves: "ab" grows to 5, 11, 23 and
    // then 47 bytes, and is cut to 24.
    while (s.size() < 24)
        s = s + '\x02' + s;
    s.truncate(24);
    QString digest;
    digest.reserve(12);
    for (int i = 1; i <= 12; ++i) {
        const int a = static_cast<unsigned char>(s[i - 1]);
        const int b = static_cast<unsigned char>(s[i + 11]);
        // Byte i is paired with byte i+12. The product is at most 7*12*255*255 = 5,462,100, well
        // inside qint32 and never negative, so v % 62 always indexes the 62 letters.
        const qint32 v = 7 * i * a * b;
        digest += QLatin1Char(alphabet[v % 62]);
    }
    return digest;
}

bool OperatorPasswordMatches(const QString &password, const QString &stored)
{
    // Only the first six digest characters are compared, against the stored text with its ends
    // trimmed.
    return MakePassDigest(password).left(6) == Platform::TrimControl(stored);
}

QString CutCardCode(const QString &code)
{
    const QString t = Platform::TrimControl(code);
    const int n = JSPara.MaxCardBarLen;
    if (Platform::GbkLength(t) > n)
        return JSPara.CardCutRight != 0 ? Platform::GbkLeft(t, n) : Platform::GbkRight(t, n);
    return t;
}

QString FindReaderId(const QString &code, const QString &rawCode, int mode)
{
    const QString cut = Platform::TrimControl(code);
    const QString raw = Platform::TrimControl(rawCode);
    if (cut.isEmpty())
        return {};
    // Y: campus-card number with the raw code, I: reader id with the cut code,
    // S: identity-card number with the raw code; the first hit wins.
    static const char *const probes[] = {"Y", "YIS", "YS", "S", "SIY", "SY", "IY", "IS", "IYS", "ISY"};
    // mode picks a probe order from the table, 1 for "Y" through 10 for "ISY". Any other mode
    // returns the cut code without a query, and so does a miss on every probe.
    if (mode < 1 || mode > 10)
        return cut;
    SqlQuery q;
    for (const char *p = probes[mode - 1]; *p; ++p) {
        switch (*p) {
        case 'Y':
            q.open(GlobalSql::ReaderByYktNo, {raw});
            break;
        case 'I':
            q.open(GlobalSql::ReaderById, {cut});
            break;
        default:
            q.open(GlobalSql::ReaderByShenFenZheng, {raw});
            break;
        }
        if (!q.eof()) {
            const QString id = Platform::TrimControl(q.textOrEmpty("pe_id"));
            q.close();
            return id;
        }
        q.close();
    }
    return cut;
}

CardNumberCut CutCardNumber(const QString &raw, int len, int lenB, int lenE)
{
    CardNumberCut result;
    if (raw.isEmpty())
        return result;
    const QByteArray bytes = Platform::ToGbk(raw);
    // The raw number must be exactly len GBK bytes, or lengthOk stays false. With len 10, lenB 2
    // and lenE 3, "1234567890" gives "34567".
    if (bytes.size() != len)
        return result;
    result.lengthOk = true;
    const int keep = len - lenB - lenE;
    if (keep > 0 && lenB >= 0)
        result.number = Platform::FromGbk(bytes.mid(lenB, keep));
    return result;
}

namespace {
Platform::RegistryKey userKey()
{
    return Platform::RegistryKey(Platform::Hive::CurrentUser, QStringLiteral("Arvik"));
}
} // namespace

QString ReadUserSetting(const QString &name)
{
    const auto key = userKey();
    if (!key.exists())
        return {};
    return Platform::TrimControl(key.readString(name));
}

void WriteUserSetting(const QString &name, const QString &value)
{
    const auto key = userKey();
    if (!key.exists())
        key.create();
    // A key that cannot be written is skipped silently; create() itself may still raise
    // RegistryError.
    if (!key.isWritable())
        return;
    key.writeString(name, value);
}
