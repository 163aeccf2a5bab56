#include "widgets/terminal/frmXuZhi.h"

#include "core/startup/unGlobal.h"
#include "core/terminal/XuZhiSql.h"
#include "ui_frmXuZhi.h"
#include "widgets/startup/FormSupport.h"

#include <QKeyEvent>

TXuZhi::TXuZhi(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      ui(new Ui::TXuZhi)
{
    ui->setupUi(this);
    EnterPressesOnlyTheFocusedButton(this);
    KeepFrameCentred(this);
    connect(ui->btExit, &QPushButton::clicked, this, [this] { Guarded([this] { btExitClick(); }); });
    new KeyPreview(this, [this](QObject *, QEvent *event) {
        if (event->type() == QEvent::KeyRelease)
            FormKeyUp(static_cast<QKeyEvent *>(event));
        return false;
    });
    Guarded([this] { FormCreate(); });
}

TXuZhi::~TXuZhi() = default;

void TXuZhi::FormCreate()
{
    ApplyZoomRule(this, CurZoomRate);

    // A notice that cannot be read is reported, and the window still opens, without text.
    Guarded([this] {
        tbXuZhi.open(XuZhiSql::NoticeText);
        const QString text = tbXuZhi.eof() ? QString() : tbXuZhi.textOrEmpty("xz_text");
        tbXuZhi.close();
        ui->DBMemo1->setPlainText(text);
    });

    if (ShareMsg == QLatin1String("VIEW")) {
        ui->DBMemo1->setReadOnly(true);
        // Read-only text has no caret of its own: without one, the arrow keys (and a screen
        // reader following them) could not go past the first line.
        ui->DBMemo1->setTextInteractionFlags(ui->DBMemo1->textInteractionFlags() | Qt::TextSelectableByKeyboard);
        // The light 3-D colour of the desktop marks the text as read-only, as it does the
        // kiosk's log and reader details.
        QPalette p = ui->DBMemo1->palette();
        p.setColor(QPalette::Base, QColor(227, 227, 227));
        ui->DBMemo1->setPalette(p);
    }
}

void TXuZhi::FormKeyUp(QKeyEvent *event)
{
    ShowHelpPage(event->key(), event->modifiers(), QStringLiteral("ArvikHelp\\ch_6_10.htm"));
}

void TXuZhi::btExitClick()
{
    close();
}
