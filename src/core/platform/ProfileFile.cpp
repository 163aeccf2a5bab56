/*
 * Scans an INI-style file line by line for the first matching key of the requested section, after
 * decoding the file as UTF-8 or GBK.
 */
#include "core/platform/ProfileFile.h"

#include "core/platform/Gbk.h"

#include <QFile>

namespace Platform {

namespace {
QString trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == QLatin1Char(' ') || s[b] == QLatin1Char('\t')))
        ++b;
    while (e > b && (s[e - 1] == QLatin1Char(' ') || s[e - 1] == QLatin1Char('\t')))
        --e;
    return s.mid(b, e - b).toString();
}
} // namespace

QString ReadProfileString(const QString &fileName, const QString &section, const QString &key,
                          const QString &defaultValue)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return defaultValue;
    const QString text = DecodeUtf8OrGbk(f.readAll());
    bool inSection = false;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = trimBlanks(line);
        // A header without ']' takes the rest of the line as its name; lines before any header
        // belong to no section and are never matched.
        if (t.startsWith(QLatin1Char('['))) {
            const qsizetype close = t.indexOf(QLatin1Char(']'));
            const QString name = trimBlanks(QStringView(t).mid(1, close < 0 ? -1 : close - 1));
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        // Lines starting with ';' are skipped as comments, and lines without '=' are skipped too.
        if (!inSection || t.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (trimBlanks(QStringView(t).left(eq)).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = trimBlanks(QStringView(t).mid(eq + 1));
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // The first matching key wins, even when the section appears again later. Quotes are
        // removed only when both ends match: "a b" in quotes gives a b, while a value that opens
        // with " and closes with ' stays as it is.
        return value;
    }
    return defaultValue;
}

} // namespace Platform
