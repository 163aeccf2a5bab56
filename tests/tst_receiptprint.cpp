// The printed receipt: the slips painted into a real PDF by the same code that prints them, read
// back with pdftotext (text and position of every item, paper size, pages), and the printer
// missing or failing.

#include "core/terminal/Receipt.h"
#include "fixture/TestEnv.h"
#include "widgets/startup/FormSupport.h"
#include "widgets/terminal/rptPinTiao.h"

#include <QApplication>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr double MmPerPoint = 25.4 / 72;
constexpr double Tolerance = 0.5; // mm

struct Word
{
    QString text;
    double xMin, yMin, xMax; // mm from the page's top-left corner
};

struct Page
{
    double width, height; // mm
    QList<Word> words;
};

// The PDF's text may name a compatibility character for an ideograph that shares its glyph
// (a Kangxi radical for 子); texts are compared in compatibility form on both sides.
QString comparable(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC);
}

QString tool(const char *name)
{
    const QString path = QStandardPaths::findExecutable(QLatin1String(name));
    if (path.isEmpty())
        qFatal("%s (poppler-utils) is needed by this test", name);
    return path;
}

QString run(const char *name, const QStringList &arguments)
{
    QProcess p;
    p.start(tool(name), arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("%s failed: %s", name, p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<Page> readPdf(const QString &file)
{
    QXmlStreamReader xml(run("pdftotext", {QStringLiteral("-bbox"), file, QStringLiteral("-")}));
    QList<Page> pages;
    const auto mm = [&xml](const char *attribute) {
        return xml.attributes().value(QLatin1String(attribute)).toDouble() * MmPerPoint;
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            pages.append({mm("width"), mm("height"), {}});
        } else if (xml.name() == u"word") {
            Word w{QString(), mm("xMin"), mm("yMin"), mm("xMax")};
            w.text = comparable(xml.readElementText());
            pages.last().words.append(w);
        }
    }
    if (xml.hasError())
        qFatal("pdftotext gave no document: %s", qPrintable(xml.errorString()));
    return pages;
}

// Where a text printed on a page: its words side by side on one line, left to right.
struct Found
{
    bool found = false;
    double left = 0, right = 0, top = 0;
};

Found find(const Page &page, const QString &text)
{
    const QStringList tokens = comparable(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const Word &first : page.words) {
        if (first.text != tokens.first())
            continue;
        Found f{true, first.xMin, first.xMax, first.yMin};
        for (qsizetype i = 1; i < tokens.size() && f.found; ++i) {
            f.found = false;
            for (const Word &w : page.words) {
                if (w.text == tokens.at(i) && qAbs(w.yMin - first.yMin) < 0.2 && w.xMin >= f.right &&
                    w.xMin - f.right < 3) {
                    f.found = true;
                    f.right = w.xMax;
                    break;
                }
            }
        }
        if (f.found)
            return f;
    }
    return {};
}

QStringList texts(const Page &page)
{
    QStringList out;
    for (const Word &w : page.words)
        out << w.text;
    return out;
}

enum Edge { LeftEdge, RightEdge };

// An item as it must stand on the paper: its text, which edge is fixed, and where (mm from the
// paper's corner, margins included).
struct Placed
{
    QString text;
    Edge edge;
    double x, top;
};

void checkPlaced(const Page &page, const QList<Placed> &items)
{
    for (const Placed &p : items) {
        const Found f = find(page, p.text);
        QVERIFY2(f.found, qPrintable(p.text + QStringLiteral(" not among: ") + texts(page).join(u'|')));
        const double x = p.edge == LeftEdge ? f.left : f.right;
        QVERIFY2(qAbs(x - p.x) <= Tolerance,
                 qPrintable(QStringLiteral("%1: edge at %2 mm, expected %3 mm").arg(p.text).arg(x).arg(p.x)));
        QVERIFY2(qAbs(f.top - p.top) <= Tolerance,
                 qPrintable(QStringLiteral("%1: top at %2 mm, expected %3 mm").arg(p.text).arg(f.top).arg(p.top)));
    }
}

void checkPaper(const QList<Page> &pages)
{
    for (const Page &page : pages) {
        QVERIFY2(qAbs(page.width - 70) <= Tolerance, qPrintable(QString::number(page.width)));
        QVERIFY2(qAbs(page.height - 50) <= Tolerance, qPrintable(QString::number(page.height)));
    }
}

ReceiptRow fullRow()
{
    ReceiptRow r;
    r.ptId = QStringLiteral("2002");
    r.ptName = QStringLiteral("李四");
    r.ptType = QStringLiteral("签退");
    r.ptBDate = QDateTime(QDate(2026, 3, 5), QTime(8, 7, 9));
    r.ptEDate = QDateTime(QDate(2026, 3, 5), QTime(9, 42, 0));
    r.arName = QStringLiteral("测试阅览室");
    r.ptTermNo = QStringLiteral("12");
    r.ptTimes = 35;
    r.ptAmount = 1234.5;
    return r;
}

// What every slip prints the same way (the type's and name's words given by the row).
QList<Placed> commonItems(const QString &type, const QString &name, const QString &id, const QString &computer)
{
    return {
        {type, RightEdge, 58.42, 11.35},
        {QStringLiteral("姓名："), LeftEdge, 10.00, 15.58},
        {name, LeftEdge, 20.58, 13.47},
        {id, RightEdge, 58.42, 17.70},
        {QStringLiteral("分配机号："), LeftEdge, 10.00, 21.93},
        {computer, LeftEdge, 26.93, 21.93},
        {QStringLiteral("开始时间："), LeftEdge, 10.00, 26.17},
        {QStringLiteral("2026-03-05 08:07:09"), LeftEdge, 26.93, 26.17},
    };
}

} // namespace

class TestReceiptPrint : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString pdfPath(const QString &name) const { return m_dir.filePath(name + QStringLiteral(".pdf")); }

    // Paints the slips into a PDF file through the printing code and reads it back.
    QList<Page> render(const QList<ReceiptRow> &rows, const QString &name = QStringLiteral("receipt"))
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath(name));
        QString problem;
        if (!PrintReceiptOn(printer, rows, &problem))
            qFatal("printing to PDF failed: %s", qPrintable(problem));
        return readPdf(pdfPath(name));
    }

    // The slips as printed on paper, ten pixels a millimetre, in grey.
    QImage paperImage(const QList<ReceiptRow> &rows, const QString &name)
    {
        render(rows, name);
        const QString prefix = m_dir.filePath(name);
        run("pdftoppm", {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-gray"),
                         QStringLiteral("-singlefile"), pdfPath(name), prefix});
        return QImage(prefix + QStringLiteral(".pgm"));
    }

    // Reader 1001 张三 signs in at 2026-03-05 08:07:09 in the room given: the terminal fills the
    // buffer (one row, left by a sign-out) and reads it back.
    static QList<ReceiptRow> signInRows(int roomId)
    {
        auto &env = TestEnv::instance();
        env.sql("insert into lib_prtpingtiao (pt_type) values ('签退')");
        if (!env.connect())
            qFatal("cannot connect to the test database");
        return FillAndReadReceipt(QStringLiteral("1001"), QStringLiteral("张三"),
                                  QDateTime(QDate(2026, 3, 5), QTime(8, 7, 9)), roomId);
    }

