#pragma once

#include <QComboBox>

class Groups;

// The groups filter beside the letter buttons: "All Contacts", then each
// group of the book with its count. Choosing an entry asks for a list of
// that group's contacts; the letter and the search narrow it further.
class GroupFilterBox : public QComboBox {
    Q_OBJECT

public:
    explicit GroupFilterBox(QWidget *parent);

    // Lists the book's groups; the chosen group stays chosen while the
    // book still has it, else the box goes back to "All Contacts" (and
    // says so through groupChosen).
    void SetGroups(const Groups &groups);
    // The chosen group's name, empty for "All Contacts".
    QString chosenGroup() const;
    // The next SetGroups chooses this group (a renamed one) if it is there.
    void ChooseOnRefresh(const QString &name) { m_next = name; }

signals:
    void groupChosen(const QString &name);

private:
    bool m_filling = false;
    QString m_next;
};
