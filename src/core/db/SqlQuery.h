#pragma once
// The one thin helper over QSqlQuery: every value bound, every failure a DbError.
//
// A query names no connection of its own: it runs on "ArvikDB" as that connection stands when
// the statement runs. Each statement is prepared once per connection and re-used. A query keeps
// the first row of its result, which is all the system mostly reads, or on request every row,
// and finishes the result at once, so that the next statement may run while the rows are still
// being read (SQL Server serves one pending result per connection).

#include "core/db/Dialect.h"
#include "core/db/Statements.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QVariant>

#include <memory>

// The name of the single connection.
inline constexpr char ArvikDBName[] = "ArvikDB";

QSqlDatabase ArvikDB();
// The dialect of the open connection.
const Dialect &CurrentDialect();

// Called by the owner of the connection: after it opened (the dialect it speaks) and before it
// closes. Prepared statements belong to one connection and are dropped with it.
void ConnectionOpened(Dialect dialect);
void ConnectionClosing();

// A NULL bound as a text parameter.
QVariant NullText();

class SqlQuery
{
public:
    SqlQuery() = default;
    SqlQuery(const SqlQuery &) = delete;
    SqlQuery &operator=(const SqlQuery &) = delete;

    // Runs a statement that returns rows and keeps its first row.
    void open(const Statement &statement, const QVariantList &values = {});
    // Runs a statement that returns rows and keeps every row; the first is the current one.
    void openAll(const Statement &statement, const QVariantList &values = {});
    // Moves to the next kept row; false, and eof(), after the last.
    bool next();
    // Runs a statement that returns no rows; returns how many rows it changed.
    int exec(const Statement &statement, const QVariantList &values = {});
    // Forgets the row.
    void close();

    // True when the statement returned no row (or next() went past the last).
    bool eof() const { return !m_hasRow; }

    // The column of the row, NULL included.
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

    struct Columns;

private:
    void read(const Statement &statement, const QVariantList &values, bool everyRow);

    std::shared_ptr<const Columns> m_columns; // names of the row's columns, found once per statement
    QVariantList m_row;                       // the current row
    QList<QVariantList> m_later;              // the rows after it, kept by openAll
    qsizetype m_nextLater = 0;
    bool m_hasRow = false;
};

// Converts a value read from the database to a date-time: a typed value as it is, a text in the
// forms the two dialects give ("yyyy-MM-dd HH:mm:ss" with or without fractions, or a date alone).
QDateTime ToDateTime(const QVariant &value, bool *ok = nullptr);
// The date of such a value (invalid for NULL or a text in none of those forms). A date is read
// as it stands: no local date-time is made for it, which would cost a time-zone look-up and does
// not exist at midnight where the clocks go forward then.
QDate ToDate(const QVariant &value);
