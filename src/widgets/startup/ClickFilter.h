#pragma once
// Gives a control that has no click of its own (a picture) one: the left button released over it.

#include <QObject>

class QWidget;

class ClickFilter final : public QObject
{
    Q_OBJECT
public:
    // Owned by the control it watches.
    explicit ClickFilter(QWidget *control);

Q_SIGNALS:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_control;
};
