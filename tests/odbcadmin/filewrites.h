#pragma once

#include <QString>

// Counts how often a file is rewritten, as inotify reports it: a close after writing that
// changed the file since the last such close. An open for writing that writes nothing (the
// installer's check that the file is writable) does not count.
class FileWrites
{
public:
    explicit FileWrites(const QString &path);
    ~FileWrites();
    FileWrites(const FileWrites &) = delete;
    FileWrites &operator=(const FileWrites &) = delete;

    bool ok() const { return m_watch >= 0; }
    // The rewrites seen since the watch began.
    int count();

private:
    int m_fd = -1;
    int m_watch = -1;
    int m_count = 0;
    bool m_modified = false;
};
