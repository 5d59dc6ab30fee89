#include "odbcadmin/installer.h"

#include "odbcadmin/profile.h"
#include "odbcadmin/validation.h"
#include "platform/exception.h"
#include "platform/libraries.h"

#include <sql.h>

#include <odbcinst.h>

#include <QString>

#include <memory>

namespace OdbcAdmin {

namespace {

constexpr const char *iniFile = "odbc.ini";

QByteArrayList splitList(const char *buffer, int size)
{
    QByteArrayList out;
    const char *p = buffer;
    const char *end = buffer + size;
    while (p < end && *p) {
        const QByteArray item(p);
        out << item;
        p += item.size() + 1;
    }
    return out;
}

} // namespace

struct Installer::Calls
{
    decltype(&::SQLGetInstalledDrivers) getInstalledDrivers = nullptr;
    decltype(&::SQLGetPrivateProfileString) getPrivateProfileString = nullptr;
    decltype(&::SQLWritePrivateProfileString) writePrivateProfileString = nullptr;
    decltype(&::SQLWriteDSNToIni) writeDsnToIni = nullptr;
    decltype(&::SQLRemoveDSNFromIni) removeDsnFromIni = nullptr;
    decltype(&::SQLSetConfigMode) setConfigMode = nullptr;
    decltype(&::SQLGetConfigMode) getConfigMode = nullptr;
    decltype(&::SQLInstallerError) installerError = nullptr;
};

// Points the installer at the user's or the system's file for as long as it lives.
class Installer::ModeScope
{
public:
    ModeScope(const Calls &calls, Scope scope) : m_calls(calls)
    {
        if (!m_calls.getConfigMode(&m_previous))
            m_previous = ODBC_BOTH_DSN;
        m_calls.setConfigMode(scope == Scope::System ? ODBC_SYSTEM_DSN : ODBC_USER_DSN);
    }
    ~ModeScope() { m_calls.setConfigMode(m_previous); }
    ModeScope(const ModeScope &) = delete;
    ModeScope &operator=(const ModeScope &) = delete;

private:
    const Calls &m_calls;
    UWORD m_previous = ODBC_BOTH_DSN;
};

Installer::Installer() : m_calls(std::make_unique<Calls>())
{
    // The installer is already loaded (it called us); this only takes a reference to it.
    m_module = Module::load(Libraries::odbcInstaller);
    if (!m_module)
        throw Exception(QStringLiteral("Nenactena ")
                        + QString::fromLocal8Bit(Libraries::odbcInstaller));
    auto bind = [this](auto &slot, const char *name) {
        if (!Module::resolve(m_module, slot, name)) {
            const QString library = QString::fromLocal8Bit(Libraries::odbcInstaller);
            Module::release(m_module);
            throw Exception(QStringLiteral("The ODBC installer %1 lacks %2")
                                .arg(library, QString::fromLatin1(name)));
        }
    };
    bind(m_calls->getInstalledDrivers, "SQLGetInstalledDrivers");
    bind(m_calls->getPrivateProfileString, "SQLGetPrivateProfileString");
    bind(m_calls->writePrivateProfileString, "SQLWritePrivateProfileString");
    bind(m_calls->writeDsnToIni, "SQLWriteDSNToIni");
    bind(m_calls->removeDsnFromIni, "SQLRemoveDSNFromIni");
    bind(m_calls->setConfigMode, "SQLSetConfigMode");
    bind(m_calls->getConfigMode, "SQLGetConfigMode");
    bind(m_calls->installerError, "SQLInstallerError");
}

Installer::~Installer()
{
    Module::release(m_module);
}

QByteArrayList Installer::drivers() const
{
    auto buffer = std::make_unique<char[]>(65536);
    WORD used = 0;
    if (!m_calls->getInstalledDrivers(buffer.get(), 65535, &used))
        fail();
    buffer[65535] = 0;
    return splitList(buffer.get(), 65535);
}

QByteArrayList Installer::keys(const char *section) const
{
    auto buffer = std::make_unique<char[]>(65536);
    const int n
        = m_calls->getPrivateProfileString(section, nullptr, "", buffer.get(), 65535, iniFile);
    if (n <= 0)
        return {};
    buffer[65535] = 0;
    return splitList(buffer.get(), qMin(n + 1, 65535));
}

QByteArray Installer::value(const char *section, const char *key) const
{
    // unixODBC answers a value that it read in the last 20 seconds from a cache, also when
    // another program has changed the file since; only its own writes empty that cache. The
    // cache is keyed on the default as well: a default never used before makes the reading go
    // to the file. A key that is missing reads as empty.
    static quint64 readings = 0;
    const QByteArray missing = "\x01" + QByteArray::number(++readings);
    char buffer[1001] = {};
    m_calls->getPrivateProfileString(section, key, missing.constData(), buffer, 1000, iniFile);
    buffer[1000] = 0;
    const QByteArray read(buffer);
    return read == missing ? QByteArray() : read;
}

QList<DataSource> Installer::dataSources(Scope scope) const
{
    ModeScope mode(*m_calls, scope);
    QList<DataSource> out;
    for (const QByteArray &name : keys(nullptr))
        out.append(
            {name, value(name.constData(), "Driver"), value(name.constData(), "Description"), {}});
    return out;
}

DataSource Installer::dataSource(Scope scope, const QByteArray &name) const
{
    ModeScope mode(*m_calls, scope);
    const char *section = name.constData();
    DataSource source{name, value(section, "Driver"), value(section, "Description"), {}};
    for (const QByteArray &key : keys(section)) {
        if (!hasOwnField(key))
            source.attributes.append({key, value(section, key.constData())});
    }
    return source;
}

QList<Section> Installer::outline() const
{
    Profile out;
    for (const QByteArray &name : keys(nullptr))
        out.append({name, {}, false});
    return out;
}

void Installer::readKeys(Section &section) const
{
    section.keys.clear();
    for (const QByteArray &key : keys(section.name.constData()))
        section.keys.append({key, value(section.name.constData(), key.constData())});
    section.read = true;
}

// Reads what the changes to the section can alter: that section, and the sections at the end
// of the file that the change pushes past the file's former size. Each write rewrites the whole
// file in place, and a full disk cuts it there, never earlier; a line more is read for the
// partial line at the cut. Reading every section would cost a pass over the file per key.
void Installer::readReach(Profile &profile, const QByteArray &section, const Changes &changes) const
{
    qsizetype at = 0; // the installer writes into the first section of the name
    while (at < profile.size() && profile[at].name.compare(section, Qt::CaseInsensitive) != 0)
        ++at;
    if (at == profile.size())
        at = -1;
    Section edited{section, {}, true};
    if (at >= 0) {
        readKeys(profile[at]);
        edited = profile[at];
    }
    const qsizetype growth
        = sizeOf(withChanges({edited}, section, changes).first()) - (at >= 0 ? sizeOf(edited) : 0);
    qsizetype covered = 0;
    for (qsizetype i = profile.size() - 1; i > at && covered <= growth + longestLine; --i) {
        readKeys(profile[i]);
        covered += sizeOf(profile[i]);
    }
}

// Reads the keys of the sections of which like holds the keys.
void Installer::readLike(Profile &profile, const Profile &like) const
{
    for (Section &section : profile) {
        for (const Section &known : like) {
            if (known.read && known.name == section.name) {
                readKeys(section);
                break;
            }
        }
    }
}

// unixODBC's SQLWritePrivateProfileString rewrites the whole file in place (truncate, then
// write) from what it read: sections and keys keep their order and comments go. It reports
// success when a full disk cut the file short. SQLWriteDSNToIni removes the section and adds it
// at the end with its driver alone; SQLRemoveDSNFromIni rewrites the file without it.
bool Installer::writeChanges(const QByteArray &section, const Changes &changes) const
{
    // Only the keys that change are written, each a rewrite of the file.
    for (const Change &change : changes) {
        const char *value = change.value ? change.value->constData() : nullptr;
        if (!m_calls->writePrivateProfileString(section.constData(), change.key.constData(), value,
                                                iniFile))
            return false;
    }
    return true;
}

// Brings the file from now back to target, deleting what target lacks first so that a full
// disk has room for what is put back. A section of which target has no keys is put back only
// where it still stands.
bool Installer::restore(const Profile &now, const Profile &target) const
{
    QList<bool> kept(now.size(), false);
    QList<qsizetype> matches;
    for (const Section &section : target) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < now.size() && at < 0; ++i) {
            if (!kept[i] && now[i].name == section.name)
                at = i;
        }
        if (at >= 0)
            kept[at] = true;
        matches.append(at);
    }
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (!kept[i])
            m_calls->writePrivateProfileString(now[i].name.constData(), nullptr, nullptr, iniFile);
    }
    for (qsizetype t = 0; t < target.size(); ++t) {
        if (!target[t].read)
            continue;
        const Attributes from = matches[t] >= 0 ? now[matches[t]].keys : Attributes();
        writeChanges(target[t].name, changesBetween(from, target[t].keys));
    }
    Profile back = outline();
    readLike(back, target);
    return firstDifference(target, back).isEmpty();
}

