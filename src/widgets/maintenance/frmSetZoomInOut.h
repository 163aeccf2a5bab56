#pragma once
// The zoom dialog: the interface zoom factor for the next start, with a preview of the work area
// it gives on this screen.

#include <QDialog>

#include <memory>

namespace Ui {
class TSetZoomInOut;
}

class TSetZoomInOut final : public QDialog
{
    Q_OBJECT
public:
    // The screen measured is the one that shows the owner.
    explicit TSetZoomInOut(QWidget *owner);
    ~TSetZoomInOut() override;

    void FormCreate();
    void tbPosChange();
    void btDefaultClick();
    void btOKClick();
    void btCloseClick();

private:
    void setWorkAreaFont();

    std::unique_ptr<Ui::TSetZoomInOut> ui;
    int m_screenW = 0;
    int m_screenH = 0;
};
