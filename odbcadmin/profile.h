#pragma once

#include "odbcadmin/installer.h"

#include <optional>

// odbc.ini as the installer reads it, and the key writes that turn one state of it into
// another. The rules follow unixODBC's installer: sections and keys are matched without regard
// to case, a written key replaces the first match in place (name and value) or is appended to
// its section, a deleted key removes the first match, and a new section goes at the end.
namespace OdbcAdmin {

// One key to write: its value, or none to delete the key.
struct Change
{
    QByteArray key;
    std::optional<QByteArray> value;
};
using Changes = QList<Change>;

struct Section
{
    QByteArray name;
    Attributes keys; // every key, in file order, when read
    bool read = false;
};
// Every section of the file in order, with the keys of those that were read.
using Profile = QList<Section>;

// The keys of a data source as the installer stores them: Driver, Description when there is
// one, then the attributes; spaces at either end go, as the installer drops them.
Attributes keysOf(const DataSource &source);
// What turns the keys from into the keys to: deletions first, then the keys of to that are new
// or differ, in to's order. Empty when nothing differs.
Changes changesBetween(const Attributes &from, const Attributes &to);
// The profile once changes have been written into the section.
Profile withChanges(Profile profile, const QByteArray &section, const Changes &changes);
// The bytes that the installer writes for the section.
qsizetype sizeOf(const Section &section);
// Where actual first differs from expected, for a message ("Klic" in "Nova", the data source
// "Nova"); empty when they are the same. Keys count where both have been read.
QString firstDifference(const Profile &expected, const Profile &actual);

} // namespace OdbcAdmin
