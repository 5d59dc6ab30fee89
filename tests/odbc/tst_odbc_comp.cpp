/*
 * Checks the environment component against fake ODBC libraries, by what it keeps (active flag,
 * handle, name and description lists) and by the calls the fakes logged. A test scripts the driver
 * manager's state, drives the component through opening, closing or managing the sources, and then
 * takes the log, which also empties it for the next step. Activation runs in an order that the
 * expected logs spell out: allocate a handle, request the version, show diagnostics on refusal,
 * read the sources. Names and descriptions are parallel lists, replaced at a new reading and not
 * added to.
 */
#include "odbc/odbc.h"
#include "odbc/odbc_comp.h"
#include "tests/odbc/fakes/fakeaccess.h"
#include "tests/support/dialogscript.h"

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

struct Source
{
    QByteArray name;
    QByteArray description;
};

// The log line of one listing call. The directions used here are SQL_FETCH_FIRST (2) and
// SQL_FETCH_NEXT (1), and 500 is the size passed for each of the two text buffers.
QByteArray fetch(const char *env, int direction)
{
    return QByteArray("SQLDataSources ") + env + " " + QByteArray::number(direction) + " 500 500";
}

} // namespace

// Lets test rows carry the list as a column; it stands outside the unnamed namespace because the
// macro specialises a Qt template.
Q_DECLARE_METATYPE(QList<Source>)

