/*
 * The reader's settings dialog, shown modally by showParaForm with the stored values already in
 * it. setValues turns the stored texts into widget states, falling back to defaults where a text
 * does not parse. values() turns the widgets back into texts, and accept writes them through
 * writeStoredSettings. The combo's item data is the index into baudRates(), which is what YKT_RATE
 * holds, so the rate is stored as an index, not as a baud rate.
 */
#include "ParaForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace KvYkt {

namespace {

// What the terminal assumes while nothing is stored.
constexpr int DefaultStepMs = 1500;
// One hour in milliseconds; the spin box clamps larger values to it.
constexpr int MaxStepMs = 3'600'000;

// Trims the text and parses it as decimal; for example " 3 " gives 3, while "" or "abc" give the
// fallback.
int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : fallback;
}

} // namespace

ParaForm::ParaForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("kvParaForm"));
    setWindowTitle(QStringLiteral("一卡通通信参数设置"));
    setModal(true);

    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("portSpin"));
    // Same range as resolveLineSettings accepts, so a saved port number always resolves to a
    // device.
    m_port->setRange(1, MaxPortNumber);

    m_rate = new QComboBox(this);
    m_rate->setObjectName(QStringLiteral("rateCombo"));
    const QList<qint32> &rates = baudRates();
    // Item i shows baudRates()[i] and carries i as data; for example item 2 shows 38400 and stores
    // rate "2".
    for (qsizetype i = 0; i < rates.size(); ++i)
        m_rate->addItem(QString::number(rates.at(i)), int(i));

    m_auto = new QCheckBox(QStringLiteral("自动读卡"), this);
    m_auto->setObjectName(QStringLiteral("autoCheck"));

    m_stepMs = new QSpinBox(this);
    m_stepMs->setObjectName(QStringLiteral("stepSpin"));
    m_stepMs->setRange(0, MaxStepMs); // 0: the terminal never polls
    m_stepMs->setSuffix(QStringLiteral(" 毫秒"));
    m_stepMs->setValue(DefaultStepMs);

    m_device = new QLineEdit(this);
    m_device->setObjectName(QStringLiteral("deviceEdit"));
    m_device->setPlaceholderText(QStringLiteral("如 /dev/ttyUSB0"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("通信端口（1 = /dev/ttyS0）"), m_port);
    form->addRow(QStringLiteral("波特率"), m_rate);
    form->addRow(QString(), m_auto);
    form->addRow(QStringLiteral("读卡间隔"), m_stepMs);
    form->addRow(QStringLiteral("设备文件（优先于通信端口）"), m_device);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    // Named here: the host program may not load Qt's own translations.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ParaForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ParaForm::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void ParaForm::setValues(const StoredSettings &settings)
{
    // A number outside 1..MaxPortNumber is clamped by the spin box; for example a stored "0" shows
    // as 1.
    m_port->setValue(numberOr(settings.port, 1));
    // A rate that is not a number looks up index 0; one with no item (for example "7") gets -1 and
    // falls back to the first rate.
    const int rateIndex = m_rate->findData(numberOr(settings.rate, 0));
    m_rate->setCurrentIndex(rateIndex >= 0 ? rateIndex : 0);
    // Only the exact text "1" turns polling on; anything else shows it off.
    m_auto->setChecked(settings.autoPoll.trimmed() == QLatin1String("1"));
    // A stored empty interval means 0, as the terminal reads it; only a missing key means the default.
    m_stepMs->setValue(settings.keyExists ? numberOr(QStringLiteral("0") + settings.stepMs.trimmed(), 0)
                                          : DefaultStepMs);
    m_device->setText(settings.device.trimmed());
}

StoredSettings ParaForm::values() const
{
    StoredSettings out;
    // Writing creates the store, so what values() returns always counts as existing.
    out.keyExists = true;
    out.port = QString::number(m_port->value());
    out.rate = QString::number(m_rate->currentData().toInt());
    out.autoPoll = m_auto->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // Every field goes out as decimal text, in the same form readStoredSettings gives back.
    out.stepMs = QString::number(m_stepMs->value());
    out.device = m_device->text().trimmed();
    return out;
}

void ParaForm::accept()
{
    // The store is written before the dialog closes, so it closes as accepted only when the values
    // were saved.
    if (!writeStoredSettings(values())) {
        // Stay open: the values are not lost, and the person can cancel knowingly.
        QMessageBox::warning(this, QStringLiteral("提示信息"),
                             QStringLiteral("保存您配置的参数失败！只有系统管理员才有权修改本机的一卡通通信参数，"
                                            "请与系统管理员联系！"));
        return;
    }
    QDialog::accept();
}

void showParaForm(QWidget *owner)
{
    // Widgets need a QApplication; a host without one gets no dialog rather than a crash.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Lives on the stack; exec() blocks until the dialog is closed either way.
    ParaForm form(owner);
    // With no stored key this shows port 1, the first rate and the default interval.
    form.setValues(readStoredSettings());
    form.exec();
}

} // namespace KvYkt
