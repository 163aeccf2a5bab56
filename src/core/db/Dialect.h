#pragma once
// The two things that differ between SQL Server and SQLite in this system's statements:
// the first-row limit and the server clock. A statement's text marks them with
// {top1} (after "select "), {limit1} (at its end) and {now}.

#include <QString>

class QSqlDatabase;

class Dialect
{
public:
    enum Kind { SqlServer, Sqlite };

    explicit Dialect(Kind kind = Sqlite) : m_kind(kind) {}
    // Asks the connected ODBC driver for its DBMS name.
    static Dialect detect(const QSqlDatabase &db);

    Kind kind() const { return m_kind; }
    QString render(const QString &statement) const;
    // The statement that proves the database really answers (an SQLite file that is not a
    // database opens fine and fails only at its first read).
    QString probeStatement() const;

private:
    Kind m_kind;
};
