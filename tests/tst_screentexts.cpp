// What people read and hear: every caption fits its label with the fonts this machine has, and
// a screen reader names the kiosk's fields by their captions.

#include "core/startup/unGlobal.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"
#include "widgets/maintenance/frmSetZoomInOut.h"
#include "widgets/startup/MainBlock.h"
#include "widgets/startup/frmDbPara.h"
#include "widgets/startup/frmFlash.h"
#include "widgets/terminal/frmXuZhi.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QStyleOptionButton>
#include <QtTest>

class TestScreenTexts : public QObject
{
    Q_OBJECT
    TerminalFixture fixture;

    static QString accessibleName(QWidget *w)
    {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
        return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
    }

private Q_SLOTS:
    void initTestCase() { InitApplication(); }
    void init() { TerminalFixture::setUpRoom(); }
    void cleanup() { TestEnv::instance().disconnect(); }

    void everyCaptionFitsItsLabel_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("kiosk") << "kiosk";
        QTest::newRow("splash") << "splash";
        QTest::newRow("connection dialog") << "dialog";
    }
    // Every caption, of a label, a check box or a button, shows whole with the installed fonts.
    void everyCaptionFitsItsLabel()
    {
        QFETCH(QString, window);
        std::unique_ptr<QWidget> w;
        if (window == QLatin1String("kiosk"))
            w = fixture.create();
        else if (window == QLatin1String("splash"))
            w = std::make_unique<TFlash>();
        else
            w = std::make_unique<TDbPara>();
        int checked = 0;
        for (QLabel *label : w->findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                continue;
            ++checked;
            const QString what = label->objectName() + QStringLiteral(" \"") + label->text() + QLatin1Char('"');
            QVERIFY2(label->sizeHint().width() <= label->width(),
                     qPrintable(QStringLiteral("%1 needs %2 pixels, has %3")
                                    .arg(what)
                                    .arg(label->sizeHint().width())
                                    .arg(label->width())));
            // Nor is it cut by the edge of what holds it.
            QVERIFY2(label->x() >= 0 && label->geometry().right() < label->parentWidget()->width(), qPrintable(what));
        }
        // Check boxes and buttons: their caption beside the box, or inside the button.
        for (QAbstractButton *button : w->findChildren<QAbstractButton *>()) {
            if (button->text().isEmpty() || !button->isVisibleTo(w.get()))
                continue;
            ++checked;
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const bool box = qobject_cast<QCheckBox *>(button) != nullptr;
            const QRect room = button->style()->subElementRect(
                box ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
            const QString what = button->objectName() + QStringLiteral(" \"") + button->text() + QLatin1Char('"');
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= room.width(),
                     qPrintable(QStringLiteral("%1 needs %2 pixels, has %3")
                                    .arg(what)
                                    .arg(button->fontMetrics().horizontalAdvance(button->text()))
                                    .arg(room.width())));
        }
        QVERIFY(checked > 0);
    }

    // Each field by its caption, each group by its own title rather than by the frame's.
    void controlsAreAnnouncedByTheirOwnNames_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        const char *const named[][3] = {
            {"kiosk", "edCode", "证号(F5)"},
            {"kiosk", "edPass", "密码(F6)"},
            // The computer number has no caption of its own: it belongs to the box that shows it.
            {"kiosk", "edJSJCode", "指定计算机(F2)"},
            // The reader's details, each by its own caption rather than all by the panel's title.
            {"kiosk", "Editpe_name", "姓名"},
            {"kiosk", "Editpe_id", "编号"},
            {"kiosk", "DBEdit2", "性别"},
            {"kiosk", "Editpe_telno", "电话号码"},
            {"kiosk", "DBEdit5", "读者类型"},
            {"kiosk", "Editpe_cost", "费用"},
            {"kiosk", "Editpe_leftamt", "欠款金额"},
            {"kiosk", "Editpe_deptment", "单位"},
            {"kiosk", "Editpe_address", "住址"},
            {"kiosk", "Editpe_email", "Email地址"},
            {"kiosk", "DBEdit6", "办证日期"},
            {"kiosk", "DBEdit7", "终止日期"},
            // Groups inside the kiosk's frame, and the zoom icon.
            {"kiosk", "grbBox", "电子阅览室读者上机登记"},
            {"kiosk", "GroupBox2", "签到"},
            {"kiosk", "GroupBox1", "操作记录"},
            {"kiosk", "grpPeople", "读者信息"},
            {"kiosk", "Image14", "设置操作界面放大倍数"},
            // The connection dialog's fields.
            {"dialog", "edOdbc", "ODBC名称"},
            {"dialog", "edUser", "登录标识号"},
            {"dialog", "edPass", "密码"},
            // The notice window's text, and the zoom dialog's slider by its caption.
            {"notice", "DBMemo1", "读者上机须知"},
            {"zoom", "tbPos", "放大倍数"},
        };
        for (const auto &[window, control, name] : named)
            QTest::addRow("%s %s", window, control)
                << QString::fromLatin1(window) << QString::fromLatin1(control) << QString::fromUtf8(name);
    }
    void controlsAreAnnouncedByTheirOwnNames()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, name);
        std::unique_ptr<QWidget> w;
        if (window == QLatin1String("kiosk"))
            w = fixture.open();
        else if (window == QLatin1String("notice") || window == QLatin1String("zoom")) {
            // As the kiosk opens them: connected, at the zoom it runs with.
            QVERIFY(TestEnv::instance().connect());
            ShareMsg = QStringLiteral("VIEW");
            ZoomRate = CurZoomRate = 10;
            if (window == QLatin1String("notice"))
                w = std::make_unique<TXuZhi>(nullptr);
            else
                w = std::make_unique<TSetZoomInOut>(nullptr);
        } else
            w = std::make_unique<TDbPara>();
        QCOMPARE(accessibleName(w->findChild<QWidget *>(control)), name);
    }

    // The connection dialog is a window of its own, and is announced as the dialog it is,
    // with what it says.
    void theConnectionDialogIsAnnouncedAsADialog()
    {
        TDbPara dialog;
        QAccessibleInterface *told = QAccessible::queryAccessibleInterface(&dialog);
        QCOMPARE(told->role(), QAccessible::Dialog);
        QCOMPARE(told->text(QAccessible::Name), QStringLiteral("设置数据库连接参数"));
        QCOMPARE(
            told->text(QAccessible::Description),
            QStringLiteral(
                "数据库连接出错！！！ 首先检查数据库服务器是否已运行； 再检查与服务器的通信是否正常； "
                "再检查数据库参数是否是正确（注意不要随意改动）。 确定无误后，重新运行系统。或与系统管理员联系。"));
    }

    // A screen reader asks for the word, sentence or line at the end of a field's text (as it
    // does on Ctrl+Left): the answer comes, and it is the last one. A password field tells none.
    void textAtTheEndOfAFieldIsTold_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("boundary");
        QTest::addColumn<QString>("told");
        QTest::newRow("word") << "T0001" << int(QAccessible::WordBoundary) << "T0001";
        QTest::newRow("last of two words") << "T0001 AB" << int(QAccessible::WordBoundary) << "AB";
        QTest::newRow("sentence") << "AB " << int(QAccessible::SentenceBoundary) << "AB ";
        QTest::newRow("line") << "T0001" << int(QAccessible::LineBoundary) << "T0001";
    }
    void textAtTheEndOfAFieldIsTold()
    {
        QFETCH(QString, typed);
        QFETCH(int, boundary);
        QFETCH(QString, told);
        auto w = fixture.open();
        Screen s(w.get());
        s.type(s.edPass(), typed);
        QTest::keyClicks(s.edCode(), typed);
        int start = -1, end = -1;
        QAccessibleTextInterface *code = QAccessible::queryAccessibleInterface(s.edCode())->textInterface();
        const QString text =
            code->textAtOffset(code->characterCount(), QAccessible::TextBoundaryType(boundary), &start, &end);
        QCOMPARE(text, told);
        QCOMPARE(end, int(typed.size()));
        QAccessibleTextInterface *password = QAccessible::queryAccessibleInterface(s.edPass())->textInterface();
        QCOMPARE(password->textAtOffset(1, QAccessible::TextBoundaryType(boundary), &start, &end), QString());
        QCOMPARE(password->text(0, password->characterCount()), QString());
    }

    void verdictWordsAreAnnouncedOnlyWhenShown()
    {
        auto w = fixture.open();
        Screen s(w.get());
        ModalHelper boxes;
        for (QLabel *label : {s.lbNotice(), s.lbNotice1()})
            QCOMPARE(accessibleName(label), QString());
        s.signIn(QStringLiteral("NOBODY"), QStringLiteral("pw"));
        for (QLabel *label : {s.lbNotice(), s.lbNotice1()}) {
            QVERIFY(!label->text().isEmpty());
            QCOMPARE(accessibleName(label), label->text());
        }
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QApplication app(argc, argv);
    TestScreenTexts t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_screentexts.moc"
