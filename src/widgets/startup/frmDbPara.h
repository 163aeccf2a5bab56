#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class TDbPara;
}

// The dialog that becomes the main window when the database did not open: it says what to
// check and stores the connection parameters for the next start.
class TDbPara final : public QWidget
{
    Q_OBJECT
public:
    explicit TDbPara(QWidget *parent = nullptr);
    ~TDbPara() override;

    void FormCreate();
    void btModClick();
    void btOkClick();
    void btExitClick();
    // Enter steps through the fields and presses a focused button.
    bool FormKeyPress(QObject *target, QKeyEvent *event);

private:
    std::unique_ptr<Ui::TDbPara> ui;
};

extern TDbPara *DbPara;
