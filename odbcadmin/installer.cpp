#include "installer.h"

#include "exception.h"
#include "libraries.h"
#include "validation.h"

#include <sql.h>

#include <odbcinst.h>

#include <QString>

#include <memory>

namespace OdbcAdmin {

namespace {

constexpr const char *iniFile = "odbc.ini";

// Keys that have a field of their own in the dialog.
bool isOwnField(const QByteArray &key)
{
    return key.compare("Driver", Qt::CaseInsensitive) == 0
        || key.compare("Description", Qt::CaseInsensitive) == 0;
}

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

Installer::Installer() : m_calls(new Calls)
{
    // The installer is already loaded (it called us); this only takes a reference to it.
    m_module = Module::load(Libraries::odbcInstaller);
    if (!m_module) {
        delete m_calls;
        throw Exception(QStringLiteral("Nenactena ")
                        + QString::fromLocal8Bit(Libraries::odbcInstaller));
    }
    auto bind = [this](auto &slot, const char *name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
            Module::symbol(m_module, name));
        if (!slot) {
            const QString library = QString::fromLocal8Bit(Libraries::odbcInstaller);
            delete m_calls;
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
    delete m_calls;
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
    char buffer[1001] = {};
    m_calls->getPrivateProfileString(section, key, "", buffer, 1000, iniFile);
    buffer[1000] = 0;
    return QByteArray(buffer);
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
        if (!isOwnField(key))
            source.attributes.append({key, value(section, key.constData())});
    }
    return source;
}

bool Installer::writeWhole(const DataSource &source) const
{
    const char *name = source.name.constData();
    if (!m_calls->writeDsnToIni(name, source.driver.constData()))
        return false;
    if (!source.description.isEmpty()
        && !m_calls->writePrivateProfileString(name, "Description", source.description.constData(),
                                               iniFile))
        return false;
    for (const auto &[key, value] : source.attributes) {
        if (!m_calls->writePrivateProfileString(name, key.constData(), value.constData(), iniFile))
            return false;
    }
    return true;
}

void Installer::write(Scope scope, const DataSource &source, const DataSource *previous) const
{
    const QString problem = checkDataSource(source);
    if (!problem.isEmpty())
        throw Exception(problem);
    ModeScope mode(*m_calls, scope);
    if (writeWhole(source))
        return;
    const QString error = errorText();
    if (previous) {
        if (previous->name != source.name)
            m_calls->removeDsnFromIni(source.name.constData());
        writeWhole(*previous);
    } else {
        m_calls->removeDsnFromIni(source.name.constData());
    }
    throw Exception(error);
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
