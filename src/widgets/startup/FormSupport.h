#pragma once
// What every form of the terminal shares: the guard around event handlers, the message
// boxes and the key preview.

#include <QFont>
#include <QMargins>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QDialog;
class QKeyEvent;
class QLineEdit;
class QWidget;

// The caption of the system's information boxes and of most refusals.
inline const QString InfoCaption = QStringLiteral("提示信息");
// What a user without the rights to write the machine-wide settings is told.
inline const QString RightsMessageText =
    QStringLiteral("保存您配置的参数失败！在WinNT/2000/XP中只能Administrator用户才有权修改，请与系统管理员联系！");

// The application's default error box: error icon, the application title as caption and
// the error's text.
void ShowDefaultError(const QString &text);

// Runs an event handler; a failure (database, settings store, anything else) ends the
// handler there and is shown in the default error box. Nothing reaches the event loop.
template <typename F> void Guarded(F &&handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        ShowDefaultError(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowDefaultError(QStringLiteral("Unknown error"));
    }
}

// The zoom rule applied by the scalable windows at creation: client size times z div 10,
// then every control (position, size, font) by z*80 : 800.
void ApplyZoomRule(QWidget *window, int z);

// Enter, from the main keyboard or the keypad, as it types a carriage return (also with Shift).
bool IsEnter(const QKeyEvent *event);
// A button of the dialog takes Enter only while it has the focus; Enter that another control
// leaves to the dialog does nothing, as in the window system's dialogs, rather than pressing
// the dialog's default button.
void EnterPressesOnlyTheFocusedButton(QDialog *dialog);
// A titled window without a minimise box (every window but the kiosk) that the window manager
// minimises all the same comes back at once, and with it the kiosk.
void KeepWindowsWithoutMinimiseBoxOnScreen();

// The frame around a window as the window system reports it so far (none until the window
// manager has framed the window).
QMargins FrameMargins(const QWidget *window);
// Moves a window so that the centre of its frame is the centre of its owner's window (without an
// owner, of its screen's available area).
void CentreFrameOnOwner(QWidget *window);
// Keeps a window's frame centred on its owner's window (without an owner, on its screen's
// available area): at its first show, and again once the window manager reports the frame, which
// it does a moment after the show, with no event of its own.
void KeepFrameCentred(QWidget *window);

// Shows the window and returns once it is drawn on the screen, for a window that must be seen
// before the program blocks (two seconds at the most if the window system never shows it).
void ShowAtOnce(QWidget *window);

// Opens a dialog's help page on Ctrl+F1 (exactly Ctrl); returns whether it did.
bool ShowHelpPage(int key, Qt::KeyboardModifiers modifiers, const QString &fileName);

// Maps the fonts the forms name (SimSun and its Chinese name, the dialog faces) to fonts this
// machine has.
void InstallFontSubstitutes();
// A "Wide Latin" font as it should look: where the face itself is missing, its stand-in bold
// and stretched to the face's breadth.
QFont WideLatinFont(QFont font);

// Installs Qt's own Chinese translation, so standard buttons read 确定, 是, 否, 取消. Without
// the translation file installed they stay in English.
void InstallQtChineseTexts();

// Every character of a secret typed into the field shows as '*', whatever the platform's style
// would use.
void MaskWithStars(QLineEdit *edit);

// The field's whole text is selected when the focus comes to it from another control by a key
// or by the program, so that what is typed next replaces it (a password left from a refused try
// is not typed behind); a click puts the caret where it falls, and a window that gets the
// keyboard back leaves the field as it was.
void SelectAllOnEntry(QLineEdit *edit);

// A modal message box centred on its owner (by default the active window); returns the button
// pressed.
QMessageBox::StandardButton MessageBox(const QString &text, const QString &caption, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                       QWidget *owner = nullptr);

// Shows a dialog modally and gives its owner the keyboard back afterwards; returns its result.
int ExecModal(QDialog &dialog);

// Gives a form the first look at every key press and release of its controls (of a held key,
// the presses it repeats, and only the last release).
class KeyPreview final : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<bool(QObject *target, QEvent *event)>;
    // The handler returns true to swallow the event. It is installed on the form and on every
    // control it holds, now and later.
    KeyPreview(QWidget *form, Handler handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *o);
    QWidget *m_form;
    Handler m_handler;
    // The key event last handed to the handler, and where: met again on a parent, it is only
    // travelling on.
    const QEvent *m_seenEvent = nullptr;
    QPointer<QWidget> m_seenReceiver;
};
