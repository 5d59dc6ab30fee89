#pragma once

#include "module.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QPair>

// The ODBC installer's calls that the administrator writes through, bound at run time from the
// installer library that called the plugin, so that the plugin needs no installer to load.
// A refusal arrives as an Exception carrying the installer's own error text.
namespace OdbcAdmin {

enum class Scope { User, System };

using Attributes = QList<QPair<QByteArray, QByteArray>>;

struct DataSource
{
    QByteArray name;
    QByteArray driver;
    QByteArray description;
    Attributes attributes; // every other key, in file order
};

class Installer
{
public:
    Installer();
    ~Installer();
    Installer(const Installer &) = delete;
    Installer &operator=(const Installer &) = delete;

    QByteArrayList drivers() const;
    // Name, driver and description of each data source of the scope, in file order.
    QList<DataSource> dataSources(Scope scope) const;
    DataSource dataSource(Scope scope, const QByteArray &name) const;
    // Writes the data source whole. When a write fails, what stood before is put back
    // (previous, or nothing for a new one) and the installer's error is thrown.
    void write(Scope scope, const DataSource &source, const DataSource *previous) const;
    void remove(Scope scope, const QByteArray &name) const;

private:
    struct Calls;
    class ModeScope;

    QByteArrayList keys(const char *section) const;
    QByteArray value(const char *section, const char *key) const;
    bool writeWhole(const DataSource &source) const;
    [[noreturn]] void fail() const;
    QString errorText() const;

    Module::Handle m_module = nullptr;
    Calls *m_calls = nullptr;
};

} // namespace OdbcAdmin
