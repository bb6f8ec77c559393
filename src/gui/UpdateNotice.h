#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>

class QPropertyAnimation;
class QTimer;

namespace Ui {
class UpdateNotice;
}

// The update notice: a small frameless window at the top right of the
// screen, always on top, that offers the download for eleven seconds and
// then closes itself. Closing hides it.
class UpdateNotice : public QWidget {
    Q_OBJECT
public:
    struct Notice {
        QString product; // AppProduct
        QString version; // the version named by the server
        QString downloadUrl; // from the server; may be anything
        QString homePage; // opened when the download address is unusable
    };

    static constexpr int kCountdown = 11;
    static constexpr int kAnimationMs = 100;

    // Creates the notice; it shows itself a moment later. `mainWindow`
    // owns it and gets the focus back when it appears.
    UpdateNotice(const Notice &notice, QWidget *mainWindow);
    ~UpdateNotice() override;

    int countdown() const { return m_countdown; }
    // Where the link leads: the download address when it is an http(s)
    // address, else the home page.
    QString LinkTarget() const;

public Q_SLOTS:
    void openNotice();
    void countDownToClose();
    void highlightLinkUnderMouse();
    void onDownloadLinkClicked();
    void onCloseButtonClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetUp();
    QRect centrePoint() const;
    void animate(const QRect &from, const QRect &to);

    std::unique_ptr<Ui::UpdateNotice> ui;
    QWidget *m_mainWindow;
    Notice m_notice;
    QTimer *m_openTimer = nullptr;
    QTimer *m_closeCountdown = nullptr;
    QTimer *m_linkHoverTimer = nullptr;
    QPropertyAnimation *m_animation = nullptr;
    QRect m_fullGeometry;
    int m_countdown = kCountdown;
    bool dragging = false;
    QPoint m_dragPos;
};
