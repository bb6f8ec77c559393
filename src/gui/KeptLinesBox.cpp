/*
 * A table editor for a contact's kept property lines, with a caption column and a value column.
 * setStored parses the stored text into rows and puts the CATEGORIES lines aside with their
 * positions. stored() rebuilds each row's line through lineOf and puts those lines back in. Each
 * caption item carries the row's original line and whether it is a custom row. Each value item
 * carries the text first shown, so an edit can be detected by comparing texts. m_filling is set
 * around every change made by the code, so itemChanged emits changed() only for the user's own
 * edits.
 */
#include "gui/KeptLinesBox.h"

#include "core/editor/KeptLineLabels.h"
#include "core/i18n/Translator.h"
#include "core/vcard/KeptName.h"
#include "core/vcard/VCardEscape.h"
#include "core/vcard/VCardProperty.h"
#include "core/vcard/VCardValues.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Item data roles. StoredLine, on the caption item, holds the line as stored. ShownValue, on the
// value item, holds the text first shown. Custom, on the caption item, marks a row whose name the
// user types. Starting at Qt::UserRole keeps these roles apart from Qt's own.
enum Role { StoredLine = Qt::UserRole, ShownValue, Custom };
// The name a custom row starts with, and keeps if the user never types a valid one.
const QString kCustomName = QStringLiteral("X-CUSTOM");

// What a value cell shows: the text with its escapes undone. Binary data
// is not shown and cannot be edited.
QString shownValue(const VCardProperty &p)
{
    // The "data:" test ignores case, so "DATA:..." values count as binary too.
    if (p.isBase64() || p.value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return Translate(QStringLiteral("(binary data)"));
    // Structured values are shown still escaped; lineOf escapes an edited one back with
    // VCardEscape::structured.
    if (KeptLineLabels::IsStructured(p))
        return p.value;
    // Apple's "_$!<HomePage>!$_" reads as its word; the stored line stays
    // unless the value is edited.
    if (p.is(u"X-ABLABEL")) {
        // AppleLabel gives an empty word for values that are not such a label; those fall through
        // to plain unescaping.
        if (const QString word = KeptLineLabels::AppleLabel(p.value); !word.isEmpty())
            return Translate(word);
    }
    return UnescapeText(p.value, u"\n", true);
}

// The contact's groups: the panel's groups row shows them, so the box
// leaves them out and gives them back as they were.
bool isGroupLine(const VCardProperty &p)
{
    return p.is(u"CATEGORIES");
}

// Lines without a known caption show their raw property name, untranslated.
QString captionOf(const VCardProperty &p)
{
    const QString caption = KeptLineLabels::Caption(p);
    return caption.isEmpty() ? p.name : Translate(caption);
}

// Shows the raw head of the line: group "item1", name "X-ABLABEL" and one parameter TYPE=pref give
// "item1.X-ABLABEL;TYPE=pref".
QString toolTipOf(const VCardProperty &p)
{
    QString tip = p.group.isEmpty() ? p.name : p.group + u'.' + p.name;
    for (const VCardProperty::Param &param : p.params)
        tip += u';' + param.name + u'=' + param.value;
    return tip;
}

} // namespace

KeptLinesBox::KeptLinesBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KeptLinesBox"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    auto *caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("LabelKept"));
    layout->addWidget(caption);

    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("ListKept"));
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the table for the next widget instead of walking its cells.
    m_table->setTabKeyNavigation(false);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // fitHeight shows every row
    layout->addWidget(m_table);

    auto *buttons = new QHBoxLayout;
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("ButtonKeptAdd"));
    m_add->setPopupMode(QToolButton::InstantPopup);
    // The menu stays empty until retranslate fills it.
    m_add->setMenu(new QMenu(m_add));
    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("ButtonKeptDelete"));
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(m_delete, &QToolButton::clicked, this, &KeptLinesBox::deleteSelected);
    connect(m_table, &QTableWidget::itemChanged, this, &KeptLinesBox::itemChanged);
    retranslate();
    fitHeight();
}

// The menu is cleared first, so repeated calls do not stack duplicate actions.
void KeptLinesBox::retranslate()
{
    findChild<QLabel *>(QStringLiteral("LabelKept"))->setText(Translate(QStringLiteral("Other properties")));
    m_add->setText(Translate(QStringLiteral("Add")));
    m_delete->setText(Translate(QStringLiteral("Delete")));
    QMenu *menu = m_add->menu();
    menu->clear();
    for (const KeptLineLabels::Choice &choice : KeptLineLabels::Choices()) {
        const QString head = QString::fromLatin1(choice.head);
        // Uses the same CATEGORIES test as setStored, applied to the line "HEAD:" that the choice
        // would add.
        if (isGroupLine(VCardProperty::FromLine(head + u':')))
            continue; // groups are added in the groups row
        menu->addAction(Translate(QString::fromLatin1(choice.caption)), this, [this, head] { addChoice(head, false); });
    }
    menu->addAction(Translate(QStringLiteral("Custom...")), this, [this] { addChoice(kCustomName, true); });
    // setText fires itemChanged; m_filling keeps a caption refresh from emitting changed(). Custom
    // rows keep the name the user typed.
    m_filling = true;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (!m_table->item(row, 0)->data(Custom).toBool())
            m_table->item(row, 0)->setText(captionOf(VCardProperty::FromLine(lineOf(row))));
    }
    m_filling = false;
}

