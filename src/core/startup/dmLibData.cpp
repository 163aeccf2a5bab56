/*
 * Opens and closes the single ODBC connection named ArvikDB for the data module TLibDM. The
 * constructor reads the data source name and the enciphered login from the machine-wide key. It
 * then runs the caller's events around connectDatabase, and on any exception it tears the
 * connection down again before rethrowing. The global LibDM points at the module in use and is
 * cleared when that module is destroyed.
 */
#include "core/startup/dmLibData.h"

#include "core/db/DbError.h"
#include "core/db/SqlQuery.h"
#include "core/platform/Gbk.h"
#include "core/platform/Registry.h"
#include "core/startup/unGlobal.h"

#include <QSqlError>
#include <QSqlQuery>

TLibDM *LibDM = nullptr;

namespace {

QString paramValue(const QStringList &params, const QString &name)
{
    // Matching is by exact prefix, letter case included, and the first matching line wins.
    const QString prefix = name + QLatin1Char('=');
    for (const QString &line : params)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}

} // namespace

bool IsDataSourceName(const QString &name)
{
    // Data source names never hold these characters.
    static const QString forbidden = QStringLiteral("[]{}(),;?*=!@\\");
    for (const QChar c : name)
        if (forbidden.contains(c))
            return false;
    return true;
}

TLibDM::TLibDM(const Events &events, QObject *parent) : QObject(parent)
{
    try {
        ArvikDBBeforeConnect();
        if (events.beforeOpen)
            events.beforeOpen();
        connectDatabase();
        if (events.afterOpen)
            events.afterOpen();
        ArvikDBAfterConnect();
    } catch (...) {
        // discard removes a half-made connection, so a failed constructor leaves no ArvikDB
        // registered.
        discard();
        throw;
    }
}

TLibDM::~TLibDM()
{
    discard();
    if (LibDM == this)
        LibDM = nullptr;
}

void TLibDM::discard()
{
    if (QSqlDatabase::contains(QLatin1String(ArvikDBName))) {
        ConnectionClosing();
        {
            // The handle lives in its own block so that it is gone before removeDatabase, which
            // otherwise reports the connection as still in use.
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(ArvikDBName), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(ArvikDBName));
    }
}

void TLibDM::ArvikDBBeforeConnect()
{
    const Platform::RegistryKey key = Platform::ArvikMachineKey();
    // Without a key the member defaults stay: ArvikODBC, login sa and an empty password. A stored
    // value that fails to decipher becomes an empty login or password.
    if (key.exists()) {
        m_aliasName = Platform::TrimControl(key.readString(QStringLiteral("ODBCNAME")));
        m_params.clear();
        m_params << QStringLiteral("USER NAME=") +
                        DeSecrectStr(Platform::TrimControl(key.readString(QStringLiteral("USERNAME"))));
        m_params << QStringLiteral("PASSWORD=") +
                        DeSecrectStr(Platform::TrimControl(key.readString(QStringLiteral("PASSWORD"))));
    }
    ShareMsg = WaitText;
}

void TLibDM::connectDatabase()
{
    // A leftover connection of the same name is closed and removed first, so addDatabase starts
    // from a fresh one.
    if (QSqlDatabase::contains(QLatin1String(ArvikDBName))) {
        ConnectionClosing();
        QSqlDatabase::removeDatabase(QLatin1String(ArvikDBName));
    }
    // An empty name would let the ODBC manager fall back to a default data source.
    if (m_aliasName.isEmpty())
        throw DbError(QStringLiteral("No data source name is set"));
    if (!IsDataSourceName(m_aliasName))
        throw DbError(QStringLiteral("'%1' is not a data source name").arg(m_aliasName));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QLatin1String(ArvikDBName));
    db.setDatabaseName(m_aliasName);
    db.setUserName(paramValue(m_params, QStringLiteral("USER NAME")));
    db.setPassword(paramValue(m_params, QStringLiteral("PASSWORD")));
    if (!db.open())
        throw DbError(db.lastError().text());
    const Dialect dialect = Dialect::detect(db);
    ConnectionOpened(dialect);
    // An SQLite file that is not a database opens fine; its first read fails.
    QSqlQuery probe(db);
    probe.setForwardOnly(true);
    // The probe statement comes from the detected dialect; if it fails, the connection is rejected
    // even though ConnectionOpened has already run.
    if (!probe.exec(dialect.probeStatement()))
        throw DbError(probe.lastError().text());
    probe.finish();
}

void TLibDM::ArvikDBAfterConnect()
{
    ShareMsg = QStringLiteral("OK");
}
