#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QtDebug>

// The real program, started as a user would start it, watched by the probe library that the
// test preloads: it writes what the program showed, one line each, to a file.
namespace ProbeRun {

struct Result
{
    QStringList shown;
    int exitCode = -1; // -1 when the program crashed or did not end
};

inline Result run(const QTemporaryDir &dir, const QStringList &extraEnvironment = {})
{
    const QString out = dir.filePath(QStringLiteral("probe.txt"));
    QFile::remove(out);
    QProcess tarnix;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TARNIX_PROBE));
    env.insert(QStringLiteral("TARNIX_PROBE_OUT"), out);
#if defined(__SANITIZE_ADDRESS__)
    // The probe is preloaded ahead of the sanitizer's runtime, which it would refuse.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS"))
                   + QStringLiteral(":verify_asan_link_order=0"));
#endif
    for (const QString &pair : extraEnvironment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    tarnix.setProcessEnvironment(env);
    tarnix.start(QStringLiteral(TARNIX_BINARY), {});
    Result result;
    if (!tarnix.waitForFinished(120000)) {
        tarnix.kill();
        tarnix.waitForFinished();
        qWarning() << "tarnix did not end" << tarnix.readAllStandardError();
    } else if (tarnix.exitStatus() == QProcess::NormalExit) {
        result.exitCode = tarnix.exitCode();
    }
    QFile f(out);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        result.shown = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return result;
}

// A folder holding files of the libraries' names that are no libraries: first on
// LD_LIBRARY_PATH, they make the program's load of those libraries fail.
inline QString nonLibraries(const QTemporaryDir &dir, const QStringList &names)
{
    const QString libs = dir.filePath(names.join(u'-'));
    QDir().mkpath(libs);
    for (const QString &name : names) {
        QFile fake(libs + u'/' + name);
        if (fake.open(QIODevice::WriteOnly))
            fake.write("not a library\n");
    }
    return libs;
}

} // namespace ProbeRun
