// Loaded into the real program by the end-to-end test (LD_PRELOAD), never shipped: it writes
// what the program shows to the file named by TARNIX_PROBE_OUT, answers every message box
// with its default button, and closes the frame once the first SQL window is up. With
// TARNIX_PROBE_FILE_DIALOG set it first connects the new window to its first data source and
// opens "Load SQL file", types a name into the dialog and cancels it.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <dlfcn.h>

namespace {

void report(const QString &line)
{
    QFile out(QFile::decodeName(qgetenv("TARNIX_PROBE_OUT")));
    if (out.open(QIODevice::Append | QIODevice::Text))
        out.write(line.toUtf8() + '\n');
}

QMainWindow *frame()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("f_mdi"))
            return qobject_cast<QMainWindow *>(w);
    }
    return nullptr;
}

bool answerBoxes()
{
    bool any = false;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || !box->isVisible())
            continue;
        QMainWindow *f = frame();
        report(QStringLiteral("box %1|%2|frame-visible=%3")
                   .arg(box->windowTitle(), box->text())
                   .arg(f && f->isVisible() ? 1 : 0));
        if (QPushButton *b = box->defaultButton())
            b->click();
        else
            box->reject();
        any = true;
    }
    return any;
}

// The login dialog is confirmed as it stands; the open dialog gets a name typed into it and
// is cancelled.
bool answerDialogs()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (!dialog || !dialog->isVisible() || qobject_cast<QMessageBox *>(dialog))
            continue;
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            report(QStringLiteral("file dialog ") + files->windowTitle());
            files->selectFile(QStringLiteral("typed.sql"));
            files->reject();
        } else if (dialog->windowTitle() == QLatin1String("Database Login")) {
            report(QStringLiteral("login"));
            dialog->accept();
        } else {
            continue;
        }
        return true;
    }
    return false;
}

void clickButton(QWidget *window, const char *name)
{
    if (auto *button = window->findChild<QToolButton *>(QLatin1String(name)))
        button->click();
}

// Runs outside the polling timer, which goes on answering the dialogs that this opens.
void openFileDialog(QMdiSubWindow *window, QMainWindow *frame)
{
    if (auto *sources = window->findChild<QComboBox *>(QStringLiteral("cb_datasources")))
        sources->setCurrentIndex(0);
    clickButton(window, "sb_connect");
    clickButton(window, "sb_openddl");
    clickButton(window, "sb_disconnect");
    frame->close();
}

bool reportFrame()
{
    QMainWindow *f = frame();
    if (!f || !f->isVisible())
        return false;
    auto *area = f->findChild<QMdiArea *>();
    if (!area || area->subWindowList().isEmpty())
        return false;
    report(QStringLiteral("frame %1").arg(f->windowTitle()));
    QStringList menus;
    for (QAction *a : f->menuBar()->actions())
        menus << a->text();
    report(QStringLiteral("menus ") + menus.join(u'|'));
    for (QMdiSubWindow *w : area->subWindowList()) {
        report(QStringLiteral("window %1").arg(w->windowTitle()));
        if (auto *sources = w->findChild<QComboBox *>(QStringLiteral("cb_datasources"))) {
            for (int i = 0; i < sources->count(); ++i)
                report(QStringLiteral("source %1").arg(sources->itemText(i)));
        }
    }
    // A second window from File > New, then the order in which shutdown destroys them.
    const QList<QMdiSubWindow *> first = area->subWindowList();
    for (QAction *a : f->findChildren<QAction *>()) {
        if (a->text() == QLatin1String("New"))
            a->trigger();
    }
    for (QMdiSubWindow *w : area->subWindowList()) {
        const QString name = first.contains(w) ? QStringLiteral("first") : QStringLiteral("new");
        QObject::connect(w, &QObject::destroyed, [name] { report("destroyed " + name); });
    }
    QObject::connect(f, &QObject::destroyed, [] { report(QStringLiteral("destroyed frame")); });
    if (qEnvironmentVariableIsSet("TARNIX_PROBE_FILE_DIALOG")) {
        QPointer<QMdiSubWindow> active = area->activeSubWindow();
        QTimer::singleShot(0, f, [active, f] {
            if (active)
                openFileDialog(active, f);
        });
    } else {
        f->close();
    }
    return true;
}

void startProbe()
{
    // unixODBC's caches, still held when the program releases it, would read as leaks under
    // LeakSanitizer: keep it mapped (the missing-library run simply fails this load).
    for (const char *library : {"libodbcinst.so.2", "libodbc.so.2"})
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    // Polls until the frame has been reported, and on while dialogs may still come.
    QObject::connect(timer, &QTimer::timeout, qApp, [timer] {
        static bool reported = false;
        if (answerBoxes() || answerDialogs() || reported)
            return;
        reported = reportFrame();
        if (reported && !qEnvironmentVariableIsSet("TARNIX_PROBE_FILE_DIALOG"))
            timer->stop();
    });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
