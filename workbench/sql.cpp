/*
 * Builds the SQL window and keeps its controls in step with the server kind and the connection
 * state. The constructor lays out the form, creates the data components, connects the signals and
 * only then sets the starting state, because each step uses objects made by the one before.
 * Buttons and menu items lead to the same member functions, called through App::guard. The name to
 * connect to is read from the data-source list or from the edit field, whichever the server kind
 * makes visible. A close request asks first while connected, and the window is deleted only after
 * agreement.
 */
#include "workbench/sql.h"

#include "dataaccess/resultmodel.h"
#include "dataaccess/sddatabase.h"
#include "dataaccess/sdquery.h"
#include "editor/exthighlighter.h"
#include "editor/plusmemo.h"
#include "odbc/odbc_comp.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/exception.h"
#include "ui_sql.h"
#include "workbench/editorsetup.h"
#include "workbench/mdi.h"
#include "workbench/menumerge.h"
#include "workbench/resultgrid.h"
#include "workbench/sqlicons.h"
#include "workbench/sqllog.h"
#include "workbench/tools.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>

Tf_sql::Tf_sql() : ui(new Ui::Tf_sql)
{
    // The form is laid out on an inner panel, since a QMdiSubWindow shows its content through
    // setWidget. The panel's size is read before setWidget, because from then on the subwindow's
    // layout decides it.
    QWidget *panel = new QWidget(this);
    ui->setupUi(panel);
    const QSize designed = panel->size();
    setWidget(panel);
    setWindowTitle(panel->windowTitle());
    resize(designed);
    // The upper part keeps its height when the window is resized; the lower part takes the rest.
    ui->RxSplitter1->setStretchFactor(0, 0);
    ui->RxSplitter1->setStretchFactor(1, 1);
    // The upper part starts at 217 pixels and the lower part gets what is left: a form designed
    // 600 high is split into 217 and 383.
    ui->RxSplitter1->setSizes({217, designed.height() - 217});
    createComponents();
    connectControls();
    connectMenu();
    if (f_mdi)
        f_mdi->addChild(this);
    // Comes after the components and connections exist, because it sets the session alias, fills
    // the lists and enables or disables controls and menu actions.
    App::guarded([this] { FormCreate(); });
    show();
}

// Defined here and not in the header, because the unique_ptr to Ui::Tf_sql needs the complete type
// to delete it, and the header only declares that type.
Tf_sql::~Tf_sql() = default;

void Tf_sql::createComponents()
{
    // The objects created here have the window as their QObject parent, so Qt deletes them with it
    // and the raw pointers need no delete.
    ExtHighlighter1 = new TExtHighlighter(this);
    setupPlusMemo1(*ui->PlusMemo1, *ExtHighlighter1);
    SDDatabase1 = new TSDDatabase(this);
    SDDatabase1->setObjectName(QStringLiteral("SDDatabase1"));
    SDQuery1 = new TSDQuery(this);
    SDQuery1->setObjectName(QStringLiteral("SDQuery1"));
    ui->DBGrid1->setModel(SDQuery1->model());
    setupResultGrid(*ui->DBGrid1);

    const std::pair<QToolButton *, ToolbarPicture> pictures[] = {
        {ui->sb_connect, ToolbarPicture::Connect}, {ui->sb_disconnect, ToolbarPicture::Disconnect},
        {ui->sb_open, ToolbarPicture::OpenCursor}, {ui->sb_execute, ToolbarPicture::Execute},
        {ui->sb_undo, ToolbarPicture::Undo},       {ui->sb_redo, ToolbarPicture::Redo},
        {ui->sb_prev, ToolbarPicture::Prev},       {ui->sb_next, ToolbarPicture::Next}};
    for (const auto &[button, picture] : pictures)
        button->setIcon(toolbarIcon(picture));
    // These two buttons get a grey picture of their own for the disabled state; for the buttons
    // above Qt derives the disabled look from the normal picture.
    ui->sb_openddl->setIcon(toolbarIcon(ToolbarPicture::OpenFile, true));
    ui->sb_config->setIcon(toolbarIcon(ToolbarPicture::OdbcConfig, true));
}

