#pragma once
// The readers' notice window: the room's notice, read-only, opened from the kiosk.

#include "core/db/SqlQuery.h"

#include <QDialog>

#include <memory>

class QKeyEvent;

namespace Ui {
class TXuZhi;
}

class TXuZhi final : public QDialog
{
    Q_OBJECT
public:
    explicit TXuZhi(QWidget *owner);
    ~TXuZhi() override;

    void FormCreate();
    void FormKeyUp(QKeyEvent *event);
    void btExitClick();

private:
    std::unique_ptr<Ui::TXuZhi> ui;
    SqlQuery tbXuZhi;
};
