// The shape of the sources: the core never reaches up into the forms, and every statement the
// program defines is in a list that the statement checks collect.

#include "StatementCatalogue.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// path relative to the source folder -> text, for every C++ file below it
QMap<QString, QString> sources(const QString &below)
{
    QMap<QString, QString> files;
    const QDir root(QStringLiteral(ARVIK_SRC_DIR));
    QDirIterator it(root.filePath(below), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.insert(root.relativeFilePath(path), QString::fromUtf8(f.readAll()));
    }
    return files;
}

QStringList includes(const QString &text)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[<\"]([^>\"]+)[>\"]"),
                                            QRegularExpression::MultilineOption);
    QStringList out;
    for (auto m = include.globalMatch(text); m.hasNext();)
        out << m.next().captured(1);
    return out;
}

} // namespace

class TestSources : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sourcesAreFound()
    {
        QVERIFY(sources(QStringLiteral("core")).size() > 10);
        QVERIFY(sources(QStringLiteral("widgets")).size() > 5);
    }

    // The core is the lower layer: it includes no form, no widget and no GUI header.
    void coreIncludesNothingAbove()
    {
        static const QRegularExpression gui(QStringLiteral(
            "^(widgets/|app/|ui_|Qt(Widgets|Gui|PrintSupport)/|Q(Widget|Application|GuiApplication|Dialog|MessageBox|"
            "Pixmap|Image|Painter|Printer|Screen|Font|Color|KeyEvent|DesktopServices)\\b)"));
        const auto files = sources(QStringLiteral("core"));
        for (auto it = files.begin(); it != files.end(); ++it)
            for (const QString &inc : includes(it.value()))
                QVERIFY2(!gui.match(inc).hasMatch(), qPrintable(it.key() + QStringLiteral(" includes ") + inc));
    }

    // The card-reader library stands on its own: it is loaded by the program, never linked to it.
    void cardLibraryIncludesNothingOfTheProgram()
    {
        const auto files = sources(QStringLiteral("cardreader"));
        for (auto it = files.begin(); it != files.end(); ++it)
            for (const QString &inc : includes(it.value()))
                QVERIFY2(!inc.startsWith(QLatin1String("core/")) && !inc.startsWith(QLatin1String("widgets/")),
                         qPrintable(it.key() + QStringLiteral(" includes ") + inc));
    }

    // A statement defined anywhere is named in a list that the checks collect, under its own name.
    void everyStatementIsListed()
    {
        static const QRegularExpression definition(QStringLiteral("\\bStatement\\s+(\\w+)\\s*\\{\\s*\"(\\w+)\""));
        QSet<QString> listed;
        for (const Statement *s : AllStatements())
            listed.insert(QLatin1String(s->name));
        int defined = 0;
        const auto files = sources(QString());
        for (auto it = files.begin(); it != files.end(); ++it) {
            for (auto m = definition.globalMatch(it.value()); m.hasNext();) {
                const auto match = m.next();
                ++defined;
                QCOMPARE(match.captured(2), match.captured(1));
                QVERIFY2(listed.contains(match.captured(1)),
                         qPrintable(it.key() + QStringLiteral(": ") + match.captured(1) +
                                    QStringLiteral(" is in no list of StatementCatalogue.h")));
            }
        }
        QCOMPARE(defined, int(listed.size()));
    }

    // Statements live in the catalogue headers, not as text inside the code.
    void noStatementTextOutsideTheCatalogue()
    {
        static const QRegularExpression sql(
            QStringLiteral("\"\\s*(select|update|insert|delete)\\s[^\"]*\\b(from|set|into)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        const auto files = sources(QString());
        for (auto it = files.begin(); it != files.end(); ++it) {
            // The dialect's probe of a fresh connection is the one statement of its own kind.
            if (it.key().endsWith(QLatin1String("Sql.h")) || it.key() == QLatin1String("core/db/ServerClock.h") ||
                it.key() == QLatin1String("core/db/Dialect.cpp"))
                continue;
            const auto m = sql.match(it.value());
            QVERIFY2(!m.hasMatch(), qPrintable(it.key() + QStringLiteral(": ") + m.captured(0)));
        }
    }
};

QTEST_GUILESS_MAIN(TestSources)

#include "tst_sources.moc"
