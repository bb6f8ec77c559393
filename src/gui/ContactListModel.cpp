/*
 * Presents the rows of a ContactList as a read-only table without copying them. Each call to data
 * reads the list at that moment, so the list must outlive the model. Callers must tell the model
 * when the rows change: reload for a rebuilt list, rowsReordered for the same rows in a new order.
 */
#include "gui/ContactListModel.h"

#include "core/list/ContactList.h"

ContactListModel::ContactListModel(const ContactList &list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list), m_personIcon(QStringLiteral(":/icons/user-blue.svg"))
{
}

void ContactListModel::setShowLastNameFirst(bool byLastName)
{
    // Only the flag changes and no signal is sent, so the caller must reload or report a reorder
    // before the view redraws the captions.
    m_byLastName = byLastName;
}

void ContactListModel::reload()
{
    beginResetModel();
    endResetModel();
}

void ContactListModel::rowsReordered()
{
    // An empty list emits nothing, since index(-1, ...) would be invalid.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int ContactListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_list.ListRows.size());
}

int ContactListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ContactListModel::data(const QModelIndex &index, int role) const
{
    // Guards against a view asking for a row that the list no longer has before reload is called.
    if (!index.isValid() || size_t(index.row()) >= m_list.ListRows.size())
        return {};
    const auto row = size_t(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == FullNameColumn)
            return m_list.Caption(row, m_byLastName);
        if (index.column() == IdColumn)
            return QString::number(m_list.ListRows[row].contactNo);
        return {};
    case Qt::DecorationRole:
        return index.column() == FullNameColumn ? QVariant(m_personIcon) : QVariant();
    default:
        return {};
    }
}

QVariant ContactListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[] = {"Full Name", "ID", "Last Name"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}
