/*
 * Runs the system's statements on the ArvikDB connection and turns their results into rows and
 * their failures into DbError. run binds the values to a statement from prepared(), which keeps
 * one QSqlQuery per Statement address until ConnectionOpened, ConnectionClosing or a failure drops
 * it. read copies the first row, or every row, into the SqlQuery and finishes the result at once.
 * A statement's column-name table is built from its first result that read() opens and is shared
 * by every query that reads that statement, and each typed accessor goes through value().
 */
#include "core/db/SqlQuery.h"

#include "core/db/DbError.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <unordered_map>

// Column names of one prepared statement's result, built in read() and shared read-only by the
// queries that open that statement.
struct SqlQuery::Columns
{
    // Lower-case name -> position: names compare without regard to letter case.
    QHash<QByteArray, int> index;
    QList<QByteArray> names; // lower-case, by position

    // Position of a column, or -1 when the result has no such column; letter case is ignored, so
    // "dDate" finds a column the driver names "ddate".
    int find(const char *column) const
    {
        // Columns are named by literals, so a name's address finds its position again without
        // hashing the name; the name is still compared, as an address may be reused.
        if (const auto known = byAddress.constFind(column);
            known != byAddress.cend() && qstricmp(column, names.at(known.value()).constData()) == 0)
            return known.value();
        // Only a name that is found is remembered by its address; a missing name is hashed again
        // at every call.
        const int position = findByName(column);
        if (position >= 0)
            byAddress.insert(column, position);
        return position;
    }

private:
    mutable QHash<const char *, int> byAddress; // one thread uses the connection

    int findByName(const char *column) const
    {
        // The name is lowered character by character into a stack buffer, so the look-up builds no
        // QString.
        char lower[128];
        qsizetype n = 0;
        for (; column[n] && n < qsizetype(sizeof lower); ++n)
            lower[n] = char(QChar::toLower(char16_t(uchar(column[n]))));
        // fromRawData wraps the buffer without copying, which holds only because the key is used
        // before the function returns.
        return index.value(QByteArray::fromRawData(lower, n), -1);
    }
};

namespace {

// A statement prepared on the connection, ready to be bound and run again.
struct Prepared
{
    QSqlQuery query;
    // Null until read() first opens this statement; exec() never fills it.
    std::shared_ptr<const SqlQuery::Columns> columns;
};

// What belongs to the open connection. There is one connection and one thread.
struct ConnectionState
{
    Dialect dialect;
    // Keyed by the Statement's address, so each constant is prepared once per connection, and two
    // constants with the same text are prepared separately.
    std::unordered_map<const Statement *, std::unique_ptr<Prepared>> prepared;
};

ConnectionState &state()
{
    static ConnectionState s;
    return s;
}

QString nullMessage(const char *column)
{
    return QStringLiteral("Could not convert variant of type (Null) into type for field '%1'")
        .arg(QLatin1String(column));
}

// Returns the kept statement or prepares it in the current dialect, forward-only because read()
// walks each result once. A closed connection or a rejected text raises DbError and leaves an
// empty slot, which the next call fills by preparing again.
Prepared &prepared(const Statement &statement)
{
    std::unique_ptr<Prepared> &slot = state().prepared[&statement];
    if (slot)
        return *slot;
    QSqlDatabase db = ArvikDB();
    if (!db.isOpen())
        throw DbError(QStringLiteral("Database ArvikDB is not connected"));
    auto p = std::make_unique<Prepared>();
    p->query = QSqlQuery(db);
    p->query.setForwardOnly(true);
    if (!p->query.prepare(CurrentDialect().render(QString::fromUtf8(statement.text))))
        throw DbError(p->query.lastError().text());
    slot = std::move(p);
    return *slot;
}

// A statement that failed is prepared afresh next time: the table it names may have changed.
[[noreturn]] void fail(const Statement &statement, const QSqlQuery &query)
{
    // The message is taken first: erase destroys the Prepared whose query holds it.
    const QString message = query.lastError().text();
    state().prepared.erase(&statement);
    throw DbError(message);
}

QSqlQuery &run(const Statement &statement, const QVariantList &values)
{
    Prepared &p = prepared(statement);
    // Values bind by position: the first to the first "?", and so on.
    for (int i = 0; i < values.size(); ++i)
        p.query.bindValue(i, values.at(i));
    if (!p.query.exec())
        fail(statement, p.query);
    return p.query;
}

} // namespace

