// The built program killed at work and started again, as a crash, a logout
// or the out-of-memory killer leaves it: the window (offscreen) is driven
// through its scripted mode (CW_TEST_DRIVER=1), which takes commands and the
// answers to questions on standard input.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sqlite3.h>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

constexpr int kTimeoutMs = 120000;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray card(const QByteArray &first, const QByteArray &last)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + last + ";" + first + ";;;\r\nFN:" + first + " " + last
        + "\r\nEND:VCARD\r\n";
}

// One answer per statement of a query: the first column of every row.
QStringList query(const QString &databaseFile, const char *sql)
{
    sqlite3 *db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

QStringList firstNames(const QString &databaseFile)
{
    return query(databaseFile, "select INFOVALUE from CONTACTS where INFOTYPE='FirstName' order by INFOVALUE;");
}

// One started copy of the program and its scripted conversation.
class ProgramRun {
public:
    ProgramRun(const QString &program, const QProcessEnvironment &env, const QStringList &arguments)
    {
        m_process.setProcessEnvironment(env);
        m_process.start(program, arguments);
        m_process.waitForStarted(10000);
    }
    ~ProgramRun() { kill(); }

    void send(const QString &line) { m_process.write((line + QLatin1Char('\n')).toUtf8()); }

    // The next output line that starts with `prefix`; empty when none came
    // in time or the program ended first.
    QString expect(const QString &prefix)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kTimeoutMs) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).chopped(1);
                m_lines << line;
                if (line.startsWith(prefix))
                    return line;
            }
            if (m_process.state() != QProcess::Running && !m_process.waitForReadyRead(0))
                return QString();
            m_process.waitForReadyRead(50);
        }
        return QString();
    }
    // Sends a command and waits for its answer.
    QString command(const QString &line, const QString &answerPrefix)
    {
        send(line);
        return expect(answerPrefix);
    }
    void waitIdle() { EXPECT_EQ(command(QStringLiteral("wait"), QStringLiteral("idle")), QStringLiteral("idle")); }

    // Every line read so far.
    const QStringList &lines() const { return m_lines; }
    QStringList questions() const { return m_lines.filter(QRegularExpression(QStringLiteral("^ask "))); }

    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill(); // SIGKILL
        m_process.waitForFinished(10000);
    }
    bool finished() { return m_process.waitForFinished(kTimeoutMs); }
    QByteArray errorOutput() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    QStringList m_lines;
};

class KilledRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(CW_CARDWRIGHT_BIN), m_program.filePath(QStringLiteral("cardwright"))));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(CW_PROGRAM_DIR "/empty.db"), m_program.filePath(QStringLiteral("empty.db"))));
        // The program folder is writable, so it holds the settings and the
        // working databases. The update check goes to a closed local port.
        ASSERT_TRUE(writeFile(m_program.filePath(QStringLiteral("settings.ini")),
            "[Settings]\r\nServerHost=127.0.0.1:1\r\nHomePage=http://127.0.0.1:1/\r\n"));
        ASSERT_TRUE(writeFile(work(QStringLiteral("two.vcf")), card("Ann", "Lee") + card("Bob", "Ray")));
    }

    QString work(const QString &name) const { return m_work.filePath(name); }
    QString program(const QString &name) const { return m_program.filePath(name); }

    std::unique_ptr<ProgramRun> start(const QStringList &arguments = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        env.insert(QStringLiteral("CW_TEST_DRIVER"), QStringLiteral("1"));
        return std::make_unique<ProgramRun>(program(QStringLiteral("cardwright")), env, arguments);
    }

    // The working databases in the program folder, sorted.
    QStringList books() const
    {
        QStringList names = QDir(m_program.path())
                                .entryList({QStringLiteral("books.db"), QStringLiteral("books (*).db")}, QDir::Files);
        names.sort();
        return names;
    }

    // A run of the program on the two contacts, killed once they are
    // stored: its book is left behind as books.db.
    void leaveBookBehind()
    {
        auto run = start({work(QStringLiteral("two.vcf"))});
        run->waitIdle();
        run->kill();
        ASSERT_EQ(books(), QStringList {QStringLiteral("books.db")});
    }

    QTemporaryDir m_program, m_home, m_work;
};

