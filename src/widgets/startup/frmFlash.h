#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class TFlash;
}

// The borderless start-up splash that shows the status text while the database opens.
class TFlash final : public QWidget
{
    Q_OBJECT
public:
    explicit TFlash(QWidget *parent = nullptr);
    ~TFlash() override;

    void FormCreate();

private:
    void fitMakerName();
    std::unique_ptr<Ui::TFlash> ui;
};
