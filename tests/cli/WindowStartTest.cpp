// The built program started as the desktop starts it for an opened file:
// the window with a .vcf argument imports it into the working database.
// The window goes offscreen, or to a virtual X server.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The first names stored in a working database, sorted; empty when it
// cannot be read (yet). The file is read as immutable, without any lock: a
// lock held here would make the running program's commit fail with
// SQLITE_BUSY. A read in the middle of a commit may fail; the caller asks
// again.
QStringList storedFirstNames(const QString &databaseFile)
{
    sqlite3 *db = nullptr;
    QStringList names;
    const QByteArray uri = QUrl::fromLocalFile(databaseFile).toEncoded() + "?immutable=1";
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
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

class WindowStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(CW_CARDWRIGHT_BIN), program.filePath(QStringLiteral("cardwright"))));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(CW_PROGRAM_DIR "/empty.db"), program.filePath(QStringLiteral("empty.db"))));
        // The program folder is writable, so it holds the settings and the
        // working database. The update check goes to a closed local port.
        ASSERT_TRUE(writeFile(program.filePath(QStringLiteral("settings.ini")),
            "[Settings]\r\nServerHost=127.0.0.1:1\r\nHomePage=http://127.0.0.1:1/\r\n"));
        ASSERT_TRUE(writeFile(vcf,
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ray;Bob;;;\r\nFN:Bob Ray\r\nEND:VCARD\r\n"));
    }

    // The environment of a user without any display; the cases add theirs.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        return env;
    }

    // Starts the window and waits until both contacts of the file are in
    // its working database; the program is ended afterwards.
    void expectImported(const QProcessEnvironment &env, const QStringList &arguments)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work.path());
        p.start(program.filePath(QStringLiteral("cardwright")), arguments);
        ASSERT_TRUE(p.waitForStarted(10000));

        QStringList names;
        QElapsedTimer clock;
        clock.start();
        // Waiting on the process notices at once when it ends early.
        while (names.size() < 2 && clock.elapsed() < 60000 && !p.waitForFinished(100)) {
            const QStringList databases = QDir(program.path()).entryList({QStringLiteral("books*.db")}, QDir::Files);
            if (!databases.isEmpty())
                names = storedFirstNames(program.filePath(databases.first()));
        }
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_EQ(p.state(), QProcess::Running) << err;
        EXPECT_EQ(names, (QStringList {QStringLiteral("Ann"), QStringLiteral("Bob")})) << err;
        p.kill();
        p.waitForFinished(10000);
    }

    QTemporaryDir program, home, work;
    const QString vcf = work.filePath(QStringLiteral("opened file.vcf"));
};

} // namespace

TEST_F(WindowStart, AVCardFileOnTheCommandLineIsImported)
{
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    expectImported(env, {vcf});
}

// The toolkit's own options are passed on: -platform chooses a display
// where the environment names none.
TEST_F(WindowStart, ThePlatformOptionCountsAsADisplay)
{
    expectImported(environment(), {QStringLiteral("-platform"), QStringLiteral("offscreen"), vcf});
}

// With an X server (a virtual one here) and no platform named, the display
// check lets the window start.
TEST_F(WindowStart, AnXServerCountsAsADisplay)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess server;
    // The server picks a free display and writes its number to fd 1.
    server.start(xvfb,
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24")});
    ASSERT_TRUE(server.waitForStarted(10000));
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(20000))
        number += server.readAllStandardOutput();
    bool isNumber = false;
    number.trimmed().toInt(&isNumber);
    ASSERT_TRUE(isNumber) << number.toStdString();

    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(number.trimmed()));
    expectImported(env, {vcf});
    server.terminate();
    server.waitForFinished(10000);
}
