#pragma once

#include <QString>

// Puts a folder on a small tmpfs of this process's own for as long as it lives: the folder's
// files are copied in and a filler takes every byte left, so that a file can grow no further
// than the pages it has. Needs root for the mount (CI has it); ok() is false otherwise.
class FullDisk
{
public:
    explicit FullDisk(const QString &dir);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    bool fill();

    QString m_dir;
    bool m_mounted = false;
    bool m_ok = false;
    QString m_error;
};
