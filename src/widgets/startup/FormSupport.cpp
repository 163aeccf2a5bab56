#include "widgets/startup/FormSupport.h"

#include "core/startup/unGlobal.h"
#include "widgets/platform/HelpOpener.h"
#include "widgets/platform/KioskWindow.h"

#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFont>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include <algorithm>

void ShowDefaultError(const QString &text)
{
    MessageBox(text, ApplicationTitle(), QMessageBox::Critical);
}

void InstallFontSubstitutes()
{
    // Substitutes add up when inserted twice: once per run is enough.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const QStringList song{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                           QStringLiteral("WenQuanYi Micro Hei")};
    QFont::insertSubstitutions(QStringLiteral("SimSun"), song);
    QFont::insertSubstitutions(QStringLiteral("宋体"), song);
    const QStringList hei{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    QFont::insertSubstitutions(QStringLiteral("SimHei"), hei);
    QFont::insertSubstitutions(QStringLiteral("黑体"), hei);
    // The dialogs' Latin faces: the compact dialog sans, and a broad heavy serif for big figures
    // (its stand-in is drawn bold and wider where it is used, see WideLatinFont).
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Wide Latin"), {QStringLiteral("DejaVu Serif")});
}

QFont WideLatinFont(QFont font)
{
    if (QFontInfo(font).family() != QLatin1String("Wide Latin")) {
        font.setBold(true);
        font.setStretch(140);
    }
    return font;
}

void InstallQtChineseTexts()
{
    static QPointer<QTranslator> installed;
    if (installed)
        return;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

namespace {

class StarMaskStyle final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

void MaskWithStars(QLineEdit *edit)
{
    auto *style = new StarMaskStyle;
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

namespace {

class SelectOnEntry final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            switch (static_cast<QFocusEvent *>(event)->reason()) {
            case Qt::MouseFocusReason:
            case Qt::ActiveWindowFocusReason:
            case Qt::PopupFocusReason:
                break;
            default:
                static_cast<QLineEdit *>(watched)->selectAll();
            }
        }
        return false;
    }
};

} // namespace

void SelectAllOnEntry(QLineEdit *edit)
{
    edit->installEventFilter(new SelectOnEntry(edit));
}

namespace {

// The window a box belongs to, and stays above: the kiosk window itself is always on top, and a
// box that belonged to no window would open beneath it. Without a window named, it is the
// active window; right after another box or dialog has closed none is active yet (the window
// system hands the activation back later), and it is the dialog still open or the kiosk.
QWidget *BoxOwner(QWidget *owner)
{
    if (owner)
        return owner->window();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto onTop = std::find_if(windows.begin(), windows.end(), [](const QWidget *w) {
        return w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint);
    });
    return onTop == windows.end() ? nullptr : *onTop;
}

} // namespace

QMessageBox::StandardButton MessageBox(const QString &text, const QString &caption, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                       QWidget *owner)
{
    QMessageBox box(icon, caption, text, buttons, BoxOwner(owner));
    // Box texts carry what readers, card readers and the database supply: never markup, and
    // never a link that would open something outside the kiosk.
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    KeepFrameCentred(&box);
    return QMessageBox::StandardButton(ExecModal(box));
}

int ExecModal(QDialog &dialog)
{
    const int result = dialog.exec();
    // Without a window manager nothing hands the keyboard back to the owner when the box
    // closes; a kiosk whose reader cannot type any more is no kiosk.
    if (QWidget *owner = dialog.parentWidget())
        owner->window()->activateWindow();
    return result;
}

KeyPreview::KeyPreview(QWidget *form, Handler handler) : QObject(form), m_form(form), m_handler(std::move(handler))
{
    watch(form);
}

