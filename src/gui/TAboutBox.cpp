/*
 * Runs the about box, a fixed-size tool window with a letter rain behind it, an Info menu of web
 * links, a license viewer and a picture panel that double-clicks reveal. Each tick of tmTimer asks
 * LetterRain for a list of paints; replay() draws them into the persistent image m_canvas, and
 * paintEvent copies that image to the window. The rain's grid follows the frame size, so
 * StartMatrix runs again on the first show if the frame differs, and again whenever the window
 * changes screen. Double-clicks, dragging and the host link are all handled in one event filter
 * set on the dialog and several children.
 */
#include "gui/TAboutBox.h"

#include "core/i18n/Translator.h"
#include "core/online/Http.h"
#include "gui/AccessibleNames.h"
#include "gui/MessageDialogs.h"
#include "gui/Mnemonics.h"
#include "gui/OnlinePictures.h"
#include "gui/TTextViewer.h"
#include "gui/WebPages.h"
#include "ui_TAboutBox.h"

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

// Interval of the rain timer; each timeout runs one MatrixStep.
constexpr int kRainIntervalMs = 50;
// Also the egg timer's base interval in milliseconds, which Image1DblClick scales by DPI.
constexpr int kEggStep = 5; // pixels per egg tick
// A click on the Info button within this many milliseconds after its menu closed does not reopen
// it.
constexpr int kReopenGuardMs = 100;

// The object name lets findChild locate the timer.
QTimer *makeTimer(QObject *parent, const char *name)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    return timer;
}

qint64 monotonicMs()
{
    // One clock for the whole process, started on first use, so its readings are only comparable
    // with each other.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

TAboutBox::TAboutBox(const AppIdentity &identity, const Links &links, QWidget *parent, LetterRain::RandomSource random)
    : QDialog(parent),
      ui(std::make_unique<Ui::TAboutBox>()),
      m_identity(identity),
      m_links(links),
      m_rain(std::move(random))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(446, 374);
    // paintEvent fills every pixel itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    tmTimer = makeTimer(this, "tmTimer");
    TimerEgg = makeTimer(this, "TimerEgg");
    // This interval is provisional; Image1DblClick sets the real one before each start.
    TimerEgg->setInterval(kEggStep);
    connect(tmTimer, &QTimer::timeout, this, &TAboutBox::tmTimerTimer);
    connect(TimerEgg, &QTimer::timeout, this, &TAboutBox::TimerEggTimer);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(ui->Credits1);
    PopupMenu1->addAction(ui->Howtouninstall1);
    PopupMenu1->addAction(ui->LicensePrivacyPolicy1);

    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TAboutBox::BitBtn2Click);
    connect(ui->Credits1, &QAction::triggered, this, &TAboutBox::Credits1Click);
    connect(ui->Howtouninstall1, &QAction::triggered, this, &TAboutBox::Howtouninstall1Click);
    connect(ui->LicensePrivacyPolicy1, &QAction::triggered, this, &TAboutBox::LicensePrivacyPolicy1Click);
    // The children would otherwise take mouse presses themselves, so the filter on each lets the
    // window be dragged or double-clicked from any of them.
    for (QWidget *part : {static_cast<QWidget *>(this), static_cast<QWidget *>(ui->ImageEgg), ui->Panel1,
             static_cast<QWidget *>(ui->Label2), static_cast<QWidget *>(ui->Image2),
             static_cast<QWidget *>(ui->VirtualImage1), static_cast<QWidget *>(ui->Label5)})
        part->installEventFilter(this);

    // This must follow the timer setup, since FormCreate starts tmTimer through StartMatrix.
    FormCreate();
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::FormCreate()
{
    m_rain.glyphs = QStringLiteral("quo");
    StartMatrix();

    setWindowTitle(Translate(QStringLiteral("About %s")).replace(QStringLiteral("%s"), m_identity.AppProduct));
    ui->Label2->setText(m_identity.AppProduct + u' ' + m_identity.AppVersion);
    ui->Label5->setText(m_links.serverHost);
    // The label shows only the host, while the tooltip shows the full https address that a click
    // opens.
    ui->Label5->setToolTip(address(QStringLiteral("https"), QString()));
    ui->BitBtn1->setText(Translate(QStringLiteral("OK")));
    ui->BitBtn2->setText(Translate(QStringLiteral("Info")));
    Mnemonics::AddToButtons(this);
    AccessibleNames::Assign(this);
    ui->Credits1->setText(Translate(QStringLiteral("Acknowledgements...")));
    ui->Howtouninstall1->setText(Translate(QStringLiteral("How to uninstall...")));
    ui->LicensePrivacyPolicy1->setText(Translate(QStringLiteral("License...")));
    ui->BitBtn2->setIcon(OnlinePictures::Arrow());

    HighDPIImageYukle();
    ui->PanelEgg->hide();
    // PanelEgg is centred while still hidden; the fixed dialog size keeps that position valid.
    ui->PanelEgg->move((width() - ui->PanelEgg->width()) / 2, (height() - ui->PanelEgg->height()) / 2);
}

