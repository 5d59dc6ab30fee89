#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class ClientConnection;
class ResultModel;

// A statement on the connection named by DatabaseName. While open its rows fill model().
class TSDQuery : public QObject
{
    Q_OBJECT

public:
    explicit TSDQuery(QObject *owner = nullptr);
    ~TSDQuery() override;

    QString DatabaseName() const;
    void setDatabaseName(const QString &name);

    QByteArray SQL() const;
    void setSQL(const QByteArray &text); // the whole statement text, handed to the server unchanged

    bool Active() const;
    void setActive(bool on);
    void Open();    // runs the statement as a result set; throws on failure and stays closed
    void Close();   // the model empties; closing a closed query does nothing
    void execSql(); // runs the statement without a result set; stays closed

    // The rows of the open result set, fetched in blocks as the view asks for them.
    ResultModel *model() const;

signals:
    // Fetching further rows failed; the result stays as far as it was read.
    void fetchFailed(const QString &message);

private:
    ClientConnection &connection() const; // opens the named connection when it is closed

    struct Private;
    std::unique_ptr<Private> d;
};
