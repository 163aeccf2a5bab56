#pragma once
// The one thin helper over QSqlQuery: every query forward-only, every value bound, every
// failure a DbError. A query keeps its first row, which is all the system ever reads, and
// releases its result at once.

#include "db/Dialect.h"
#include "db/Statements.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

// The name of the single connection.
inline constexpr char ArvikDBName[] = "ArvikDB";

QSqlDatabase ArvikDB();
// The dialect of the open connection (set when the connection opens).
const Dialect &CurrentDialect();
void SetCurrentDialect(Dialect dialect);

// A NULL bound as a text parameter.
QVariant NullText();

class SqlQuery
{
public:
    explicit SqlQuery(QSqlDatabase db = ArvikDB());
    ~SqlQuery();
    SqlQuery(const SqlQuery &) = delete;
    SqlQuery &operator=(const SqlQuery &) = delete;

    // Runs a statement that returns rows and keeps its first row.
    void open(const Statement &statement, const QVariantList &values = {});
    // Runs a statement that returns no rows.
    void exec(const Statement &statement, const QVariantList &values = {});
    void close();

    // Whether a result is still pending on the connection (never, once open() returned).
    bool holdsResult() const { return m_query.isActive(); }
    // True when the statement returned no row.
    bool eof() const { return !m_hasRow; }

    // The column of the current row, NULL included.
    QVariant value(const char *column) const;
    bool isNull(const char *column) const;
    // Conversions that refuse a NULL (or a value of the wrong kind) with a DbError.
    QString text(const char *column) const;
    int integer(const char *column) const;
    double number(const char *column) const;
    QDateTime dateTime(const char *column) const;
    // Reads that ask the column itself: NULL gives '' or 0.
    QString textOrEmpty(const char *column) const;
    int integerOrZero(const char *column) const;

    // How many statements have been sent since the process started (for benchmarks).
    static qint64 statementsSent();

private:
    void run(const Statement &statement, const QVariantList &values);

    QSqlDatabase m_db;
    QSqlQuery m_query;
    QSqlRecord m_record; // the first row of the result, its columns looked up by name
    bool m_hasRow = false;
};

// Converts a value read from the database to a date-time (texts as SQLite gives them).
QDateTime ToDateTime(const QVariant &value, bool *ok = nullptr);
