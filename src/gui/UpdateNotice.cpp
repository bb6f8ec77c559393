/*
 * Shows the update notice as a small tool window near the top right of the screen. Built hidden,
 * it opens on a 1 ms timer by growing from its centre point, counts down one tick per second, then
 * shrinks back to its centre and closes. A 100 ms timer recolours the download link while the
 * cursor is over it. The event filter lets any button but the right one drag the notice, and keeps
 * m_fullGeometry on the new position so both animations use where the notice now is. A left
 * release on the link opens its target and closes the notice.
 */
#include "gui/UpdateNotice.h"

#include "core/i18n/Translator.h"
#include "core/online/UpdateChecker.h"
#include "gui/AccessibleNames.h"
#include "gui/OnlinePictures.h"
#include "gui/WebPages.h"
#include "ui_UpdateNotice.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

namespace {

// Names the timer so it can be found by object name, and parents it so it is freed with the
// notice. It is not started here.
QTimer *makeTimer(QObject *parent, const char *name, int intervalMs)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(intervalMs);
    return timer;
}

} // namespace

UpdateNotice::UpdateNotice(const Notice &notice, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::UpdateNotice>()),
      m_mainWindow(mainWindow),
      m_notice(notice)
{
    ui->setupUi(this);
    // Showing the notice does not take the keyboard focus from the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Room to shrink to a point for the animations; never larger than the
    // designed size.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(1, 1);
    setMaximumSize(320, 68);
    resize(320, 68);
    ui->closeButton->setIcon(OnlinePictures::Close());
    // Each of these parts starts and continues a drag. The link is filtered too, but eventFilter
    // handles it apart, for its click.
    for (QWidget *part : {static_cast<QWidget *>(this), static_cast<QWidget *>(ui->noticeFrame), ui->textPanel,
             static_cast<QWidget *>(ui->appIcon), static_cast<QWidget *>(ui->titleLabel)})
        part->installEventFilter(this);
    ui->downloadLink->installEventFilter(this);
    connect(ui->closeButton, &QToolButton::clicked, this, &UpdateNotice::onCloseButtonClicked);

    // Animates the whole geometry, so position and size change together.
    m_animation = new QPropertyAnimation(this, "geometry", this);
    m_animation->setDuration(kAnimationMs);

    m_openTimer = makeTimer(this, "openTimer", 1);
    m_closeCountdown = makeTimer(this, "closeCountdown", 1000);
    m_linkHoverTimer = makeTimer(this, "linkHoverTimer", 100);
    connect(m_openTimer, &QTimer::timeout, this, &UpdateNotice::openNotice);
    connect(m_closeCountdown, &QTimer::timeout, this, &UpdateNotice::countDownToClose);
    connect(m_linkHoverTimer, &QTimer::timeout, this, &UpdateNotice::highlightLinkUnderMouse);

    SetUp();
    m_openTimer->start();
    m_closeCountdown->start();
    m_linkHoverTimer->start();
    AccessibleNames::Assign(this);
}

UpdateNotice::~UpdateNotice() = default;

void UpdateNotice::SetUp()
{
    ui->appIcon->setPixmap(OnlinePictures::AppIcon(48));
    // Falls back from the main window's screen to the primary screen, and to a 1024x768 area when
    // there is no screen at all.
    const QScreen *screen
        = m_mainWindow && m_mainWindow->screen() ? m_mainWindow->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // 5 px in from the right and top edges of the available area. With an area of 0,0,1920x1040
    // and a width of 320, x is 1920 - 320 - 5 = 1595 and y is 5.
    move(area.x() + area.width() - width() - 5, area.y() + 5);
    // The full-size rectangle is both the target of the opening animation and the start of the
    // collapse.
    m_fullGeometry = geometry();
    ui->titleLabel->setText(Translate(QStringLiteral("UPDATE AVAILABLE")));
    ui->downloadLink->setText(
        Translate(QStringLiteral("Click to download")) + u' ' + m_notice.product + u' ' + m_notice.version);
}

QString UpdateNotice::LinkTarget() const
{
    return UpdateChecker::NoticeLinkTarget(m_notice.downloadUrl, m_notice.homePage);
}

QRect UpdateNotice::centrePoint() const
{
    // A 1x1 rectangle at the centre. For 1595,5 sized 320x68, the right edge is 1914 and the
    // bottom 72, giving the point (1754, 38).
    return QRect(m_fullGeometry.center(), QSize(1, 1));
}

void UpdateNotice::animate(const QRect &from, const QRect &to)
{
    // Stops any running animation first so its remaining steps do not fight the new one.
    m_animation->stop();
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->start();
}

void UpdateNotice::openNotice()
{
    // Stopping the timer makes it fire only once.
    m_openTimer->stop();
    // Expands from its centre to its full size.
    setGeometry(centrePoint());
    show();
    animate(centrePoint(), m_fullGeometry);
    // Hands the focus back to the main window when the notice appears.
    if (m_mainWindow)
        m_mainWindow->activateWindow();
}

void UpdateNotice::countDownToClose()
{
    // m_countdown starts at 11 and drops once per 1000 ms tick. The eleventh tick reaches 0 and
    // starts the collapse, about 11 s after creation.
    if (--m_countdown > 0)
        return;
    m_closeCountdown->stop();
    // Collapses to its centre, then closes.
    disconnect(m_animation, &QPropertyAnimation::finished, this, nullptr);
    connect(
        m_animation, &QPropertyAnimation::finished, this,
        [this] {
            close();
            // Restored after closing, so a later show starts from the full size.
            setGeometry(m_fullGeometry);
        },
        Qt::SingleShotConnection);
    animate(geometry(), centrePoint());
}

void UpdateNotice::highlightLinkUnderMouse()
{
    // Polled every 100 ms from the global cursor position, since the link gets no hover handling
    // of its own here.
    const bool over = ui->downloadLink->rect().contains(ui->downloadLink->mapFromGlobal(QCursor::pos()));
    QPalette palette = ui->downloadLink->palette();
    // Uses the window's Highlight colour while the cursor is over the link, and otherwise its
    // normal text colour.
    palette.setColor(QPalette::WindowText, QWidget::palette().color(over ? QPalette::Highlight : QPalette::WindowText));
    ui->downloadLink->setPalette(palette);
}

void UpdateNotice::onDownloadLinkClicked()
{
    WebPages::Open(LinkTarget());
    // Closes whether or not WebPages::Open accepted the address.
    close();
}

void UpdateNotice::onCloseButtonClicked()
{
    close();
}

bool UpdateNotice::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on the link is consumed; its other events pass on unchanged.
    if (watched == ui->downloadLink) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            onDownloadLinkClicked();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A right-button press never starts a drag.
        if (mouse->button() != Qt::RightButton) {
            dragging = true;
            m_dragPos = mouse->globalPosition().toPoint();
        }
        break;
    }
    case QEvent::MouseMove:
        if (dragging) {
            const QPoint now = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            // Moves by the cursor's delta: a press at (100,100) followed by a move to (130,90)
            // shifts the notice by (30,-10).
            move(pos() + now - m_dragPos);
            m_dragPos = now;
            m_fullGeometry = geometry();
        }
        break;
    case QEvent::MouseButtonRelease:
        // A release of any button ends the drag.
        dragging = false;
        break;
    default:
        break;
    }
    // Returns false through the base class, so the watched parts still receive their mouse events.
    return QWidget::eventFilter(watched, event);
}
