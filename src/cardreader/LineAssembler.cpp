#include "LineAssembler.h"

namespace KvYkt {

namespace {

bool isPrintable(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u <= 0x7e;
}

} // namespace

void LineAssembler::feed(QByteArrayView bytes, qint64 nowMs)
{
    for (const char c : bytes) {
        if (c == '\r' || c == '\n') {
            endLine(nowMs);
            continue;
        }
        if (m_discarding)
            continue;
        if (!isPrintable(c) || m_line.size() >= MaxLineLength) {
            m_line.clear();
            m_discarding = true;
            continue;
        }
        m_line.append(c);
    }
}

void LineAssembler::endLine(qint64 nowMs)
{
    // Padding spaces some readers add are not part of the number; a blank line is no
    // number (a CRLF ending is a CR line end followed by an empty LF line).
    const QByteArray number = m_line.trimmed();
    if (!m_discarding && !number.isEmpty()) {
        m_latest = number;
        m_latestAt = nowMs;
    }
    m_line.clear();
    m_discarding = false;
}

QByteArray LineAssembler::takeNumber()
{
    QByteArray number;
    number.swap(m_latest);
    return number;
}

void LineAssembler::expire(qint64 nowMs)
{
    if (nowMs - m_latestAt > HoldMs)
        m_latest.clear();
}

void LineAssembler::reset()
{
    m_line.clear();
    m_discarding = false;
    m_latest.clear();
}

} // namespace KvYkt
