#pragma once

#include <QByteArrayList>
#include <QObject>

#include <sql.h>

class QWidget;

enum TOdbcVerze : quint8 { OdbcVer2 = 0, OdbcVer3 = 1 };

// Owns one ODBC environment of the driver manager and lists the machine's data sources. The
// handle keeps the platform's width; after a deactivation it keeps the freed handle's value.
class TOdbcEnv : public QObject
{
    Q_OBJECT

public:
    explicit TOdbcEnv(QObject *owner = nullptr);
    ~TOdbcEnv() override;

    bool Active() const { return FActive; }
    void setActive(bool value) { SetActive(value); }
    SQLHENV handle() const { return FHandle; }
    TOdbcVerze Verze() const { return FVerze; }
    void setVerze(TOdbcVerze value) { FVerze = value; }

    void Open();
    void Close();
    // Runs the data-source administrator over parent, then reads the lists again.
    void ManageDataSources(QWidget *parent);

    // Names and descriptions as the driver manager returned them, entry for entry.
    const QByteArrayList &dataSources() const { return FDataSources; }
    const QByteArrayList &descriptions() const { return FDescriptions; }

private:
    void SetActive(bool value);
    void AllocEnv();
    void SetOdbcVersion();
    void ReadDataSources();
    void FreeEnv();

    SQLHENV FHandle = SQL_NULL_HENV;
    bool FActive = false;
    TOdbcVerze FVerze = OdbcVer2;
    QByteArrayList FDataSources;
    QByteArrayList FDescriptions;
};