void TAboutBox::HighDPIImageYukle()
{
    // Pixmaps are requested at physical pixel size and then tagged with the ratio, so they show at
    // their logical size without blur. At ratio 2, for example, the cat image is fetched at
    // 640x428. The app icon is left at 32 untagged.
    const qreal ratio = devicePixelRatioF();
    const auto scaled = [ratio](QPixmap pixmap) {
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    };
    ui->Image2->setPixmap(scaled(OnlinePictures::Logo(ui->Image2->size() * ratio)));
    ui->ImageEgg->setPixmap(scaled(OnlinePictures::Cat(QSize(320, 214) * ratio)));
    ui->VirtualImage1->setPixmap(OnlinePictures::AppIcon(32));
}

void TAboutBox::StartMatrix()
{
    // The grid covers the window's outer size, as the frame was when the
    // rain started.
    bitmapWidth = frameGeometry().width();
    bitmapHeight = frameGeometry().height();
    // Start sizes the rain, ResetMatrix clears the canvas and resets the rain to the same size,
    // and only then does the timer start ticking.
    m_rain.Start(bitmapWidth, bitmapHeight);
    ResetMatrix();
    tmTimer->start(kRainIntervalMs);
}

void TAboutBox::ResetMatrix()
{
    // qMax keeps the image valid when the frame has no size yet, before the window is shown.
    m_canvas = QImage(qMax(1, bitmapWidth), qMax(1, bitmapHeight), QImage::Format_RGB32);
    m_canvas.fill(Qt::black);
    m_rain.Reset(bitmapWidth, bitmapHeight);
    update();
}

void TAboutBox::tmTimerTimer()
{
    // The canvas persists between ticks, so only the cells named in this step's paints change.
    replay(m_rain.MatrixStep());
    update();
}

void TAboutBox::replay(const std::vector<LetterRain::Paint> &paints)
{
    QPainter p(&m_canvas);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(LetterRain::kCharHeight);
    font.setStyleStrategy(QFont::NoAntialias); // the glyphs in exactly their colours
    p.setFont(font);
    const QSize cell(LetterRain::kCharWidth, LetterRain::kCharHeight);
    for (const LetterRain::Paint &paint : paints) {
        // An Erase paint clears its rectangle; every other paint is one glyph in one cell.
        if (paint.kind == LetterRain::Paint::Erase) {
            p.fillRect(paint.rect, Qt::black);
            continue;
        }
        // Each glyph replaces what its cell held.
        const QRect target(paint.at, cell);
        p.fillRect(target, Qt::black);
        p.setPen(QColor::fromRgb(paint.colour));
        // TextDontClip lets a glyph wider than its cell draw past the cell's edge.
        p.drawText(target, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString(paint.glyph));
    }
}

void TAboutBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Black underneath covers any area the canvas does not reach, such as while it is the 1x1
    // image.
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, m_canvas);
}

void TAboutBox::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The canvas is cleared at the size saved by the last StartMatrix, not at the new size.
    ResetMatrix();
}

void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show restarts the rain and connects screenChanged; later shows would add
    // duplicate connections.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The frame is known only once the window is on screen.
    if (frameGeometry().size() != QSize(bitmapWidth, bitmapHeight))
        StartMatrix();
    // windowHandle exists only once the window is shown. On a screen change, the grid is rebuilt
    // and the pixmaps are fetched again at the new ratio.
    if (QWindow *window = windowHandle()) {
        connect(window, &QWindow::screenChanged, this, [this] {
            StartMatrix();
            HighDPIImageYukle();
        });
    }
}

bool TAboutBox::eggSliding() const
{
    return TimerEgg->isActive();
}

void TAboutBox::Image1DblClick()
{
    // Ignored while sliding, so the interval and the slide are not restarted midway.
    if (TimerEgg->isActive())
        return;
    ui->PanelEgg->show();
    const QScreen *screen = this->screen();
    // The interval is scaled by the ratio of screen DPI to window DPI, each falling back to 96.
    // With a 144 DPI screen and a 96 DPI window, 5 × 1.5 = 7.5 rounds to 8 ms; the interval is
    // never less than 1 ms.
    const qreal screenDpi = screen ? screen->logicalDotsPerInch() : 96.0;
    const qreal windowDpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    TimerEgg->setInterval(qMax(1, int(std::lround(kEggStep * screenDpi / windowDpi))));
    TimerEgg->start();
}