const QString kRestoreQuestion = QStringLiteral("ask Cardwright was not closed properly. A working book from ");
const QString kSaveQuestion = QStringLiteral("ask Do you want to save the file before exiting?");

} // namespace

TEST_F(KilledRun, ItsBookIsOfferedBackWithTheEditAndRestoredOnYes)
{
    auto first = start({work(QStringLiteral("two.vcf"))});
    first->waitIdle();
    // The list is sorted by first name: row 0 is Ann Lee.
    EXPECT_EQ(first->command(QStringLiteral("select 0"), QStringLiteral("done")), QStringLiteral("done select"));
    first->command(QStringLiteral("set firstNameEdit Annie"), QStringLiteral("done"));
    EXPECT_EQ(first->command(QStringLiteral("click saveButton"), QStringLiteral("done")), QStringLiteral("done click"));
    first->kill();
    ASSERT_EQ(books(), QStringList {QStringLiteral("books.db")});

    auto second = start();
    const QString question = second->expect(QStringLiteral("ask "));
    EXPECT_TRUE(question.startsWith(kRestoreQuestion)) << question.toStdString();
    EXPECT_TRUE(question.endsWith(QStringLiteral(" holds 2 contacts that may not have been exported. Restore them?")))
        << question.toStdString();
    second->send(QStringLiteral("6"));
    second->waitIdle();
    // The old file went after the copy; the new run has its own.
    ASSERT_EQ(books(), QStringList {QStringLiteral("books (2).db")});
    EXPECT_EQ(firstNames(program(QStringLiteral("books (2).db"))), (QStringList {"Annie", "Bob"}));
    EXPECT_EQ(second->command(QStringLiteral("get StatusPanel"), QStringLiteral("value")),
        QStringLiteral("value StatusPanel Number of Contacts: 2"));

    // The restored contacts were never exported: the close asks, and a
    // normal close still deletes the working database.
    EXPECT_EQ(second->command(QStringLiteral("close"), QStringLiteral("ask")), kSaveQuestion);
    second->send(QStringLiteral("7"));
    EXPECT_TRUE(second->finished());
    EXPECT_EQ(books(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(program(QStringLiteral("books (2).db.lock"))));
}

TEST_F(KilledRun, AKillDuringALargeImportLeavesTheBookAsBeforeIt)
{
    // Notes make the import outgrow SQLite's page cache early, so that pages
    // of the earlier contacts are written over before the commit: without
    // a journal on disk the kill would leave a corrupt file.
    const auto cards = [](const QByteArray &prefix, int count) {
        const QByteArray note = "NOTE:" + QByteArray(300, 'n') + "\r\n";
        QByteArray bytes;
        for (int i = 0; i < count; ++i) {
            const QByteArray n = QByteArray::number(i).rightJustified(5, '0');
            bytes += card(prefix + n, "Family" + n).replace("END:VCARD", note + "END:VCARD");
        }
        return bytes;
    };
    ASSERT_TRUE(writeFile(work(QStringLiteral("earlier.vcf")), cards("Earlier", 5000)));
    ASSERT_TRUE(writeFile(work(QStringLiteral("many.vcf")), cards("Given", 20000)));

    auto first = start({work(QStringLiteral("earlier.vcf"))});
    first->waitIdle();
    first->command(QStringLiteral("drop ") + work(QStringLiteral("many.vcf")), QStringLiteral("done"));
    // Killed while the contacts are being stored (20 to 80 per cent), past
    // 40; the bar is hidden (-1) once the import has ended.
    int percent = 0;
    do {
        percent = first->command(QStringLiteral("get progressBar"), QStringLiteral("value")).section(' ', 2).toInt();
    } while (percent >= 0 && percent <= 40);
    ASSERT_TRUE(percent > 40 && percent < 80) << "the import was not caught while storing: " << percent;
    first->kill();

    auto second = start();
    EXPECT_TRUE(second->expect(QStringLiteral("ask ")).startsWith(kRestoreQuestion));
    second->send(QStringLiteral("6"));
    second->waitIdle();
    ASSERT_EQ(books(), QStringList {QStringLiteral("books (2).db")});
    const QString restored = program(QStringLiteral("books (2).db"));
    EXPECT_EQ(query(restored, "PRAGMA integrity_check;"), QStringList {"ok"});
    EXPECT_EQ(query(restored, "select count(distinct CONTACTNO) from CONTACTS;"), QStringList {"5000"});
    EXPECT_EQ(query(restored, "select count(*) from CONTACTS where INFOVALUE like 'Given%';"), QStringList {"0"});
}

TEST_F(KilledRun, TheAnswersDecideWhatBecomesOfTheLeftBook)
{
    leaveBookBehind();
    const QString kept = work(QStringLiteral("kept.db"));
    ASSERT_TRUE(QFile::copy(program(QStringLiteral("books.db")), kept));
    const struct {
        QStringList answers;
        bool deleteAsked;
        bool restored;
        bool fileStays;
    } cases[] = {
        {{"6"}, false, true, false},
        {{"7", "6"}, true, false, false},
        {{"7", "7"}, true, false, true},
        {{"2"}, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answers.join(' ').toStdString());
        QFile::remove(program(QStringLiteral("books.db")));
        ASSERT_TRUE(QFile::copy(kept, program(QStringLiteral("books.db"))));

        auto run = start();
        EXPECT_TRUE(run->expect(QStringLiteral("ask ")).startsWith(kRestoreQuestion));
        run->send(c.answers[0]);
        if (c.deleteAsked) {
            EXPECT_EQ(run->expect(QStringLiteral("ask ")), QStringLiteral("ask Delete these 2 contacts for good?"));
            run->send(c.answers[1]);
        }
        run->waitIdle();
        EXPECT_EQ(run->questions().size(), c.answers.size());
        EXPECT_EQ(QFileInfo::exists(program(QStringLiteral("books.db"))), c.fileStays);
        EXPECT_EQ(firstNames(program(QStringLiteral("books (2).db"))).size(), c.restored ? 2 : 0);
        run->send(QStringLiteral("close"));
        if (c.restored) {
            EXPECT_EQ(run->expect(QStringLiteral("ask")), kSaveQuestion);
            run->send(QStringLiteral("7"));
        }
        EXPECT_TRUE(run->finished());

        if (c.fileStays) {
            // Kept for the next start, which asks again.
            auto next = start();
            EXPECT_TRUE(next->expect(QStringLiteral("ask ")).startsWith(kRestoreQuestion));
            next->send(QStringLiteral("2"));
            next->waitIdle();
            next->send(QStringLiteral("close"));
            EXPECT_TRUE(next->finished());
            EXPECT_TRUE(QFileInfo::exists(program(QStringLiteral("books.db"))));
        }
    }
}

TEST_F(KilledRun, TwoCopiesSideBySideNeverOfferEachOthersBook)
{
    leaveBookBehind();
    // The first copy is asked about the left book and holds it while the
    // question is open; a second copy started meanwhile asks nothing,
    // neither about that book nor about the first copy's own.
    auto first = start();
    EXPECT_TRUE(first->expect(QStringLiteral("ask ")).startsWith(kRestoreQuestion));
    auto second = start({work(QStringLiteral("two.vcf"))});
    second->waitIdle();
    EXPECT_EQ(books(), (QStringList {"books (2).db", "books (3).db", "books.db"}));
    first->send(QStringLiteral("6"));
    first->waitIdle();
    auto third = start();
    third->waitIdle();

    EXPECT_EQ(first->questions().size(), 1);
    EXPECT_TRUE(second->questions().isEmpty());
    EXPECT_TRUE(third->questions().isEmpty());
    EXPECT_EQ(books(), (QStringList {"books (2).db", "books (3).db", "books.db"}));
    EXPECT_EQ(firstNames(program(QStringLiteral("books (2).db"))), (QStringList {"Ann", "Bob"}));
    EXPECT_EQ(firstNames(program(QStringLiteral("books (3).db"))), (QStringList {"Ann", "Bob"}));
    EXPECT_EQ(firstNames(program(QStringLiteral("books.db"))), QStringList());
}

TEST_F(KilledRun, BooksWithoutContactsGoSilentlyAndUnreadableFilesAreNamedOnce)
{
    auto empty = start();
    empty->waitIdle();
    empty->kill();
    ASSERT_EQ(books(), QStringList {QStringLiteral("books.db")});
    ASSERT_TRUE(writeFile(program(QStringLiteral("books (5).db")), "not a database at all, just some text"));

    auto run = start();
    run->waitIdle();
    EXPECT_TRUE(run->questions().isEmpty());
    EXPECT_EQ(books(), (QStringList {"books (2).db", "books (5).db"}));
    run->send(QStringLiteral("close"));
    EXPECT_TRUE(run->finished());
    const QString errors = QString::fromUtf8(run->errorOutput());
    EXPECT_EQ(errors.count(QStringLiteral("books (5).db is not a readable working database")), 1)
        << errors.toStdString();
    EXPECT_EQ(books(), QStringList {QStringLiteral("books (5).db")});
}

TEST_F(KilledRun, TheHeadlessExportLeavesLeftBooksAlone)
{
    leaveBookBehind();
    const auto listing = [this] {
        QStringList entries;
        for (const QFileInfo &info : QDir(m_program.path()).entryInfoList(QDir::Files, QDir::Name))
            entries << info.fileName() + QLatin1Char(' ') + QString::number(info.size()) + QLatin1Char(' ')
                    + QString::number(info.lastModified().toMSecsSinceEpoch());
        return entries;
    };
    const QStringList before = listing();
    QProcess p;
    p.start(program(QStringLiteral("cardwright")),
        {QStringLiteral("--export"), work(QStringLiteral("out.json")), work(QStringLiteral("two.vcf"))});
    ASSERT_TRUE(p.waitForFinished(kTimeoutMs));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(listing(), before);
}

// The undo history kept beside a book is no book: it is not offered after
// a kill and goes with the left book; the restore itself can be undone.
TEST_F(KilledRun, TheUndoHistoryGoesWithTheLeftBookAndTheRestoreCanBeUndone)
{
    auto first = start({work(QStringLiteral("two.vcf"))});
    first->waitIdle();
    first->command(QStringLiteral("select 0"), QStringLiteral("done"));
    first->command(QStringLiteral("set firstNameEdit Annie"), QStringLiteral("done"));
    first->command(QStringLiteral("click saveButton"), QStringLiteral("done"));
    first->waitIdle();
    first->kill();
    ASSERT_EQ(books(), QStringList {QStringLiteral("books.db")});
    ASSERT_TRUE(QFileInfo(program(QStringLiteral("books.db-history"))).isDir());

    auto second = start();
    EXPECT_TRUE(second->expect(QStringLiteral("ask ")).startsWith(kRestoreQuestion));
    second->send(QStringLiteral("6"));
    second->waitIdle();
    EXPECT_EQ(second->questions().size(), 1); // one book offered
    ASSERT_EQ(books(), QStringList {QStringLiteral("books (2).db")});
    EXPECT_FALSE(QFileInfo::exists(program(QStringLiteral("books.db-history"))));
    const QString book = program(QStringLiteral("books (2).db"));
    EXPECT_EQ(firstNames(book), (QStringList {"Annie", "Bob"}));

    second->command(QStringLiteral("click undoAction"), QStringLiteral("done"));
    second->waitIdle();
    EXPECT_EQ(firstNames(book), QStringList());
    second->command(QStringLiteral("click redoAction"), QStringLiteral("done"));
    second->waitIdle();
    EXPECT_EQ(firstNames(book), (QStringList {"Annie", "Bob"}));

    EXPECT_EQ(second->command(QStringLiteral("close"), QStringLiteral("ask")), kSaveQuestion);
    second->send(QStringLiteral("7"));
    EXPECT_TRUE(second->finished());
    EXPECT_EQ(books(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(program(QStringLiteral("books (2).db-history"))));
}
