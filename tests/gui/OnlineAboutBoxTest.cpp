/*
 * Checks the about box opened over a started main window: its captions and links, the letter rain
 * painted on its canvas, the panel that slides away on a double-click, the guard that keeps the
 * info menu from reopening at once, the pages its links open, the license viewer, and opening it
 * from the main menu. openBox builds the dialog with a local server address and the test folder,
 * optionally with a random source that sets each of the rain's choices. part looks a child up
 * without asserting that it exists, unlike the fixture's w().
 */
#include "MainWindowFixture.h"
#include "OnlineTestSupport.h"
#include "gui/AboutDialog.h"
#include "gui/TextViewer.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using onlinetest::waitUntil;

namespace {

struct AboutBoxWindow : MainWindowFixture {
    std::unique_ptr<AboutDialog> openBox(LetterRain::RandomSource random = {})
    {
        // The test folder is the second link, and it is where the license test writes license.txt.
        auto box = std::make_unique<AboutDialog>(ws().identity(),
            AboutDialog::Links {QStringLiteral("127.0.0.1:8080"), folder.path()}, form.get(), std::move(random));
        box->show();
        return box;
    }
    static QWidget *part(QWidget *box, const char *name)
    {
        return box->findChild<QWidget *>(QString::fromLatin1(name));
    }
};

// Every cell of the rectangle is black.
bool allBlack(const QImage &image, const QRect &rect)
{
    // Bounds are inclusive, since a QRect's bottom and right are the last cells inside it.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                return false;
    return true;
}

} // namespace

TEST_F(AboutBoxWindow, ShowsProductAndVersionAndTranslatedCaptions)
{
    start();
    auto box = openBox();
    EXPECT_EQ(box->windowTitle(), "About " + ws().identity().AppProduct);
    EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("productLabel"))->text(),
        ws().identity().AppProduct + u' ' + ws().identity().AppVersion);
    EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("serverLink"))->text(), "127.0.0.1:8080");
    EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("serverLink"))->toolTip(), "https://127.0.0.1:8080");
    EXPECT_EQ(box->findChild<QPushButton *>(QStringLiteral("infoButton"))->text(), "&Info"); // with its mnemonic
    // The hidden picture's panel starts hidden.
    EXPECT_FALSE(part(box.get(), "PanelEgg")->isVisible());
}

// The rain's grid follows the window's outer size, and each step's paint
// operations land on the window's surface.
TEST_F(AboutBoxWindow, TheRainCoversTheOuterSizeAndIsPaintedStepByStep)
{
    start();
    // Every choice at its top: drops in the bottom row, speed 3, brightest,
    // the glyph 'o'.
    auto box = openBox([](int n) { return n - 1; });
    // Cells are 8 by 12 pixels: an outer size of 400 by 300 gives a grid of 50 by 25, with two
    // drops per column.
    const QSize outer = box->frameGeometry().size();
    const LetterRain &rain = box->rain();
    EXPECT_EQ(rain.matrixWidth(), outer.width() / 8);
    EXPECT_EQ(rain.matrixHeight(), outer.height() / 12);
    EXPECT_EQ(int(rain.drops().size()), 2 * rain.matrixWidth());
    EXPECT_TRUE(allBlack(box->canvas(), box->canvas().rect()));

    box->paintRainStep();
    const int row = rain.matrixHeight() - 1; // speed 3 moves on tick 0: drawn first, then moved
    // The head's cell is column 0 of the bottom row; with row 24 it covers pixels 288 to 299.
    const QRect head(0, row * 12, 8, 12);
    const QImage &canvas = box->canvas();
    EXPECT_FALSE(allBlack(canvas, head));
    int greenest = 0;
    for (int y = head.top(); y <= head.bottom(); ++y)
        for (int x = head.left(); x <= head.right(); ++x)
            greenest = qMax(greenest, qGreen(canvas.pixel(x, y)));
    EXPECT_EQ(greenest, qGreen(LetterRain::HeadColour(99)));
    // Rows up to row-2 must be untouched; the row just above the head may hold the trail.
    EXPECT_TRUE(allBlack(canvas, QRect(0, 0, 8, 12 * (row - 1)))); // above the trail
}

