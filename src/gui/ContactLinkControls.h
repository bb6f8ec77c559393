#pragma once

#include <QObject>
#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

// The details panel's boxes that do more than hold text: the two address
// boxes, which show a one-line summary and open the address editor; the
// mail and web boxes with the buttons that open their address; the
// birthday with the age beside it.
class ContactLinkControls : public QObject {
    Q_OBJECT
public:
    struct Address {
        QLineEdit *box = nullptr; // read-only: keys open the editor
        QToolButton *editButton = nullptr;
    };
    struct Link {
        QLineEdit *box = nullptr;
        QToolButton *openButton = nullptr;
    };
    struct Widgets {
        Address home;
        Address work;
        std::array<Link, 3> mail;
        Link website;
        QLineEdit *birthday = nullptr;
        QLabel *age = nullptr;
    };
    // `dialogParent` is the window the address editor opens over.
    ContactLinkControls(const Widgets &widgets, QWidget *dialogParent);

    // The kept ";"-joined address; the box shows its summary.
    const QString &storedAddress(bool work) const { return work ? m_storedWork : m_storedHome; }
    void setStoredAddress(bool work, const QString &stored);
    // Forgets both kept addresses (the boxes are emptied with the others).
    void clearStoredAddresses();

Q_SIGNALS:
    // An address was changed in the editor.
    void addressEdited();

protected:
    // Typing into an address box opens the editor instead.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void editAddress(bool work);
    static void openLink(const QString &address);

    Widgets m_widgets;
    QWidget *m_dialogParent;
    QString m_storedHome;
    QString m_storedWork;
};
