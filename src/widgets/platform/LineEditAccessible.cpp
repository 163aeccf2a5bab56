/*
 * Gives each widget whose class name is QLineEdit an accessibility interface of its own and keeps
 * the text of a field whose echo mode is not Normal away from assistive tools. A factory,
 * installed once, builds AccessibleLineEdit, which answers value and range queries for such a
 * field with stars, nothing or -1 offsets. An update handler, maskSecrets, sits in front of
 * whatever handler was installed before and rewrites the text-change events of such fields into
 * star strings of the same length before passing them on. InstallLineEditAccessibility may be
 * called more than once.
 */
#include "widgets/platform/LineEditAccessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

namespace {

// Every query goes to the field through edit(), so nothing is cached and a change of echo mode
// counts from the next query on.
class AccessibleLineEdit final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface
{
public:
    explicit AccessibleLineEdit(QLineEdit *edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    // Only the Value text is handled here. For example, a Password field holding "abcd" reads as
    // "****".
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Value)
            return QAccessibleWidget::text(t);
        // A secret is told as stars, or not at all when the field shows nothing.
        switch (edit()->echoMode()) {
        case QLineEdit::Normal:
            return edit()->text();
        case QLineEdit::NoEcho:
            return QString();
        default:
            return QString(edit()->text().size(), QLatin1Char('*'));
        }
    }
    // A read-only field keeps its text; the value then goes to the base class, as every other text
    // kind does.
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t == QAccessible::Value && !edit()->isReadOnly())
            edit()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }
    // Any echo mode but Normal marks the field as a password edit, NoEcho included.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.selectableText = true;
        s.readOnly = edit()->isReadOnly();
        s.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        return s;
    }
    // Both text interfaces are this same object, so the offset queries and edits below are reached
    // through these casts.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // ---- text --------------------------------------------------------------------------
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    // Only selection 0 exists; its end is the start plus the selected length, e.g. start 3 with
    // "xyz" selected gives 3 to 6. Without a selection both stay 0.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && edit()->hasSelectedText()) {
            *startOffset = edit()->selectionStart();
            *endOffset = *startOffset + int(edit()->selectedText().size());
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void removeSelection(int) override { edit()->deselect(); }
    // The index is ignored, since a line edit has one selection; the length is end minus start.
    void setSelection(int, int startOffset, int endOffset) override
    {
        edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    // A secret field gives no text for any range, and a reversed range gives none either.
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset || edit()->echoMode() != QLineEdit::Normal)
            return QString();
        return edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    // Measured on the displayed text, so a secret field's masked characters are measured. The left
    // edge is the text room's left, plus 2, plus the width of the characters before offset; the
    // box is centred vertically in the room, as wide as the one character at offset, in screen
    // coordinates.
    QRect characterRect(int offset) const override
    {
        const QString shown = edit()->displayText();
        const QFontMetrics metrics = edit()->fontMetrics();
        const QRect room = edit()->contentsRect().marginsRemoved(edit()->textMargins());
        const int x = room.x() + 2 + metrics.horizontalAdvance(shown.left(offset));
        const QPoint topLeft = edit()->mapToGlobal(QPoint(x, room.y() + (room.height() - metrics.height()) / 2));
        return QRect(topLeft, QSize(metrics.horizontalAdvance(shown.mid(offset, 1)), metrics.height()));
    }
    // The screen point is mapped into the field before asking for the nearest caret position.
    int offsetAtPoint(const QPoint &point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    // Moving the caret to the range's end makes the field scroll to keep it in view.
    void scrollToSubstring(int, int endIndex) override { edit()->setCursorPosition(endIndex); }
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        // One plain run over the whole text.
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }
    // Offsets pass through at(), so -2 means the caret; the splitting by boundary is left to the
    // base implementation.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override
    {
        if (!readable(startOffset, endOffset))
            return QString();
        return QAccessibleTextInterface::textBeforeOffset(at(offset), boundaryType, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override
    {
        if (!readable(startOffset, endOffset))
            return QString();
        return QAccessibleTextInterface::textAfterOffset(at(offset), boundaryType, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        if (!readable(startOffset, endOffset))
            return QString();
        offset = at(offset);
        // At the very end Qt looks for the next word or sentence for ever: the one before it
        // is the one meant there.
        const int length = characterCount();
        if (boundaryType != QAccessible::CharBoundary && length > 0 && offset >= length)
            offset = length - 1;
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    }

    // ---- editing -----------------------------------------------------------------------
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    // Insert and delete arrive here as an empty range or empty text. Example: "hello" with 1 to 3
    // replaced by "EY" becomes "hEYlo"; the whole text is then set anew.
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (edit()->isReadOnly())
            return;
        QString all = edit()->text();
        all.replace(startOffset, endOffset - startOffset, text);
        edit()->setText(all);
    }

private:
    // The factory builds this class only for a QLineEdit, so the cast holds.
    QLineEdit *edit() const { return static_cast<QLineEdit *>(object()); }
    // -2 stands for the caret.
    int at(int offset) const { return offset == -2 ? cursorPosition() : offset; }
    // A secret's pieces are not told.
    bool readable(int *startOffset, int *endOffset) const
    {
        // For a secret both offsets come back as -1 with an empty text.
        if (edit()->echoMode() == QLineEdit::Normal)
            return true;
        *startOffset = *endOffset = -1;
        return false;
    }
};

// Any other class name, a null object or a non-widget gets null, leaving the object to other
// factories.
QAccessibleInterface *lineEditFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("QLineEdit") && object && object->isWidgetType())
        return new AccessibleLineEdit(static_cast<QLineEdit *>(object));
    return nullptr;
}

