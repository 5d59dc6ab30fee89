#pragma once

#include <QString>

#include <exception>

// The general exception class of the program: every failure that a user action can meet
// arrives as one of these, carrying the text that the user is shown.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8())
    { }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// The silent abort: ends an action without any box.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QString()) { }
};
