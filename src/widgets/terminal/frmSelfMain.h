#pragma once
// The kiosk window of the terminal: readers identify here, are checked against the room's rules
// and signed in; operators close it.

#include "core/db/SqlQuery.h"

#include <QDateTime>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <memory>

class QKeyEvent;
class QUdpSocket;
class ScreenReaderNotice;

namespace Ui {
class TSelfMain;
}

class TSelfMain final : public QWidget
{
    Q_OBJECT
public:
    explicit TSelfMain(QWidget *parent = nullptr);
    ~TSelfMain() override;

    // State of the terminal window, set up at creation.
    bool AllowClose = false;  // the window may close
    bool CodeFocused = false; // the reader-code edit has the focus
    QString RoomId;           // this terminal's room, decimal digits
    QString ServerIP;         // this terminal's server address from the settings file
    QString RoomName;         // the room's name shown on the screen
    bool ReaderReady = false; // the campus-card reader is in use and open
    bool DialogOpen = false;  // a modal dialog is open; card polling pauses
    bool ZhiWenMode = false;  // reader-device identification, no password asked
    int MaxKeyInMs = 0;       // longest keying time of a code in reader-device mode
    QDateTime KeyInStart;     // key press that found one character in the code field
    int HidePeopleSec = 5;    // seconds the reader panel stays; 0 keeps it

    // The log keeps at least the newest MaxLogEntries entries: a kiosk log, not an archive. Once
    // it holds LogEntriesDroppedAtOnce more, the oldest of them go together.
    static constexpr int MaxLogEntries = 1000;
    static constexpr int LogEntriesDroppedAtOnce = 100;

    // Event handlers.
    void FormCreate();
    void FormShow();
    // Returns whether the close may go ahead.
    bool FormClose();
    // Returns true when the key is discarded.
    bool FormKeyDown(QKeyEvent *event);
    void FormKeyUp(QKeyEvent *event);
    void btSelectClick();
    void tmRefreshTimer();
    void tmReadCardTimer();
    void edCodeKeyPress(QKeyEvent *event);
    void edPassKeyPress(QKeyEvent *event);
    void edJSJCodeKeyPress(QKeyEvent *event);
    void edCodeEnter();
    void edCodeExit();
    void memOprEnter();
    void ckbSelectClick();
    void ckbPrintClick();
    void cbNoticeClick();

    // Routines of the window.
    bool CheckSystemPass();
    QDateTime GetSvrCurDateTime();
    void GetFreeOkComputer();
    void SendAutoLogin(const QString &roomId, const QString &compCode, const QString &readerCode);
    void SetZhiWenType();
    void ReadOneYiKaTong();
    // The notice window and the zoom dialog.
    void btXuZhiClick();
    void Image14Click();

    // The remote port of the datagram sender, and the local port it sends from.
    quint16 udpRemotePort() const { return m_udpRemotePort; }
    quint16 udpLocalPort() const;
    QTimer &tmReadCard() { return m_tmReadCard; }
    QTimer &tmRefresh() { return m_tmRefresh; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A modal box with an OK button over this window.
    void showBox(const QString &text, const QString &caption, QMessageBox::Icon icon);
    // Outcome conventions of the sign-in.
    void setVerdict(const QString &a, const QString &b, bool success);
    void tellScreenReaders(const QString &sentence);
    void setNotice(const QString &sentence);
    void appendLog(const QStringList &outcome);
    void inputReset();
    // The password field with its caption: hidden in reader-device mode, shown for the operator.
    void showPasswordField(bool shown);
    void refuse(const QString &sentence, const QString &line);

    void operatorExit();
    void cancelWaitingSignIn();
    void signIn(int minutesLeft);
    QString printReceipt(); // what kept the slip from printing, or nothing
    void refuseComputer(const QString &text);
    void showReaderPanel();
    void placeRoomName();
    void loadSettings();
    void startCardReader();
    // A card's reader code put into the code field, then Enter pressed for the reader.
    void enterCardCode(const QString &code);
    // The campus-card settings dialog, with the card poll paused while it is open.
    void openCardSettings();

    std::unique_ptr<Ui::TSelfMain> ui;
    SqlQuery qrPeople;
    SqlQuery qrTmp;
    QTimer m_tmReadCard;
    QTimer m_tmRefresh;
    QUdpSocket *udpSocket = nullptr;
    ScreenReaderNotice *m_screenReaderNotice = nullptr;
    quint16 m_udpRemotePort = 0;
    int m_roomNameRight = 0;
    bool m_shown = false;
    QList<int> m_logEntryLines; // lines of each entry of the log, oldest first
};

extern TSelfMain *SelfMain;
