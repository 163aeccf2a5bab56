#include "widgets/maintenance/frmYKTCanShu.h"

#include "core/db/DbError.h"
#include "core/db/SqlQuery.h"
#include "core/maintenance/CardSettings.h"
#include "core/platform/CardLibrary.h"
#include "core/startup/unGlobal.h"
#include "ui_frmYKTCanShu.h"
#include "widgets/startup/FormSupport.h"

#include <QDataWidgetMapper>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStyledItemDelegate>

#include <optional>
#include <stdexcept>

namespace {

const QString EditCaption = QStringLiteral("编辑状态");
const QString HelpPage = QStringLiteral("ArvikHelp\\ch_6_3.htm");
const QSize OuterSize(525, 325);
constexpr int PanelBorder = 4;

// A bound edit shows NULL as an empty field, and hands on only what was changed in it: an
// untouched field stays as the row has it (NULL included), an emptied one becomes NULL.
class FieldDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString textOf(const QVariant &value) { return value.isNull() ? QString() : value.toString(); }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(textOf(index.data(Qt::EditRole)));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (!edit) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        if (edit->text() == textOf(index.data(Qt::EditRole)))
            return;
        const QString text = edit->text().trimmed();
        bool ok = false;
        const int number = text.toInt(&ok, 10);
        model->setData(index, text.isEmpty() ? QVariant(QMetaType::fromType<int>())
                              : ok           ? QVariant(number)
                                             : QVariant(text));
    }
};

} // namespace

TYKTCanShu::TYKTCanShu(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(new Ui::TYKTCanShu)
{
    ui->setupUi(this);
    ui->btMod->raise();
    for (QLineEdit *edit : {ui->DBEdit7, ui->DBEdit3, ui->DBEdit4})
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);

    m_table1 = new QSqlTableModel(this, ArvikDB());
    m_table1->setObjectName(QStringLiteral("Table1"));
    m_table1->setEditStrategy(QSqlTableModel::OnManualSubmit);
    m_dataSource1 = new QDataWidgetMapper(this);
    m_dataSource1->setObjectName(QStringLiteral("DataSource1"));
    m_dataSource1->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    m_dataSource1->setItemDelegate(new FieldDelegate(m_dataSource1));
    m_dataSource1->setModel(m_table1);

    m_tmExit.setObjectName(QStringLiteral("tmExit"));
    m_tmExit.setParent(this);
    m_tmExit.setSingleShot(true);
    m_tmExit.setInterval(200);
    m_tmExit.setTimerType(Qt::PreciseTimer);
    connect(&m_tmExit, &QTimer::timeout, this, [this] { Guarded([this] { tmExitTimer(); }); });

    const std::pair<QToolButton *, NavigateBtn> buttons[] = {{ui->nbInsert, NavigateBtn::nbInsert},
                                                             {ui->nbEdit, NavigateBtn::nbEdit},
                                                             {ui->nbPost, NavigateBtn::nbPost},
                                                             {ui->nbCancel, NavigateBtn::nbCancel},
                                                             {ui->nbRefresh, NavigateBtn::nbRefresh}};
    for (const auto &[button, which] : buttons)
        connect(button, &QToolButton::clicked, this,
                [this, which] { Guarded([this, which] { navigatorClick(which); }); });
    connect(ui->OKButton, &QPushButton::clicked, this, [this] { accept(); });
    connect(ui->cbOkSign, &QCheckBox::toggled, this, [this] { Guarded([this] { cbOkSignClick(); }); });
    connect(ui->btMod, &QPushButton::clicked, this, [this] { Guarded([this] { btModClick(); }); });

    setState(DataSetState::Inactive);
    Guarded([this] { FormCreate(); });

    // Installed after the data link's own filters on the edits, so that the form sees a key first.
    new KeyPreview(this, [this](QObject *, QEvent *event) {
        auto *key = static_cast<QKeyEvent *>(event);
        return event->type() == QEvent::KeyPress ? FormKeyPress(key) : FormKeyUp(key);
    });
}

TYKTCanShu::~TYKTCanShu() = default;

// ---------------------------------------------------------------------------------------
// Creation, activation, closing

