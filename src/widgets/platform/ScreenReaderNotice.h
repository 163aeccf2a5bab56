#pragma once
// A notification for screen readers, which shows nothing on the screen. A screen reader reads
// out what happens where the focus is; an outcome that leaves the focus where it was (a wrong
// password, a code read by a device) would go unheard. Screen readers read a notification
// whenever one appears, wherever the focus is.

#include <QWidget>

class ScreenReaderNotice final : public QWidget
{
    Q_OBJECT

public:
    explicit ScreenReaderNotice(QWidget *parent);

    // Has the sentence read out (again, if it is the same); an empty one takes the last away.
    void announce(const QString &sentence);
};
