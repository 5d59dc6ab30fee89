/*
 * Hides a folder under a 128 KiB tmpfs that holds copies of its files, then uses up the remaining
 * space with a filler file. The constructor does it all in order: read the files, mount, copy them
 * back, fill. The destructor detaches the mount, which brings the untouched original folder back
 * into view.
 */
#include "tests/odbcadmin/fulldisk.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

FullDisk::FullDisk(const QString &dir) : m_dir(dir)
{
    if (geteuid() != 0) {
        m_error = QStringLiteral("a full disk is made with a tmpfs mount, which needs root");
        return;
    }
    // The contents are held in memory because the mount at the same path hides the originals.
    QList<QPair<QString, QByteArray>> files;
    for (const QString &name : QDir(dir).entryList(QDir::Files)) {
        QFile f(QDir(dir).filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read ") + f.fileName();
            return;
        }
        files.append({name, f.readAll()});
    }
    const QByteArray path = QFile::encodeName(dir);
    // Private mounts, so that nothing leaves this process.
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("tmpfs", path.constData(), "tmpfs", 0, "size=128k") != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // Set before the copying, so that the destructor also unmounts after a failed copy or fill.
    m_mounted = true;
    for (const auto &[name, bytes] : files) {
        QFile f(QDir(dir).filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            m_error = QStringLiteral("cannot copy ") + name;
            return;
        }
    }
    m_ok = fill();
}

FullDisk::~FullDisk()
{
    if (m_mounted)
        umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
}

bool FullDisk::fill()
{
    QFile filler(QDir(m_dir).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_error = QStringLiteral("cannot make the filler");
        return false;
    }
    const QByteArray page(4096, 'f');
    // Unbuffered, so a short or failed write shows up at once. 128 KiB is 32 such pages, less
    // those the copied files take.
    while (filler.write(page) == page.size()) { }
    while (filler.write("f", 1) == 1) { } // the last partial page
    return true;
}
