#pragma once
// Turns the reader's byte stream into card numbers.
//
// The reader sends each number as printable ASCII ended by CR, LF or CRLF. Serial lines
// pick up noise (a reader powering up, a loose plug), so anything doubtful is dropped
// rather than guessed at: a line with a non-printable byte or longer than MaxLineLength
// is discarded up to its end. Bytes after the last line end are kept for the next feed.

#include <QByteArray>
#include <QByteArrayView>

namespace KvYkt {

class LineAssembler final
{
public:
    static constexpr qsizetype MaxLineLength = 64;
    // How long a swiped card counts as being at the reader. A number older than that when
    // it is asked for was meant for a moment that has passed (the kiosk was busy with a box
    // or another field meanwhile), and whoever swiped it may have gone.
    static constexpr qint64 HoldMs = 5000;

    // Bytes as they arrived, at a time in milliseconds on a steady clock: a number counts
    // from the time its line ended.
    void feed(QByteArrayView bytes, qint64 nowMs);

    // The latest complete number since the last take; an earlier one that was never
    // taken is superseded (the person at the kiosk is the one who swiped last).
    bool hasNumber() const { return !m_latest.isEmpty(); }
    QByteArray peekNumber() const { return m_latest; }
    QByteArray takeNumber();
    // Forgets a number that has been waiting for longer than HoldMs.
    void expire(qint64 nowMs);

    // Forgets the partial line and any number not yet taken.
    void reset();

private:
    void endLine(qint64 nowMs);

    QByteArray m_line;
    bool m_discarding = false;
    QByteArray m_latest;
    qint64 m_latestAt = 0;
};

} // namespace KvYkt
