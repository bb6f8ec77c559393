#pragma once

#include <QList>
#include <QObject>

class QPushButton;

// The 27 letter buttons as one stop of the Tab chain: only one of them
// takes Tab focus (the last one used), the arrow keys move between them,
// and Space or Enter presses the one with the focus.
class LetterBar : public QObject {
    Q_OBJECT
public:
    LetterBar(const QList<QPushButton *> &buttons, QObject *parent);

    const QList<QPushButton *> &buttons() const { return m_buttons; }
    // The button the Tab key reaches.
    QPushButton *tabStop() const { return m_buttons.value(m_current); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Moves the Tab stop and the focus to button `index`, wrapping around.
    void moveTo(int index);

    QList<QPushButton *> m_buttons;
    int m_current = 0;
};
