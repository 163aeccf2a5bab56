/*
 * Declares the kiosk window, which owns its generated form through a unique pointer, and the
 * global SelfMain pointer.
 */
#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class TSelfMain;
}

// The kiosk window of the terminal.
class TSelfMain final : public QWidget
{
    Q_OBJECT
public:
    explicit TSelfMain(QWidget *parent = nullptr);
    ~TSelfMain() override;

private:
    std::unique_ptr<Ui::TSelfMain> ui;
};

extern TSelfMain *SelfMain;
