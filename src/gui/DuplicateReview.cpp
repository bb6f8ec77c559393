#include "gui/DuplicateReview.h"

#include "core/i18n/Translator.h"
#include "core/merge/ContactFacts.h"

#include <QHeaderView>

namespace {

constexpr int kIncludeRow = 0;

int typeOf(const char *name)
{
    return InfoTypes::indexOf(QString::fromLatin1(name));
}

QTableWidgetItem *headerItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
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
    connect(this, &QTableWidget::itemChanged, this, &DuplicateReview::ItemChanged);
}

const std::vector<DuplicateReview::RowSpec> &DuplicateReview::Rows()
{
    using F = MergePlan::Field;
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
        {"Other properties", std::nullopt, typeOf("OtherProperties")},
    };
    return rows;
}

void DuplicateReview::ShowContacts(
    const std::vector<int> &contactNos, const std::vector<QString> &names, std::vector<ContactValues> values)
{
    m_contactNos = contactNos;
    m_values = std::move(values);
    m_choices.clear();
    // A contact marked as another person than one ticked before it starts
    // unticked: merging them is what the mark says not to do.
    std::vector<ContactFacts> facts;
    for (size_t i = 0; i < m_values.size(); ++i)
        facts.push_back(ContactFacts::From(m_contactNos[i], m_values[i]));
    m_included.assign(m_values.size(), true);
    for (size_t i = 0; i < facts.size(); ++i) {
        for (size_t j = 0; j < i && m_included[i]; ++j)
            m_included[i] = !(m_included[j] && ContactFacts::Marked(facts[i], facts[j]));
    }

    setColumnCount(int(m_values.size()));
    for (size_t i = 0; i < names.size() && i < m_values.size(); ++i) {
        const QString name = names[i].trimmed().isEmpty() ? Translate(QStringLiteral("(Unnamed)")) : names[i];
        setHorizontalHeaderItem(int(i), headerItem(name));
    }
    Rebuild();
}

void DuplicateReview::Clear()
{
    m_contactNos.clear();
    m_values.clear();
    m_included.clear();
    m_choices.clear();
    m_rowFields.clear();
    clear();
    setRowCount(0);
    setColumnCount(0);
}

QList<int> DuplicateReview::IncludedContacts() const
{
    QList<int> out;
    for (size_t i = 0; i < m_contactNos.size(); ++i) {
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
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void DuplicateReview::Rebuild()
{
    m_updating = true;
    setRowCount(1);
    m_rowFields.assign(1, std::nullopt);
    setVerticalHeaderItem(kIncludeRow, headerItem(Translate(QStringLiteral("Include"))));
    for (size_t i = 0; i < m_values.size(); ++i) {
        auto *item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_included[i] ? Qt::Checked : Qt::Unchecked);
        setItem(kIncludeRow, int(i), item);
    }
    for (const RowSpec &spec : Rows())
        AddRow(spec);
    m_updating = false;
}

void DuplicateReview::AddRow(const RowSpec &spec)
{
    QStringList texts;
    bool any = false;
    for (size_t i = 0; i < m_values.size(); ++i) {
        texts.append(CellText(spec, i));
        any = any || !texts.last().isEmpty();
    }
    if (!any)
        return;

    bool differs = false;
    if (spec.field) {
        const auto conflicts = MergePlan::Conflicts(IncludedValues());
        differs = std::find(conflicts.begin(), conflicts.end(), *spec.field) != conflicts.end();
    } else {
        QString first;
        for (size_t i = 0; i < m_values.size(); ++i) {
            const QString &text = texts[qsizetype(i)];
            if (!m_included[i] || text.isEmpty())
                continue;
            differs = differs || (!first.isEmpty() && text != first);
            if (first.isEmpty())
                first = text;
        }
    }

    // The chosen contact: the user's choice while it still holds a value,
    // else the first ticked contact that does.
    size_t chosen = m_values.size();
    if (spec.field && differs) {
        if (const auto it = m_choices.find(*spec.field); it != m_choices.end()) {
            for (size_t i = 0; i < m_values.size(); ++i) {
                if (m_contactNos[i] == it->second && m_included[i] && !texts[qsizetype(i)].isEmpty())
                    chosen = i;
            }
        }
        for (size_t i = 0; i < m_values.size() && chosen == m_values.size(); ++i) {
            if (m_included[i] && !texts[qsizetype(i)].isEmpty())
                chosen = i;
        }
        if (chosen < m_values.size())
            m_choices[*spec.field] = m_contactNos[chosen];
    } else if (spec.field) {
        m_choices.erase(*spec.field);
    }

    const int row = rowCount();
    setRowCount(row + 1);
    m_rowFields.push_back(spec.field);
    QTableWidgetItem *header = headerItem(Translate(QString::fromLatin1(spec.caption)));
    const QString differText = Translate(QStringLiteral("The values differ"));
    if (differs) {
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        header->setToolTip(differText);
    }
    setVerticalHeaderItem(row, header);
    for (size_t i = 0; i < m_values.size(); ++i) {
        auto *item = new QTableWidgetItem(texts[qsizetype(i)]);
        Qt::ItemFlags flags = m_included[i] ? Qt::ItemIsEnabled : Qt::NoItemFlags;
        if (chosen < m_values.size() && m_included[i] && !item->text().isEmpty()) {
            flags |= Qt::ItemIsUserCheckable;
            item->setCheckState(i == chosen ? Qt::Checked : Qt::Unchecked);
        }
        item->setFlags(flags);
        if (differs && m_included[i]) {
            item->setBackground(QColor(255, 236, 179));
            item->setToolTip(differText);
        }
        setItem(row, int(i), item);
    }
}

void DuplicateReview::ItemChanged(QTableWidgetItem *item)
{
    if (m_updating)
        return;
    const size_t column = size_t(item->column());
    const bool included = item->row() == kIncludeRow;
    if (included) {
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
