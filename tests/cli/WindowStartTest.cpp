// The built program started as the desktop starts it for an opened file:
// the window (offscreen) with a .vcf argument imports it into the working
// database.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The first names stored in a working database, sorted; empty when it
// cannot be read (yet).
QStringList storedFirstNames(const QString &databaseFile)
{
    sqlite3 *db = nullptr;
    QStringList names;
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 1000);
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(
                db, "select INFOVALUE from CONTACTS where INFOTYPE='FirstName' order by INFOVALUE;", -1, &stmt, nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return names;
}

} // namespace

TEST(WindowStart, AVCardFileOnTheCommandLineIsImported)
{
    QTemporaryDir program, home, work;
    ASSERT_TRUE(QFile::copy(QStringLiteral(CW_CARDWRIGHT_BIN), program.filePath(QStringLiteral("cardwright"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CW_PROGRAM_DIR "/empty.db"), program.filePath(QStringLiteral("empty.db"))));
    // The program folder is writable, so it holds the settings and the
    // working database. The update check goes to a closed local port.
    ASSERT_TRUE(writeFile(program.filePath(QStringLiteral("settings.ini")),
        "[Settings]\r\nServerHost=127.0.0.1:1\r\nHomePage=http://127.0.0.1:1/\r\n"));
    const QString vcf = work.filePath(QStringLiteral("opened file.vcf"));
    ASSERT_TRUE(writeFile(vcf,
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ray;Bob;;;\r\nFN:Bob Ray\r\nEND:VCARD\r\n"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work.path());
    p.start(program.filePath(QStringLiteral("cardwright")), {vcf});
    ASSERT_TRUE(p.waitForStarted(10000));

    QStringList names;
    QElapsedTimer clock;
    clock.start();
    while (names.size() < 2 && clock.elapsed() < 60000 && p.state() == QProcess::Running) {
        QThread::msleep(100);
        const QStringList databases = QDir(program.path()).entryList({QStringLiteral("books*.db")}, QDir::Files);
        if (!databases.isEmpty())
            names = storedFirstNames(program.filePath(databases.first()));
    }
    EXPECT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
    EXPECT_EQ(names, (QStringList {QStringLiteral("Ann"), QStringLiteral("Bob")}));
    p.kill();
    p.waitForFinished(10000);
}
