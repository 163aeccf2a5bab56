// Every statement of the catalogue works on the SQLite schema, and its SQL Server form
// parses as T-SQL.

#include "StatementCatalogue.h"
#include "core/db/Dialect.h"
#include "fixture/TestEnv.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestStatements : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The tests only read the schema and render statements, so one reset serves them all.
    void initTestCase() { TestEnv::instance().reset(); }

    void catalogueIsNotEmptyAndNamesAreUnique()
    {
        QSet<QString> names;
        // A duplicate name would make two statements write the same file in
        // everySqlServerFormParsesAsTsql, one overwriting the other.
        for (const Statement *s : AllStatements()) {
            QVERIFY2(!names.contains(QLatin1String(s->name)), s->name);
            names.insert(QLatin1String(s->name));
        }
        QVERIFY(!names.isEmpty());
    }

    void everyStatementPreparesOnTheSqliteSchema()
    {
        // A separately named connection leaves the default one untouched.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare-check"));
        db.setDatabaseName(TestEnv::instance().databaseFile());
        QVERIFY(db.open());
        const Dialect sqlite(Dialect::Sqlite);
        for (const Statement *s : AllStatements()) {
            QSqlQuery q(db);
            const QString sql = sqlite.render(QString::fromUtf8(s->text));
            // Any '{' left after rendering fails the statement before it is prepared.
            QVERIFY2(!sql.contains(QLatin1Char('{')), qPrintable(sql));
            // Preparing, not executing, checks each statement against the schema without changing
            // any data.
            QVERIFY2(q.prepare(sql),
                     qPrintable(QStringLiteral("%1: %2\n%3").arg(QLatin1String(s->name), q.lastError().text(), sql)));
        }
        db.close();
    }

    void everySqlServerFormParsesAsTsql()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlfluff")).isEmpty())
            QSKIP("sqlfluff is not installed");
        QTemporaryDir dir;
        const Dialect mssql(Dialect::SqlServer);
        QStringList files;
        for (const Statement *s : AllStatements()) {
            QString sql = mssql.render(QString::fromUtf8(s->text));
            int n = 0;
            QString numbered;
            // Each '?' becomes @p1, @p2 and so on in order, so "a = ? and b = ?" becomes "a = @p1
            // and b = @p2", which the T-SQL parser reads as variables.
            for (const QChar c : sql)
                numbered += c == QLatin1Char('?') ? QStringLiteral("@p%1").arg(++n) : QString(c);
            const QString file = dir.filePath(QLatin1String(s->name) + QStringLiteral(".sql"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(numbered.toUtf8() + "\n");
            files << file;
        }
        // One sqlfluff run covers the whole folder, one file per statement.
        parsesAsTsql(dir.path());
    }

    void sqlServerSchemaParsesAsTsql()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlfluff")).isEmpty())
            QSKIP("sqlfluff is not installed");
        parsesAsTsql(QStringLiteral(ARVIK_SOURCE_DIR "/db/schema-mssql.sql"));
    }

private:
    // sqlfluff's T-SQL parser takes every statement of a file, or of every file in a folder.
    static void parsesAsTsql(const QString &path)
    {
        QProcess p;
        p.start(QStandardPaths::findExecutable(QStringLiteral("sqlfluff")),
                QStringList{QStringLiteral("parse"), QStringLiteral("--dialect"), QStringLiteral("tsql"), path});
        // Allows up to five minutes for the parse.
        QVERIFY(p.waitForFinished(300000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        // The output is checked for "unparsable" as well as the exit code; both must pass.
        QVERIFY2(!out.contains(QLatin1String("unparsable"), Qt::CaseInsensitive), qPrintable(out));
        QVERIFY2(p.exitCode() == 0, qPrintable(out));
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QCoreApplication app(argc, argv);
    TestStatements t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_statements.moc"