void KeyPreview::watch(QObject *o)
{
    if (!o->isWidgetType())
        return;
    o->installEventFilter(this);
    for (QObject *child : o->children())
        watch(child);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent *>(event)->child());
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Keys of the form's own window only (not of a dialog it owns). A key that its control
        // ignores travels on to the parents: the form sees it once, where it first arrives.
        auto *receiver = qobject_cast<QWidget *>(watched);
        if (!receiver || receiver->window() != m_form->window())
            return false;
        // A held key comes up once for each repeat: only its real release is the form's.
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->isAutoRepeat())
            return false;
        if (event == m_seenEvent && m_seenReceiver && receiver != m_seenReceiver &&
            receiver->isAncestorOf(m_seenReceiver))
            return false;
        m_seenEvent = event;
        m_seenReceiver = receiver;
        // The handlers may fail like any other (the operator check reads the database): the
        // failure is shown here and the key goes on as if nothing had handled it.
        bool swallowed = false;
        Guarded([&] { swallowed = m_handler(watched, event); });
        return swallowed;
    }
    default:
        return false;
    }
}

namespace {

// Whole-number scaling rounded to the nearest, as the window toolkit scales controls.
int mulDiv(int value, int m, int d)
{
    const qint64 p = qint64(value) * m;
    return int(p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d));
}

struct Scaled
{
    QWidget *widget;
    QRect geometry;
    qreal pointSize;
};

void collect(QWidget *parent, QList<Scaled> &out)
{
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow())
            continue;
        // Every control gets its own scaled font: one under a style sheet does not follow a
        // change of its parent's font.
        out.append({w, w->geometry(), w->font().pointSizeF()});
        collect(w, out);
    }
}

// Glyphs do not grow in proportion to the controls (their advances are whole pixels), so a
// label's scaled width may fall a few pixels short of its scaled text, which would lose its
// last character. A one-line label that grows to the right is widened to its text, as a label
// sized to its text would be.
void widenToItsText(QLabel *label)
{
    if (!label || label->wordWrap() || label->text().isEmpty())
        return;
    if ((label->alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft)
        return;
    const int needed =
        label->fontMetrics().horizontalAdvance(label->text()) + label->width() - label->contentsRect().width();
    if (needed > label->width())
        label->resize(needed, label->height());
}

} // namespace

void ApplyZoomRule(QWidget *window, int z)
{
    if (z == 10)
        return;
    window->resize(window->width() * z / 10, window->height() * z / 10);
    const int m = z * 80, d = 800;
    QList<Scaled> all;
    collect(window, all);
    const qreal windowPt = window->font().pointSizeF();
    if (windowPt > 0) {
        QFont f = window->font();
        f.setPointSizeF(windowPt * m / d);
        window->setFont(f);
    }
    for (const Scaled &s : all) {
        s.widget->setGeometry(mulDiv(s.geometry.x(), m, d), mulDiv(s.geometry.y(), m, d),
                              mulDiv(s.geometry.width(), m, d), mulDiv(s.geometry.height(), m, d));
        if (s.pointSize > 0) {
            QFont f = s.widget->font();
            f.setPointSizeF(s.pointSize * m / d);
            s.widget->setFont(f);
        }
        widenToItsText(qobject_cast<QLabel *>(s.widget));
    }
}

bool IsEnter(const QKeyEvent *event)
{
    // With Ctrl the key types a line feed, with Alt nothing: neither is Enter.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

namespace {

class EnterStop final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return watched == parent() && event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent *>(event));
    }
};

} // namespace

void EnterPressesOnlyTheFocusedButton(QDialog *dialog)
{
    dialog->installEventFilter(new EnterStop(dialog));
}