// The text changes of a field that shows stars, as the accessibility bridge gets them.
QAccessible::UpdateHandler nextUpdateHandler = nullptr;

// Declared ahead because forward puts it back after reaching the bridge.
void maskSecrets(QAccessibleEvent *event);

// Passes an event to the handler that stood before maskSecrets.
void forward(QAccessibleEvent *event)
{
    if (nextUpdateHandler) {
        nextUpdateHandler(event);
        return;
    }
    // The platform's bridge is reached only while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(maskSecrets);
}

// Keeps only the length: "abc" becomes "***", an empty string stays empty.
QString stars(const QString &text)
{
    return QString(text.size(), QLatin1Char('*'));
}

// Only the three text-change kinds of a QLineEdit not in Normal echo mode are rewritten; all other
// events, also of secret fields, pass on as they are.
void maskSecrets(QAccessibleEvent *event)
{
    const auto *edit = qobject_cast<QLineEdit *>(event->object());
    if (!edit || edit->echoMode() == QLineEdit::Normal) {
        forward(event);
        return;
    }
    // Each text event also says where the caret went.
    const auto send = [event](QAccessibleTextCursorEvent &&masked) {
        // All three event kinds derive from the cursor event, so the caret can be copied from the
        // original.
        masked.setCursorPosition(static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition());
        forward(&masked);
    };
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
        send(QAccessibleTextInsertEvent(e->object(), e->changePosition(), stars(e->textInserted())));
        break;
    }
    case QAccessible::TextRemoved: {
        const auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
        send(QAccessibleTextRemoveEvent(e->object(), e->changePosition(), stars(e->textRemoved())));
        break;
    }
    case QAccessible::TextUpdated: {
        const auto *e = static_cast<QAccessibleTextUpdateEvent *>(event);
        // Both sides are masked: "ab" replaced by "xyz" is told as "**" removed and "***"
        // inserted.
        send(QAccessibleTextUpdateEvent(e->object(), e->changePosition(), stars(e->textRemoved()),
                                        stars(e->textInserted())));
        break;
    }
    default:
        forward(event);
    }
}

} // namespace

void InstallLineEditAccessibility()
{
    // The static's initialiser runs once, so only the first call installs the factory.
    static const bool factoryInstalled = (QAccessible::installFactory(lineEditFactory), true);
    Q_UNUSED(factoryInstalled);
    // Ahead of whatever handled the events so far (a test's recorder, or none: the bridge).
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(maskSecrets);
    // A later call gets maskSecrets back as the previous handler; recording it would make forward
    // call maskSecrets from itself, so the earlier successor is kept.
    if (previous != maskSecrets)
        nextUpdateHandler = previous;
}
