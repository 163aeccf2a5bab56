#pragma once
#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui {
class TYKTCanShu;
}
class QDataWidgetMapper;
class QKeyEvent;
class QSqlTableModel;

// The operator's dialog for this terminal's campus-card interface: the shared card-number
// layout of lib_yikatong (shown, not edited here), whether this terminal has a card reader (YKT_OK),
// and the card library's own communication-parameter dialog.
class TYKTCanShu final : public QDialog
{
    Q_OBJECT
public:
    // Created owned by the terminal window, shown modally, destroyed after.
    explicit TYKTCanShu(QWidget *owner = nullptr);
    ~TYKTCanShu() override;

    // The navigator's buttons.
    enum class NavigateBtn { nbInsert, nbEdit, nbPost, nbCancel, nbRefresh };

    void FormCreate();
    void FormActivate();
    void tmExitTimer();
    // Enter moves on like Tab; returns whether the key is swallowed.
    bool FormKeyPress(QKeyEvent *event);
    // Ctrl+F1 and the navigator's keys F2 to F5.
    bool FormKeyUp(QKeyEvent *event);
    void Table1AfterEdit();
    void Table1AfterInsert();
    void Table1BeforePost();
    void Table1AfterPost();
    void Table1AfterCancel();
    void cbOkSignClick();
    void btModClick();

protected:
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    // Table1, the dataset over lib_yikatong, and its states.
    enum class DataSetState { Inactive, Browse, Edit, Insert };

    // What a click on a navigator button does, also for a button that is disabled.
    void navigatorClick(NavigateBtn button);
    void tableOpen();
    void tableEdit();
    void tableInsert();
    void tablePost();
    void tableCancel();
    void tableRefresh();
    // Leaves editing the dataset's way: posts when a bound field changed, else cancels.
    void checkBrowseMode();
    bool boundFieldChanged() const;
    bool editing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    void setState(DataSetState state);
    void fetchAll();
    void showCurrentRow();
    QVariant fieldValue(const char *column) const;

    void loadBoxes();
    void leaveEditState();
    void alignPanels();
    void fitOuterSize();
    void fitScrollRange();

    std::unique_ptr<Ui::TYKTCanShu> ui;
    QSqlTableModel *m_table1 = nullptr;
    QDataWidgetMapper *m_dataSource1 = nullptr;
    QTimer m_tmExit;
    DataSetState m_state = DataSetState::Inactive;
    int m_row = -1;            // the dataset's current row, -1 when it has none
    bool m_showInsert = false; // chosen once, at creation
    int m_zoom = 10;
    bool m_shown = false;
    QMargins m_frame;       // the frame the size and place were last worked out with
    bool m_refused = false; // the missing card library was reported; the dialog is closing
};
