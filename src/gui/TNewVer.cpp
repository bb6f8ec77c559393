/*
 * A small frameless notice that stays on top in the top-right corner of the screen, tells of a new
 * version and opens its link when the second label is clicked. Three timers drive it: TimerStart
 * fires once to grow it from a point, TimerClose counts down each second and then shrinks and
 * closes it, and TimerLink recolours the link under the cursor. A press elsewhere starts a drag,
 * and m_fullGeometry follows the drag so both animations centre on the notice's current place.
 */
#include "gui/TNewVer.h"

#include "core/i18n/Translator.h"
#include "core/online/UpdateChecker.h"
#include "gui/AccessibleNames.h"
#include "gui/OnlinePictures.h"
#include "gui/WebPages.h"
#include "ui_TNewVer.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

namespace {

QTimer *makeTimer(QObject *parent, const char *name, int intervalMs)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(intervalMs);
    return timer;
}

} // namespace

TNewVer::TNewVer(const Notice &notice, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TNewVer>()),
      m_mainWindow(mainWindow),
      m_notice(notice)
{
    ui->setupUi(this);
    // It appears without taking focus from the active window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Room to shrink to a point for the animations; never larger than the
    // designed size.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(1, 1);
    setMaximumSize(320, 68);
    resize(320, 68);
    ui->Button1->setIcon(OnlinePictures::Close());
    for (QWidget *part : {static_cast<QWidget *>(this), static_cast<QWidget *>(ui->Panel1), ui->Panel2,
             static_cast<QWidget *>(ui->Image1), static_cast<QWidget *>(ui->Label1)})
        part->installEventFilter(this);
    ui->Label2->installEventFilter(this);
    connect(ui->Button1, &QToolButton::clicked, this, &TNewVer::Button1Click);

    m_animation = new QPropertyAnimation(this, "geometry", this);
    m_animation->setDuration(kAnimationMs);

    // An interval of 1 ms starts the opening animation once the event loop runs, after
    // construction is over.
    TimerStart = makeTimer(this, "TimerStart", 1);
    TimerClose = makeTimer(this, "TimerClose", 1000);
    TimerLink = makeTimer(this, "TimerLink", 100);
    connect(TimerStart, &QTimer::timeout, this, &TNewVer::TimerStartTimer);
    connect(TimerClose, &QTimer::timeout, this, &TNewVer::TimerCloseTimer);
    connect(TimerLink, &QTimer::timeout, this, &TNewVer::TimerLinkTimer);

    FormCreate();
    TimerStart->start();
    TimerClose->start();
    TimerLink->start();
    AccessibleNames::Assign(this);
}

TNewVer::~TNewVer() = default;

void TNewVer::FormCreate()
{
    ui->Image1->setPixmap(OnlinePictures::AppIcon(48));
    const QScreen *screen
        = m_mainWindow && m_mainWindow->screen() ? m_mainWindow->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Placed 5 pixels in from the top-right of the available area; on a 1920-wide area at x 0 the
    // notice's left edge is at 1920 - 320 - 5 = 1595.
    move(area.x() + area.width() - width() - 5, area.y() + 5);
    m_fullGeometry = geometry();
    ui->Label1->setText(Translate(QStringLiteral("UPDATE AVAILABLE")));
    ui->Label2->setText(
        Translate(QStringLiteral("Click to download")) + u' ' + m_notice.product + u' ' + m_notice.version);
}

QString TNewVer::LinkTarget() const
{
    return UpdateChecker::NoticeLinkTarget(m_notice.downloadUrl, m_notice.homePage);
}

QRect TNewVer::centrePoint() const
{
    // A 1x1 rectangle, the minimum size, at the centre: the start of the grow and the end of the
    // shrink.
    return QRect(m_fullGeometry.center(), QSize(1, 1));
}

void TNewVer::animate(const QRect &from, const QRect &to)
{
    // Stopping first lets a new animation take over from one still running.
    m_animation->stop();
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->start();
}

void TNewVer::TimerStartTimer()
{
    TimerStart->stop();
    // Expands from its centre to its full size.
    setGeometry(centrePoint());
    show();
    animate(centrePoint(), m_fullGeometry);
    if (m_mainWindow)
        m_mainWindow->activateWindow();
}

void TNewVer::TimerCloseTimer()
{
    // Each tick comes a second apart, so the notice stays for about m_countdown seconds before the
    // shrink starts.
    if (--m_countdown > 0)
        return;
    TimerClose->stop();
    // Collapses to its centre, then closes.
    disconnect(m_animation, &QPropertyAnimation::finished, this, nullptr);
    connect(
        m_animation, &QPropertyAnimation::finished, this,
        [this] {
            close();
            setGeometry(m_fullGeometry);
        },
        Qt::SingleShotConnection);
    animate(geometry(), centrePoint());
}

void TNewVer::TimerLinkTimer()
{
    // Polled every 100 ms instead of using hover events; over the link the text takes the
    // highlight colour.
    const bool over = ui->Label2->rect().contains(ui->Label2->mapFromGlobal(QCursor::pos()));
    QPalette palette = ui->Label2->palette();
    palette.setColor(QPalette::WindowText, QWidget::palette().color(over ? QPalette::Highlight : QPalette::WindowText));
    ui->Label2->setPalette(palette);
}

void TNewVer::Label2Click()
{
    WebPages::Open(LinkTarget());
    close();
}

void TNewVer::Button1Click()
{
    close();
}

bool TNewVer::eventFilter(QObject *watched, QEvent *event)
{
    // The link acts on release; its other events pass on and never start a drag.
    if (watched == ui->Label2) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            Label2Click();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A press with any button except the right one starts a drag.
        if (mouse->button() != Qt::RightButton) {
            dragging = true;
            m_dragPos = mouse->globalPosition().toPoint();
        }
        break;
    }
    case QEvent::MouseMove:
        if (dragging) {
            const QPoint now = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            // Moves by the cursor's step since the last event: a move from (100, 50) to (103, 48)
            // shifts the notice by (3, -2).
            move(pos() + now - m_dragPos);
            m_dragPos = now;
            m_fullGeometry = geometry();
        }
        break;
    case QEvent::MouseButtonRelease:
        dragging = false;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
