#pragma once

#include <QMainWindow>

#include <memory>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class TOdbcEnv;
class Tf_sql;
namespace Ui {
class Tf_mdi;
}

// The MDI frame: holds the SQL windows, merges the active one's menu into its menu bar,
// shows the application's hint in its status bar and owns the program's ODBC environment.
class Tf_mdi : public QMainWindow
{
    Q_OBJECT

public:
    Tf_mdi();
    ~Tf_mdi() override;

    QMdiArea *clientArea() const;
    // Adds a SQL window at the client area's next default place.
    void addChild(QMdiSubWindow *child);
    QLabel *statusPanel(int index) const;
    void NewSqlWindow();
    // The SQL windows in the order the close query asks them: the most recently active first.
    QList<Tf_sql *> closeQueryOrder() const;

    TOdbcEnv *OdbcEnv1 = nullptr;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createStatusPanels();
    void placeStatusPanels();
    void connectMenus();
    void FormCreate();
    void FormDestroy();
    void Tile1Click();
    void Cascade1Click();
    void scrollToOrigin();
    void About2Click();
    void AppEvents1Hint(const QString &hint);
    void mergeChildMenus(QMdiSubWindow *active);
    void fillWindowList();
    bool childrenAgreeToClose() const;

    std::unique_ptr<Ui::Tf_mdi> ui;
    QLabel *m_panels[2] = {};
    QList<QAction *> m_windowList;
};

// The frame, reachable program-wide from the start of its construction.
extern Tf_mdi *f_mdi;