void Tf_sql::connectControls()
{
    const std::pair<QToolButton *, void (Tf_sql::*)()> clicks[]
        = {{ui->sb_connect, &Tf_sql::Connect},         {ui->sb_disconnect, &Tf_sql::Disconnect},
           {ui->sb_openddl, &Tf_sql::sb_openddlClick}, {ui->sb_open, &Tf_sql::OpenCursor},
           {ui->sb_execute, &Tf_sql::ExecuteSql},      {ui->sb_config, &Tf_sql::OdbcConfig},
           {ui->sb_undo, &Tf_sql::sb_undoClick},       {ui->sb_redo, &Tf_sql::sb_redoClick},
           {ui->sb_prev, &Tf_sql::HistoryPrev},        {ui->sb_next, &Tf_sql::HistoryNext},
           {ui->sb_font, &Tf_sql::sb_fontClick}};
    // The lambda keeps its own copy of the member pointer in m, because it is called long after
    // the loop and its table are gone.
    for (const auto &[button, method] : clicks)
        connect(button, &QToolButton::clicked, this,
                App::guard([this, m = method] { (this->*m)(); }));
    // activated is the user's pick only: selecting from the program runs no handler.
    connect(ui->cb_typ, &QComboBox::activated, this, App::guard([this] { cb_typChange(); }));
    connect(ui->PlusMemo1, &TPlusMemo::OnChange, this, App::guard([this] { PlusMemo1Change(); }));
    // Shown after the fetch has returned, not from inside the view's request for rows.
    connect(SDQuery1, &TSDQuery::fetchFailed, this,
            App::guard([this](const QString &message) { fetchFailed(message); }),
            Qt::QueuedConnection);
}

void Tf_sql::connectMenu()
{
    // The menu takes the form's own QAction objects, so the enabling done in SetConnected shows
    // here without further work.
    Action1 = new QMenu(QStringLiteral("Action"), this);
    Action1->setObjectName(QStringLiteral("Action1"));
    Action1->addAction(ui->m_connect);
    Action1->addAction(ui->m_disconnect);
    Action1->addSeparator()->setObjectName(QStringLiteral("N2"));
    Action1->addAction(ui->m_open);
    Action1->addAction(ui->m_execute);
    Action1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Action1->addAction(ui->Clearresult1);
    Action1->addAction(ui->Clearinput1);
    const std::pair<QAction *, void (Tf_sql::*)()> items[]
        = {{ui->m_connect, &Tf_sql::Connect},
           {ui->m_disconnect, &Tf_sql::Disconnect},
           {ui->m_open, &Tf_sql::OpenCursor},
           {ui->m_execute, &Tf_sql::ExecuteSql},
           {ui->Clearresult1, &Tf_sql::Clearresult1Click},
           {ui->Clearinput1, &Tf_sql::Clearinput1Click}};
    for (const auto &[action, method] : items)
        connect(action, &QAction::triggered, this,
                App::guard([this, m = method] { (this->*m)(); }));
}

QList<MenuGroup> Tf_sql::mergedMenus() const
{
    return {{5, Action1}};
}

void Tf_sql::FormCreate()
{
    // Without a frame there is no ODBC environment to ask, and the list starts empty.
    setDataSourceItems(f_mdi ? f_mdi->OdbcEnv1->dataSources() : QByteArrayList());
    // The alias has to be set before the next line, which hands it to the query as the name of its
    // database.
    setAlias();
    SDQuery1->setDatabaseName(SDDatabase1->DatabaseName());
    SetConnected(false);
    // Selecting the entry in code does not run cb_typChange, so SetServerKind(0) below brings the
    // stored kind and the server type into line with it.
    ui->cb_typ->setCurrentIndex(0);
    ShowDataSources(true);
    SetServerKind(0);
    FHistory = std::make_unique<TSqlHistory>();
}

void Tf_sql::setAlias()
{
    // Aliases share the one session: a number another window holds is drawn again.
    for (;;) {
        const QString name = RandomName();
        try {
            SDDatabase1->setDatabaseName(name);
            return;
        } catch (const Exception &e) {
            // The duplicate is recognised by its message text alone, so this wording must match
            // the one the database component throws. For the alias 4711 the text is: Duplicate
            // database name '4711'. Any other exception leaves the loop and reaches the caller.
            if (e.message() != QStringLiteral("Duplicate database name '%1'").arg(name))
                throw;
        }
    }
}

void Tf_sql::setDataSourceItems(const QByteArrayList &names)
{
    // The bytes stay with each item, so that a name in another encoding connects exactly.
    ui->cb_datasources->clear();
    for (const QByteArray &name : names)
        ui->cb_datasources->addItem(QString::fromLocal8Bit(name), name);
    // Adding to an empty combo box can make its first item current. Going back to -1 leaves no
    // data source chosen until the user or the caller picks one.
    ui->cb_datasources->setCurrentIndex(-1);
}