private Q_SLOTS:
    void init()
    {
        auto &env = TestEnv::instance();
        env.reset();
        env.sql("insert into lib_arvik values (1, '测试阅览室', '127.0.0.1')");
    }
    void cleanup() { TestEnv::instance().disconnect(); }

    // The sign-in slip as the terminal writes it into the buffer and reads it back.
    void signInReceipt()
    {
        const QList<Page> pages = render(signInRows(1));
        QCOMPARE(pages.size(), 1);
        checkPaper(pages);
        const Page &page = pages.first();
        checkPlaced(page, {{QStringLiteral("欢迎光临电子阅览室 >>>"), LeftEdge, 10.00, 5.00}});
        checkPlaced(page, commonItems(QStringLiteral("签到"), QStringLiteral("张三"), QStringLiteral("1001"),
                                      QStringLiteral("空机")));
        checkPlaced(page, {{QStringLiteral("测试阅览室"), LeftEdge, 37.52, 21.93},
                           {QStringLiteral(">>>>>> 下机时请记住签退"), RightEdge, 58.95, 40.98}});
        const QStringList printed = texts(page);
        for (const char *absent : {"欢迎再次光临电子阅览室", "结束时间：", "使用时间：", "分钟", "元", ".00", "0"})
            QVERIFY2(!printed.contains(comparable(QString::fromUtf8(absent))), absent);
        QCOMPARE(printed.size(), 14);
    }

    // Any other type: the full slip with end time, minutes and amount, without the reminder.
    void fullReceipt()
    {
        const QList<Page> pages = render({fullRow()});
        QCOMPARE(pages.size(), 1);
        checkPaper(pages);
        const Page &page = pages.first();
        checkPlaced(page, {{QStringLiteral("欢迎再次光临电子阅览室"), LeftEdge, 10.00, 5.00}});
        checkPlaced(page, commonItems(QStringLiteral("签退"), QStringLiteral("李四"), QStringLiteral("2002"),
                                      QStringLiteral("12")));
        checkPlaced(page, {
                              {QStringLiteral("测试阅览室"), LeftEdge, 37.52, 21.93},
                              {QStringLiteral("结束时间："), LeftEdge, 10.00, 30.40},
                              {QStringLiteral("2026-03-05 09:42:00"), LeftEdge, 26.93, 30.40},
                              {QStringLiteral("使用时间："), LeftEdge, 10.00, 35.69},
                              {QStringLiteral("35"), LeftEdge, 26.93, 35.69},
                              {QStringLiteral("分钟"), LeftEdge, 35.40, 35.69},
                              {QStringLiteral("1,234.50"), LeftEdge, 43.87, 35.69},
                              {QStringLiteral("元"), LeftEdge, 56.57, 36.75},
                          });
        const QStringList printed = texts(page);
        for (const char *absent : {">>>", ">>>>>>", "下机时请记住签退"})
            QVERIFY2(!printed.contains(QString::fromUtf8(absent)), absent);
    }

    // Nothing owed and no minutes still print, as ".00" and "0".
    void fullReceiptWithNothingUsed()
    {
        ReceiptRow row = fullRow();
        row.ptTimes = 0;
        row.ptAmount = 0;
        row.ptEDate = QDateTime(QDate(2026, 3, 6), QTime(0, 0));
        const Page page = render({row}).first();
        checkPlaced(page, {
                              {QStringLiteral("2026-03-06"), LeftEdge, 26.93, 30.40},
                              {QStringLiteral("0"), LeftEdge, 26.93, 35.69},
                              {QStringLiteral(".00"), LeftEdge, 43.87, 35.69},
                          });
    }

    // A room id that names no room: the room's place stays blank, the rest of the line prints.
    void roomWithoutName()
    {
        const Page page = render(signInRows(9)).first();
        checkPlaced(page, commonItems(QStringLiteral("签到"), QStringLiteral("张三"), QStringLiteral("1001"),
                                      QStringLiteral("空机")));
        const double lineTop = find(page, QStringLiteral("分配机号：")).top;
        QStringList line;
        for (const Word &w : page.words)
            if (qAbs(w.yMin - lineTop) < 0.5)
                line << w.text;
        QCOMPARE(line, (QStringList{comparable(QStringLiteral("分配机号：")), QStringLiteral("空机")}));
    }

    void eachRowOnAPageOfItsOwn()
    {
        ReceiptRow second = fullRow();
        second.ptId = QStringLiteral("3003");
        second.ptName = QStringLiteral("王五");
        const QList<Page> pages = render({fullRow(), second});
        QCOMPARE(pages.size(), 2);
        checkPaper(pages);
        checkPlaced(pages.at(0), {{QStringLiteral("李四"), LeftEdge, 20.58, 13.47},
                                  {QStringLiteral("2002"), RightEdge, 58.42, 17.70}});
        checkPlaced(pages.at(1), {{QStringLiteral("王五"), LeftEdge, 20.58, 13.47},
                                  {QStringLiteral("3003"), RightEdge, 58.42, 17.70}});
        QVERIFY(!texts(pages.at(1)).contains(QStringLiteral("李四")));
    }

    // Every text of the slip is in the document as printed, where it prints: the texts that mix
    // letters and digits too, which a search or a copy of the document must find whole.
    void textsWithLettersAndDigitsReadBack_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("computer");
        QTest::newRow("a letter before the digits") << "S0001"
                                                    << "张三"
                                                    << "12";
        QTest::newRow("digits before a letter") << "0001S"
                                                << "李四"
                                                << "A10";
        QTest::newRow("letters and digits mixed") << "A12B3"
                                                  << "王A1"
                                                  << "B2c";
    }
    void textsWithLettersAndDigitsReadBack()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, computer);
        ReceiptRow row = fullRow();
        row.ptId = id;
        row.ptName = name;
        row.ptTermNo = computer;
        const Page page = render({row}).first();
        checkPlaced(page, commonItems(QStringLiteral("签退"), name, id, computer));
    }

    // A text beyond what the room's database holds keeps its shaping: a combining accent sits on
    // its letter, where the accented letter itself would stand, not after it.
    void aCombiningAccentSitsOnItsLetter()
    {
        const auto nameInkRight = [this](const QString &name, const QString &file) {
            ReceiptRow row = fullRow();
            row.ptName = name;
            const QImage paper = paperImage({row}, file);
            // The name's line, between the caption before it and the type's box after it.
            int right = -1;
            for (int y = 130; y < 190; ++y)
                for (int x = 203; x < 455; ++x)
                    if (qGray(paper.pixel(x, y)) < 128)
                        right = qMax(right, x);
            return right / 10.0;
        };
        const double combining = nameInkRight(u"Jose\u0301"_s, u"combining"_s);
        const double precomposed = nameInkRight(u"Jos\u00e9"_s, u"precomposed"_s);
        QVERIFY2(precomposed > 25 && qAbs(combining - precomposed) <= 0.5,
                 qPrintable(QStringLiteral("ends at %1 mm against %2 mm").arg(combining).arg(precomposed)));
    }

    void noRowFeedsOneEmptyPage()
    {
        const QList<Page> pages = render({});
        QCOMPARE(pages.size(), 1);
        checkPaper(pages);
        QVERIFY(pages.first().words.isEmpty());
    }

    // The Chinese fonts the slip names are fonts of this machine, carried inside the document.
    void cjkFontsAreEmbedded()
    {
        render({fullRow()}, QStringLiteral("fonts"));
        const QStringList lines =
            run("pdffonts", {pdfPath(QStringLiteral("fonts"))}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QCOMPARE(lines.size(), 2); // the song face, and the bold hei face of the type
        for (const QString &line : lines) {
            const QStringList columns = line.simplified().split(QLatin1Char(' '));
            QVERIFY2(line.contains(QLatin1String("CJK")) || line.contains(QLatin1String("WenQuanYi")) ||
                         line.contains(QLatin1String("UMing")),
                     qPrintable(line));
            QVERIFY2(columns.at(columns.size() - 5) == u"yes", qPrintable(line)); // embedded
        }
    }

    // A text longer than a fixed box is cut at the box's edge (the type's box begins 45.98 mm
    // from the paper's left edge); its characters keep their whole height.
    void aFixedBoxCutsItsTextSideways()
    {
        ReceiptRow row;
        row.ptType = QStringLiteral("签到签到签到");
        const QImage image = paperImage({row}, QStringLiteral("cut"));
        QVERIFY(!image.isNull());
        // 10 pixels a millimetre; between 10 and 20 mm from the top only the type prints.
        const auto inkedRows = [&image](double fromMm, double toMm) {
            QList<int> rows;
            for (int y = 100; y < 200; ++y)
                for (int x = int(fromMm * 10); x < int(toMm * 10); ++x)
                    if (qGray(image.pixel(x, y)) < 128) {
                        rows << y;
                        break;
                    }
            return rows;
        };
        QVERIFY(inkedRows(25, 45.8).isEmpty());
        const QList<int> inked = inkedRows(46.5, 58.42);
        QVERIFY(!inked.isEmpty());
        // A 16-point character is 5.6 mm high; at least 4.5 mm of it prints.
        QVERIFY2(inked.last() - inked.first() >= 45, qPrintable(QString::number(inked.last() - inked.first())));
    }

    // No printer installed: nothing prints and the reader is told so.
    void noDefaultPrinter()
    {
        QVERIFY(QPrinterInfo::defaultPrinter().isNull());
        QString problem;
        QVERIFY(!PrintReceipt({fullRow()}, &problem));
        QCOMPARE(problem, QStringLiteral("没有安装默认打印机，不能打印回执单据！"));
    }

    // A printer that cannot start the job: the print fails and says so.
    void aFailedPrintIsReported()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath(QStringLiteral("missing-folder/receipt.pdf")));
        QString problem;
        QVERIFY(!PrintReceiptOn(printer, {fullRow()}, &problem));
        QCOMPARE(problem, QStringLiteral("回执单据打印失败，请检查打印机！"));
    }
};

int main(int argc, char **argv)
{
    // The print server is one that is not there (TestEnv points CUPS_SERVER at a dead socket).
    TestEnv::setUpProcess();
    QApplication app(argc, argv);
    // The slip's fonts are the machine's CJK fonts, as the program sets them up at start.
    InstallFontSubstitutes();
    TestReceiptPrint t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_receiptprint.moc"
