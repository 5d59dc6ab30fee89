/*
 * Counts rewrites of one file through a non-blocking inotify watch set up by the constructor;
 * count() drains the events queued so far and adds what it finds to a running total.
 */
#include "tests/odbcadmin/filewrites.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

FileWrites::FileWrites(const QString &path)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0)
        m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(),
                                    IN_MODIFY | IN_CLOSE_WRITE);
}

FileWrites::~FileWrites()
{
    if (m_fd >= 0)
        close(m_fd);
}

int FileWrites::count()
{
    // Consecutive equal events are merged by the kernel, so only the alternation is counted.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->mask & IN_MODIFY)
                m_modified = true;
            // Modify, close, close counts once, since the second close finds the flag cleared. The
            // flag is a member, so a modify read by one call still pairs with a close read by the
            // next.
            if ((event->mask & IN_CLOSE_WRITE) && m_modified) {
                ++m_count;
                m_modified = false;
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return m_count;
}