class TestOdbcComp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        LoadOdbcLibraries();
        m_dm = fakeStateOf("libodbc.so.2");
        m_inst = fakeStateOf("libodbcinst.so.2");
        QVERIFY(m_dm && m_inst);
    }
    void cleanupTestCase() { FreeOdbcLibraries(); }

    void init()
    {
        *m_dm = FakeOdbcState();
        *m_inst = FakeOdbcState();
    }

    void newComponent()
    {
        TOdbcEnv env;
        QVERIFY(!env.Active());
        QCOMPARE(env.handle(), SQLHENV(SQL_NULL_HENV));
        QCOMPARE(env.Verze(), OdbcVer2);
        QVERIFY(env.dataSources().isEmpty() && env.descriptions().isEmpty());
    }

    void listing_data()
    {
        QTest::addColumn<QList<Source>>("returned");
        QTest::addColumn<QByteArrayList>("names");
        QTest::addColumn<QByteArrayList>("descriptions");

        QTest::newRow("none") << QList<Source>{} << QByteArrayList{} << QByteArrayList{};
        QTest::newRow("three in the order returned")
            << QList<Source>{{"C", "dC"}, {"A", "dA"}, {"B", "dB"}} << QByteArrayList{"C", "A", "B"}
            << QByteArrayList{"dC", "dA", "dB"};
        QTest::newRow("repeated name")
            << QList<Source>{{"A", "user"}, {"A", "system"}} << QByteArrayList{"A", "A"}
            << QByteArrayList{"user", "system"};
        // A 500-byte buffer leaves 499 characters before the terminating null, and the cut must
        // not end the reading: After still follows.
        QTest::newRow("long description cut")
            << QList<Source>{{"Long", QByteArray(600, 'd')}, {"After", "x"}}
            << QByteArrayList{"Long", "After"} << QByteArrayList{QByteArray(499, 'd'), "x"};
        QTest::newRow("long name cut")
            << QList<Source>{{QByteArray(600, 'n'), ""}} << QByteArrayList{QByteArray(499, 'n')}
            << QByteArrayList{""};
        // The description is not valid UTF-8, so decoding and encoding it again on the way would
        // change it.
        QTest::newRow("bytes as returned")
            << QList<Source>{{"\xc3\x9a\xc4\x8dty", "\xff\xfe raw"}}
            << QByteArrayList{"\xc3\x9a\xc4\x8dty"} << QByteArrayList{"\xff\xfe raw"};
    }
    void listing()
    {
        QFETCH(QList<Source>, returned);
        QFETCH(QByteArrayList, names);
        QFETCH(QByteArrayList, descriptions);
        setSources(returned);

        DialogScript dialogs;
        TOdbcEnv env;
        env.Open();
        QVERIFY(env.Active());
        QCOMPARE(env.dataSources(), names);
        QCOMPARE(env.descriptions(), descriptions);
        QCOMPARE(dialogs.texts(), QStringList());

        // Reading n sources takes n + 1 calls, the last one finding the end: three sources give
        // one first and three next, none gives the first alone.
        QByteArrayList expected = {"SQLAllocHandle 1 null", "SQLSetEnvAttr env1 200 2 0",
                                   fetch("env1", SQL_FETCH_FIRST)};
        for (int i = 0; i < returned.size(); ++i)
            expected << fetch("env1", SQL_FETCH_NEXT);
        QCOMPARE(takeCalls(m_dm), expected);
    }

    void readingEndsAtFailureKeepingWhatWasRead()
    {
        setSources({{"A", "dA"}, {"B", "dB"}, {"C", "dC"}});
        // Calls count from 0, so A and B arrive and the third call fails; the failure ends the
        // reading just as the end of the list does.
        m_dm->failAtFetch = 2;
        TOdbcEnv env;
        env.Open();
        QCOMPARE(env.dataSources(), (QByteArrayList{"A", "B"}));
        QCOMPARE(env.descriptions(), (QByteArrayList{"dA", "dB"}));
        QVERIFY(env.Active());
    }

    // Walks through opening and closing from both states. Repeating the current state must cost no
    // call, above all no second free of the same handle.
    void stateTable()
    {
        setSources({{"A", "dA"}});
        TOdbcEnv env;
        env.Close();
        QCOMPARE(takeCalls(m_dm), QByteArrayList{});

        env.Open();
        const SQLHENV first = env.handle();
        QVERIFY(first != SQL_NULL_HENV);
        takeCalls(m_dm);
        env.setActive(true);
        QCOMPARE(takeCalls(m_dm), QByteArrayList{});

        env.Close();
        QVERIFY(!env.Active());
        QCOMPARE(takeCalls(m_dm), QByteArrayList{"SQLFreeHandle 1 env1"});
        // Closing leaves the handle value and the lists in place, so a non-null handle() does not
        // mean a live environment; Active() tells that.
        QCOMPARE(env.handle(), first);
        QCOMPARE(env.dataSources(), QByteArrayList{"A"});
        env.setActive(false);
        QCOMPARE(takeCalls(m_dm), QByteArrayList{});

        // A new environment, the version requested again, the lists read afresh.
        setSources({{"B", "dB"}, {"C", "dC"}});
        env.Open();
        QVERIFY(env.handle() != first);
        QCOMPARE(takeCalls(m_dm),
                 (QByteArrayList{"SQLAllocHandle 1 null", "SQLSetEnvAttr env2 200 2 0",
                                 fetch("env2", 2), fetch("env2", 1), fetch("env2", 1)}));
        QCOMPARE(env.dataSources(), (QByteArrayList{"B", "C"}));
        QCOMPARE(env.descriptions(), (QByteArrayList{"dB", "dC"}));
    }

    void verzeTakesEffectAtNextActivation()
    {
        TOdbcEnv env;
        env.Open();
        takeCalls(m_dm);
        // The version is sent during activation, so changing it on an open environment makes no
        // call until it is closed and opened again; env2 is that second allocation.
        env.setVerze(OdbcVer3);
        QCOMPARE(env.Verze(), OdbcVer3);
        QCOMPARE(takeCalls(m_dm), QByteArrayList{});
        env.Close();
        env.Open();
        const QByteArrayList calls = takeCalls(m_dm);
        QVERIFY(calls.contains("SQLSetEnvAttr env2 200 3 0"));
    }

    // Success with information keeps its record to itself, while 7, being neither success code, is
    // treated like SQL_ERROR and brings up a box for its record. A refusal without records shows
    // nothing.
    void versionRequest_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArrayList>("records");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("success with information")
            << int(SQL_SUCCESS_WITH_INFO) << QByteArrayList{"info"} << QStringList{};
        QTest::newRow("refused with two records")
            << int(SQL_ERROR) << QByteArrayList{"[fake]Optional feature", "[fake]Second"}
            << QStringList{"[fake]Optional feature", "[fake]Second"};
        QTest::newRow("refused without records")
            << int(SQL_ERROR) << QByteArrayList{} << QStringList{};
        QTest::newRow("other code") << 7 << QByteArrayList{"seven"} << QStringList{"seven"};
    }
    void versionRequest()
    {
        QFETCH(int, result);
        QFETCH(QByteArrayList, records);
        QFETCH(QStringList, boxes);
        m_dm->setEnvAttrResult = SQLRETURN(result);
        m_dm->diagCount = int(records.size());
        for (int i = 0; i < records.size(); ++i)
            setText(m_dm->diag[i], sizeof m_dm->diag[i], records[i]);
        setSources({{"A", "dA"}});

        DialogScript dialogs;
        // The reading follows the boxes.
        dialogs.answer([this](QDialog &) {
            // Taking the log at the box shows what was called before it; a count of 0 listing
            // calls then proves that the box came first.
            const QByteArrayList calls = takeCalls(m_dm);
            m_fetchesAtFirstBox = int(std::count_if(calls.begin(), calls.end(), [](const auto &c) {
                return c.startsWith("SQLDataSources");
            }));
            return int(QMessageBox::Ok);
        });
        m_fetchesAtFirstBox = -1;
        TOdbcEnv env;
        env.Open();
        QCOMPARE(dialogs.texts(), boxes);
        if (!boxes.isEmpty())
            QCOMPARE(m_fetchesAtFirstBox, 0);
        // A refused version does not stop activation: the sources are still read.
        QCOMPARE(env.dataSources(), QByteArrayList{"A"});
        QVERIFY(env.Active());
    }

    void allocationFails()
    {
        // Activation carries on with the null handle: the version request fails, the null handle
        // yields no diagnostic record, so the prepared text stays unseen, and the first listing
        // call ends the reading. The component is active all the same.
        m_dm->allocFails = true;
        m_dm->setEnvAttrResult = SQL_ERROR;
        m_dm->diagCount = 1;
        setText(m_dm->diag[0], sizeof m_dm->diag[0], "never shown");
        setSources({{"A", "dA"}});

        DialogScript dialogs;
        TOdbcEnv env;
        env.Open();
        QVERIFY(env.Active());
        QCOMPARE(env.handle(), SQLHENV(SQL_NULL_HENV));
        QVERIFY(env.dataSources().isEmpty());
        QCOMPARE(dialogs.texts(), QStringList());
        QCOMPARE(takeCalls(m_dm),
                 (QByteArrayList{"SQLAllocHandle 1 null", "SQLSetEnvAttr null 200 2 0",
                                 "SQLGetDiagRec 1 null 1 1000", fetch("null", 2)}));
    }

    void manageDataSourcesRereads()
    {
        setSources({{"A", "dA"}, {"B", "dB"}, {"C", "dC"}});
        TOdbcEnv env;
        env.Open();
        QCOMPARE(env.dataSources().size(), 3);

        setSources({{"A", "dA"}, {"B", "dB"}, {"C", "dC"}, {"D", "dD"}});
        QWidget parent;
        takeCalls(m_dm);
        env.ManageDataSources(&parent);
        QCOMPARE(takeCalls(m_inst), QByteArrayList{"SQLManageDataSources tarnixodbcadmin"});
        QCOMPARE(m_inst->lastWindow, static_cast<void *>(&parent));
        QCOMPARE(env.dataSources(), (QByteArrayList{"A", "B", "C", "D"}));
        QCOMPARE(env.descriptions(), (QByteArrayList{"dA", "dB", "dC", "dD"}));
        QCOMPARE(takeCalls(m_dm).first(), fetch("env1", 2));
        QVERIFY(env.Active());
    }

    void manageDataSourcesNeverActivated()
    {
        // With no environment yet the driver manager is still asked once, with a null handle, and
        // gives nothing; after a close it is not asked at all.
        setSources({{"A", "dA"}});
        TOdbcEnv env;
        env.ManageDataSources(nullptr);
        QCOMPARE(takeCalls(m_inst), QByteArrayList{"SQLManageDataSources tarnixodbcadmin"});
        QCOMPARE(takeCalls(m_dm), QByteArrayList{fetch("null", 2)});
        QVERIFY(env.dataSources().isEmpty() && env.descriptions().isEmpty());
        QVERIFY(!env.Active());
    }

    // The freed handle names no environment: the lists empty, the driver manager not asked.
    void manageDataSourcesAfterClose()
    {
        // The handle keeps its old non-null value after closing, so what prevents the call must be
        // more than a null test.
        setSources({{"A", "dA"}});
        TOdbcEnv env;
        env.Open();
        env.Close();
        takeCalls(m_dm);
        env.ManageDataSources(nullptr);
        QCOMPARE(takeCalls(m_inst), QByteArrayList{"SQLManageDataSources tarnixodbcadmin"});
        QCOMPARE(takeCalls(m_dm), QByteArrayList{});
        QVERIFY(env.dataSources().isEmpty() && env.descriptions().isEmpty());
    }

    void destruction_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QByteArrayList>("calls");
        QTest::newRow("active") << true << QByteArrayList{"SQLFreeHandle 1 env1"};
        QTest::newRow("inactive") << false << QByteArrayList{};
    }
    void destruction()
    {
        QFETCH(bool, active);
        QFETCH(QByteArrayList, calls);
        // Outlives the component deleted below; a deleted QObject leaves its parent's child list,
        // so the owner does not delete it a second time.
        QObject owner;
        auto *env = new TOdbcEnv(&owner);
        if (active)
            env->Open();
        takeCalls(m_dm);
        delete env;
        QCOMPARE(takeCalls(m_dm), calls);
    }

    void destroyedWithItsOwner()
    {
        auto owner = std::make_unique<QObject>();
        (new TOdbcEnv(owner.get()))->Open();
        takeCalls(m_dm);
        owner.reset();
        QCOMPARE(takeCalls(m_dm), QByteArrayList{"SQLFreeHandle 1 env1"});
    }

private:
    // Scripts what the next listing returns. The fake has room for 8 sources; entries past the new
    // count keep their old text but are not counted.
    void setSources(const QList<Source> &sources)
    {
        m_dm->sourceCount = int(sources.size());
        for (int i = 0; i < sources.size(); ++i) {
            setText(m_dm->names[i], sizeof m_dm->names[i], sources[i].name);
            setText(m_dm->descriptions[i], sizeof m_dm->descriptions[i], sources[i].description);
        }
    }

    FakeOdbcState *m_dm = nullptr;
    FakeOdbcState *m_inst = nullptr;
    int m_fetchesAtFirstBox = -1;
};

QTEST_MAIN(TestOdbcComp)
#include "tst_odbc_comp.moc"
