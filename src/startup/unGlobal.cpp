/*
 * Holds the terminal's process-wide settings and the helpers built on them. The helpers scale a
 * window tree for the zoom rate, make a password digest, cut a card code to its configured length,
 * and look a reader up by several identifiers through SqlQuery. Others read and write per-user
 * settings in the registry store, handle the Ctrl+F1 help key and supply the fallback operator
 * password. The globals are plain variables, read and written from anywhere; ResetGlobals returns
 * each one to its initial value.
 */
#include "startup/unGlobal.h"

#include "db/SqlQuery.h"
#include "platform/Cipher.h"
#include "platform/Gbk.h"
#include "platform/HelpOpener.h"
#include "platform/Registry.h"
#include "startup/GlobalSql.h"

#include <QWidget>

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

QString ApplicationTitle()
{
    return QStringLiteral("自助登录系统--Arvik电子阅览室管理系统");
}

namespace {

// Whole-number scaling rounded to the nearest, as the window toolkit scales controls.
int mulDiv(int value, int m, int d)
{
    // Rounds half away from zero. With m 960 and d 800 (zoom 12), 15 gives (14400 + 400) / 800 =
    // 18, and 7 gives 7120 / 800 = 8, since 7 × 1.2 = 8.4.
    const qint64 p = qint64(value) * m;
    return int(p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d));
}

struct Scaled
{
    QWidget *widget;
    QRect geometry;
    qreal pointSize;
};

void collect(QWidget *parent, QList<Scaled> &out)
{
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow())
            continue;
        // -1 marks a font inherited from the parent: only fonts set on the widget itself are
        // scaled one by one, while the rest follow the window's font.
        const qreal pt = w->testAttribute(Qt::WA_SetFont) ? w->font().pointSizeF() : -1;
        out.append({w, w->geometry(), pt});
        collect(w, out);
    }
}

} // namespace

void ApplyZoomRule(QWidget *window, int z)
{
    if (z == 10)
        return;
    // The window's own size truncates instead of rounding: a width of 333 at zoom 12 becomes 399,
    // not 400.
    window->resize(window->width() * z / 10, window->height() * z / 10);
    const int m = z * 80, d = 800;
    QList<Scaled> all;
    // Everything is gathered before any change, so each widget scales from its original geometry
    // and font size.
    collect(window, all);
    const qreal windowPt = window->font().pointSizeF();
    if (windowPt > 0) {
        QFont f = window->font();
        f.setPointSizeF(windowPt * m / d);
        window->setFont(f);
    }
    for (const Scaled &s : all) {
        s.widget->setGeometry(mulDiv(s.geometry.x(), m, d), mulDiv(s.geometry.y(), m, d),
                              mulDiv(s.geometry.width(), m, d), mulDiv(s.geometry.height(), m, d));
        if (s.pointSize > 0) {
            QFont f = s.widget->font();
            f.setPointSizeF(s.pointSize * m / d);
            s.widget->setFont(f);
        }
    }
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
    if (!PassDigestOn)
        return password;
    QByteArray s = Platform::ToGbk(password);
    if (s.isEmpty())
        s = QByteArray(" ");
    // The GBK bytes are doubled around a 0x02 byte until they reach 24, then cut: 2 bytes grow 2 →
    // 5 → 11 → 23 → 47, and the first 24 are kept.
    while (s.size() < 24)
        s = s + '\x02' + s;
    s.truncate(24);
    QString digest;
    digest.reserve(12);
    for (int i = 1; i <= 12; ++i) {
        const int a = static_cast<unsigned char>(s[i - 1]);
        const int b = static_cast<unsigned char>(s[i + 11]);
        // The value is at most 7 × 12 × 255 × 255 = 5,462,100, which fits in a qint32 and is never
        // negative, so the index always stays within 0 to 61.
        const qint32 v = 7 * i * a * b;
        digest += QLatin1Char(alphabet[v % 62]);
    }
    return digest;
}

QString CutCardCode(const QString &code)
{
    const QString t = Platform::TrimControl(code);
    // With a limit of 8 and a code that GbkLength counts as 10, a CardCutRight other than 0 keeps
    // the first 8, and 0 keeps the last 8.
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
    if (mode < 1 || mode > 10)
        return cut;
    SqlQuery q;
    // Each letter of the chosen probe runs one query: mode 2 tries the campus card, then the
    // reader id, then the identity card.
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
        // Only the first row counts; when no probe finds a hit, the cut code itself is returned.
        if (!q.eof()) {
            const QString id = Platform::TrimControl(q.textOrEmpty("pe_id"));
            q.close();
            return id;
        }
        q.close();
    }
    return cut;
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
    if (!key.isWritable())
        return;
    key.writeString(name, value);
}

bool ShowHelpPage(int key, Qt::KeyboardModifiers modifiers, const QString &fileName)
{
    // Only Shift, Alt and Ctrl are weighed, so Ctrl+F1 still counts with a keypad flag set, but
    // Ctrl+Shift+F1 does not.
    const auto held = modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    if (key != Qt::Key_F1 || held != Qt::ControlModifier)
        return false;
    Platform::OpenHelpPage(fileName);
    return true;
}

QString FallbackOperatorPassword()
{
    try {
        const Platform::RegistryKey key(Platform::Hive::LocalMachine, QStringLiteral("Arvik"));
        // A missing key or an empty value gives the built-in default; a stored value is
        // deciphered.
        if (!key.exists())
            return QStringLiteral("TelMorn");
        const QString stored = Platform::TrimControl(key.readString(FallbackOperatorValue));
        if (stored.isEmpty())
            return QStringLiteral("TelMorn");
        return DeSecrectStr(stored);
    } catch (const std::exception &) {
        return {};
    }
}
