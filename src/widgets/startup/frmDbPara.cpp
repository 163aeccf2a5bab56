#include "widgets/startup/frmDbPara.h"

#include "core/platform/Cipher.h"
#include "core/platform/Gbk.h"
#include "core/platform/Registry.h"
#include "core/startup/dmLibData.h"
#include "core/startup/unGlobal.h"
#include "ui_frmDbPara.h"
#include "widgets/startup/FormSupport.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>

TDbPara *DbPara = nullptr;

namespace {
// The dialog is a window of its own (the program's only one when the database cannot be opened),
// not a QDialog: screen readers are told that it is a dialog all the same, so that they announce
// it as one.
QAccessibleInterface *describeAsDialog(const QString &className, QObject *object)
{
    if (className == QLatin1String("TDbPara") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
    return nullptr;
}
} // namespace

TDbPara::TDbPara(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(new Ui::TDbPara)
{
    static const bool described = (QAccessible::installFactory(describeAsDialog), true);
    Q_UNUSED(described)
    ui->setupUi(this);
    // What the dialog says, in reading order, for screen readers to read out as it opens.
    QStringList says;
    for (const QLabel *line : {ui->Label4, ui->Label5, ui->Label8, ui->Label6, ui->Label7})
        says << line->text();
    setAccessibleDescription(says.join(QLatin1Char(' ')));
    MaskWithStars(ui->edUser);
    MaskWithStars(ui->edPass);
    ui->grbBox->hide();
    setFixedSize(483, 105);
    KeepFrameCentred(this);

    connect(ui->btMod, &QPushButton::clicked, this, [this] { Guarded([this] { btModClick(); }); });
    connect(ui->btOk, &QPushButton::clicked, this, [this] { Guarded([this] { btOkClick(); }); });
    connect(ui->btExit, &QPushButton::clicked, this, [this] { Guarded([this] { btExitClick(); }); });
    new KeyPreview(this, [this](QObject *target, QEvent *event) {
        return event->type() == QEvent::KeyPress && FormKeyPress(target, static_cast<QKeyEvent *>(event));
    });

    Guarded([this] { FormCreate(); });
    ui->btExit->setFocus();
}

TDbPara::~TDbPara()
{
    if (DbPara == this)
        DbPara = nullptr;
}

void TDbPara::FormCreate()
{
    const Platform::RegistryKey key = Platform::ArvikMachineKey();
    if (key.exists()) {
        ui->edOdbc->setText(Platform::TrimControl(key.readString(QStringLiteral("ODBCNAME"))));
        ui->edUser->setText(DeSecrectStr(Platform::TrimControl(key.readString(QStringLiteral("USERNAME")))));
        ui->edPass->setText(DeSecrectStr(Platform::TrimControl(key.readString(QStringLiteral("PASSWORD")))));
    } else {
        ui->edOdbc->clear();
        ui->edUser->clear();
        ui->edPass->clear();
    }
}

void TDbPara::btModClick()
{
    if (ui->grbBox->isVisible())
        return;
    ui->grbBox->show();
    // The outer height of 261 uncovers the box below the five red lines.
    const QMargins frame = FrameMargins(this);
    setFixedSize(width(), 261 - qMax(0, frame.top() + frame.bottom()));
}

void TDbPara::btOkClick()
{
    // A name that the next start would refuse is refused here, where it can be corrected.
    const QString odbcName = Platform::TrimControl(ui->edOdbc->text());
    if (!IsDataSourceName(odbcName)) {
        MessageBox(QStringLiteral("ODBC名称只能是数据源的名称，不能含有[]{}(),;?*=!@\\等字符！"), InfoCaption,
                   QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton, this);
        ui->edOdbc->selectAll();
        ui->edOdbc->setFocus();
        return;
    }
    const Platform::RegistryKey key = Platform::ArvikMachineKey();
    key.create();
    // Enciphered before anything is written. A cipher key that cannot be read or made beside the
    // settings is a matter of rights like a key that cannot be written, and gets the same answer.
    QString user, password;
    bool enciphered = true;
    try {
        user = BeSecrectStr(Platform::TrimControl(ui->edUser->text()));
        password = BeSecrectStr(Platform::TrimControl(ui->edPass->text()));
    } catch (const Platform::CipherKeyError &) {
        enciphered = false;
    }
    if (enciphered && key.isWritable()) {
        key.writeString(QStringLiteral("ODBCNAME"), odbcName);
        key.writeString(QStringLiteral("USERNAME"), user);
        key.writeString(QStringLiteral("PASSWORD"), password);
    } else {
        MessageBox(RightsMessageText, InfoCaption, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton, this);
    }
    close();
}

void TDbPara::btExitClick()
{
    close();
}

bool TDbPara::FormKeyPress(QObject *target, QKeyEvent *event)
{
    if (!IsEnter(event))
        return false;
    if (qobject_cast<QLineEdit *>(target)) {
        focusNextChild();
        return false;
    }
    if (auto *button = qobject_cast<QPushButton *>(target)) {
        button->click();
        return true;
    }
    return false;
}
