/*
 * Runs the about window: every 50 ms a timer asks the LetterRain model for paint steps, draws them
 * onto an offscreen image, and repaints the window from it. A second timer slides the content
 * panel off to the right to uncover the hidden picture panel. One event filter, installed on the
 * dialog and several children, turns presses into window dragging, double-clicks into starting or
 * undoing the slide, and a left release on the server link into opening the server page. The
 * canvas is sized from the frame geometry, so the rain restarts once the window is first shown and
 * again when it changes screen.
 */
#include "gui/AboutDialog.h"

#include "core/i18n/Translator.h"
#include "core/online/Http.h"
#include "gui/AccessibleNames.h"
#include "gui/MessageDialogs.h"
#include "gui/Mnemonics.h"
#include "gui/OnlinePictures.h"
#include "gui/TextViewer.h"
#include "gui/WebPages.h"
#include "ui_AboutDialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {

constexpr int kRainIntervalMs = 50;
constexpr int kEggStep = 5; // pixels per egg tick
// PopupBelowButton treats a repeat request within this many milliseconds as the click that closed
// the menu.
constexpr int kReopenGuardMs = 100;

QTimer *makeTimer(QObject *parent, const char *name)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    return timer;
}

// Milliseconds since the first call, from a clock started lazily; only differences between two
// calls are used, so the starting point does not matter.
qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

AboutDialog::AboutDialog(const AppIdentity &identity, const Links &links, QWidget *parent, LetterRain::RandomSource random)
    : QDialog(parent),
      ui(std::make_unique<Ui::AboutDialog>()),
      m_identity(identity),
      m_links(links),
      m_rain(std::move(random))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(446, 374);
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The timers must exist before SetUp runs, because SetUp calls StartMatrix, which starts
    // m_rainTimer.
    m_rainTimer = makeTimer(this, "rainTimer");
    TimerEgg = makeTimer(this, "TimerEgg");
    // kEggStep is used here as the base tick in milliseconds; onPhotoDoubleClicked rescales it
    // before each slide.
    TimerEgg->setInterval(kEggStep);
    connect(m_rainTimer, &QTimer::timeout, this, &AboutDialog::paintRainStep);
    connect(TimerEgg, &QTimer::timeout, this, &AboutDialog::TimerEggTimer);

    infoMenu = new QMenu(this);
    infoMenu->setObjectName(QStringLiteral("infoMenu"));
    infoMenu->addAction(ui->creditsAction);
    infoMenu->addAction(ui->uninstallAction);
    infoMenu->addAction(ui->licenseAction);

    connect(ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->infoButton, &QPushButton::clicked, this, &AboutDialog::onInfoButtonClicked);
    connect(ui->creditsAction, &QAction::triggered, this, &AboutDialog::onCreditsActionTriggered);
    connect(ui->uninstallAction, &QAction::triggered, this, &AboutDialog::onUninstallActionTriggered);
    connect(ui->licenseAction, &QAction::triggered, this, &AboutDialog::onLicenseActionTriggered);
    // Presses on any of these start a drag of the window, and eventFilter also catches
    // double-clicks on the two images and releases on the server link.
    for (QWidget *part : {static_cast<QWidget *>(this), static_cast<QWidget *>(ui->ImageEgg), ui->contentPanel,
             static_cast<QWidget *>(ui->productLabel), static_cast<QWidget *>(ui->logoImage),
             static_cast<QWidget *>(ui->backgroundImage), static_cast<QWidget *>(ui->serverLink)})
        part->installEventFilter(this);

    SetUp();
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::SetUp()
{
    m_rain.glyphs = QStringLiteral("quo");
    StartMatrix();

    // The translated text keeps the "%s" placeholder, and the product name is put in after
    // translation.
    setWindowTitle(Translate(QStringLiteral("About %s")).replace(QStringLiteral("%s"), m_identity.AppProduct));
    ui->productLabel->setText(m_identity.AppProduct + u' ' + m_identity.AppVersion);
    ui->serverLink->setText(m_links.serverHost);
    ui->serverLink->setToolTip(address(QStringLiteral("https"), QString()));
    ui->okButton->setText(Translate(QStringLiteral("OK")));
    ui->infoButton->setText(Translate(QStringLiteral("Info")));
    // Both run after the captions are set, because accessible names are taken from button texts.
    Mnemonics::AddToButtons(this);
    AccessibleNames::Assign(this);
    ui->creditsAction->setText(Translate(QStringLiteral("Acknowledgements...")));
    ui->uninstallAction->setText(Translate(QStringLiteral("How to uninstall...")));
    ui->licenseAction->setText(Translate(QStringLiteral("License...")));
    ui->infoButton->setIcon(OnlinePictures::Arrow());

    loadHighDpiImages();
    ui->PanelEgg->hide();
    // The hidden panel is centred in the dialog, behind where the content panel starts.
    ui->PanelEgg->move((width() - ui->PanelEgg->width()) / 2, (height() - ui->PanelEgg->height()) / 2);
}

