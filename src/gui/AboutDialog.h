#pragma once

#include "core/app/AppIdentity.h"
#include "core/online/LetterRain.h"

#include <QDialog>
#include <QImage>
#include <QPoint>

#include <memory>

class QAbstractButton;
class QMenu;
class QTimer;

namespace Ui {
class AboutDialog;
}

// The about window: product and version on a black window over a rain of
// falling letters, links to the maker's pages and the license, and a
// picture hidden behind the panel (double-click the icon).
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    struct Links {
        QString serverHost; // the maker's web server
        QString programFolder; // where license.txt lives
    };

    AboutDialog(const AppIdentity &identity, const Links &links, QWidget *parent = nullptr,
        LetterRain::RandomSource random = {});
    ~AboutDialog() override;

    // The rain's model and the surface it is drawn on.
    const LetterRain &rain() const { return m_rain; }
    const QImage &canvas() const { return m_canvas; }
    bool eggSliding() const;

    // Opens the menu below the button, unless this same menu of this same
    // button closed less than 100 ms ago: the click that closed it must
    // not open it again.
    static void PopupBelowButton(QAbstractButton *button, QMenu *menu);

public Q_SLOTS:
    void paintRainStep();
    void onPhotoDoubleClicked();
    void onImageEggDoubleClicked();
    void TimerEggTimer();
    void onInfoButtonClicked();
    void onServerLinkClicked();
    void onCreditsActionTriggered();
    void onUninstallActionTriggered();
    void onLicenseActionTriggered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetUp();
    void StartMatrix();
    void ResetMatrix();
    void loadHighDpiImages();
    void replay(const std::vector<LetterRain::Paint> &paints);
    QString address(const QString &scheme, const QString &path) const;

    std::unique_ptr<Ui::AboutDialog> ui;
    AppIdentity m_identity;
    Links m_links;
    LetterRain m_rain;
    QImage m_canvas; // the window's surface for the rain
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    QTimer *m_rainTimer = nullptr;
    QTimer *TimerEgg = nullptr;
    QMenu *infoMenu = nullptr;
    bool m_shownOnce = false;
    bool dragging = false;
    QPoint m_dragPos;
};
