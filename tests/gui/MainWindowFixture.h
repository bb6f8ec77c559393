#pragma once

#include "gui/MessageDialogs.h"
#include "gui/MainWindow.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

// Drives the real main window offscreen: questions are answered from a
// queue (Cancel when it is empty) and every dialog is recorded.
struct MainWindowFixture : ::testing::Test {
    struct Person {
        Person(QString f, QString m = {}, QString l = {}, QString p = {})
            : first(std::move(f)), middle(std::move(m)), last(std::move(l)), phone(std::move(p))
        {
        }
        QString first, middle, last, phone;
    };

    testsupport::ProgramFolder folder;
    std::unique_ptr<MainWindow> form;
    QList<MessageDialogs::Shown> shown;
    QList<int> answers;

    void SetUp() override
    {
        MessageDialogs::SetTestHandler([this](const MessageDialogs::Shown &s) {
            shown << s;
            return answers.isEmpty() ? int(MessageDialogs::Answer::Cancel) : answers.takeFirst();
        });
    }

    void TearDown() override
    {
        form.reset();
        MessageDialogs::SetTestHandler(nullptr);
    }

    void start(const QByteArray &settingsIni = {})
    {
        if (!settingsIni.isEmpty())
            testsupport::writeFile(folder.file("settings.ini"), settingsIni);
        form = std::make_unique<MainWindow>(folder.options());
        form->resize(718, 541);
        form->show();
        settle();
    }

    // Lets timers and queued list loads run.
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QTest::qWait(15);
            QCoreApplication::processEvents();
        }
    }

    Workspace &ws() { return form->workspace(); }

    template <typename T = QWidget> T *w(const char *name) const
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAction *action(const char *name) const { return w<QAction>(name); }
    // A menu item's caption as read, without its mnemonic mark.
    static QString caption(const QAction *item) { return QString(item->text()).remove(u'&'); }
    QTableView *list() const { return w<QTableView>("contactList"); }

    void seed(const QList<Person> &people)
    {
        // Numbering moves ActiveContactNo; the panel still shows its own.
        const int shown = ws().book().activeContactNo();
        for (const Person &p : people) {
            ws().assignNewContactNo();
            const int no = ws().book().activeContactNo();
            const QString values[] = {p.first, p.middle, p.last, p.phone};
            const char *types[] = {"FirstName", "MiddleName", "LastName", "Phone1"};
            for (int i = 0; i < 4; ++i) {
                if (!values[i].isEmpty())
                    ws().SaveContactValue(ws().book().activeBookNo(), no, types[i], values[i]);
            }
        }
        ws().closeConnection();
        ws().book().setActiveContactNo(shown);
        form->LoadContacts(ws().book().activeBookNo(), 0);
        settle();
    }

    QStringList captions() const
    {
        QStringList out;
        auto *model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data().toString();
        return out;
    }

    // The shipped German file and the table that names its locale.
    void useShippedGerman()
    {
        const QString languages = folder.makeLanguagesFolder();
        for (const char *name : {"German.lang.txt", "LanguageCodes.csv"}) {
            QFile::copy(QStringLiteral(CW_SOURCE_DIR "/resources/Languages/") + QLatin1String(name),
                languages + u'/' + QLatin1String(name));
        }
    }

    QString status() const { return w<QLabel>("StatusPanel")->text(); }

    // Saves a picture of the window when CW_SCREENSHOT_DIR is set, for
    // looking at the layout; nothing is compared.
    void screenshot(const QString &name) const
    {
        const QString dir = qEnvironmentVariable("CW_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            form->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};
