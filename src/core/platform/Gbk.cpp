/*
 * Converts between text and GBK bytes, and measures and cuts texts by their GBK length without
 * splitting a character. Per-thread stateless converters serve every conversion, so threads never
 * share one. The cutting functions walk the text one code point at a time and ask charBytes for
 * each one's width.
 */
#include "core/platform/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Platform {

namespace {

// One converter each way per thread: making one costs more than most conversions.
QStringEncoder &encoder()
{
    thread_local QStringEncoder enc("GBK", QStringConverter::Flag::Stateless);
    return enc;
}

QStringDecoder &decoder()
{
    thread_local QStringDecoder dec("GBK", QStringConverter::Flag::Stateless);
    return dec;
}

// Byte length of one character (a code point given as one or two UTF-16 units).
int charBytes(QStringView ch)
{
    // ASCII is one byte and needs no trip through the encoder.
    if (ch.size() == 1 && ch[0].unicode() < 0x80)
        return 1;
    return int(QByteArray(encoder()(ch)).size());
}

// Splits the text into whole characters (surrogate pairs kept together).
template <typename F> void forEachChar(QStringView text, F f)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        f(text.mid(i, n), i);
        i += n;
    }
}

} // namespace

QByteArray ToGbk(QStringView text)
{
    return encoder()(text);
}

QString FromGbk(const QByteArray &bytes)
{
    return decoder()(bytes);
}

bool GbkHolds(QStringView text)
{
    return FromGbk(ToGbk(text)) == text;
}

int GbkLength(QStringView text)
{
    return int(ToGbk(text).size());
}

QString GbkLeft(QStringView text, int bytes)
{
    if (bytes <= 0)
        return {};
    int used = 0;
    qsizetype end = 0;
    bool full = false;
    forEachChar(text, [&](QStringView ch, qsizetype pos) {
        if (full)
            return;
        const int n = charBytes(ch);
        // The walk stops at the first character that does not fit: with 2 bytes, "a中b" gives "a",
        // since 中 would make 3.
        if (used + n > bytes) {
            full = true;
            return;
        }
        used += n;
        end = pos + ch.size();
    });
    return text.left(end).toString();
}

QString GbkRight(QStringView text, int bytes)
{
    if (bytes <= 0)
        return {};
    // Walk from the end, whole characters at a time.
    int used = 0;
    qsizetype start = text.size();
    while (start > 0) {
        qsizetype n = 1;
        // A low surrogate is joined with the high one before it, so a pair is kept or dropped
        // whole.
        if (text[start - 1].isLowSurrogate() && start >= 2 && text[start - 2].isHighSurrogate())
            n = 2;
        const int b = charBytes(text.mid(start - n, n));
        // With 3 bytes, "a中b" gives "中b": b and 中 use 3, and a would make 4.
        if (used + b > bytes)
            break;
        used += b;
        start -= n;
    }
    return text.mid(start).toString();
}

QString DecodeUtf8OrGbk(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // Pure ASCII is valid UTF-8 and always takes this branch.
    if (!utf8.hasError())
        return text;
    return FromGbk(bytes);
}

QString TrimControl(QStringView text)
{
    qsizetype b = 0, e = text.size();
    // Codes 32 and below cover space, tab, CR, LF and NUL.
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b).toString();
}

} // namespace Platform
