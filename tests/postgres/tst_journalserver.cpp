#include "PgTestServer.h"
#include "journal/JournalRecorder.h"
#include "journal/JournalSettings.h"
#include "journal/JournalStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The transfer journal in the shop's server database: several workstations write into one
// table, and a server that goes away loses no entry.
class tst_JournalServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void settingNamesTheServer();
    void workstationsShareOneJournal();
    void serverAwayKeepsEntriesUntilItIsBack();

private:
    JournalStore::Location locationFor(const QString &database);
    static JournalEntry entry(const QString &workstation, const QString &file, JournalEntry::Outcome outcome);
    QTemporaryDir m_dir;
    PgTestServer m_server;
};

void tst_JournalServer::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
}

JournalStore::Location tst_JournalServer::locationFor(const QString &database)
{
    const QString ini = m_dir.filePath(QStringLiteral("Zavrin.ini"));
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write("[JOURNAL]\r\nVALUE=" + m_server.url(database, PgTestServer::superuser(), QStringLiteral("connect_timeout=3")).toUtf8()
               + "\r\n");
    file.close();
    return JournalSettings::location(ini);
}

JournalEntry tst_JournalServer::entry(const QString &workstation, const QString &file, JournalEntry::Outcome outcome)
{
    JournalEntry e;
    e.timeUtc = QDateTime::currentDateTimeUtc();
    e.workstation = workstation;
    e.user = QStringLiteral("op'erator");
    e.machineId = QStringLiteral("3");
    e.machineNumber = QStringLiteral("VMC-850");
    e.machineDescription = QStringLiteral("Fräse \"links\" 100%_");
    e.medium = JournalEntry::Medium::Ftp;
    e.localPath = QStringLiteral("/programs/") + file;
    e.remote = file;
    e.bytes = 1234;
    e.sha256 = QString(64, QLatin1Char('a'));
    e.outcome = outcome;
    return e;
}

void tst_JournalServer::settingNamesTheServer()
{
    const JournalStore::Location location = locationFor(QStringLiteral("shop"));
    QCOMPARE(location.driver, QStringLiteral("QPSQL"));
    QCOMPARE(location.host, QStringLiteral("127.0.0.1"));
    QCOMPARE(location.port, int(m_server.port()));
    QCOMPARE(location.database, QStringLiteral("shop"));
    QVERIFY(location.connectOptions.contains(QLatin1String("connect_timeout=3")));

    // A password in the setting is refused, and the store says so when it is used.
    const QString ini = m_dir.filePath(QStringLiteral("password.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[JOURNAL]\r\nVALUE=postgresql://u:secret@127.0.0.1:5432/shop\r\n");
    file.close();
    JournalStore store(JournalSettings::location(ini));
    QString error;
    QVERIFY(!store.open(&error));
    QVERIFY2(error.contains(QLatin1String("[JOURNAL]")), qPrintable(error));
}

void tst_JournalServer::workstationsShareOneJournal()
{
    QString error;
    QVERIFY2(m_server.createDatabase(QStringLiteral("shared"), &error), qPrintable(error));
    JournalRecorder office(locationFor(QStringLiteral("shared")));
    JournalRecorder floor(locationFor(QStringLiteral("shared")));
    QVERIFY(office.record(entry(QStringLiteral("OFFICE"), QStringLiteral("O1000.nc"), JournalEntry::Outcome::Verified)));
    QVERIFY(floor.record(entry(QStringLiteral("FLOOR"), QStringLiteral("O2000.nc"), JournalEntry::Outcome::VerificationFailed)));
    QVERIFY(office.record(entry(QStringLiteral("OFFICE"), QStringLiteral("O3000.nc"), JournalEntry::Outcome::Cancelled)));

    // The quality office sees every workstation's transfers, each naming its workstation.
    JournalStore quality(locationFor(QStringLiteral("shared")));
    JournalFilter all;
    all.newestFirst = true;
    const QVector<JournalEntry> entries = quality.entries(all, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).remote, QStringLiteral("O3000.nc"));
    QCOMPARE(entries.at(1).workstation, QStringLiteral("FLOOR"));
    QCOMPARE(entries.at(1).outcome, JournalEntry::Outcome::VerificationFailed);
    QCOMPARE(entries.at(2).workstation, QStringLiteral("OFFICE"));
    QCOMPARE(entries.at(2).machineDescription, QStringLiteral("Fräse \"links\" 100%_"));
    QCOMPARE(entries.at(2).user, QStringLiteral("op'erator"));
    QVERIFY(entries.at(0).id > entries.at(1).id && entries.at(1).id > entries.at(2).id);

    JournalFilter failed;
    failed.outcome = JournalEntry::Outcome::VerificationFailed;
    QCOMPARE(quality.entries(failed, &error).size(), 1);
}

void tst_JournalServer::serverAwayKeepsEntriesUntilItIsBack()
{
    QString error;
    QVERIFY2(m_server.createDatabase(QStringLiteral("away"), &error), qPrintable(error));
    JournalRecorder recorder(locationFor(QStringLiteral("away")));
    recorder.setRetryInterval(0);
    QStringList reports;
    recorder.setFailureReport([&reports](const QString &message) { reports << message; });
    QVERIFY(recorder.record(entry(QStringLiteral("FLOOR"), QStringLiteral("before.nc"), JournalEntry::Outcome::Done)));

    QVERIFY2(m_server.stop(&error), qPrintable(error));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!recorder.record(entry(QStringLiteral("FLOOR"), QStringLiteral("during1.nc"), JournalEntry::Outcome::Done)));
    QVERIFY(!recorder.record(entry(QStringLiteral("FLOOR"), QStringLiteral("during2.nc"), JournalEntry::Outcome::Failed)));
    QVERIFY2(clock.elapsed() < 10000, "a server that is away must not hold a transfer");
    QCOMPARE(recorder.pending().size(), 2);
    QCOMPARE(reports.size(), 1); // once per failure period, not once per entry
    QVERIFY2(reports.first().contains(QStringLiteral("127.0.0.1:%1/away").arg(m_server.port())), qPrintable(reports.first()));

    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY(recorder.record(entry(QStringLiteral("FLOOR"), QStringLiteral("after.nc"), JournalEntry::Outcome::Done)));
    QVERIFY(recorder.pending().isEmpty());
    JournalStore reader(locationFor(QStringLiteral("away")));
    const QVector<JournalEntry> entries = reader.entries(JournalFilter(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList names;
    for (const JournalEntry &e : entries)
        names << e.remote;
    QCOMPARE(names, (QStringList{"before.nc", "during1.nc", "during2.nc", "after.nc"}));
}

QTEST_GUILESS_MAIN(tst_JournalServer)
#include "tst_journalserver.moc"