QSqlDatabase ArvikDB()
{
    // false: the named connection is fetched without being opened; prepared() checks isOpen
    // itself.
    return QSqlDatabase::database(QLatin1String(ArvikDBName), false);
}

const Dialect &CurrentDialect()
{
    return state().dialect;
}

void ConnectionOpened(Dialect dialect)
{
    // Statements prepared on the previous connection are dropped, so none of them runs on a
    // connection it was not prepared on.
    state().prepared.clear();
    state().dialect = dialect;
}

void ConnectionClosing()
{
    state().prepared.clear();
}

QVariant NullText()
{
    // A null QVariant typed as QString, so the value is bound as a text NULL.
    return QVariant(QMetaType::fromType<QString>());
}

void SqlQuery::open(const Statement &statement, const QVariantList &values)
{
    read(statement, values, false);
}

void SqlQuery::openAll(const Statement &statement, const QVariantList &values)
{
    read(statement, values, true);
}

void SqlQuery::read(const Statement &statement, const QVariantList &values, bool everyRow)
{
    // The previous result is forgotten first, so a failure below leaves this query at eof.
    close();
    QSqlQuery &query = run(statement, values);
    // run() has just put this statement in the map, so at() finds it.
    Prepared &p = *state().prepared.at(&statement);
    // Names are read from the statement's first result that has to be read and reused for every
    // later one.
    if (!p.columns) {
        auto columns = std::make_shared<Columns>();
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i) {
            // Lowered as find() lowers the name it looks for: a column "dDate" is kept as "ddate"
            // at its position.
            columns->names.append(record.fieldName(i).toLower().toLatin1());
            columns->index.insert(columns->names.last(), i);
        }
        p.columns = std::move(columns);
    }
    const int count = int(p.columns->names.size());
    const auto rowOf = [&query, count] {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.append(query.value(i));
        return row;
    };
    m_hasRow = query.next();
    // No row means either an empty result or a fetch error; only the error raises.
    if (!m_hasRow && query.lastError().isValid())
        fail(statement, query);
    if (m_hasRow) {
        m_row = rowOf();
        // The column table is set only with a row, as value() uses it only then.
        m_columns = p.columns;
        if (everyRow) {
            while (query.next())
                m_later.append(rowOf());
            if (query.lastError().isValid()) {
                // The rows already collected are dropped, so the query is at eof when the error
                // leaves.
                close();
                fail(statement, query);
            }
        }
    }
    // The rows are copied, so the result is released now and the next statement can run on the
    // connection.
    query.finish();
}

bool SqlQuery::next()
{
    // After openAll m_later holds the rows after the first; after open() it is empty, so the first
    // next() reaches eof.
    if (m_nextLater < m_later.size()) {
        // Each kept row is moved out, so it is handed out once.
        m_row = std::move(m_later[m_nextLater++]);
        return true;
    }
    m_row.clear();
    m_hasRow = false;
    return false;
}

int SqlQuery::exec(const Statement &statement, const QVariantList &values)
{
    close();
    QSqlQuery &query = run(statement, values);
    // Qt's numRowsAffected gives -1 when the driver cannot tell.
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
}

void SqlQuery::close()
{
    m_row.clear();
    m_later.clear();
    m_nextLater = 0;
    m_columns.reset();
    m_hasRow = false;
}

QVariant SqlQuery::value(const char *column) const
{
    // A read at eof or after close raises rather than return an old value.
    if (!m_hasRow)
        throw DbError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    const int i = m_columns->find(column);
    if (i < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(QLatin1String(column)));
    return m_row.at(i);
}

bool SqlQuery::isNull(const char *column) const
{
    return value(column).isNull();
}

QString SqlQuery::text(const char *column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        throw DbError(nullMessage(column));
    // A typed date-time is written as "yyyy-MM-dd HH:mm:ss", the text form that parseDateTimeText
    // reads.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

int SqlQuery::integer(const char *column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        throw DbError(nullMessage(column));
    bool ok = false;
    int n = v.toInt(&ok);
    if (!ok) {
        // A text that toInt refuses is tried as a decimal number and kept only when it has no
        // fraction: "12.0" gives 12, while "12.5" and "abc" raise.
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && d == double(int(d)))
            n = int(d);
        else
            throw DbError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    }
    return n;
}

double SqlQuery::number(const char *column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        throw DbError(nullMessage(column));
    bool ok = false;
    // A Double is taken as it is; any other value goes through its trimmed text, so " 3.5 " gives
    // 3.5.
    const double d = v.typeId() == QMetaType::Double ? v.toDouble(&ok) : v.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    return d;
}