// Replaces every row. i counts all lines, groups included. For "A", "CATEGORIES:x", "B", the rows
// are A and B, and m_groupLines holds (1, "CATEGORIES:x").
void KeptLinesBox::setStored(const QString &stored)
{
    m_filling = true;
    m_table->setRowCount(0);
    m_groupLines.clear();
    const QStringList lines = KeptLines::Split(stored);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isGroupLine(VCardProperty::FromLine(lines[i])))
            m_groupLines.emplace_back(i, lines[i]);
        else
            addRow(lines[i], false);
    }
    m_filling = false;
    fitHeight();
}

QString KeptLinesBox::stored() const
{
    QStringList lines;
    for (int row = 0; row < m_table->rowCount(); ++row)
        lines.append(lineOf(row));
    // m_groupLines is in ascending position order, so inserting each line at its old index
    // rebuilds the order: A, B becomes A, CATEGORIES:x, B. std::min appends a line whose index is
    // past the end after rows were deleted.
    for (const auto &[at, line] : m_groupLines)
        lines.insert(std::min(at, lines.size()), line);
    return KeptLines::Join(lines);
}

// Both callers set m_filling around this, since filling the items can emit itemChanged.
void KeptLinesBox::addRow(const QString &line, bool custom)
{
    const VCardProperty p = VCardProperty::FromLine(line);
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    auto *name = new QTableWidgetItem(custom ? p.name : captionOf(p));
    name->setData(StoredLine, line);
    name->setData(Custom, custom);
    name->setToolTip(toolTipOf(p));
    // Only a custom row's caption cell can be edited; it holds the property name itself.
    if (!custom)
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    auto *value = new QTableWidgetItem(shownValue(p));
    // The baseline lineOf compares against; it is taken after shownValue, so a translated Apple
    // label or the binary placeholder counts as unedited.
    value->setData(ShownValue, value->text());
    value->setToolTip(toolTipOf(p));
    if (p.isBase64() || KeptName::IsOwnName(p))
        value->setFlags(value->flags() & ~Qt::ItemIsEditable);
    m_table->setItem(row, 0, name);
    m_table->setItem(row, 1, value);
}

// Adds the line "HEAD:" with an empty value. changed() is emitted at once because that line is
// already part of stored(), even if the user types nothing.
void KeptLinesBox::addChoice(const QString &head, bool custom)
{
    m_filling = true;
    addRow(head + u':', custom);
    m_filling = false;
    fitHeight();
    const int row = m_table->rowCount() - 1;
    // Editing opens on the name column for a custom row and on the value column otherwise.
    m_table->setCurrentCell(row, custom ? 0 : 1);
    m_table->editItem(m_table->item(row, custom ? 0 : 1));
    Q_EMIT changed();
}

// currentRow is -1 when no row is current, and then nothing happens. The CATEGORIES lines keep
// their indexes; stored() clamps them.
void KeptLinesBox::deleteSelected()
{
    const int row = m_table->currentRow();
    if (row < 0)
        return;
    m_table->removeRow(row);
    fitHeight();
    Q_EMIT changed();
}

// Rows not edited give back their stored line; an edited value is escaped
// as the stored form writes it.
QString KeptLinesBox::lineOf(int row) const
{
    const QTableWidgetItem *name = m_table->item(row, 0);
    const QTableWidgetItem *value = m_table->item(row, 1);
    const QString line = name->data(StoredLine).toString();
    // A custom row always counts as name-edited, so its line is always rebuilt through ToLine.
    const bool nameEdited = name->data(Custom).toBool();
    const bool valueEdited = value->text() != value->data(ShownValue).toString();
    if (!nameEdited && !valueEdited)
        return line;
    VCardProperty p = VCardProperty::FromLine(line);
    // A typed name that is not valid keeps the parsed name, "X-CUSTOM" for a new custom row.
    if (nameEdited && KeptLineLabels::IsValidName(name->text().trimmed()))
        p.name = name->text().trimmed();
    // IsStructured is asked of p after any rename, so the new name decides how the value is
    // escaped.
    if (valueEdited)
        p.value = KeptLineLabels::IsStructured(p) ? VCardEscape::structured(value->text())
                                                  : VCardEscape::text(value->text());
    return p.ToLine();
}

void KeptLinesBox::itemChanged(QTableWidgetItem *item)
{
    if (m_filling)
        return;
    // Only the caption column is checked. An invalid name goes back to the name in the row's
    // stored line, and m_filling keeps this reset from re-entering. changed() is still emitted.
    if (item->column() == 0 && !KeptLineLabels::IsValidName(item->text().trimmed())) {
        m_filling = true;
        item->setText(VCardProperty::FromLine(item->data(StoredLine).toString()).name);
        m_filling = false;
    }
    Q_EMIT changed();
}

// At least one row's height is kept, so an empty table shows one blank row.
void KeptLinesBox::fitHeight()
{
    // Every row is shown: the panel around the box scrolls, so the table
    // needs no scroll bar of its own inside it, and the Add and Delete
    // buttons stay under the last row.
    const int rows = std::max(m_table->rowCount(), 1);
    const int rowHeight = m_table->verticalHeader()->defaultSectionSize();
    // With 3 rows 30 pixels high and a frame width of 1, the height is 3*30 + 2 + 2 = 94.
    m_table->setFixedHeight(rows * rowHeight + 2 * m_table->frameWidth() + 2);
}