void TYKTCanShu::FormCreate()
{
    m_zoom = CurZoomRate;
    ApplyZoomRule(this, m_zoom);
    fitScrollRange();

    tableOpen();
    m_showInsert = m_table1->rowCount() == 0;
    ui->nbInsert->setVisible(m_showInsert);

    loadBoxes();

    ui->palCanShu->setEnabled(false);
    ui->lbNotice->setText(QStringLiteral("以下参数只能在管理端进行修改！"));
}

void TYKTCanShu::FormActivate()
{
    if (YktLibOk || m_refused)
        return;
    m_refused = true;
    MessageBox(QStringLiteral("没有安装一卡通接口程序，不能配置参数！"), InfoCaption, QMessageBox::Information,
               QMessageBox::Ok, QMessageBox::NoButton, this);
    m_tmExit.start();
}

void TYKTCanShu::tmExitTimer()
{
    m_tmExit.stop();
    close();
}

bool TYKTCanShu::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // A window manager tells the frame only once it has framed the dialog, a moment after the
    // first show, with no event of its own: the size and the place are worked out again with it.
    if (m_shown && isVisible() && FrameMargins(this) != m_frame)
        fitOuterSize();
    return handled;
}

void TYKTCanShu::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The box it may show needs the activation to have finished.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { FormActivate(); }); }, Qt::QueuedConnection);
}

void TYKTCanShu::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    fitOuterSize();
}

void TYKTCanShu::fitOuterSize()
{
    // The design size is the outer one, frame included; the zoom rule scales what is inside it.
    m_frame = FrameMargins(this);
    setFixedSize((OuterSize.width() - m_frame.left() - m_frame.right()) * m_zoom / 10,
                 (OuterSize.height() - m_frame.top() - m_frame.bottom()) * m_zoom / 10);
    CentreFrameOnOwner(this);
}

void TYKTCanShu::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    alignPanels();
}

void TYKTCanShu::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close this dialog: only the exit button, the close box and the timer do.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TYKTCanShu::done(int result)
{
    // Closing while editing discards the pending change: nothing is posted, nothing stored.
    if (editing()) {
        m_table1->revertAll();
        setState(DataSetState::Browse);
    }
    QDialog::done(result);
}

void TYKTCanShu::alignPanels()
{
    // Panel1 keeps its height at the bottom; Panel2 and its scroll box take the rest.
    const int bottom = ui->Panel1->height();
    ui->Panel1->setGeometry(0, height() - bottom, width(), bottom);
    ui->Panel2->setGeometry(0, 0, width(), height() - bottom);
    ui->ScrollBox->setGeometry(PanelBorder, PanelBorder, ui->Panel2->width() - 2 * PanelBorder,
                               ui->Panel2->height() - 2 * PanelBorder);
}

void TYKTCanShu::fitScrollRange()
{
    // The scroll box scrolls as far as its controls reach.
    QSize range;
    for (const QObject *o : ui->ScrollContents->children())
        if (const auto *w = qobject_cast<const QWidget *>(o))
            range = range.expandedTo(QSize(w->geometry().right() + 1, w->geometry().bottom() + 1));
    ui->ScrollContents->setMinimumSize(range);
}

// ---------------------------------------------------------------------------------------
// Keys

bool TYKTCanShu::FormKeyPress(QKeyEvent *event)
{
    if (!IsEnter(event))
        return false;
    focusNextChild();
    return true;
}

bool TYKTCanShu::FormKeyUp(QKeyEvent *event)
{
    // A key that acted goes no further, also when it failed: no control has a use for it, and
    // a box shown on the way takes the focus, so the key must not come round to the form again
    // on its way up.
    if (ShowHelpPage(event->key(), event->modifiers(), HelpPage))
        return true;
    std::optional<NavigateBtn> button;
    switch (event->key()) {
    case Qt::Key_F2:
        if (m_showInsert)
            button = NavigateBtn::nbInsert;
        break;
    case Qt::Key_F3:
        button = NavigateBtn::nbPost;
        break;
    case Qt::Key_F4:
        button = NavigateBtn::nbCancel;
        break;
    case Qt::Key_F5:
        button = NavigateBtn::nbRefresh;
        break;
    default:
        break;
    }
    if (!button)
        return false;
    Guarded([this, button] { navigatorClick(*button); });
    return true;
}

// ---------------------------------------------------------------------------------------
// The dataset

