/*
 * Builds the side-by-side table for one duplicate group and rebuilds every row from the kept state
 * whenever something is ticked. State lives in vectors indexed by column (contact numbers, values,
 * kept lines, inclusion flags). m_choices maps each differing one-value field to the contact
 * number whose value wins. m_rowFields records which field each shown row stands for, so a tick
 * can be mapped back. ShowContacts resets the state and calls Rebuild; applyTick updates it and
 * schedules another Rebuild, and m_updating silences the itemChanged signals that the rebuild
 * itself causes.
 */
#include "gui/DuplicateReview.h"

#include "core/editor/KeptLineLabels.h"
#include "core/i18n/Translator.h"
#include "core/merge/IncludeRule.h"

#include <QHeaderView>

#include <algorithm>

namespace {

// Row 0 always holds the inclusion checkboxes; every other row follows it.
constexpr int kIncludeRow = 0;

int typeOf(const char *name)
{
    return InfoTypes::indexOf(QString::fromLatin1(name));
}

QTableWidgetItem *headerItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // The tooltip repeats the text so a caption cut off by a narrow column can still be read.
    item->setToolTip(text);
    return item;
}

} // namespace

DuplicateReview::DuplicateReview(QWidget *parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("TableReview"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setWordWrap(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(this, &QTableWidget::itemChanged, this, &DuplicateReview::applyTick);
}

const std::vector<DuplicateReview::RowSpec> &DuplicateReview::Rows()
{
    using F = MergePlan::Field;
    // Built once on first use, in the order the rows appear. An entry with a field is a one-value
    // field whose value can be chosen; an entry with a type just shows that stored text.
    static const std::vector<RowSpec> rows = {
        {"Name", F::Name},
        {"Organization", F::Organization},
        {"Phone (Cell)", std::nullopt, typeOf("Phone1")},
        {"Phone (Home)", std::nullopt, typeOf("Phone2")},
        {"Phone (Work)", std::nullopt, typeOf("Phone3")},
        {"Email 1", std::nullopt, typeOf("Email1")},
        {"Email 2", std::nullopt, typeOf("Email2")},
        {"Email 3", std::nullopt, typeOf("Email3")},
        {"Address (Home)", F::Address},
        {"Address (Work)", F::AddressWork},
        {"Web Site", F::Website},
        {"Birthday", F::Birthday},
        {"Title", F::Title},
        {"Role", F::Role},
        {"Geolocation", F::Geolocation},
        {"Notes", std::nullopt, typeOf("Notes")},
        {"Photo", F::Photo},
    };
    return rows;
}

void DuplicateReview::ShowContacts(const std::vector<int> &contactNos, const std::vector<QString> &names,
    std::vector<ContactValues> values, const QStringList &reasons)
{
    m_contactNos = contactNos;
    m_values = std::move(values);
    m_reasons = reasons;
    m_choices.clear();
    // Inclusion starts from IncludeRule and the choices start empty on every call, so nothing
    // carries over from the previous group.
    m_included = IncludeRule::Included(m_values);
    m_kept.clear();
    for (const ContactValues &v : m_values)
        m_kept.push_back(KeptLineLabels::ReadableLines(v[typeOf("OtherProperties")]));

    // One column per value set; header names are set only for columns that have a name, so extra
    // values keep the default header.
    setColumnCount(int(m_values.size()));
    for (size_t i = 0; i < names.size() && i < m_values.size(); ++i) {
        // A name made only of blanks shows as '(Unnamed)', but a non-blank name is shown
        // untrimmed.
        const QString name = names[i].trimmed().isEmpty() ? Translate(QStringLiteral("(Unnamed)")) : names[i];
        setHorizontalHeaderItem(int(i), headerItem(name));
    }
    Rebuild();
}

void DuplicateReview::Clear()
{
    m_contactNos.clear();
    m_values.clear();
    m_reasons.clear();
    m_kept.clear();
    m_included.clear();
    m_choices.clear();
    m_rowFields.clear();
    // clear removes the items and headers; the counts are zeroed separately because clear keeps
    // them.
    clear();
    setRowCount(0);
    setColumnCount(0);
}

QList<int> DuplicateReview::IncludedContacts() const
{
    QList<int> out;
    for (size_t i = 0; i < m_contactNos.size(); ++i) {
        // m_included has one flag per column and is set together with m_contactNos in
        // ShowContacts.
        if (m_included[i])
            out.append(m_contactNos[i]);
    }
    return out;
}

Workspace::MergeChoices DuplicateReview::Choices() const
{
    return m_choices;
}

std::vector<ContactValues> DuplicateReview::IncludedValues() const
{
    std::vector<ContactValues> out;
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (m_included[i])
            out.push_back(m_values[i]);
    }
    return out;
}

QString DuplicateReview::CellText(const RowSpec &spec, size_t contact) const
{
    const ContactValues &values = m_values[contact];
    if (spec.field) {
        if (*spec.field == MergePlan::Field::Photo)
            return MergePlan::HasValue(values, *spec.field) ? Translate(QStringLiteral("(photo)")) : QString();
        return MergePlan::ShownValue(values, *spec.field);
    }
    QString text = values[spec.type].trimmed();
    // CRLF breaks become single newlines, so cells wrap and compare the same whichever way the
    // value was stored.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void DuplicateReview::Rebuild()
{
    // Set before any item is created, so the itemChanged signals from setCheckState here do not
    // reach applyTick.
    m_updating = true;
    // Shrinking to one row deletes the old value rows and their items, and m_rowFields is reset in
    // step so its indexes keep matching the table's rows.
    setRowCount(1);
    m_rowFields.assign(1, std::nullopt);
    setVerticalHeaderItem(kIncludeRow, headerItem(Translate(QStringLiteral("Include"))));
    for (size_t i = 0; i < m_values.size(); ++i) {
        auto *item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_included[i] ? Qt::Checked : Qt::Unchecked);
        setItem(kIncludeRow, int(i), item);
    }
    // The reasons row has no field and is never marked as differing.
    if (!m_reasons.isEmpty())
        AddTextRow(Translate(QStringLiteral("Found by")), m_reasons, false);
    for (const RowSpec &spec : Rows()) {
        QStringList texts;
        for (size_t i = 0; i < m_values.size(); ++i)
            texts.append(CellText(spec, i));
        AddRow(Translate(QString::fromLatin1(spec.caption)), spec.field, texts);
    }
    // The kept lines by caption, in the order they first appear.
    QStringList captions;
    // For example, kept lines captioned A, B in the first contact and B, C in the second give rows
    // A, B, C.
    for (const auto &lines : m_kept) {
        for (const KeptLineLabels::Readable &line : lines) {
            if (!captions.contains(line.caption))
                captions.append(line.caption);
        }
    }
    for (const QString &caption : captions) {
        QStringList texts;
        for (const auto &lines : m_kept) {
            QStringList values;
            for (const KeptLineLabels::Readable &line : lines) {
                if (line.caption == caption)
                    values.append(line.value);
            }
            // A contact with several lines of one caption shows them in one cell, one per line; a
            // contact with none gets an empty cell.
            texts.append(values.join(u'\n'));
        }
        // Kept-line rows have no field, so they can be marked as differing but never offer a
        // choice.
        AddRow(caption, std::nullopt, texts);
    }
    m_updating = false;
}

void DuplicateReview::AddTextRow(const QString &caption, const QStringList &texts, bool differs)
{
    const int row = rowCount();
    setRowCount(row + 1);
    m_rowFields.push_back(std::nullopt);
    QTableWidgetItem *header = headerItem(caption);
    if (differs) {
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        header->setToolTip(Translate(QStringLiteral("The values differ")));
    }
    setVerticalHeaderItem(row, header);
    for (size_t i = 0; i < m_values.size(); ++i) {
        // texts.value gives an empty string when the list is shorter than the column count.
        auto *item = new QTableWidgetItem(texts.value(qsizetype(i)));
        // Cells of contacts left out are disabled, which greys them and keeps them from being
        // ticked.
        item->setFlags(m_included[i] ? Qt::ItemIsEnabled : Qt::NoItemFlags);
        setItem(row, int(i), item);
    }
}

void DuplicateReview::AddRow(const QString &caption, std::optional<MergePlan::Field> field, const QStringList &texts)
{
    // A row where every contact is empty is left out entirely, so AddRow may add no row.
    if (std::all_of(texts.begin(), texts.end(), [](const QString &t) { return t.isEmpty(); }))
        return;

    bool differs = false;
    if (field) {
        // For a one-value field, whether the row differs comes from MergePlan over the included
        // contacts only.
        const auto conflicts = MergePlan::Conflicts(IncludedValues());
        differs = std::find(conflicts.begin(), conflicts.end(), *field) != conflicts.end();
    } else {
        QString first;
        for (size_t i = 0; i < m_values.size(); ++i) {
            const QString &text = texts[qsizetype(i)];
            if (!m_included[i] || text.isEmpty())
                continue;
            // Otherwise the row differs when two non-empty values of included contacts differ, and
            // empty values do not count: 'a', '', 'a' does not differ, but 'a', 'b' does.
            differs = differs || (!first.isEmpty() && text != first);
            if (first.isEmpty())
                first = text;
        }
    }

    // The chosen contact: the user's choice while it still holds a value,
    // else the first ticked contact that does.
    size_t chosen = m_values.size();
    if (field && differs) {
        // An earlier choice holds only if that contact is still included and still has text in
        // this row.
        if (const auto it = m_choices.find(*field); it != m_choices.end()) {
            for (size_t i = 0; i < m_values.size(); ++i) {
                if (m_contactNos[i] == it->second && m_included[i] && !texts[qsizetype(i)].isEmpty())
                    chosen = i;
            }
        }
        // Falls back to the first included contact with a value and stores it, so Choices names a
        // contact for each differing field that has one.
        for (size_t i = 0; i < m_values.size() && chosen == m_values.size(); ++i) {
            if (m_included[i] && !texts[qsizetype(i)].isEmpty())
                chosen = i;
        }
        if (chosen < m_values.size())
            m_choices[*field] = m_contactNos[chosen];
    } else if (field) {
        // A field that no longer differs drops its choice, so a stale choice does not reach the
        // merge.
        m_choices.erase(*field);
    }

    AddTextRow(caption, texts, differs);
    const int row = rowCount() - 1;
    // AddTextRow pushed nullopt for this row; it is replaced with the field so applyTick can map a
    // tick back to it.
    m_rowFields.back() = field;
    const QString differText = Translate(QStringLiteral("The values differ"));
    for (size_t i = 0; i < m_values.size(); ++i) {
        QTableWidgetItem *item = this->item(row, int(i));
        // Checkboxes appear only in differing field rows, on included cells with text, and only
        // the chosen one is ticked.
        if (chosen < m_values.size() && m_included[i] && !item->text().isEmpty()) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(i == chosen ? Qt::Checked : Qt::Unchecked);
        }
        if (differs && m_included[i]) {
            item->setBackground(QColor(255, 236, 179));
            item->setToolTip(differText);
        }
    }
}

void DuplicateReview::applyTick(QTableWidgetItem *item)
{
    // Ignores the changes Rebuild makes itself.
    if (m_updating)
        return;
    const size_t column = size_t(item->column());
    const bool included = item->row() == kIncludeRow;
    if (included) {
        // Changing inclusion may change which fields differ and which choice holds, so the rows
        // are rebuilt in full.
        m_included[column] = item->checkState() == Qt::Checked;
    } else if (const auto field = m_rowFields.at(size_t(item->row())); field && item->checkState() == Qt::Checked) {
        // A ticked value takes the field; unticking the chosen one keeps it.
        m_choices[*field] = m_contactNos[column];
    }
    // The rows are built anew once the item's own signal is over: it must
    // not be deleted while it is being changed.
    QMetaObject::invokeMethod(
        this,
        [this, included] {
            Rebuild();
            if (included)
                Q_EMIT IncludedChanged();
        },
        Qt::QueuedConnection);
}
