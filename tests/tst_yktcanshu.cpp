// The campus-card settings dialog over the real database, settings store and card library,
// opened the way the kiosk opens it: owned by its window, after the start-up filled JSPara.

#include "core/platform/CardLibrary.h"
#include "core/platform/Registry.h"
#include "core/startup/unGlobal.h"
#include "fixture/HeldKey.h"
#include "fixture/ModalHelper.h"
#include "fixture/PageCatcher.h"
#include "fixture/TestEnv.h"
#include "fixture/WhenModal.h"
#include "widgets/maintenance/frmYKTCanShu.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The exact text the post must show when it cannot write the machine key;
// aKeyThatCannotBeWrittenGivesTheRightsMessage compares it whole, so any change to the dialog's
// wording must be made here too.
const QString RightsMessage =
    u"保存您配置的参数失败！在WinNT/2000/XP中只能Administrator用户才有权修改，请与系统管理员联系！"_s;

// The machine-wide key that a successful post writes YKT_OK into. Tests that expect no write check
// that it does not exist, so each test has to start without it.
Platform::RegistryKey arvikKey()
{
    return Platform::RegistryKey(Platform::Hive::LocalMachine, u"Arvik"_s);
}

// QVariant fields bind straight into the positional insert in addRow, in the same order as its
// column list.
struct Row
{
    QVariant len, lenB, lenE, cardSign, yktNoSign;
};

} // namespace

