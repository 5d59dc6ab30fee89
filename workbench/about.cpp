#include "workbench/about.h"

#include "platform/application.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "ui_about.h"
#include "workbench/maker.h"

#include <QKeyEvent>
#include <QStyle>

namespace {

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

Tf_about::Tf_about(QWidget *owner) : QDialog(owner), ui(new Ui::Tf_about)
{
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    QFont heading = font();
    // The heading keeps the designed ratio of 19 to the dialog's 11 pixels.
    heading.setPixelSize(qMax(1, QFontInfo(font()).pixelSize() * 19 / 11));
    ui->RxLabel1->setFont(heading);
    ui->Label1->setText(QStringLiteral("author: ") + text(Maker::name));
    ui->l_email->setText(text(Maker::email));
    ui->l_url->setText(text(Maker::web));
    for (QLabel *label : {static_cast<QLabel *>(ui->RxLabel1), ui->Label1,
                          static_cast<QLabel *>(ui->l_email), static_cast<QLabel *>(ui->l_url)})
        label->adjustSize();
    ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(ui->BitBtn1, &QPushButton::clicked, this, App::guard([this] { accept(); }));
    connect(ui->l_email, &LinkLabel::clicked, this, App::guard([this] { l_emailClick(); }));
    connect(ui->l_url, &LinkLabel::clicked, this, App::guard([this] { l_urlClick(); }));
    Dialogs::centreOnScreen(*this);
}

Tf_about::~Tf_about() = default;

void Tf_about::l_emailClick()
{
    Desktop::openUrl(QUrl(QStringLiteral("mailto:") + ui->l_email->text()));
}

void Tf_about::l_urlClick()
{
    Desktop::openUrl(QUrl(ui->l_url->text()));
}

void Tf_about::keyPressEvent(QKeyEvent *event)
{
    // Only OK, Enter and the close box close the box: Escape does nothing here.
    if (event->matches(QKeySequence::Cancel))
        return;
    QDialog::keyPressEvent(event);
}

bool Tf_about::event(QEvent *event)
{
    // The box is a window of its own: its hints go on to the frame's status bar.
    if (event->type() == QEvent::StatusTip && parentWidget()) {
        QCoreApplication::sendEvent(parentWidget(), event);
        return true;
    }
    return QDialog::event(event);
}
