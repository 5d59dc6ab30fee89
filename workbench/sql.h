#pragma once

#include "workbench/menumerge.h"
#include "workbench/sqlhistory.h"

#include <QByteArray>
#include <QList>
#include <QMdiSubWindow>

#include <memory>

class QMenu;
class TExtHighlighter;
class TSDDatabase;
class TSDQuery;
namespace Ui {
class Tf_sql;
}

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The SQL window: one connection, an editor, the result grid, a log and a statement history.
// It places itself in the frame f_mdi when created.
class Tf_sql : public QMdiSubWindow
{
    Q_OBJECT

public:
    Tf_sql();
    ~Tf_sql() override;

    // The menus that the frame merges into its menu bar while this window is active.
    QList<MenuGroup> mergedMenus() const;
    // The close query the frame runs at shutdown: true when the window agrees to close.
    bool closeQuery();

    void SetConnected(bool Value);
    void AddLog(const QString &S);
    void ShowDataSources(bool Value);
    void SetServerKind(quint8 Kind);
    QByteArray GetRemoteDatabase() const;
    QString GetServerKindName() const;
    QString GetCaptionText() const;

    void Connect();
    void Disconnect();
    void OdbcConfig();
    void OpenCursor();
    void ExecuteSql();
    void HistoryPrev();
    void HistoryNext();

    quint8 serverKind() const { return FServerKind; }
    bool useDataSources() const { return FUseDataSources; }
    bool connected() const { return FConnected; }
    const TSqlHistory &history() const { return *FHistory; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createComponents();
    void connectControls();
    void connectMenu();
    void FormCreate();
    void FormCloseQuery(bool &CanClose);
    void FormClose(TCloseAction &Action);
    void setAlias();
    void setDataSourceItems(const QByteArrayList &names);
    int indexOfDataSource(const QByteArray &name) const;
    void logVersionBlock();
    void runStatement(bool openCursor);

    void cb_typChange();
    void Clearresult1Click();
    void Clearinput1Click();
    void sb_openddlClick();
    void sb_fontClick();
    void PlusMemo1Change();
    void sb_undoClick();
    void sb_redoClick();
    void fetchFailed(const QString &message);

    std::unique_ptr<Ui::Tf_sql> ui;
    QMenu *Action1 = nullptr;
    TExtHighlighter *ExtHighlighter1 = nullptr;
    TSDDatabase *SDDatabase1 = nullptr;
    TSDQuery *SDQuery1 = nullptr;
    // The open and font dialogs are made for each showing; the window keeps the file chosen.
    QString m_lastFile;

    quint8 FServerKind = 0;
    bool FUseDataSources = false;
    bool FConnected = false;
    std::unique_ptr<TSqlHistory> FHistory;
};