// Stores the flag and splits the controls into two groups: those for choosing a source and
// connecting work while disconnected, those for running statements, loading a file and
// disconnecting while connected. It opens or closes nothing itself, so callers change the
// connection first.
void Tf_sql::SetConnected(bool Value)
{
    FConnected = Value;
    for (QWidget *w : {static_cast<QWidget *>(ui->sb_execute), static_cast<QWidget *>(ui->sb_open)})
        w->setEnabled(Value);
    // The casts give the braced list a single element type; combo boxes and tool buttons mixed
    // would leave the loop without one to deduce.
    for (QWidget *w :
         {static_cast<QWidget *>(ui->cb_datasources), static_cast<QWidget *>(ui->cb_typ),
          static_cast<QWidget *>(ui->sb_config), static_cast<QWidget *>(ui->sb_connect)})
        w->setEnabled(!Value);
    ui->sb_disconnect->setEnabled(Value);
    ui->sb_openddl->setEnabled(Value);
    ui->m_open->setEnabled(Value);
    ui->m_execute->setEnabled(Value);
    ui->m_connect->setEnabled(!Value);
    ui->m_disconnect->setEnabled(Value);
    // The caption is composed only here, so it shows the kind and database as they were at the
    // last change of the connection state.
    setWindowTitle(GetCaptionText());
}

void Tf_sql::cb_typChange()
{
    const int index = ui->cb_typ->currentIndex();
    // The index is -1 when nothing is selected, which would turn into 255 as a quint8; the range
    // is checked before the conversion.
    if (index >= 0 && index <= 2)
        SetServerKind(quint8(index));
}

// Kind is the index in cb_typ: 0 for ODBC, 1 for SQL Server, 2 for Oracle. Only 0 works with the
// data-source list; the others take the typed name.
void Tf_sql::SetServerKind(quint8 Kind)
{
    FServerKind = Kind;
    ShowDataSources(Kind == 0);
    switch (Kind) {
    case 0: SDDatabase1->setServerType(stODBC); break;
    case 1: SDDatabase1->setServerType(stSQLServer); break;
    case 2: SDDatabase1->setServerType(stOracle); break;
    // Another value is still stored, but the server type stays as it was and GetServerKindName
    // gives an empty text.
    default: break;
    }
}

void Tf_sql::ShowDataSources(bool Value)
{
    // The flag decides which input GetRemoteDatabase reads, so it must change together with the
    // visibility of the two inputs.
    FUseDataSources = Value;
    ui->sb_config->setVisible(Value);
    ui->cb_datasources->setVisible(Value);
    ui->e_database->setVisible(!Value);
}

// Gives the stored bytes of the chosen data source, or the typed name in the local 8-bit encoding.
// The result is empty when the list is in use and nothing is chosen.
QByteArray Tf_sql::GetRemoteDatabase() const
{
    if (FUseDataSources)
        return ui->cb_datasources->currentIndex() < 0
            ? QByteArray()
            : ui->cb_datasources->currentData().toByteArray();
    return ui->e_database->text().toLocal8Bit();
}

QString Tf_sql::GetServerKindName() const
{
    switch (FServerKind) {
    case 0: return QStringLiteral("ODBC");
    case 1: return QStringLiteral("MS SQL");
    case 2: return QStringLiteral("Oracle");
    default: return QString();
    }
}

QString Tf_sql::GetCaptionText() const
{
    // Both values go into one arg call, so a %1 inside a database name is kept as text and not
    // filled in. Kind 2 with the name SALES gives "Oracle - SALES".
    return QStringLiteral("%1 - %2").arg(GetServerKindName(),
                                         QString::fromLocal8Bit(GetRemoteDatabase()));
}

void Tf_sql::AddLog(const QString &S)
{
    SqlLog::addLine(*ui->Memo1, S);
}

void Tf_sql::Clearresult1Click()
{
    ui->Memo1->clear();
}

void Tf_sql::FormCloseQuery(bool &CanClose)
{
    CanClose = true;
    // A Yes only lets the window close; Disconnect is not called on this path, and SDDatabase1 is
    // destroyed later as a child of the window.
    if (FConnected)
        CanClose = Dialogs::confirm(QStringLiteral("Disconnect ?")) == QMessageBox::Yes;
}

void Tf_sql::FormClose(TCloseAction &Action)
{
    Action = caFree;
}

bool Tf_sql::closeQuery()
{
    // A question that failed on its way is no Yes: the window stays.
    bool CanClose = false;
    // FormCloseQuery sets CanClose to true before it asks, so CanClose alone cannot tell a Yes
    // from an exception out of the dialog. This flag is set only once the call has returned.
    bool answered = false;
    App::guarded([&] {
        FormCloseQuery(CanClose);
        answered = true;
    });
    return answered && CanClose;
}

void Tf_sql::closeEvent(QCloseEvent *event)
{
    if (!closeQuery()) {
        event->ignore();
        return;
    }
    TCloseAction action = caHide;
    App::guarded([&] { FormClose(action); });
    // With this attribute Qt deletes the window after the close event is accepted, so it has to be
    // set before the base class handles the event. An action other than caFree would leave the
    // object alive.
    setAttribute(Qt::WA_DeleteOnClose, action == caFree);
    QMdiSubWindow::closeEvent(event);
}
