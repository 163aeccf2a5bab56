/*
 * Runs catalogue statements on the ArvikDB connection and keeps one row of the result. run()
 * renders a statement's text through the current dialect, prepares it on a fresh forward-only
 * QSqlQuery, binds the values by position and executes it, turning every failure into a DbError.
 * open() then copies the first row into m_record and finishes the query, while exec() only
 * finishes it. Every reader goes through value(), which needs that kept row and a known column
 * name. The dialect and the statement counter are file-wide and shared by every SqlQuery.
 */
#include "db/SqlQuery.h"

#include "db/DbError.h"

#include <QSqlError>

namespace {
Dialect g_dialect;
// Counted just before exec(), so a statement that fails to execute still counts, while one refused
// by prepare() does not.
qint64 g_sent = 0;

QString nullMessage(const char *column)
{
    return QStringLiteral("Could not convert variant of type (Null) into type for field '%1'")
        .arg(QLatin1String(column));
}
} // namespace

QSqlDatabase ArvikDB()
{
    // Passing false looks up the named connection without opening it; run() refuses it with a
    // DbError while it is closed.
    return QSqlDatabase::database(QLatin1String(ArvikDBName), false);
}

const Dialect &CurrentDialect()
{
    return g_dialect;
}

void SetCurrentDialect(Dialect dialect)
{
    g_dialect = dialect;
}

QVariant NullText()
{
    // A null value that still carries the QString type, so the parameter is bound as a NULL of
    // text type rather than as an untyped null.
    return QVariant(QMetaType::fromType<QString>());
}

SqlQuery::SqlQuery(QSqlDatabase db) : m_db(std::move(db)), m_query(m_db)
{
    m_query.setForwardOnly(true);
}

SqlQuery::~SqlQuery()
{
    m_query.finish();
}

void SqlQuery::run(const Statement &statement, const QVariantList &values)
{
    // Dropping the previous row first means that a run which throws leaves eof() true and every
    // read throwing, instead of showing the old row.
    close();
    if (!m_db.isOpen())
        throw DbError(QStringLiteral("Database ArvikDB is not connected"));
    const QString sql = CurrentDialect().render(QString::fromUtf8(statement.text));
    m_query = QSqlQuery(m_db);
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        throw DbError(m_query.lastError().text());
    // Values bind by position: the first value goes to the first "?" mark.
    for (const QVariant &v : values)
        m_query.addBindValue(v);
    ++g_sent;
    if (!m_query.exec())
        throw DbError(m_query.lastError().text());
}

void SqlQuery::open(const Statement &statement, const QVariantList &values)
{
    run(statement, values);
    m_hasRow = m_query.next();
    // next() returns false both for an empty result and for a fetch error; only the error sets
    // lastError().
    if (!m_hasRow && m_query.lastError().isValid())
        throw DbError(m_query.lastError().text());
    // Only the first row is ever used: keep it and let the connection go, so that the next
    // statement may run while this row is still being read (SQL Server serves one result at
    // a time on a connection).
    m_record = m_hasRow ? m_query.record() : QSqlRecord();
    m_query.finish();
}

void SqlQuery::exec(const Statement &statement, const QVariantList &values)
{
    run(statement, values);
    m_query.finish();
}

void SqlQuery::close()
{
    m_query.finish();
    m_record.clear();
    m_hasRow = false;
}

QVariant SqlQuery::value(const char *column) const
{
    if (!m_hasRow)
        throw DbError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    const int i = m_record.indexOf(QLatin1String(column));
    if (i < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(QLatin1String(column)));
    return m_record.value(i);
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
    // Date-times come out in one fixed pattern, whatever text form the driver would give them.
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
        // For values that toInt refuses, the trimmed text must be a whole number: "12.0" gives 12,
        // while "12.5" throws.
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
    // Every type goes through its text, so the text " 3.5 " and a numeric 3.5 both give 3.5.
    const double d = v.toString().trimmed().toDouble(&ok);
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
    // NULL gives an empty string; any other value goes through text(), which looks the column up
    // again and formats it the same way.
    return v.isNull() ? QString() : text(column);
}

int SqlQuery::integerOrZero(const char *column) const
{
    const QVariant v = value(column);
    // NULL gives 0; any other value is read again by integer(), so a non-numeric value still
    // throws.
    return v.isNull() ? 0 : integer(column);
}

qint64 SqlQuery::statementsSent()
{
    return g_sent;
}

QDateTime ToDateTime(const QVariant &value, bool *ok)
{
    // ok starts false, so every return below except the two successful ones reports failure.
    if (ok)
        *ok = false;
    if (value.isNull())
        return {};
    // Values that the driver already typed as dates are taken as they are; only other values are
    // parsed as text.
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
        if (ok)
            *ok = true;
        return value.toDateTime();
    }
    const QString s = value.toString().trimmed();
    // The patterns are tried in this order and the first one that gives a valid QDateTime wins: a
    // text holding only a date fails the first four and matches the last.
    static const char *const formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd HH:mm", "yyyy-MM-dd"};
    for (const char *f : formats) {
        const QDateTime t = QDateTime::fromString(s, QLatin1String(f));
        if (t.isValid()) {
            if (ok)
                *ok = true;
            return t;
        }
    }
    return {};
}
