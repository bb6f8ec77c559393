/*
 * Tests for the main window's details panel, driven on the real widgets: saving a new or
 * title-only contact, mail and web buttons, the question before edits are lost or a contact is
 * deleted, the address editor, photos and the age shown for a birthday. storedRows counts a
 * contact's database rows, and onAddressDialog queues a callback that acts on the modal address
 * dialog once it is open. box reaches that dialog's seven part boxes by number, and makeJpeg
 * builds a test picture in memory.
 */
#include "MainWindowFixture.h"
#include "core/editor/PhotoText.h"
#include "gui/DesktopLinks.h"
#include "gui/FileDialogs.h"
#include "gui/AddressDialog.h"

#include <QBuffer>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using MessageDialogs::Answer;

namespace {

// Counts the CONTACTS rows stored for one contact number, giving -1 if the query returns no row.
int storedRows(Workspace &ws, int contact)
{
    Statement q = ws.database().prepare("select count(*) from CONTACTS where CONTACTNO=:C;");
    q.bind(1, contact);
    const int n = q.step() ? int(q.integer(0)) : -1;
    return n;
}

// Runs `act` on the address dialog as soon as it is shown.
void onAddressDialog(std::function<void(AddressDialog *)> act)
{
    // A zero timer fires from the event loop that the modal dialog runs, so when it fires the
    // active modal widget is the dialog just opened.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<AddressDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

// Parts are numbered from 1 in stored order: for ";;1 Main St;Springfield;IL;62701;USA" box 3 is
// the street and box 4 the city.
QLineEdit *box(AddressDialog *d, int n)
{
    static const char *const names[] = {"poBoxEdit", "extendedEdit", "streetEdit", "cityEdit", "regionEdit",
        "postalCodeEdit", "countryEdit"};
    return d->findChild<QLineEdit *>(QLatin1String(names[n - 1]));
}

QByteArray makeJpeg()
{
    // A 120 by 90 gradient keeps every channel within 0..255 (x*2 reaches 238, y*2 reaches 178)
    // and gives the JPEG encoder real content.
    QImage image(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 2, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

} // namespace

TEST_F(MainWindowFixture, SavingANewContactStoresAll21ValuesAndSelectsIt)
{
    start();
    auto *save = w<QPushButton>("saveButton");
    EXPECT_FALSE(save->isEnabled());
    w<QLineEdit>("lastNameEdit")->setText("Smith");
    EXPECT_TRUE(save->isEnabled());
    // A ";" in a name is stored as a space: "Anne;Marie" comes back as "Anne Marie".
    w<QLineEdit>("firstNameEdit")->setText("Anne;Marie");
    save->click();
    settle();
    EXPECT_EQ(ws().book().activeContactNo(), 1); // the first number in an empty database
    // every information type, kept lines and the (here empty) source lines included
    EXPECT_EQ(storedRows(ws(), 1), 23);
    EXPECT_EQ(ws().GetContactValue(1, 1, "FirstName"), "Anne Marie");
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Anne Marie");
    EXPECT_EQ(captions(), QStringList {"Anne Marie Smith"});
    EXPECT_TRUE(list()->selectionModel()->isRowSelected(0, {}));
    EXPECT_TRUE(ws().book().unsavedChanges());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(w<QPushButton>("deleteButton")->isEnabled());
}

TEST_F(MainWindowFixture, EmptyContactIsRefusedTitleAloneIsNot)
{
    start();
    // Typing and then clearing leaves nothing to store, so Save adds no row and leaves the book
    // unchanged.
    w<QLineEdit>("firstNameEdit")->setText("x");
    w<QLineEdit>("firstNameEdit")->clear();
    w<QPushButton>("saveButton")->click();
    settle();
    EXPECT_EQ(storedRows(ws(), 1), 0);
    EXPECT_FALSE(ws().book().unsavedChanges());

    w<QLineEdit>("titleEdit")->setText("Director");
    EXPECT_TRUE(w<QPushButton>("saveButton")->isEnabled());
    w<QPushButton>("saveButton")->click();
    settle();
    EXPECT_EQ(ws().GetContactValue(1, 1, "Title"), "Director");
}

TEST_F(MainWindowFixture, MailAndWebButtonsOpenOnlyTheirKindOfAddress)
{
    QList<QUrl> opened;
    DesktopLinks::SetTestHandler([&opened](const QUrl &url) { opened << url; });
    start();
    auto *mail = w<QLineEdit>("email1Edit");
    auto *send = w<QToolButton>("sendEmail1Button");
    // Text without "@" hides the send button; surrounding blanks are trimmed, so the mailto
    // address has none.
    mail->setText("someone");
    EXPECT_FALSE(send->isVisibleTo(form.get()));
    mail->setText(" someone@example.com\t");
    EXPECT_TRUE(send->isVisibleTo(form.get()));
    send->click();

    auto *web = w<QLineEdit>("websiteEdit");
    auto *go = w<QToolButton>("openWebsiteButton");
    web->setText("www.example.com");
    EXPECT_FALSE(go->isVisibleTo(form.get()));
    web->setText("HTTPS://example.com/x");
    EXPECT_TRUE(go->isVisibleTo(form.get()));
    go->click();
    // A scheme that only starts with "http" still shows the button, but the click opens nothing,
    // so two addresses are opened in all.
    web->setText("httpfile:///etc/passwd");
    EXPECT_TRUE(go->isVisibleTo(form.get()));
    go->click(); // shown, but not a web address: not opened

    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(), "mailto:someone@example.com");
    EXPECT_EQ(opened[1].scheme(), "https");
    DesktopLinks::SetTestHandler(nullptr);
}

TEST_F(MainWindowFixture, SelectingAnotherRowAsksBeforeDiscardingEditsDeleteAsksFirst)
{
    start();
    seed({{"Ann", "", "Lee"}, {"Bob", "", ""}});
    list()->selectRow(0);
    w<QLineEdit>("firstNameEdit")->setText("Changed");
    // No discards the edit: the panel moves to Bob and Ann's stored first name is unchanged.
    answers << Answer::No;
    list()->selectRow(1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, "Save the changes to this contact?");
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Bob");
    EXPECT_EQ(ws().GetContactValue(1, 1, "FirstName"), "Ann");

    list()->selectRow(0);
    answers << Answer::No;
    w<QPushButton>("deleteButton")->click();
    EXPECT_EQ(shown.last().message, "Delete Contact?\n\nAnn Lee");
    // After No, the two rows seeded for Ann remain.
    EXPECT_EQ(storedRows(ws(), 1), 2);

    answers << Answer::Yes;
    w<QPushButton>("deleteButton")->click();
    settle();
    EXPECT_EQ(storedRows(ws(), 1), 0);
    EXPECT_EQ(captions(), QStringList {"Bob"});
    // After the deletion the panel holds a blank new contact that Delete cannot act on, and the
    // book is marked changed.
    EXPECT_EQ(ws().book().activeContactNo(), 0); // a blank contact follows
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "");
    EXPECT_FALSE(w<QPushButton>("deleteButton")->isEnabled());
    EXPECT_TRUE(ws().book().unsavedChanges());
}

TEST_F(MainWindowFixture, AddressEditorSplitsJoinsAndOpensOnTyping)
{
    start();
    seed({{"Ann", "", ""}});
    ws().SaveContactValue(1, 1, "Address", ";;1 Main St;Springfield;IL;62701;USA");
    ws().closeConnection();
    list()->selectRow(0);
    // The single-line view joins the non-empty parts with spaces.
    EXPECT_EQ(w<QLineEdit>("homeAddressEdit")->text(), "1 Main St Springfield IL 62701 USA");

    onAddressDialog([](AddressDialog *d) {
        EXPECT_EQ(box(d, 3)->text(), "1 Main St");
        EXPECT_EQ(box(d, 4)->text(), "Springfield");
        EXPECT_EQ(box(d, 1)->text(), "");
        box(d, 3)->setText("2 Side St");
        d->findChild<QPushButton *>("cancelButton")->click(); // Cancel
    });
    w<QToolButton>("editHomeAddressButton")->click();
    EXPECT_EQ(w<QLineEdit>("homeAddressEdit")->text(), "1 Main St Springfield IL 62701 USA");
    // Cancel leaves the text as it was and Save disabled.
    EXPECT_FALSE(w<QPushButton>("saveButton")->isEnabled());

    // Typing a letter into the read-only box opens the editor instead.
    onAddressDialog([](AddressDialog *d) {
        for (int i = 1; i <= 7; ++i)
            box(d, i)->clear();
        d->findChild<QPushButton *>("okButton")->click(); // OK
    });
    // The box is read-only; a typed key opens the editor, and clearing all seven parts stores six
    // separators.
    QTest::keyClick(w<QLineEdit>("homeAddressEdit"), Qt::Key_X);
    EXPECT_EQ(w<QLineEdit>("homeAddressEdit")->text(), "");
    EXPECT_TRUE(w<QPushButton>("saveButton")->isEnabled());
    w<QPushButton>("saveButton")->click();
    settle();
    EXPECT_EQ(ws().GetContactValue(1, 1, "Address"), ";;;;;;");

    // Three imported components are written back as seven.
    ws().SaveContactValue(1, 1, "AddressWork", "a;b;c");
    ws().closeConnection();
    list()->clearSelection();
    list()->selectRow(0);
    onAddressDialog([](AddressDialog *d) {
        EXPECT_EQ(box(d, 3)->text(), "c");
        d->findChild<QPushButton *>("okButton")->click();
    });
    QTest::keyClick(w<QLineEdit>("workAddressEdit"), Qt::Key_Space);
    w<QPushButton>("saveButton")->click();
    settle();
    EXPECT_EQ(ws().GetContactValue(1, 1, "AddressWork"), "a;b;c;;;;");
}

// A ";" typed inside a part would move every later part along in the
// stored form; it is kept as "," so each part comes back in its own box.
TEST_F(MainWindowFixture, SemicolonTypedInAnAddressPartStaysInItsPart)
{
    start();
    seed({{"Ann", "", ""}});
    list()->selectRow(0);
    onAddressDialog([](AddressDialog *d) {
        // The ";" typed in the street is stored as "," so Berlin and Germany stay in parts 4 and
        // 7.
        box(d, 3)->setText("PF 12;c/o M\u00fcller");
        box(d, 4)->setText("Berlin");
        box(d, 7)->setText("Germany");
        d->findChild<QPushButton *>("okButton")->click();
    });
    w<QToolButton>("editHomeAddressButton")->click();
    w<QPushButton>("saveButton")->click();
    settle();
    EXPECT_EQ(ws().GetContactValue(1, 1, "Address"), ";;PF 12,c/o M\u00fcller;Berlin;;;Germany");
    onAddressDialog([](AddressDialog *d) {
        EXPECT_EQ(box(d, 4)->text(), "Berlin");
        EXPECT_EQ(box(d, 7)->text(), "Germany");
        d->findChild<QPushButton *>("cancelButton")->click();
    });
    w<QToolButton>("editHomeAddressButton")->click();
}

TEST_F(MainWindowFixture, PhotoLoadSaveClearAndUnshowableText)
{
    const QByteArray jpeg = makeJpeg();
    testsupport::writeFile(folder.file("face.jpg"), jpeg);
    QStringList nextPaths;
    FileDialogs::SetTestHandler([&nextPaths](const FileDialogs::Request &) {
        return nextPaths.isEmpty() ? QStringList() : QStringList {nextPaths.takeFirst()};
    });
    start();
    seed({{"Ann", "", ""}});
    list()->selectRow(0);

    nextPaths << folder.file("face.jpg");
    action("loadPhotoAction")->trigger();
    const QString text = w<QLabel>("LabelPhoto")->text();
    EXPECT_EQ(text, PhotoText::Encode(jpeg));
    // The photo text is broken into lines of 76 characters.
    EXPECT_EQ(text.split("\r\n").first().size(), 76);
    EXPECT_TRUE(w<QPushButton>("saveButton")->isEnabled());
    nextPaths << folder.file("copy.jpg");
    action("savePhotoAction")->trigger();
    EXPECT_EQ(testsupport::readFile(folder.file("copy.jpg")), jpeg);

    action("clearPhotoAction")->trigger();
    nextPaths << folder.file("placeholder.jpg");
    action("savePhotoAction")->trigger();
    // After Clear, Save Photo writes a placeholder image with the PNG signature, and the stored
    // Photo value is empty.
    EXPECT_TRUE(testsupport::readFile(folder.file("placeholder.jpg")).startsWith("\x89PNG"));
    w<QPushButton>("saveButton")->click();
    settle();
    EXPECT_EQ(ws().GetContactValue(1, 1, "Photo"), "");

    // A stored text that shows no picture is kept and written back.
    ws().SaveContactValue(1, 1, "Photo", "https://example.com/face.jpg");
    ws().closeConnection();
    list()->clearSelection();
    list()->selectRow(0);
    w<QLineEdit>("middleNameEdit")->setText("M");
    w<QPushButton>("saveButton")->click();
    settle();
    EXPECT_EQ(ws().GetContactValue(1, 1, "Photo"), "https://example.com/face.jpg");
    FileDialogs::SetTestHandler(nullptr);
}

TEST_F(MainWindowFixture, BirthdayShowsTheAgeWhenReadable)
{
    start();
    auto *age = w<QLabel>("LabelAge");
    w<QLineEdit>("birthdayEdit")->setText("1990-03-15");
    EXPECT_TRUE(age->isVisibleTo(form.get()));
    EXPECT_TRUE(age->text().startsWith("Age: "));
    w<QLineEdit>("birthdayEdit")->setText("sometime");
    EXPECT_FALSE(age->isVisibleTo(form.get()));
    // The age is hidden both for text that is not a date and for a 10000-digit number.
    w<QLineEdit>("birthdayEdit")->setText(QString(10000, '9'));
    EXPECT_FALSE(age->isVisibleTo(form.get()));
}
