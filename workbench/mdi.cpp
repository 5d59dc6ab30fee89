#include "workbench/mdi.h"

#include "odbc/odbc.h"
#include "odbc/odbc_comp.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "ui_mdi.h"
#include "workbench/about.h"
#include "workbench/menumerge.h"
#include "workbench/sql.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>

Tf_mdi *f_mdi = nullptr;

namespace {

QList<MenuGroup> groupsOf(const QList<QMenu *> &menus)
{
    QList<MenuGroup> groups;
    for (QMenu *m : menus)
        groups.append({m->property("groupIndex").toInt(), m});
    return groups;
}

} // namespace

Tf_mdi::Tf_mdi() : ui(new Ui::Tf_mdi)
{
    f_mdi = this;
    ui->setupUi(this);
    OdbcEnv1 = new TOdbcEnv(this);
    OdbcEnv1->setObjectName(QStringLiteral("OdbcEnv1"));
    OdbcEnv1->setVerze(OdbcVer2);
    createStatusPanels();
    connectMenus();
    App::guarded([this] { FormCreate(); });
}

Tf_mdi::~Tf_mdi()
{
    hide();
    App::guarded([this] { FormDestroy(); });
    // The SQL windows that the frame owns go next, the newest first.
    const QList<QMdiSubWindow *> windows = ui->clientArea->subWindowList();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        delete *it;
    ui->clientArea->disconnect(this); // no menu merging while the frame's parts go
    delete OdbcEnv1;
    if (f_mdi == this)
        f_mdi = nullptr;
}

QMdiArea *Tf_mdi::clientArea() const
{
    return ui->clientArea;
}

void Tf_mdi::addChild(QMdiSubWindow *child)
{
    // As the platform places MDI children: each new one a caption's height right of and below
    // the one before, from the top left again once the places reach a third of the way down.
    const int before = int(ui->clientArea->subWindowList().size());
    ui->clientArea->addSubWindow(child);
    QStyleOptionTitleBar caption;
    caption.initFrom(child);
    const QStyle *style = child->style();
    const int step
        = qMax(1,
               style->pixelMetric(QStyle::PM_TitleBarHeight, &caption, child)
                   + style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, child));
    const int places = ui->clientArea->viewport()->height() / (3 * step) + 1;
    const int place = before % places;
    child->move(place * step, place * step);
}

QLabel *Tf_mdi::statusPanel(int index) const
{
    return m_panels[index];
}

void Tf_mdi::createStatusPanels()
{
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new QLabel(ui->StatusBar1);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
    }
    // Placed by hand: the status bar's own layout adds margins and spacing around its items.
    ui->StatusBar1->installEventFilter(this);
    placeStatusPanels();
}

void Tf_mdi::placeStatusPanels()
{
    const QRect bar = ui->StatusBar1->rect();
    m_panels[0]->setGeometry(0, 0, 50, bar.height());
    m_panels[1]->setGeometry(50, 0, qMax(0, bar.width() - 50), bar.height());
}

bool Tf_mdi::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->StatusBar1 && event->type() == QEvent::Resize)
        App::guarded([this] { placeStatusPanels(); });
    return QMainWindow::eventFilter(watched, event);
}

void Tf_mdi::connectMenus()
{
    connect(ui->New1, &QAction::triggered, this, App::guard([this] { NewSqlWindow(); }));
    connect(ui->Tile1, &QAction::triggered, this, App::guard([this] { Tile1Click(); }));
    connect(ui->Cascade1, &QAction::triggered, this, App::guard([this] { Cascade1Click(); }));
    // Ctrl+F4 closes the active child, as the platform's MDI does. Where the desktop's own
    // close keys hold it already, each child's system menu has it and a second one would
    // make the key ambiguous.
    if (QKeySequence::keyBindings(QKeySequence::Close).contains(ui->closeChild->shortcut()))
        ui->closeChild->setShortcut(QKeySequence());
    connect(ui->closeChild, &QAction::triggered, this,
            App::guard([this] { ui->clientArea->closeActiveSubWindow(); }));
    connect(ui->About2, &QAction::triggered, this, App::guard([this] { About2Click(); }));
    connect(ui->Windows1, &QMenu::aboutToShow, this, App::guard([this] { fillWindowList(); }));
    connect(ui->clientArea, &QMdiArea::subWindowActivated, this,
            App::guard([this](QMdiSubWindow *w) { mergeChildMenus(w); }));
}

