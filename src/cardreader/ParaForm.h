#pragma once
// The library's own settings dialog: the maintenance staff set up the reader here.

#include "ReaderSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace KvYkt {

class ParaForm final : public QDialog
{
    Q_OBJECT

public:
    explicit ParaForm(QWidget *owner = nullptr);

    // Shows the values; ones that are not usable show their default instead.
    void setValues(const StoredSettings &settings);
    StoredSettings values() const;

    void accept() override;

private:
    QSpinBox *m_port = nullptr;
    QComboBox *m_rate = nullptr;
    QCheckBox *m_auto = nullptr;
    QSpinBox *m_stepMs = nullptr;
    QLineEdit *m_device = nullptr;
};

void showParaForm(QWidget *owner);

} // namespace KvYkt
