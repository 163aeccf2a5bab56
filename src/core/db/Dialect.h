#pragma once
// What differs between SQL Server and SQLite in this system's statements: the first-row
// limit and the server clock, which a statement's text marks with {top1} (after "select "),
// {limit1} (at its end) and {now}; and the statement that proves the database answers.

#include <QString>

class QSqlDatabase;

class Dialect
{
public:
    enum Kind { SqlServer, Sqlite };

    explicit Dialect(Kind kind = Sqlite) : m_kind(kind) {}
    // Asks the connected ODBC driver for its DBMS name.
    static Dialect detect(const QSqlDatabase &db);

    QString render(const QString &statement) const;
    // The statement that proves the database really answers (an SQLite file that is not a
    // database opens fine and fails only at its first read).
    QString probeStatement() const;

private:
    Kind m_kind;
};