void TAboutBox::TimerEggTimer()
{
    // Each tick moves the panel 5 px right, and the slide stops once its left edge passes the
    // dialog's width, leaving it fully out of view.
    ui->Panel1->move(ui->Panel1->x() + kEggStep, ui->Panel1->y());
    if (ui->Panel1->x() > width())
        TimerEgg->stop();
}

void TAboutBox::ImageEggDblClick()
{
    if (TimerEgg->isActive())
        return;
    ui->PanelEgg->hide();
    // Hides the panel again and recentres Panel1 horizontally, keeping its y.
    ui->Panel1->move((width() - ui->Panel1->width()) / 2, ui->Panel1->y());
}

void TAboutBox::PopupBelowButton(QAbstractButton *button, QMenu *menu)
{
    // These statics are shared by every about box; each QPointer turns null if its button or menu
    // is destroyed.
    static QPointer<QAbstractButton> lastButton;
    static QPointer<QMenu> lastMenu;
    static qint64 closedAt = 0;

    // When a click on the button closes the open menu, that same click reaches the button after
    // exec returns. Within 100 ms the same pair counts as that closing click and is swallowed, and
    // clearing the pair lets the next click open the menu.
    if (button == lastButton && menu == lastMenu && monotonicMs() - closedAt < kReopenGuardMs) {
        lastButton = nullptr;
        lastMenu = nullptr;
        return;
    }
    // exec blocks until the menu closes, so closedAt records the moment it closed.
    menu->exec(button->mapToGlobal(QPoint(0, button->height())));
    closedAt = monotonicMs();
    lastButton = button;
    lastMenu = menu;
}

void TAboutBox::BitBtn2Click()
{
    PopupBelowButton(ui->BitBtn2, PopupMenu1);
}

QString TAboutBox::address(const QString &scheme, const QString &path) const
{
    // Every link is built from the configured server host plus a scheme and a path.
    return Http::ServerAddress(scheme, m_links.serverHost, path);
}

void TAboutBox::Label5Click()
{
    WebPages::Open(address(QStringLiteral("https"), QString()));
}

void TAboutBox::Credits1Click()
{
    WebPages::Open(address(QStringLiteral("https"), QStringLiteral("/blog/credits-and-acknowledgements/")));
}

void TAboutBox::Howtouninstall1Click()
{
    WebPages::Open(address(QStringLiteral("http"), QStringLiteral("/blog/how-to-uninstall-quorbit-software/")));
}

void TAboutBox::LicensePrivacyPolicy1Click()
{
    QFile file(QDir(m_links.programFolder).filePath(QStringLiteral("license.txt")));
    // A missing file and an unreadable one both show the same error.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        MessageDialogs::ShowMessage(this, Translate(QStringLiteral("File not found!")),
            Translate(QStringLiteral("License")), MessageDialogs::Kind::Error);
        return;
    }
    // The text is read as UTF-8. The viewer is non-modal, owned by the dialog and deleted when
    // closed.
    auto *viewer = new TTextViewer(Translate(QStringLiteral("License")), QString::fromUtf8(file.readAll()), this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setObjectName(QStringLiteral("LicenseViewer"));
    viewer->show();
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // Double-clicks on the icon and on the cat picture are consumed; those on other watched parts
    // pass on.
    case QEvent::MouseButtonDblClick:
        if (watched == ui->VirtualImage1) {
            Image1DblClick();
            return true;
        }
        if (watched == ui->ImageEgg) {
            ImageEggDblClick();
            return true;
        }
        break;
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The right button and presses on the link label do not start a drag.
        if (mouse->button() != Qt::RightButton && watched != ui->Label5) {
            dragging = true;
            m_dragPos = mouse->globalPosition().toPoint();
        }
        break;
    }
    case QEvent::MouseMove:
        if (dragging) {
            const QPoint now = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            // The window moves by the mouse's global displacement since the last event, so it
            // follows the pointer.
            move(pos() + now - m_dragPos);
            m_dragPos = now;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Any release ends a drag. A left release on Label5 opens the host page and is consumed.
        dragging = false;
        if (watched == ui->Label5 && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            Label5Click();
            return true;
        }
        break;
    default:
        break;
    }
    // Events that were not consumed go on to their target.
    return QDialog::eventFilter(watched, event);
}
