/*
 * A combo box whose first item, "All Contacts", carries an empty name as data, while each other
 * item carries its group's name. groupChosen reports user changes, but not the index changes made
 * while SetGroups refills the list.
 */
#include "gui/GroupFilterBox.h"

#include "core/vcard/Groups.h"
#include "core/i18n/Translator.h"

#include <QSignalBlocker>

#include <utility>

GroupFilterBox::GroupFilterBox(QWidget *parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("GroupFilter"));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // This item's empty data is what chosenGroup returns for all contacts.
    addItem(Translate(QStringLiteral("All Contacts")), QString());
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_filling)
            emit groupChosen(chosenGroup());
    });
}

QString GroupFilterBox::chosenGroup() const
{
    return currentData().toString();
}

void GroupFilterBox::SetGroups(const Groups &groups)
{
    // A pending ChooseOnRefresh name wins and is cleared by the exchange; otherwise the current
    // group is kept.
    const QString chosen = m_next.isEmpty() ? chosenGroup() : std::exchange(m_next, QString());
    int keep = 0;
    m_filling = true;
    {
        const QSignalBlocker blocker(this);
        while (count() > 1)
            removeItem(count() - 1);
        for (const Groups::Group &group : groups.list()) {
            addItem(QStringLiteral("%1 (%2)").arg(group.name).arg(group.count), group.name);
            // Names match case-insensitively; with "family" chosen, "Family (3)" stays selected.
            if (!chosen.isEmpty() && group.name.compare(chosen, Qt::CaseInsensitive) == 0)
                keep = count() - 1;
        }
        setCurrentIndex(keep);
    }
    m_filling = false;
    // The chosen group disappeared and the box fell back under blocked signals, so the return to
    // all contacts is reported here.
    if (!chosen.isEmpty() && keep == 0)
        emit groupChosen(QString());
}