class TestYktCanShu : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> owner;
    QPointer<TYKTCanShu> dialog;
    std::unique_ptr<ModalHelper> boxes;
    PageCatcher pages;

    static TestEnv &env() { return TestEnv::instance(); }

    // The table's one row, as the management end keeps it.
    static void addRow(const Row &r)
    {
        // The values fill the five ? placeholders in list order, so the Row fields and this column
        // list must stay aligned.
        env().sql("insert into lib_yikatong (yk_len, yk_lenb, yk_lene, yk_cardsign, yk_yktnosign) values (?,?,?,?,?)",
                  {r.len, r.lenB, r.lenE, r.cardSign, r.yktNoSign});
    }
    // The column name is pasted into the SQL text, so only literal column names from these tests
    // belong here. Tests call it only where the table holds a single row.
    static QVariant stored(const char *column)
    {
        return env().scalar(QStringLiteral("select %1 from lib_yikatong").arg(QLatin1String(column)));
    }
    // The row count shows whether a post or a cancel left a row behind: 0 after a cancelled
    // insert, 1 after a post.
    static int rowCount() { return env().scalar("select count(*) from lib_yikatong").toInt(); }

    // What the kiosk's start-up leaves for the dialog, with the table's row (12, 2, 1, 1, 0).
    static void startUp(const QString &yktOk = u"0"_s, bool libraryOk = true)
    {
        // The layout 12, 2, 1 and the signs 1, 0 match the row most tests insert, so what the
        // dialog shows and what JSPara holds agree before anything is edited.
        JSPara.YkLen = 12;
        JSPara.YkLenB = 2;
        JSPara.YkLenE = 1;
        JSPara.YkCardSign = 1;
        JSPara.YkYktNoSign = 0;
        // Callers pass "1" to start with the box ticked, which also enables btMod while browsing.
        JSPara.YktOk = yktOk;
        JSPara.YktAuto = u"0"_s;
        // 1500 is what libraryDialogAndReadBack expects back when no library key exists.
        JSPara.YktStepSec = 1500;
        // When this is false, the dialog shows its message and closes itself, as
        // withoutTheCardLibraryTheDialogClosesAfterTheMessage checks.
        YktLibOk = libraryOk;
        // 10 is the as-designed factor. init runs startUp before every test, so
        // zoomScalesTheDialog sets CurZoomRate after this call.
        ZoomRate = CurZoomRate = 10;
    }

    // The owner is shown and made active first, then the dialog opens window-modal with
    // QDialog::open, which returns at once. Pass false where a message box takes the activation
    // away from the dialog.
    void open(bool waitActive = true)
    {
        QVERIFY(env().connect());
        owner = std::make_unique<QWidget>();
        owner->setWindowTitle(u"kiosk"_s);
        owner->setGeometry(0, 0, 1000, 700);
        owner->show();
        // QTRY_COMPARE polls until the owner is active, so the dialog opens over a window that is
        // already placed. The centring check measures against this window's frame.
        QTRY_COMPARE(QApplication::activeWindow(), owner.get());
        // The dialog is the owner's child. cleanup deletes it explicitly, and the QPointer turns
        // null if it is destroyed another way.
        dialog = new TYKTCanShu(owner.get());
        dialog->open();
        if (waitActive)
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(dialog.data()));
    }

    // The search runs through every descendant of the dialog by objectName. qFatal stops the whole
    // run rather than failing one test, so a renamed control is noticed at once.
    template <typename T = QWidget> T *child(const char *name) const
    {
        T *w = dialog->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QGroupBox *grbEdit() const { return child<QGroupBox>("grbEdit"); }
    QCheckBox *cbOkSign() const { return child<QCheckBox>("cbOkSign"); }
    QPushButton *btMod() const { return child<QPushButton>("btMod"); }
    // The navigator's tool buttons are nbInsert, nbEdit, nbPost, nbCancel and nbRefresh.
    QToolButton *nav(const char *name) const { return child<QToolButton>(name); }

    // A mouse click on a hidden or disabled button would silently do nothing and a later check
    // would fail for the wrong reason, so both are verified first with the button's name as the
    // message.
    void click(QAbstractButton *button) const
    {
        QVERIFY2(button->isVisible() && button->isEnabled(), qPrintable(button->objectName()));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A key typed wherever the focus is in the dialog.
    // Presses a key where the focus is (held down for that many repeats).
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int repeats = 0) const
    {
        QWidget *focus = QApplication::focusWidget();
        // The key goes to the focused widget only if that widget lies inside the dialog; otherwise
        // it goes to the dialog itself, so no key reaches the owner window.
        holdKey(focus && dialog->isAncestorOf(focus) ? focus : dialog.data(), k, modifiers, repeats);
    }
    // Editing means the group box is enabled and carries its editing title; browsing means it is
    // disabled with an empty title. A state in between satisfies neither check.
    bool isEditing() const { return grbEdit()->isEnabled() && grbEdit()->title() == u"编辑状态"_s; }
    bool isBrowsing() const { return !grbEdit()->isEnabled() && grbEdit()->title().isEmpty(); }

private Q_SLOTS:
    // File URLs go to pages.open, so the help page is recorded instead of launched. The card
    // library is loaded once for the whole case, and if loading fails its error string is
    // reported.
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(u"file"_s, &pages, "open");
        QVERIFY2(Platform::CardLibrary::instance().load(), qPrintable(Platform::CardLibrary::instance().errorString()));
    }
    // This undoes the file-URL routing from initTestCase.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"file"_s); }

    // The order matters: the environment is reset before the globals are filled, and a fresh
    // ModalHelper starts with no recorded boxes.
    void init()
    {
        env().reset();
        startUp();
        boxes = std::make_unique<ModalHelper>();
        pages.opened.clear();
    }

    // The dialog goes before its owner. Deleting the owner first would take the dialog with it,
    // and the null QPointer would then make this delete do nothing.
    void cleanup()
    {
        delete dialog;
        owner.reset();
        boxes.reset();
        env().disconnect();
    }

    // ---- What the operator sees --------------------------------------------------------

    void opensCentredOnTheKioskWithTheRowLocked()
    {
        // The row equals the values startUp fills in, so the three layout fields show 12, 2 and 1.
        addRow({12, 2, 1, 1, 0});
        open();
        QCOMPARE(dialog->windowTitle(), u"一卡通参数设置"_s);
        // 525 x 325 is the outer frame at factor 10. zoomScalesTheDialog derives the client size
        // from it.
        QCOMPARE(dialog->frameGeometry().size(), QSize(525, 325));
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Two pixels of slack allow for rounding when an odd size is centred.
        QVERIFY((dialog->frameGeometry().center() - owner->frameGeometry().center()).manhattanLength() <= 2);

        QCOMPARE(child<QLabel>("lbNotice")->text(), u"以下参数只能在管理端进行修改！"_s);
        QCOMPARE(child<QLineEdit>("DBEdit7")->text(), u"12"_s);
        QCOMPARE(child<QLineEdit>("DBEdit3")->text(), u"2"_s);
        QCOMPARE(child<QLineEdit>("DBEdit4")->text(), u"1"_s);
        QVERIFY(isBrowsing());
        QVERIFY(!cbOkSign()->isChecked());
        QVERIFY(child<QCheckBox>("cbCardSign")->isChecked());
        QVERIFY(!child<QCheckBox>("cbYktNoSign")->isChecked());
        // Each caption names its field.
        for (const auto &[label, field] :
             {std::pair{"Label14", "DBEdit7"}, std::pair{"Label8", "DBEdit3"}, std::pair{"Label9", "DBEdit4"},
              std::pair{"Label10", "cbCardSign"}, std::pair{"Label2", "cbYktNoSign"}})
            QCOMPARE(child<QLabel>(label)->buddy(), child(field));

        // OKButton is the exit button: its text and tooltip say so, and clicking it accepts the
        // dialog.
        QCOMPARE(child<QPushButton>("OKButton")->text(), u"退出(&C)"_s);
        QCOMPARE(child<QPushButton>("OKButton")->toolTip(), u"退出此界面"_s);
        const QStringList hints{u"插入一条新记录"_s, u"编辑当前记录"_s, u"确认当前所有改动"_s, u"取消当前所有改动"_s,
                                u"刷新当前表数据"_s};
        QStringList shown;
        // The tooltips are read in navigator order and must match the hints list one for one.
        for (const char *name : {"nbInsert", "nbEdit", "nbPost", "nbCancel", "nbRefresh"})
            shown << nav(name)->toolTip();
        QCOMPARE(shown, hints);
        // Opening over an existing row raises no message box.
        QVERIFY(boxes->boxes().isEmpty());
    }

    void zoomScalesTheDialog_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QRect>("groupBox");
        QTest::addColumn<QRect>("exitButton");
        // At factor 10 the controls sit where the dialog was designed.
        QTest::newRow("10: as designed") << 10 << QRect(8, 8, 489, 217) << QRect(423, 4, 75, 37);
        // Each rect is the factor-10 one times 1.5, with halves rounded up: 489 gives 733.5, then
        // 734; 423 gives 634.5, then 635; 37 gives 55.5, then 56.
        QTest::newRow("15") << 15 << QRect(12, 12, 734, 326) << QRect(635, 6, 113, 56);
    }
    void zoomScalesTheDialog()
    {
        QFETCH(int, zoom);
        QFETCH(QRect, groupBox);
        QFETCH(QRect, exitButton);
        // Set after init's startUp, which reset the factor to 10.
        CurZoomRate = zoom;
        addRow({12, 2, 1, 1, 0});
        open();
        // The frame's extra width and height are the window decorations. They are taken off the
        // 525 x 325 outer size before scaling.
        const QSize frame = dialog->frameGeometry().size() - dialog->size();
        // Only the client area scales, with integer division. At factor 15 it becomes (525 -
        // decoration width) * 15 / 10.
        QCOMPARE(dialog->size(), QSize((525 - frame.width()) * zoom / 10, (325 - frame.height()) * zoom / 10));
        QCOMPARE(grbEdit()->geometry(), groupBox);
        QCOMPARE(child("OKButton")->geometry(), exitButton);
        // The 9-point design font scales by the same ratio: 13.5 points at factor 15.
        QCOMPARE(dialog->font().pointSizeF(), 9.0 * zoom / 10);
        // Every text grows with the dialog, also where a style sheet colours it.
        for (QWidget *w : dialog->findChildren<QWidget *>()) {
            // Only labels, buttons and line edits are checked, each against the dialog's scaled
            // size.
            if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w))
                QVERIFY2(qFuzzyCompare(w->fontInfo().pointSizeF(), 9.0 * zoom / 10), qPrintable(w->objectName()));
        }
        // The exit button stays on the bottom panel, and the group box shows whole.
        QCOMPARE(child("Panel1")->geometry().bottom(), dialog->rect().bottom());
        // The group box must lie wholly inside the visible part of the scroll contents, so nothing
        // is clipped.
        QVERIFY(child("ScrollContents")->visibleRegion().boundingRect().contains(grbEdit()->geometry()));
    }

    // ---- The navigator -----------------------------------------------------------------

    void insertOnlyOnAnEmptyTable_data()
    {
        QTest::addColumn<bool>("withRow");
        QTest::newRow("empty table: Insert shown, F2 inserts") << false;
        QTest::newRow("table with its row: no Insert, F2 does nothing") << true;
    }
    // Insert is visible only when the table is empty, and F2 follows that choice.
    void insertOnlyOnAnEmptyTable()
    {
        QFETCH(bool, withRow);
        if (withRow)
            addRow({12, 2, 1, 1, 0});
        open();
        QCOMPARE(nav("nbInsert")->isVisible(), !withRow);
        for (const char *name : {"nbEdit", "nbPost", "nbCancel", "nbRefresh"})
            QVERIFY(nav(name)->isVisible());

        // With a row present F2 does nothing; on an empty table it starts a blank record.
        key(Qt::Key_F2);
        QCOMPARE(isEditing(), !withRow);
        if (!withRow) {
            QCOMPARE(child<QLineEdit>("DBEdit7")->text(), QString());
            key(Qt::Key_F4);
            QVERIFY(isBrowsing());
        }
        QCOMPARE(rowCount(), withRow ? 1 : 0);
        // The choice holds while the dialog is open.
        key(Qt::Key_F5);
        QCOMPARE(nav("nbInsert")->isVisible(), !withRow);
        QVERIFY(boxes->boxes().isEmpty());
    }

    void buttonsFollowTheState()
    {
        // No row is added, so Insert is visible and click can use it.
        open();
        // The flags are collected in navigator order: Insert, Edit, Post, Cancel, Refresh.
        const auto enabled = [this] {
            QList<bool> out;
            for (const char *name : {"nbInsert", "nbEdit", "nbPost", "nbCancel", "nbRefresh"})
                out << nav(name)->isEnabled();
            return out;
        };
        // While browsing, only Post and Cancel are off.
        QCOMPARE(enabled(), (QList<bool>{true, true, false, false, true}));
        click(nav("nbInsert"));
        QVERIFY(isEditing());
        // While editing, Edit turns off and Post and Cancel turn on. Insert stays on.
        QCOMPARE(enabled(), (QList<bool>{true, false, true, true, true}));
        click(nav("nbCancel"));
        QVERIFY(isBrowsing());
        QCOMPARE(enabled(), (QList<bool>{true, true, false, false, true}));
        QCOMPARE(rowCount(), 0);
    }

    // ---- Posting -----------------------------------------------------------------------

    void postStoresYktOk_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("after");
        // before is YKT_OK at start, tick says whether the box is clicked, and after is the stored
        // result. In "cleared", starting at "1", one click clears the box, so "0" is stored.
        QTest::newRow("ticked, Post button") << "0" << true << false << "1";
        QTest::newRow("ticked, F3") << "0" << true << true << "1";
        QTest::newRow("cleared") << "1" << true << false << "0";
        QTest::newRow("left clear") << "0" << false << true << "0";
        QTest::newRow("left ticked") << "1" << false << false << "1";
    }
    void postStoresYktOk()
    {
        QFETCH(QString, before);
        QFETCH(bool, tick);
        QFETCH(bool, byKey);
        QFETCH(QString, after);
        addRow({7, 3, 2, 1, 0});
        // This replaces the YKT_OK that init's startUp set, leaving the other globals as they
        // were.
        startUp(before);
        open();
        click(nav("nbEdit"));
        QVERIFY(isEditing());
        if (tick)
            click(cbOkSign());
        // btMod's enabled state follows the box as shown, even before the post.
        QCOMPARE(btMod()->isEnabled(), after == u"1"_s);
        if (byKey)
            key(Qt::Key_F3);
        else
            click(nav("nbPost"));

        QVERIFY(boxes->boxes().isEmpty());
        QVERIFY(isBrowsing());
        // Both the machine key and JSPara must hold the new value.
        QCOMPARE(arvikKey().readString(u"YKT_OK"_s), after);
        QCOMPARE(JSPara.YktOk, after);
        QCOMPARE(cbOkSign()->isChecked(), after == u"1"_s);
        // The row as stored is the card layout from now on.
        QCOMPARE((QList<int>{JSPara.YkLen, JSPara.YkLenB, JSPara.YkLenE}), (QList<int>{7, 3, 2}));
        QCOMPARE(rowCount(), 1);
        // The reader itself is left alone until the next start.
        QCOMPARE(env().cardReader.counts().initCom, 0);
        QCOMPARE(env().cardReader.counts().closeCom, 0);
    }

    void postWritesTheLowerBoxes_data()
    {
        QTest::addColumn<int>("cardSign");
        QTest::addColumn<int>("yktNoSign");
        QTest::addColumn<int>("lookupMode");
        QTest::newRow("as the row has them") << 1 << 0 << 0;
        // These flags differ from the row's 1, 0, which shows that the boxes display JSPara and
        // not the stored row.
        QTest::newRow("library status, conversion table") << 0 << 1 << 2;
        // The start-up forces the conversion table for lookup mode 1, whatever the row says.
        QTest::newRow("lookup mode 1") << 1 << 1 << 1;
    }
    void postWritesTheLowerBoxes()
    {
        QFETCH(int, cardSign);
        QFETCH(int, yktNoSign);
        QFETCH(int, lookupMode);
        addRow({12, 2, 1, 1, 0});
        // The globals are set after startUp so that these values are what the dialog shows when it
        // opens.
        JSPara.CardYktAll = lookupMode;
        JSPara.YkCardSign = cardSign;
        JSPara.YkYktNoSign = yktNoSign;
        open();
        QCOMPARE(child<QCheckBox>("cbCardSign")->isChecked(), cardSign == 1);
        QCOMPARE(child<QCheckBox>("cbYktNoSign")->isChecked(), yktNoSign == 1);
        click(nav("nbEdit"));
        click(nav("nbPost"));
        QVERIFY(boxes->boxes().isEmpty());
        // After the post the row holds the boxes' values in place of its own 1, 0, and its layout
        // is untouched.
        QCOMPARE(stored("yk_cardsign").toInt(), cardSign);
        QCOMPARE(stored("yk_yktnosign").toInt(), yktNoSign);
        QCOMPARE(stored("yk_len").toInt(), 12);
        QCOMPARE(JSPara.YkCardSign, cardSign);
        QCOMPARE(JSPara.YkYktNoSign, yktNoSign);
    }

    // A row made here has no card layout (the layout edits are locked): it is stored, and
    // copying it into the settings fails at the first empty length.
    void anInsertedRowIsStoredAndItsEmptyLengthReported_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("F2") << "F2";
        QTest::newRow("Edit on the empty table") << "Edit";
    }
    void anInsertedRowIsStoredAndItsEmptyLengthReported()
    {
        QFETCH(QString, how);
        // Same as init's default: YKT_OK starts at "0".
        startUp(u"0"_s);
        open();
        if (how == u"F2"_s)
            key(Qt::Key_F2);
        else
            click(nav("nbEdit"));
        QVERIFY(isEditing());
        click(cbOkSign());
        key(Qt::Key_F3);

        // Exactly one box appears: the conversion of the empty length text fails.
        QCOMPARE(boxes->boxes().size(), 1);
        QCOMPARE(boxes->boxes().at(0).caption, ApplicationTitle());
        QCOMPARE(boxes->boxes().at(0).icon, QMessageBox::Critical);
        QCOMPARE(boxes->boxes().at(0).text, u"'' is not a valid integer value"_s);
        QVERIFY(isBrowsing());
        // The row is stored with a null length. Its lower flags come from JSPara's 1, 0.
        QCOMPARE(rowCount(), 1);
        QVERIFY(stored("yk_len").isNull());
        QCOMPARE(stored("yk_cardsign").toInt(), 1);
        QCOMPARE(stored("yk_yktnosign").toInt(), 0);
        // Nothing after the failed copy: the layout and YKT_OK stay.
        QCOMPARE(JSPara.YkLen, 12);
        QCOMPARE(JSPara.YktOk, u"0"_s);
        QVERIFY(!arvikKey().exists());
    }

    void keysWhileBrowsing_data()
    {
        // The key travels as an int and is cast back to Qt::Key in the test.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("refused");
        // Only F3 is refused with a box. F4 and F5 pass silently while browsing.
        QTest::newRow("F3: nothing to post") << int(Qt::Key_F3) << true;
        QTest::newRow("F4: nothing to cancel") << int(Qt::Key_F4) << false;
        QTest::newRow("F5") << int(Qt::Key_F5) << false;
    }
    void keysWhileBrowsing()
    {
        QFETCH(int, key);
        QFETCH(bool, refused);
        addRow({12, 2, 1, 1, 0});
        open();
        // this-> is needed because the local key variable hides the key member.
        this->key(Qt::Key(key));
        QCOMPARE(boxes->boxes().size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(boxes->boxes().at(0).caption, ApplicationTitle());
            QCOMPARE(boxes->boxes().at(0).icon, QMessageBox::Critical);
            // Only part of the text is matched; the rest is not pinned down.
            QVERIFY(boxes->boxes().at(0).text.contains(u"not in edit or insert mode"_s));
        }
        QVERIFY(isBrowsing());
        // Nothing is written, and the shown row stays the same.
        QVERIFY(!arvikKey().exists());
        QCOMPARE(child<QLineEdit>("DBEdit7")->text(), u"12"_s);
    }

    // ---- Undoing -----------------------------------------------------------------------

    void undoingPutsTheBoxBack_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("how");
        // Six rows, such as "0, F4" and "1, F5": every way of undoing, from either start.
        for (const char *before : {"0", "1"}) {
            QTest::addRow("%s, Cancel button", before) << before << "button";
            QTest::addRow("%s, F4", before) << before << "F4";
            // Refresh ends an edit that changed no field by cancelling it.
            QTest::addRow("%s, F5", before) << before << "F5";
        }
    }
    void undoingPutsTheBoxBack()
    {
        QFETCH(QString, before);
        QFETCH(QString, how);
        addRow({12, 2, 1, 1, 0});
        startUp(before);
        open();
        // The click at 436 flips the box, so btMod's state flips to the opposite of ticked. This
        // shows the button follows the box live.
        const bool ticked = before == u"1"_s;
        click(nav("nbEdit"));
        click(cbOkSign());
        QCOMPARE(btMod()->isEnabled(), !ticked);
        if (how == u"button"_s)
            click(nav("nbCancel"));
        else
            key(how == u"F4"_s ? Qt::Key_F4 : Qt::Key_F5);

        QVERIFY(isBrowsing());
        // Undoing restores both the box and btMod. JSPara and the key are never touched.
        QCOMPARE(cbOkSign()->isChecked(), ticked);
        QCOMPARE(btMod()->isEnabled(), ticked);
        QCOMPARE(JSPara.YktOk, before);
        QVERIFY(!arvikKey().exists());
        QVERIFY(boxes->boxes().isEmpty());
    }

    // By keys alone: into the edit box with Tab, the box ticked with Space, the edit ended by
    // F3 or F4. The focus, which was in the box that is now disabled, goes on to the exit
    // button rather than to nothing.
    void endingAnEditByKeyLeavesTheFocusOnTheExitButton_data()
    {
        QTest::addColumn<int>("end");
        QTest::newRow("F3 posts") << int(Qt::Key_F3);
        QTest::newRow("F4 cancels") << int(Qt::Key_F4);
    }
    void endingAnEditByKeyLeavesTheFocusOnTheExitButton()
    {
        QFETCH(int, end);
        // startUp with no argument sets YKT_OK to "0", so after the Space tick F3 stores "1" and
        // F4 leaves "0".
        addRow({7, 3, 2, 1, 0});
        startUp();
        open();
        click(nav("nbEdit"));
        // Focus may arrive only after Edit's events are processed, so this waits for it.
        QTRY_VERIFY(QApplication::focusWidget());
        // Five Tabs at most: a changed tab order then fails at the next line instead of looping.
        for (int i = 0; i < 5 && QApplication::focusWidget() != cbOkSign(); ++i)
            key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cbOkSign());
        // Space toggles the focused checkbox.
        key(Qt::Key_Space);
        QVERIFY(cbOkSign()->isChecked());
        key(Qt::Key(end));
        QVERIFY(isBrowsing());
        QCOMPARE(JSPara.YktOk, end == Qt::Key_F3 ? u"1"_s : u"0"_s);
        QCOMPARE(QApplication::focusWidget(), child("OKButton"));
    }

    void closingWhileEditingDiscards_data()
    {
        QTest::addColumn<bool>("exitButton");
        QTest::newRow("exit button") << true;
        QTest::newRow("close box") << false;
    }
    void closingWhileEditingDiscards()
    {
        QFETCH(bool, exitButton);
        // An empty table lets Insert be clicked.
        open();
        click(nav("nbInsert"));
        click(cbOkSign());
        if (exitButton)
            click(child<QPushButton>("OKButton"));
        else
            dialog->close();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), exitButton ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(rowCount(), 0);
        QVERIFY(!arvikKey().exists());
        QCOMPARE(JSPara.YktOk, u"0"_s);
    }

    // ---- The settings store ------------------------------------------------------------

    void aKeyThatCannotBeWrittenGivesTheRightsMessage()
    {
        // A folder where the settings file should be: the key cannot be opened for writing.
        QVERIFY(QDir().mkpath(arvikKey().fileName()));
        addRow({12, 2, 1, 1, 0});
        open();
        click(nav("nbEdit"));
        click(cbOkSign());
        click(nav("nbPost"));
        // The failure gives one information box, YKT_OK stays "0", and the dialog still returns to
        // browsing.
        QCOMPARE(boxes->boxes().size(), 1);
        QCOMPARE(boxes->boxes().at(0).text, RightsMessage);
        QCOMPARE(boxes->boxes().at(0).caption, u"提示信息"_s);
        QCOMPARE(boxes->boxes().at(0).icon, QMessageBox::Information);
        QCOMPARE(JSPara.YktOk, u"0"_s);
        QVERIFY(isBrowsing());
    }

    void aKeyThatCannotBeCreatedGivesTheErrorBox()
    {
        // A file where the parent key's folder should be: the parent is the key that fails.
        const QString folder = QFileInfo(arvikKey().fileName()).absolutePath();
        // The folder is removed first so that an empty file can take its path, which blocks
        // creating the parent key.
        QDir(folder).removeRecursively();
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        addRow({7, 3, 2, 1, 0});
        open();
        click(nav("nbEdit"));
        click(cbOkSign());
        click(nav("nbPost"));
        QCOMPARE(boxes->boxes().size(), 1);
        QCOMPARE(boxes->boxes().at(0).caption, ApplicationTitle());
        QCOMPARE(boxes->boxes().at(0).icon, QMessageBox::Critical);
        // The expected text includes the blocking path.
        QCOMPARE(boxes->boxes().at(0).text,
                 u"Failed to create key HKEY_LOCAL_MACHINE\\SOFTWARE\\KelvaroSoft (%1)"_s.arg(folder));
        QCOMPARE(JSPara.YktOk, u"0"_s);
        // The layout was copied before the store was reached.
        QCOMPARE(JSPara.YkLen, 7);
        // The blocking file is removed so it does not remain.
        QFile::remove(folder);
    }

    // ---- The card library --------------------------------------------------------------

    void withoutTheCardLibraryTheDialogClosesAfterTheMessage()
    {
        // The card library is reported missing to the dialog.
        startUp(u"0"_s, false);
        addRow({12, 2, 1, 1, 0});
        // No ModalHelper is in place, so the message box is handled by the whenModal handler
        // below.
        boxes.reset();
        QElapsedTimer sinceConfirmed;
        // This stays -1 unless the dialog's finished signal fires.
        qint64 closedAfter = -1;
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool dialogOpenUnderBox = false;
        // The handler records the box, notes whether the dialog is still visible beneath it,
        // starts the timer and connects to finished. It then clicks OK through a queued call, so
        // the click arrives after the handler returns, inside the box's own event loop.
        whenModal([](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; },
                  [&](QWidget *w) {
                      auto *box = qobject_cast<QMessageBox *>(w);
                      caption = box->windowTitle();
                      text = box->text();
                      icon = box->icon();
                      dialogOpenUnderBox = dialog && dialog->isVisible();
                      sinceConfirmed.start();
                      connect(dialog, &QDialog::finished, this, [&] { closedAfter = sinceConfirmed.elapsed(); });
                      QMetaObject::invokeMethod(box->button(QMessageBox::Ok), &QAbstractButton::click,
                                                Qt::QueuedConnection);
                  });
        // The message box takes the activation, so open must not wait for the dialog to become
        // active.
        open(false);
        // This polls until the handler has run.
        QTRY_VERIFY(sinceConfirmed.isValid());
        QCOMPARE(caption, u"提示信息"_s);
        QCOMPARE(text, u"没有安装一卡通接口程序，不能配置参数！"_s);
        QCOMPARE(icon, QMessageBox::Information);
        QVERIFY(dialogOpenUnderBox);

        QTRY_VERIFY(!dialog->isVisible());
        // The dialog must close at least 200 ms after the box is confirmed, and the elapsed time
        // is printed if not.
        QVERIFY2(closedAfter >= 200, qPrintable(QString::number(closedAfter)));
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    void libraryDialogAndReadBack_data()
    {
        QTest::addColumn<QString>("libKey");  // the library's settings before; empty: no key
        QTest::addColumn<bool>("change");     // tick automatic reading and set 800 ms, then OK
        QTest::addColumn<QString>("yktAuto"); // JSPara afterwards
        QTest::addColumn<int>("yktStepSec");  // JSPara afterwards
        QTest::addColumn<QString>("error");   // the default error box's text, if any
        // The library's stored settings; YKT_AUTO=0 and YKT_STEPSEC=1200 are the values expected
        // back when the form is cancelled.
        const QString stored = u"[General]\nYKT_PORT=1\nYKT_RATE=0\nYKT_AUTO=0\nYKT_STEPSEC=1200\n"_s;
        QTest::newRow("changed and stored") << stored << true << "1" << 800 << "";
        QTest::newRow("cancelled: the stored values") << stored << false << "0" << 1200 << "";
        QTest::newRow("no key: the start-up's defaults") << QString() << false << "0" << 1500 << "";
        // The quoted " 1 " comes back as "1".
        QTest::newRow("empty interval gives 0")
            << u"[General]\nYKT_AUTO=\" 1 \"\nYKT_STEPSEC=\n"_s << false << "1" << 0 << "";
        // The automatic-reading value is taken before the interval fails.
        QTest::newRow("interval not a number") << u"[General]\nYKT_AUTO=1\nYKT_STEPSEC=soon\n"_s << false << "1" << 77
                                               << "'0soon' is not a valid integer value";
    }
    void libraryDialogAndReadBack()
    {
        QFETCH(QString, libKey);
        QFETCH(bool, change);
        QFETCH(QString, yktAuto);
        QFETCH(int, yktStepSec);
        QFETCH(QString, error);
        // With an empty libKey no key is written, which is the no-key case.
        if (!libKey.isEmpty())
            env().writeMachineSettings(u"Lib"_s, libKey);
        addRow({12, 2, 1, 1, 0});
        // YKT_OK "1" enables btMod while browsing.
        startUp(u"1"_s);
        // Values that are not read back stay x and 77. The "no key" row expecting "0" and 1500
        // shows that defaults are applied when the key is absent.
        JSPara.YktAuto = u"x"_s;
        JSPara.YktStepSec = 77;
        open();
        // Usable while browsing, whenever the box shows ticked.
        QVERIFY(isBrowsing());
        QVERIFY(btMod()->isEnabled());

        // A QPointer turns null if the form's parent is destroyed before the check.
        QPointer<QWidget> libraryOwner;
        bool shown = false;
        // The handler matches the library's form by objectName and drives it while it is modal.
        whenModal([](QWidget *w) { return w->objectName() == u"kvParaForm"_s; },
                  [&](QWidget *w) {
                      shown = true;
                      libraryOwner = w->parentWidget();
                      auto *buttons = w->findChild<QDialogButtonBox *>(u"buttons"_s);
                      if (change) {
                          auto *autoCheck = w->findChild<QCheckBox *>(u"autoCheck"_s);
                          // Clicking only when the box is clear leaves automatic reading ticked
                          // either way.
                          if (!autoCheck->isChecked())
                              QTest::mouseClick(autoCheck, Qt::LeftButton);
                          auto *step = w->findChild<QSpinBox *>(u"stepSpin"_s);
                          step->setFocus();
                          // Ctrl+A selects the spin box text, so "800" replaces it instead of
                          // being appended.
                          QTest::keyClick(step, Qt::Key_A, Qt::ControlModifier);
                          QTest::keyClicks(step, u"800"_s);
                          QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                      } else {
                          QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                      }
                  });
        // btMod opens the library form modally. The handler above runs while it is open.
        click(btMod());

        QVERIFY(shown);
        // The form must be parented to this dialog.
        QCOMPARE(libraryOwner.data(), static_cast<QWidget *>(dialog.data()));
        QCOMPARE(env().cardReader.counts().showParaForm, 1);
        QCOMPARE(JSPara.YktAuto, yktAuto);
        QCOMPARE(JSPara.YktStepSec, yktStepSec);
        // The only box expected is the conversion error, and only in the error row.
        QCOMPARE(boxes->texts(), error.isEmpty() ? QStringList() : QStringList{error});
        if (!error.isEmpty())
            QCOMPARE(boxes->boxes().at(0).caption, ApplicationTitle());
        QVERIFY(isBrowsing());
        QVERIFY(dialog->isVisible());
    }

    // ---- Locked parts ------------------------------------------------------------------

    void theLayoutAndTheLowerBoxesCannotBeChanged()
    {
        addRow({12, 2, 1, 1, 0});
        open();
        click(nav("nbEdit"));
        QVERIFY(isEditing());
        // In editing, only the OK box is enabled among the fields.
        QVERIFY(cbOkSign()->isEnabled());
        for (const char *name : {"DBEdit7", "DBEdit3", "DBEdit4", "cbCardSign", "cbYktNoSign"})
            QVERIFY2(!child(name)->isEnabled(), name);
        // QTest::mouseClick is used directly because click() would fail on a disabled control.
        // Clicks on a disabled widget are ignored.
        QTest::mouseClick(child("cbCardSign"), Qt::LeftButton);
        QTest::mouseClick(child("DBEdit7"), Qt::LeftButton);
        // Typing goes to wherever focus is. DBEdit7 is disabled and must not receive it.
        QTest::keyClicks(QApplication::focusWidget(), u"99"_s);
        QVERIFY(child<QCheckBox>("cbCardSign")->isChecked());
        QCOMPARE(child<QLineEdit>("DBEdit7")->text(), u"12"_s);
        click(nav("nbPost"));
        // The post keeps the stored layout and flag.
        QCOMPARE(stored("yk_len").toInt(), 12);
        QCOMPARE(stored("yk_cardsign").toInt(), 1);
        QCOMPARE(child<QLabel>("lbNotice")->text(), u"以下参数只能在管理端进行修改！"_s);
    }

    // ---- Keys --------------------------------------------------------------------------

    void helpPageOnlyOnCtrlF1_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Ctrl+F1") << int(Qt::ControlModifier) << 0 << true;
        // Holding the key with three repeats still opens just one page.
        QTest::newRow("Ctrl+F1 held down") << int(Qt::ControlModifier) << 3 << true;
        QTest::newRow("F1") << int(Qt::NoModifier) << 0 << false;
        // An extra Shift prevents the help page from opening.
        QTest::newRow("Ctrl+Shift+F1") << int(Qt::ControlModifier | Qt::ShiftModifier) << 0 << false;
    }
    void helpPageOnlyOnCtrlF1()
    {
        QFETCH(int, modifiers);
        QFETCH(int, repeats);
        QFETCH(bool, opens);
        open();
        key(Qt::Key_F1, Qt::KeyboardModifiers(modifiers), repeats);
        // The page path is resolved against the current directory.
        const QList<QUrl> expected{QUrl::fromLocalFile(QDir::current().absoluteFilePath(u"ArvikHelp/ch_6_3.htm"_s))};
        QCOMPARE(pages.opened, opens ? expected : QList<QUrl>());
        QVERIFY(isBrowsing());
        QVERIFY(boxes->boxes().isEmpty());
    }

    void enterMovesTheFocusLikeTab()
    {
        addRow({12, 2, 1, 1, 0});
        // YKT_OK "1" ticks the box and enables btMod, so Return could press it.
        startUp(u"1"_s);
        open();
        // In editing, cbOkSign is enabled and can take focus.
        click(nav("nbEdit"));
        // Should Enter press the button after all, its dialog is closed again so that the check
        // below fails instead of the test hanging.
        whenModal([](QWidget *w) { return w->objectName() == u"kvParaForm"_s; },
                  [](QWidget *w) { QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection); }, dialog);
        // For each control, Tab is pressed first to learn where focus goes; then Return from the
        // same start must land in the same place.
        for (const char *name : {"cbOkSign", "btMod", "OKButton"}) {
            QWidget *from = child(name);
            // Focus is set again before each key so both start from the same widget.
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget *afterTab = QApplication::focusWidget();
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return);
            QVERIFY2(QApplication::focusWidget() == afterTab, name);
            // Focus must actually move, so Return is not simply swallowed in place.
            QVERIFY(afterTab != from);
        }
        // Swallowed: neither button was pressed, the box kept its tick.
        QVERIFY(dialog->isVisible());
        // The library form never opened and the box kept its tick.
        QCOMPARE(env().cardReader.counts().showParaForm, 0);
        QVERIFY(cbOkSign()->isChecked());
        QVERIFY(isEditing());
    }
};

int main(int argc, char **argv)
{
    // Process-wide setup runs before QApplication is constructed.
    TestEnv::setUpProcess();
    QApplication app(argc, argv);
    TestYktCanShu t;
    // The single test object runs with the command-line arguments.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_yktcanshu.moc"
