#pragma once

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

// Answers every modal dialog that the code under test shows, and records what was shown.
// Answers are taken in order; once they run out, a message box gets its default answer
// (OK, else Cancel) and any other dialog is rejected.
class DialogScript
{
public:
    struct Shown
    {
        QString className; // QMessageBox, QFileDialog, LoginDialog, ...
        QString title;
        QString text; // the message of a box
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons; // the texts of a box's buttons
    };
    using Answer = std::function<int(QDialog &)>;

    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    void answer(Answer a) { m_answers.push_back(std::move(a)); }
    void answerButton(QMessageBox::StandardButton b);

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const; // the texts of the boxes shown, in order
    void clear() { m_shown.clear(); }
    int pendingAnswers() const { return int(m_answers.size()); }

private:
    int handle(QDialog &dialog);

    QList<Shown> m_shown;
    std::deque<Answer> m_answers;
    std::function<int(QDialog &)> m_previous;
};

// The texts of the message boxes shown, leaving out the other dialogs.
QStringList boxTexts(const DialogScript &dialogs);
