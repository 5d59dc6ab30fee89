/*
 * Blocks writing to one file by one of two means, chosen by the effective user: permission bits
 * for an ordinary user, a read-only bind mount for root, whom permission bits do not stop. The
 * destructor undoes whichever was used.
 */
#include "tests/odbcadmin/readonlyfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

ReadOnlyFile::ReadOnlyFile(const QString &path) : m_path(path)
{
    const QByteArray file = QFile::encodeName(path);
    if (geteuid() != 0) {
        m_ok = QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (!m_ok)
            m_error = QStringLiteral("chmod failed");
        return;
    }
    // Private mounts, so that nothing leaves this process.
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount(file.constData(), file.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // Set before the remount, so that the destructor removes the bind mount even if the next step
    // fails.
    m_mounted = true;
    // Linux ignores MS_RDONLY on the call that creates a bind mount, so it takes this second one.
    if (mount(nullptr, file.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_ok = true;
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_mounted)
        umount2(QFile::encodeName(m_path).constData(), 0);
    else if (geteuid() != 0)
        QFile::setPermissions(
            m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}