TEST_F(AboutBoxWindow, DoubleClickingTheIconSlidesThePanelAwayOnce)
{
    start();
    auto box = openBox();
    QWidget *panel = part(box.get(), "contentPanel");
    QWidget *egg = part(box.get(), "PanelEgg");
    // Before the double-click the panel sits centred across the box's width.
    const int centred = (box->width() - panel->width()) / 2;
    EXPECT_EQ(panel->x(), centred);

    QTest::mouseDClick(part(box.get(), "backgroundImage"), Qt::LeftButton);
    EXPECT_TRUE(egg->isVisible());
    EXPECT_TRUE(box->eggSliding());
    // Ignored while sliding: the hidden picture stays and the slide goes on.
    QTest::mouseDClick(part(box.get(), "ImageEgg"), Qt::LeftButton);
    EXPECT_TRUE(egg->isVisible());
    // The test stops here if the slide has not ended within waitUntil's wait.
    ASSERT_TRUE(waitUntil([&] { return !box->eggSliding(); }));
    // At the end the panel lies wholly past the right edge.
    EXPECT_GT(panel->x(), box->width());

    const QString dir = qEnvironmentVariable("CW_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        box->grab().save(dir + QStringLiteral("/about-egg.png"));

    // Once the slide is over, a double-click on the picture hides it and puts the panel back
    // centred.
    QTest::mouseDClick(part(box.get(), "ImageEgg"), Qt::LeftButton);
    EXPECT_FALSE(egg->isVisible());
    EXPECT_EQ(panel->x(), centred);
}

TEST_F(AboutBoxWindow, TheClickThatClosesTheMenuDoesNotOpenItAgain)
{
    start();
    auto box = openBox();
    auto *button = box->findChild<QPushButton *>(QStringLiteral("infoButton"));
    auto *menu = box->findChild<QMenu *>(QStringLiteral("infoMenu"));
    int opened = 0;
    // Each show is counted and the menu closes itself on the next event turn; the call right after
    // a close is swallowed only once, and after 120 ms a call opens it again.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        ++opened;
        QTimer::singleShot(0, menu, &QMenu::close);
    });

    AboutDialog::PopupBelowButton(button, menu);
    EXPECT_EQ(opened, 1);
    AboutDialog::PopupBelowButton(button, menu); // right after it closed
    EXPECT_EQ(opened, 1);
    AboutDialog::PopupBelowButton(button, menu); // the guard is spent
    EXPECT_EQ(opened, 2);
    QTest::qWait(120);
    AboutDialog::PopupBelowButton(button, menu);
    EXPECT_EQ(opened, 3);
}

TEST_F(AboutBoxWindow, OpensTheMakersPages)
{
    // pages collects each url opened while it lives, in order.
    onlinetest::OpenedPages pages;
    start("[Settings]\r\nServerHost=127.0.0.1:8080\r\n");
    auto box = openBox();
    QTest::mouseClick(box->findChild<QLabel *>(QStringLiteral("serverLink")), Qt::LeftButton);
    box->findChild<QAction *>(QStringLiteral("creditsAction"))->trigger();
    box->findChild<QAction *>(QStringLiteral("uninstallAction"))->trigger();
    action("onlineHelpAction")->trigger();
    // The server link and credits use https, while uninstall and online help use http.
    EXPECT_EQ(pages.urls,
        QList<QUrl>({QUrl("https://127.0.0.1:8080"), QUrl("https://127.0.0.1:8080/blog/credits-and-acknowledgements/"),
            QUrl("http://127.0.0.1:8080/blog/how-to-uninstall-quorbit-software/"),
            QUrl("http://127.0.0.1:8080/help/cardwright/")}));
}

TEST_F(AboutBoxWindow, ShowsTheLicenseReadOnlyOrSaysItIsMissing)
{
    start();
    auto box = openBox();
    QAction *license = box->findChild<QAction *>(QStringLiteral("licenseAction"));
    // With no license.txt in the folder, a box says so and no viewer is made.
    license->trigger();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, "License");
    EXPECT_EQ(shown[0].message, "File not found!");
    EXPECT_EQ(box->findChild<TextViewer *>(), nullptr);

    // The non-ASCII letter must come back unchanged in the viewer.
    testsupport::writeFile(folder.file("license.txt"), "Terms ü\nLine two\n");
    license->trigger();
    auto *viewer = box->findChild<TextViewer *>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), "License");
    EXPECT_EQ(viewer->text(), "Terms ü\nLine two\n");
    EXPECT_TRUE(viewer->findChild<QPlainTextEdit *>()->isReadOnly());
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(AboutBoxWindow, OpensFromTheMenuAndClosesWithOk)
{
    start();
    bool seen = false;
    // Triggering the action runs the modal box and returns only after it closes, so this 10 ms
    // timer, owned by the window, finds the box, paints 30 rain steps and clicks OK.
    auto *poll = new QTimer(form.get());
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto *box = qobject_cast<AboutDialog *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll->stop();
        seen = true;
        for (int i = 0; i < 30; ++i)
            box->paintRainStep();
        const QString dir = qEnvironmentVariable("CW_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            box->grab().save(dir + QStringLiteral("/about-box.png"));
        box->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    });
    poll->start(10);
    action("aboutAction")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(form->findChild<AboutDialog *>(), nullptr); // freed on close
}