void TYKTCanShu::navigatorClick(NavigateBtn button)
{
    switch (button) {
    case NavigateBtn::nbInsert:
        tableInsert();
        break;
    case NavigateBtn::nbEdit:
        tableEdit();
        break;
    case NavigateBtn::nbPost:
        tablePost();
        break;
    case NavigateBtn::nbCancel:
        tableCancel();
        break;
    case NavigateBtn::nbRefresh:
        tableRefresh();
        break;
    }
}

void TYKTCanShu::setState(DataSetState state)
{
    m_state = state;
    // The navigator follows the state: Insert and Refresh while the table can be changed,
    // Edit while browsing, Post and Cancel while editing.
    const bool canModify = m_state != DataSetState::Inactive;
    ui->nbInsert->setEnabled(canModify);
    ui->nbEdit->setEnabled(canModify && !editing());
    ui->nbPost->setEnabled(canModify && editing());
    ui->nbCancel->setEnabled(canModify && editing());
    ui->nbRefresh->setEnabled(canModify);
}

void TYKTCanShu::fetchAll()
{
    while (m_table1->canFetchMore())
        m_table1->fetchMore();
}

void TYKTCanShu::showCurrentRow()
{
    if (m_row >= 0) {
        m_dataSource1->setCurrentIndex(m_row);
        m_dataSource1->revert();
    } else {
        for (QLineEdit *edit : {ui->DBEdit7, ui->DBEdit3, ui->DBEdit4})
            edit->clear();
    }
}

QVariant TYKTCanShu::fieldValue(const char *column) const
{
    return m_table1->data(m_table1->index(m_row, m_table1->fieldIndex(QLatin1String(column))));
}

void TYKTCanShu::tableOpen()
{
    m_table1->setTable(QStringLiteral("lib_yikatong"));
    if (!m_table1->select())
        throw DbError(m_table1->lastError().text());
    fetchAll();
    const std::pair<QLineEdit *, const char *> bindings[] = {
        {ui->DBEdit7, "yk_len"}, {ui->DBEdit3, "yk_lenb"}, {ui->DBEdit4, "yk_lene"}};
    for (const auto &[edit, column] : bindings)
        m_dataSource1->addMapping(edit, m_table1->fieldIndex(QLatin1String(column)));
    m_row = m_table1->rowCount() > 0 ? 0 : -1;
    showCurrentRow();
    setState(DataSetState::Browse);
}

void TYKTCanShu::tableEdit()
{
    if (m_state != DataSetState::Browse)
        return;
    if (m_table1->rowCount() == 0) {
        tableInsert();
        return;
    }
    setState(DataSetState::Edit);
    Table1AfterEdit();
}

void TYKTCanShu::tableInsert()
{
    if (m_state == DataSetState::Inactive)
        return;
    checkBrowseMode();
    // The new row goes before the current one.
    const int row = m_row >= 0 ? m_row : 0;
    if (!m_table1->insertRow(row))
        throw DbError(m_table1->lastError().text());
    m_row = row;
    showCurrentRow();
    setState(DataSetState::Insert);
    Table1AfterInsert();
}

void TYKTCanShu::tablePost()
{
    if (!editing())
        throw std::runtime_error("Table1: Dataset not in edit or insert mode");
    m_dataSource1->submit();
    Table1BeforePost();
    const QSqlRecord posted = m_table1->record(m_row);
    const bool inserted = m_state == DataSetState::Insert;
    // A refused write leaves the row being edited, as it was.
    if (!m_table1->submitAll())
        throw DbError(m_table1->lastError().text());
    fetchAll();
    if (inserted) {
        // The stored row, wherever the table now lists it.
        m_row = m_table1->rowCount() - 1;
        for (int r = m_table1->rowCount() - 1; r >= 0; --r) {
            const QSqlRecord stored = m_table1->record(r);
            bool same = true;
            for (int c = 0; c < posted.count() && same; ++c)
                same = posted.isNull(c) ? stored.isNull(c) : !stored.isNull(c) && stored.value(c) == posted.value(c);
            if (same) {
                m_row = r;
                break;
            }
        }
    }
    m_row = qMin(m_row, m_table1->rowCount() - 1);
    showCurrentRow();
    setState(DataSetState::Browse);
    Table1AfterPost();
}