void AboutDialog::loadHighDpiImages()
{
    // Each pixmap is requested at logical size times the ratio and tagged with that ratio, so it
    // shows at its logical size with full detail; at ratio 2 the 320×214 picture is fetched as
    // 640×428.
    const qreal ratio = devicePixelRatioF();
    const auto scaled = [ratio](QPixmap pixmap) {
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    };
    ui->logoImage->setPixmap(scaled(OnlinePictures::Logo(ui->logoImage->size() * ratio)));
    ui->ImageEgg->setPixmap(scaled(OnlinePictures::Cat(QSize(320, 214) * ratio)));
    ui->backgroundImage->setPixmap(OnlinePictures::AppIcon(32));
}

void AboutDialog::StartMatrix()
{
    // The grid covers the window's outer size, as the frame was when the
    // rain started.
    bitmapWidth = frameGeometry().width();
    bitmapHeight = frameGeometry().height();
    m_rain.Start(bitmapWidth, bitmapHeight);
    ResetMatrix();
    m_rainTimer->start(kRainIntervalMs);
}

void AboutDialog::ResetMatrix()
{
    // qMax keeps the image non-null when the stored size is still zero.
    m_canvas = QImage(qMax(1, bitmapWidth), qMax(1, bitmapHeight), QImage::Format_RGB32);
    m_canvas.fill(Qt::black);
    m_rain.Reset(bitmapWidth, bitmapHeight);
    update();
}

// One rain tick: draw the model's changes into the canvas, then schedule a repaint that copies it
// to the window.
void AboutDialog::paintRainStep()
{
    replay(m_rain.MatrixStep());
    update();
}

void AboutDialog::replay(const std::vector<LetterRain::Paint> &paints)
{
    QPainter p(&m_canvas);
    // The pixel size equals the cell height, so each glyph fits the cell it is drawn in.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(LetterRain::kCharHeight);
    font.setStyleStrategy(QFont::NoAntialias); // the glyphs in exactly their colours
    p.setFont(font);
    const QSize cell(LetterRain::kCharWidth, LetterRain::kCharHeight);
    for (const LetterRain::Paint &paint : paints) {
        if (paint.kind == LetterRain::Paint::Erase) {
            p.fillRect(paint.rect, Qt::black);
            continue;
        }
        // Each glyph replaces what its cell held.
        const QRect target(paint.at, cell);
        p.fillRect(target, Qt::black);
        p.setPen(QColor::fromRgb(paint.colour));
        p.drawText(target, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString(paint.glyph));
    }
}

void AboutDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The black fill covers any part of the window the canvas does not reach, such as when the
    // canvas is only 1×1.
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, m_canvas);
}

void AboutDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The grid is cleared at the stored bitmap size, which only StartMatrix changes.
    ResetMatrix();
}

void AboutDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show sizes the rain and hooks the screen signal; later shows leave the
    // running rain alone.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The frame is known only once the window is on screen.
    if (frameGeometry().size() != QSize(bitmapWidth, bitmapHeight))
        StartMatrix();
    // The window handle exists only once the window is shown. A screen change rebuilds the rain
    // for the new frame and reloads the images at the new pixel ratio.
    if (QWindow *window = windowHandle()) {
        connect(window, &QWindow::screenChanged, this, [this] {
            StartMatrix();
            loadHighDpiImages();
        });
    }
}

bool AboutDialog::eggSliding() const
{
    return TimerEgg->isActive();
}

void AboutDialog::onPhotoDoubleClicked()
{
    // A double-click during a slide is ignored.
    if (TimerEgg->isActive())
        return;
    ui->PanelEgg->show();
    const QScreen *screen = this->screen();
    const qreal screenDpi = screen ? screen->logicalDotsPerInch() : 96.0;
    const qreal windowDpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    // The tick is scaled by screen DPI over window DPI, with 96 as the fallback. For example, 144
    // over 96 gives 5 × 1.5 = 7.5, rounded to 8 ms. qMax keeps the interval at least 1 ms.
    TimerEgg->setInterval(qMax(1, int(std::lround(kEggStep * screenDpi / windowDpi))));
    TimerEgg->start();
}

