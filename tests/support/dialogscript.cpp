/*
 * Stands in for the user when Dialogs has a dialog to show. The constructor installs handle as the
 * handler and the destructor puts the previous one back, so nested scripts must end in reverse
 * order. Each dialog is recorded first, then answered.
 */
#include "tests/support/dialogscript.h"

#include "platform/dialogs.h"

#include <QAbstractButton>

DialogScript::DialogScript()
{
    m_previous = Dialogs::setHandler([this](QDialog &d) { return handle(d); });
}

DialogScript::~DialogScript()
{
    Dialogs::setHandler(std::move(m_previous));
}

void DialogScript::answerButton(QMessageBox::StandardButton b)
{
    answer([b](QDialog &) { return int(b); });
}

QStringList DialogScript::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out << s.text;
    return out;
}

QStringList boxTexts(const DialogScript &dialogs)
{
    QStringList out;
    for (const DialogScript::Shown &s : dialogs.shown()) {
        if (s.className == QLatin1String("QMessageBox"))
            out << s.text;
    }
    return out;
}

int DialogScript::handle(QDialog &dialog)
{
    Shown s;
    s.className = QString::fromLatin1(dialog.metaObject()->className());
    s.title = dialog.windowTitle();
    // Other dialogs keep an empty text, which texts() includes and boxTexts leaves out.
    auto *box = qobject_cast<QMessageBox *>(&dialog);
    if (box) {
        s.text = box->text();
        s.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            s.buttons << b->text();
    }
    m_shown.append(s);

    if (!m_answers.empty()) {
        // Taken off the queue before it runs, so a dialog opened by the answer gets the next one.
        Answer a = std::move(m_answers.front());
        m_answers.pop_front();
        return a(dialog);
    }
    if (box)
        return box->standardButtons() & QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::Cancel;
    return QDialog::Rejected;
}
