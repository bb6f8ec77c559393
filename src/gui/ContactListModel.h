#pragma once

#include <QAbstractTableModel>
#include <QIcon>

class ContactList;

// The contact list as the view sees it: rows are drawn on demand from the
// list rows, nothing is stored per row.
class ContactListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { FullNameColumn, IdColumn, LastNameColumn, ColumnCount };

    explicit ContactListModel(const ContactList &list, QObject *parent = nullptr);

    void setShowLastNameFirst(bool byLastName);
    bool showLastNameFirst() const { return m_byLastName; }
    // The rows were rebuilt: the view forgets its selection.
    void reload();
    // The same rows in a new order: selected positions stay selected.
    void rowsReordered();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ContactList &m_list;
    QIcon m_personIcon;
    bool m_byLastName = false;
};