QDateTime SqlQuery::dateTime(const char *column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        throw DbError(nullMessage(column));
    bool ok = false;
    const QDateTime t = ToDateTime(v, &ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid date and time").arg(v.toString()));
    return t;
}

QString SqlQuery::textOrEmpty(const char *column) const
{
    const QVariant v = value(column);
    // The column is read once to test for NULL; text() then reads it again and raises only when it
    // cannot convert the value.
    return v.isNull() ? QString() : text(column);
}

int SqlQuery::integerOrZero(const char *column) const
{
    const QVariant v = value(column);
    // As textOrEmpty: NULL gives 0, and a value that is not a whole number still raises.
    return v.isNull() ? 0 : integer(column);
}

namespace {

// Reads `count` digits at `pos`; -1 when one of them is not a digit.
int digits(QStringView s, qsizetype pos, int count)
{
    // A text too short for the digits counts as non-digits, which also keeps the reads below
    // inside the text.
    if (pos + count > s.size())
        return -1;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        // Example: "0930" read at 0 with a count of 4 gives 930.
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The parts of a text in the forms the two dialects give: "yyyy-MM-dd", optionally followed by
// " HH:mm", ":ss" and a fraction (' ' or 'T' between). Both parts are invalid when the text is not
// one of these forms.
struct DateTimeParts
{
    QDate date;
    QTime time;
};

DateTimeParts parseDateTimeText(QStringView s)
{
    // Fixed positions: year at 0, '-' at 4, month at 5, '-' at 7, day at 8. A text shorter than
    // ten characters fails digits() first, so s[4] and s[7] are never read past its end.
    const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    if (year < 0 || month < 0 || day < 0 || s[4] != u'-' || s[7] != u'-')
        return {};
    // QDate refuses impossible dates, such as month 13 or day 31 of a 30-day month.
    const QDate date(year, month, day);
    if (!date.isValid())
        return {};
    if (s.size() == 10)
        return {date, QTime(0, 0)};
    // A time needs at least "HH:mm" after the separator, 16 characters in all; a text of 11 to 15
    // characters is refused.
    if (s.size() < 16 || (s[10] != u' ' && s[10] != u'T') || s[13] != u':')
        return {};
    // A non-digit hour or minute gives -1, which the QTime below refuses, so both parts come back
    // invalid.
    const int hour = digits(s, 11, 2), minute = digits(s, 14, 2);
    int second = 0, msec = 0;
    if (s.size() > 16) {
        if (s[16] != u':' || (second = digits(s, 17, 2)) < 0)
            return {};
        if (s.size() > 19) {
            // A '.' with no digits after it is refused.
            if (s[19] != u'.' || s.size() == 20)
                return {};
            // Fractions of any length; milliseconds are kept.
            int scale = 100;
            // The scale goes 100, 10, 1, then 0, so ".5" gives 500 ms and ".123456" gives 123 ms;
            // later digits add nothing but must still be digits.
            for (qsizetype i = 20; i < s.size(); ++i, scale /= 10) {
                const char16_t c = s[i].unicode();
                if (c < u'0' || c > u'9')
                    return {};
                msec += (c - u'0') * scale;
            }
        }
    }
    const QTime time(hour, minute, second, msec);
    return time.isValid() ? DateTimeParts{date, time} : DateTimeParts{};
}

bool isTyped(const QVariant &value)
{
    // Values the driver already typed as dates; every other value, text included, goes through
    // parseDateTimeText.
    return value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate;
}

} // namespace

QDateTime ToDateTime(const QVariant &value, bool *ok)
{
    if (ok)
        *ok = false;
    if (value.isNull())
        return {};
    QDateTime t;
    if (isTyped(value)) {
        t = value.toDateTime();
    } else {
        // Spaces around the text are ignored; a text in none of the forms leaves t invalid and ok
        // false.
        const DateTimeParts parts = parseDateTimeText(QStringView(value.toString()).trimmed());
        if (parts.date.isValid())
            t = QDateTime(parts.date, parts.time);
    }
    if (ok)
        *ok = t.isValid();
    return t;
}

QDate ToDate(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (isTyped(value))
        return value.toDate();
    // Only the date is returned, but the time part is still checked: a text with a malformed time
    // gives an invalid date.
    return parseDateTimeText(QStringView(value.toString()).trimmed()).date;
}
