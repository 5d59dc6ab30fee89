#pragma once

#include <QString>

// Makes one file unwritable for as long as it lives, also for root: as root a read-only bind
// mount over it in a mount namespace of this process's own, otherwise its write permissions
// taken away.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    QString m_path;
    bool m_mounted = false;
    bool m_ok = false;
    QString m_error;
};