void TYKTCanShu::tableCancel()
{
    if (!editing())
        return;
    m_table1->revertAll();
    m_row = qMin(m_row, m_table1->rowCount() - 1);
    showCurrentRow();
    setState(DataSetState::Browse);
    Table1AfterCancel();
}

void TYKTCanShu::tableRefresh()
{
    if (m_state == DataSetState::Inactive)
        return;
    checkBrowseMode();
    if (!m_table1->select())
        throw DbError(m_table1->lastError().text());
    fetchAll();
    m_row = m_table1->rowCount() > 0 ? qBound(0, m_row, m_table1->rowCount() - 1) : -1;
    showCurrentRow();
}

void TYKTCanShu::checkBrowseMode()
{
    if (!editing())
        return;
    if (boundFieldChanged())
        tablePost();
    else
        tableCancel();
}

bool TYKTCanShu::boundFieldChanged() const
{
    if (m_row < 0)
        return false;
    for (QLineEdit *edit : {ui->DBEdit7, ui->DBEdit3, ui->DBEdit4}) {
        const int section = m_dataSource1->mappedSection(edit);
        if (section >= 0 && edit->text() != FieldDelegate::textOf(m_table1->data(m_table1->index(m_row, section))))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// The dataset's events

void TYKTCanShu::Table1AfterEdit()
{
    ui->grbEdit->setEnabled(true);
    ui->grbEdit->setTitle(EditCaption);
}

void TYKTCanShu::Table1AfterInsert()
{
    ui->grbEdit->setEnabled(true);
    ui->grbEdit->setTitle(EditCaption);
}

void TYKTCanShu::Table1BeforePost()
{
    const auto set = [this](const char *column, bool ticked) {
        m_table1->setData(m_table1->index(m_row, m_table1->fieldIndex(QLatin1String(column))), ticked ? 1 : 0);
    };
    set("yk_cardsign", ui->cbCardSign->isChecked());
    set("yk_yktnosign", ui->cbYktNoSign->isChecked());
}

void TYKTCanShu::Table1AfterPost()
{
    leaveEditState();

    // The layout takes effect at once for the card reads; an empty length stops here.
    JSPara.YkLen = SettingToInt(FieldDelegate::textOf(fieldValue("yk_len")));
    JSPara.YkLenB = SettingToInt(FieldDelegate::textOf(fieldValue("yk_lenb")));
    JSPara.YkLenE = SettingToInt(FieldDelegate::textOf(fieldValue("yk_lene")));
    JSPara.YkCardSign = ui->cbCardSign->isChecked() ? 1 : 0;
    JSPara.YkYktNoSign = ui->cbYktNoSign->isChecked() ? 1 : 0;

    if (!StoreYktOk(ui->cbOkSign->isChecked()))
        MessageBox(RightsMessageText, InfoCaption, QMessageBox::Information, QMessageBox::Ok, QMessageBox::NoButton,
                   this);
}

void TYKTCanShu::Table1AfterCancel()
{
    loadBoxes();
    leaveEditState();
}

void TYKTCanShu::leaveEditState()
{
    // A disabled box takes the focus with it: the keyboard would be left with no control at
    // all. The focus goes on to the exit button, where the dialog started.
    const bool focusInBox = ui->grbEdit->isAncestorOf(QApplication::focusWidget());
    ui->grbEdit->setEnabled(false);
    ui->grbEdit->setTitle(QString());
    if (focusInBox)
        ui->OKButton->setFocus();
}

// ---------------------------------------------------------------------------------------
// The boxes and the card library's dialog

void TYKTCanShu::loadBoxes()
{
    ui->cbOkSign->setChecked(JSPara.YktOk == QLatin1String("1"));
    ui->cbCardSign->setChecked(JSPara.YkCardSign == 1);
    ui->cbYktNoSign->setChecked(JSPara.YkYktNoSign == 1);
    ui->btMod->setEnabled(ui->cbOkSign->isChecked());
}

void TYKTCanShu::cbOkSignClick()
{
    ui->btMod->setEnabled(ui->cbOkSign->isChecked());
}

void TYKTCanShu::btModClick()
{
    kvShowParaForm(quintptr(window()->winId()));
    // Without a window manager nothing hands the keyboard back when the library's dialog closes.
    activateWindow();
    // Read back into the settings record; the running poll keeps its interval and its on/off
    // state until the next start.
    ReadCardPollSettings();
}
