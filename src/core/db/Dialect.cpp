/*
 * Picks the SQL dialect of the open connection and applies it to statement text. detect asks an
 * ODBC connection handle for its DBMS name and falls back to SQLite for anything else; render
 * rewrites the dialect marks; probeStatement gives the first read that shows the database answers.
 */
#include "core/db/Dialect.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

Dialect Dialect::detect(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return Dialect(Sqlite);
    const QVariant handle = db.driver()->handle();
    // Only a driver that hands out an ODBC handle under this type name is asked; any other driver,
    // SQLite's included, falls through to Sqlite.
    if (handle.isValid() && qstrcmp(handle.typeName(), "SQLHANDLE") == 0) {
        SQLHANDLE hdbc = *static_cast<SQLHANDLE const *>(handle.data());
        if (hdbc) {
            SQLCHAR name[256] = {0};
            SQLSMALLINT len = 0;
            if (SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_DBMS_NAME, name, sizeof(name), &len))) {
                const QString dbms = QString::fromLatin1(reinterpret_cast<const char *>(name));
                if (dbms.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
                    return Dialect(SqlServer);
            }
        }
    }
    return Dialect(Sqlite);
}

QString Dialect::render(const QString &statement) const
{
    QString sql = statement;
    // Example: "select {top1}name from t{limit1}" becomes "select top 1 name from t" on SQL Server
    // and "select name from t limit 1" on SQLite.
    sql.replace(QLatin1String("{now}"),
                m_kind == SqlServer ? QStringLiteral("getdate()") : QStringLiteral("datetime('now','localtime')"));
    sql.replace(QLatin1String("{top1}"), m_kind == SqlServer ? QStringLiteral("top 1 ") : QString());
    sql.replace(QLatin1String("{limit1}"), m_kind == SqlServer ? QString() : QStringLiteral(" limit 1"));
    return sql;
}

QString Dialect::probeStatement() const
{
    return m_kind == SqlServer ? QStringLiteral("select 1") : QStringLiteral("select count(*) from sqlite_master");
}