void Installer::write(Scope scope, const DataSource &source, const DataSource *previous) const
{
    const QString problem = checkDataSource(source);
    if (!problem.isEmpty())
        throw Exception(problem);
    Changes changes = changesBetween(previous ? keysOf(*previous) : Attributes(), keysOf(source));
    if (changes.isEmpty())
        return; // nothing is written at all, so the file keeps its comments and layout

    ModeScope mode(*m_calls, scope);
    Profile before = outline();
    readReach(before, source.name, changes);
    const Profile expected = withChanges(before, source.name, changes);
    bool written = true;
    if (!previous) {
        // The installer's own call for a new data source: it checks the name and puts the
        // section, with its driver, at the end of the file.
        const QByteArray driver = *changes.takeFirst().value; // first of keysOf()
        written = m_calls->writeDsnToIni(source.name.constData(), driver.constData());
    }
    written = written && writeChanges(source.name, changes);
    const QString error = written ? QString() : errorText();
    Profile after = outline();
    readLike(after, expected);
    const QString difference = firstDifference(expected, after);
    if (written && difference.isEmpty())
        return;
    throw Exception(failure(error, source.name, difference, restore(after, before)));
}

QString Installer::failure(const QString &error, const QByteArray &name, const QString &difference,
                           bool restored) const
{
    QString text = error.isEmpty()
        ? QStringLiteral("The data source %1 was not written as given: %2 reads back differently.")
              .arg(quoted(name), difference)
        : error;
    if (!restored)
        text += QStringLiteral("\nWhat stood before could not all be put back.");
    else if (error.isEmpty())
        text += QStringLiteral(" What stood before was put back.");
    return text;
}

void Installer::remove(Scope scope, const QByteArray &name) const
{
    ModeScope mode(*m_calls, scope);
    if (!m_calls->removeDsnFromIni(name.constData()))
        fail();
}

QString Installer::errorText() const
{
    QStringList lines;
    for (WORD record = 1; record <= 8; ++record) {
        DWORD code = 0;
        char message[SQL_MAX_MESSAGE_LENGTH + 1] = {};
        WORD length = 0;
        const RETCODE rc
            = m_calls->installerError(record, &code, message, SQL_MAX_MESSAGE_LENGTH, &length);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        message[SQL_MAX_MESSAGE_LENGTH] = 0;
        QString text = QString::fromLocal8Bit(message).trimmed();
        if (text.isEmpty())
            text = QStringLiteral("ODBC installer error %1").arg(code);
        lines << text;
    }
    if (lines.isEmpty())
        lines << QStringLiteral("The ODBC installer refused the change");
    return lines.join(QLatin1Char('\n'));
}

void Installer::fail() const
{
    throw Exception(errorText());
}

} // namespace OdbcAdmin
