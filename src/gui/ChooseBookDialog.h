#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// Asks which of the address books a server holds to open. Object names:
// ListBooks (one row per book, the first selected), ButtonBox.
class ChooseBookDialog : public QDialog {
    Q_OBJECT
public:
    ChooseBookDialog(const QStringList &names, QWidget *parent = nullptr);

    // The chosen row, or -1.
    int chosen() const;

private:
    QListWidget *m_list;
};