void Tf_mdi::FormCreate()
{
    LoadOdbcLibraries();
    OdbcEnv1->Open();
}

void Tf_mdi::FormDestroy()
{
    OdbcEnv1->Close();
    FreeOdbcLibraries();
}

void Tf_mdi::NewSqlWindow()
{
    new Tf_sql();
}

void Tf_mdi::Tile1Click()
{
    // Horizontal tiling: the windows stacked top to bottom, each the full width.
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : ui->clientArea->subWindowList(QMdiArea::StackingOrder)) {
        if (w->isVisible() && !w->isMinimized())
            windows.prepend(w);
    }
    if (windows.isEmpty())
        return;
    scrollToOrigin();
    // The area without scroll bars: tiled, the windows fit it and the bars go.
    const QRect area(QPoint(0, 0), ui->clientArea->maximumViewportSize());
    const int height = area.height() / int(windows.size());
    for (int i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        const int top = i * height;
        const int bottom = i + 1 == windows.size() ? area.height() : top + height;
        windows[i]->setGeometry(0, top, area.width(), bottom - top);
    }
}

void Tf_mdi::Cascade1Click()
{
    scrollToOrigin();
    ui->clientArea->cascadeSubWindows();
}

void Tf_mdi::scrollToOrigin()
{
    // The windows are arranged in the client area as it stands unscrolled.
    ui->clientArea->horizontalScrollBar()->setValue(0);
    ui->clientArea->verticalScrollBar()->setValue(0);
}

void Tf_mdi::About2Click()
{
    QPointer<Tf_about> box = new Tf_about(this);
    // Released once the loop handles the request, also when the showing fails.
    struct Release
    {
        QPointer<Tf_about> &box;
        ~Release()
        {
            if (box)
                box->deleteLater();
        }
    } release{box};
    Dialogs::exec(*box);
}

void Tf_mdi::AppEvents1Hint(const QString &hint)
{
    if (m_panels[1]->text() != hint)
        m_panels[1]->setText(hint);
}

bool Tf_mdi::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        App::guarded([&] { AppEvents1Hint(tip); });
        return true;
    }
    return QMainWindow::event(event);
}

void Tf_mdi::mergeChildMenus(QMdiSubWindow *active)
{
    QList<MenuGroup> child;
    if (auto *sql = qobject_cast<Tf_sql *>(active))
        child = sql->mergedMenus();
    showMenus(*ui->MainMenu1, mergeMenus(groupsOf({ui->File1, ui->Windows1, ui->About1}), child));
}

void Tf_mdi::fillWindowList()
{
    qDeleteAll(m_windowList);
    m_windowList.clear();
    const QList<QMdiSubWindow *> windows = ui->clientArea->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowList.append(ui->Windows1->addSeparator());
    int number = 0;
    for (QMdiSubWindow *w : windows) {
        QAction *entry
            = ui->Windows1->addAction(QStringLiteral("&%1 %2").arg(++number).arg(w->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(w == ui->clientArea->activeSubWindow());
        connect(entry, &QAction::triggered, w,
                App::guard([this, w] { ui->clientArea->setActiveSubWindow(w); }));
        m_windowList.append(entry);
    }
}

QList<Tf_sql *> Tf_mdi::closeQueryOrder() const
{
    QList<Tf_sql *> order;
    const QList<QMdiSubWindow *> windows
        = ui->clientArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto *sql = qobject_cast<Tf_sql *>(*it))
            order.append(sql);
    }
    return order;
}

bool Tf_mdi::childrenAgreeToClose() const
{
    // The first refusal stops the close: the windows after it are not asked.
    const QList<Tf_sql *> order = closeQueryOrder();
    return std::all_of(order.begin(), order.end(), [](Tf_sql *w) { return w->closeQuery(); });
}

void Tf_mdi::closeEvent(QCloseEvent *event)
{
    bool agree = false;
    App::guarded([&] { agree = childrenAgreeToClose(); });
    if (!agree) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