void AboutDialog::TimerEggTimer()
{
    // Each tick moves the panel 5 px right. It stops once the panel's left edge passes the
    // dialog's right edge; at width 446, that is when x exceeds 446.
    ui->contentPanel->move(ui->contentPanel->x() + kEggStep, ui->contentPanel->y());
    if (ui->contentPanel->x() > width())
        TimerEgg->stop();
}

void AboutDialog::onImageEggDoubleClicked()
{
    if (TimerEgg->isActive())
        return;
    ui->PanelEgg->hide();
    // Re-centres the content panel horizontally and keeps its vertical position.
    ui->contentPanel->move((width() - ui->contentPanel->width()) / 2, ui->contentPanel->y());
}

void AboutDialog::PopupBelowButton(QAbstractButton *button, QMenu *menu)
{
    // The statics are shared by every caller. QPointer turns them null if the button or menu is
    // destroyed.
    static QPointer<QAbstractButton> lastButton;
    static QPointer<QMenu> lastMenu;
    static qint64 closedAt = 0;

    // On a match, both are cleared so that the next click opens the menu again.
    if (button == lastButton && menu == lastMenu && monotonicMs() - closedAt < kReopenGuardMs) {
        lastButton = nullptr;
        lastMenu = nullptr;
        return;
    }
    // exec blocks until the menu closes, so closedAt records the moment of closing. The menu's
    // top-left is placed at the button's bottom-left corner in screen coordinates.
    menu->exec(button->mapToGlobal(QPoint(0, button->height())));
    closedAt = monotonicMs();
    lastButton = button;
    lastMenu = menu;
}

void AboutDialog::onInfoButtonClicked()
{
    PopupBelowButton(ui->infoButton, infoMenu);
}

QString AboutDialog::address(const QString &scheme, const QString &path) const
{
    // Every link is built from the configured server host, with the given scheme and path.
    return Http::ServerAddress(scheme, m_links.serverHost, path);
}

void AboutDialog::onServerLinkClicked()
{
    WebPages::Open(address(QStringLiteral("https"), QString()));
}

void AboutDialog::onCreditsActionTriggered()
{
    WebPages::Open(address(QStringLiteral("https"), QStringLiteral("/blog/credits-and-acknowledgements/")));
}

void AboutDialog::onUninstallActionTriggered()
{
    WebPages::Open(address(QStringLiteral("http"), QStringLiteral("/blog/how-to-uninstall-quorbit-software/")));
}

void AboutDialog::onLicenseActionTriggered()
{
    QFile file(QDir(m_links.programFolder).filePath(QStringLiteral("license.txt")));
    // A missing or unreadable license file gives an error message instead of an empty viewer.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        MessageDialogs::ShowMessage(this, Translate(QStringLiteral("File not found!")),
            Translate(QStringLiteral("License")), MessageDialogs::Kind::Error);
        return;
    }
    // The file is read as UTF-8. The viewer is a non-modal child of the dialog and deletes itself
    // when closed.
    auto *viewer = new TextViewer(Translate(QStringLiteral("License")), QString::fromUtf8(file.readAll()), this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setObjectName(QStringLiteral("LicenseViewer"));
    viewer->show();
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (watched == ui->backgroundImage) {
            onPhotoDoubleClicked();
            return true;
        }
        if (watched == ui->ImageEgg) {
            onImageEggDoubleClicked();
            return true;
        }
        break;
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Right presses and presses on the server link do not drag, so the link can still be
        // clicked.
        if (mouse->button() != Qt::RightButton && watched != ui->serverLink) {
            dragging = true;
            m_dragPos = mouse->globalPosition().toPoint();
        }
        break;
    }
    case QEvent::MouseMove:
        if (dragging) {
            const QPoint now = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            // The window moves by the pointer's change since the last event; from (100,100) to
            // (110,95) it moves 10 px right and 5 px up.
            move(pos() + now - m_dragPos);
            m_dragPos = now;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Any release on a watched widget ends the drag.
        dragging = false;
        if (watched == ui->serverLink && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            onServerLinkClicked();
            return true;
        }
        break;
    default:
        break;
    }
    // Except where a case returns true above, events go on to the base filter, so the widgets
    // still receive them.
    return QDialog::eventFilter(watched, event);
}