namespace {

// Some window managers (openbox among them) give every titled window a minimise button, whatever
// the window asks for, and minimise the window together with the kiosk it belongs to. No
// taskbar brings them back: the screen stays blank. So a window that asks for no minimise box
// comes back as soon as it is minimised; the window manager then restores the kiosk with it.
class MinimiseRefusal final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            const Qt::WindowFlags flags = window->windowFlags();
            if (window->isWindow() && window->isMinimized() && !(flags & Qt::FramelessWindowHint) &&
                !(flags & Qt::WindowMinimizeButtonHint))
                // After the window system has finished minimising, or it would not hear of it.
                QMetaObject::invokeMethod(
                    window,
                    [window] {
                        if (window->isMinimized() && window->isVisible()) {
                            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                            window->activateWindow();
                        }
                    },
                    Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void KeepWindowsWithoutMinimiseBoxOnScreen()
{
    static MinimiseRefusal *refusal = nullptr;
    if (!refusal)
        qApp->installEventFilter(refusal = new MinimiseRefusal(qApp));
}

namespace {

// Ends a wait once the window it watches is on the screen and has drawn itself there.
class ExposedWait final : public QObject
{
public:
    ExposedWait(QWindow *window, QEventLoop *loop) : m_window(window), m_loop(loop)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Ended after the event, which paints the window.
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
            QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        return false;
    }

private:
    QWindow *m_window;
    QEventLoop *m_loop;
};

// The area a window is centred on: its owner's window, or without one its screen's available
// area. A window without frame (the kiosk) is its own area: what the window system says of a
// frame that is not there is not trusted, nor an area off the screen.
QRect centringArea(const QWidget *window)
{
    const QScreen *screen = window->screen();
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QRect screenArea = screen ? screen->availableGeometry() : QRect();
    if (!owner)
        return screenArea;
    const QRect area = owner->windowFlags() & Qt::FramelessWindowHint
                           ? owner->geometry()
                           : owner->geometry().marginsAdded(FrameMargins(owner));
    return !screen || screen->geometry().contains(area.center()) ? area : screenArea;
}

bool frameCentred(const QWidget *window)
{
    const QRect outer = window->geometry().marginsAdded(FrameMargins(window));
    return (outer.center() - centringArea(window).center()).manhattanLength() <= 2;
}

class FrameCentring final : public QObject
{
public:
    explicit FrameCentring(QWidget *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        // A window that takes another size is centred again, even one that stood centred: while
        // it maps a window, the window system may report a passing size of its own first.
        if (event->type() == QEvent::Resize)
            m_settled = false;
        if (m_settled)
            return false;
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            centre();
        } else if (m_shown && m_window->isVisible()) {
            // Centred again when the frame is reported, when the window takes another size (a
            // message box lays itself out as it shows), and when the window manager has put
            // the window elsewhere than asked (a few times: it may keep it from where it was
            // asked to stand); settled once it stands centred in a frame.
            if (frame() != m_frame || event->type() == QEvent::Resize)
                centre();
            else if (event->type() == QEvent::Move && !frameCentred(m_window) && m_moves++ < 3)
                centre();
            else if (event->type() == QEvent::Move && !m_frame.isNull())
                m_settled = true;
        }
        return false;
    }

private:
    QMargins frame() const { return FrameMargins(m_window); }
    void centre()
    {
        m_frame = frame();
        CentreFrameOnOwner(m_window);
    }

    QWidget *m_window;
    bool m_shown = false;
    bool m_settled = false;
    int m_moves = 0;  // the window manager's own placements answered
    QMargins m_frame; // the frame the window was last centred with
};

} // namespace

QMargins FrameMargins(const QWidget *window)
{
    if (const std::optional<QMargins> extents = Platform::WindowFrameExtents(window))
        return *extents;
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void CentreFrameOnOwner(QWidget *window)
{
    const QRect area = centringArea(window);
    const QMargins frame = FrameMargins(window);
    const QSize outer = window->size().grownBy(frame);
    // The window's own corner inside the frame: a window manager places a window given so
    // exactly there, whatever it is still doing with the frame.
    const QPoint corner(area.center().x() - outer.width() / 2 + frame.left(),
                        area.center().y() - outer.height() / 2 + frame.top());
    if (QWindow *handle = window->windowHandle(); handle && window->isVisible())
        handle->setPosition(corner);
    else
        window->move(corner - QPoint(frame.left(), frame.top()));
}

void KeepFrameCentred(QWidget *window)
{
    new FrameCentring(window);
}

void ShowAtOnce(QWidget *window)
{
    window->show();
    // A window manager puts a window on the screen only once it has framed it: what is painted
    // before is lost, and the window's own paint would wait behind whatever blocks next.
    if (QWindow *handle = window->windowHandle(); handle && !handle->isExposed()) {
        QEventLoop loop;
        ExposedWait exposed(handle, &loop);
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    window->repaint();
    // The drawing reaches the screen before the program goes on.
    QGuiApplication::sync();
}

bool ShowHelpPage(int key, Qt::KeyboardModifiers modifiers, const QString &fileName)
{
    const auto held = modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    if (key != Qt::Key_F1 || held != Qt::ControlModifier)
        return false;
    Platform::OpenHelpPage(fileName);
    return true;
}
