#pragma once

#include "platform/module.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QPair>

#include <memory>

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

struct Section;
struct Change;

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
    // Writes what differs from previous, the same data source as it was read (all of a new one
    // when previous is null), in place, and reads back what the writes can have altered. When
    // a write fails or anything reads back otherwise than written, what stood before is put
    // back and the error is thrown.
    void write(Scope scope, const DataSource &source, const DataSource *previous) const;
    void remove(Scope scope, const QByteArray &name) const;

private:
    struct Calls;
    class ModeScope;

    QByteArrayList keys(const char *section) const;
    QByteArray value(const char *section, const char *key) const;
    // odbc.ini as the installer reads it: every section, with the keys of those read.
    QList<Section> outline() const;
    void readKeys(Section &section) const;
    void readReach(QList<Section> &profile, const QByteArray &section,
                   const QList<Change> &changes) const;
    void readLike(QList<Section> &profile, const QList<Section> &like) const;
    bool writeChanges(const QByteArray &section, const QList<Change> &changes) const;
    bool restore(const QList<Section> &now, const QList<Section> &target) const;
    QString failure(const QString &error, const QByteArray &name, const QString &difference,
                    bool restored) const;
    [[noreturn]] void fail() const;
    QString errorText() const;

    Module::Handle m_module = nullptr;
    std::unique_ptr<Calls> m_calls;
};

} // namespace OdbcAdmin
