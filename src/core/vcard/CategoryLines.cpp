/*
 * Reads and rewrites the CATEGORIES and UID properties inside a contact's kept vCard lines.
 * Category names are split on unescaped commas, unescaped and trimmed, and kept once each
 * regardless of case. WithNames compares before rewriting and merges all CATEGORIES lines into one
 * at the first one's place. NameKey and UidKey fold case for matching, and NewUid makes a urn:uuid
 * value.
 */
#include "core/vcard/CategoryLines.h"

#include "core/vcard/VCardProperty.h"

#include <QUuid>

namespace {

const QString kCategories = QStringLiteral("CATEGORIES");

// Backslash-n or backslash-N becomes a newline and any other escaped character stands for itself,
// so "a\,b" becomes "a,b". A lone trailing backslash is kept.
QString unescaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const QChar next = text[++i];
            out += next == u'n' || next == u'N' ? QChar(u'\n') : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

QString escaped(const QString &name)
{
    QString out;
    out.reserve(name.size() + 4);
    // Backslash, comma and semicolon get a leading backslash, a newline becomes backslash-n and CR
    // is dropped, so "R&D, EU" becomes "R&D\, EU".
    for (const QChar c : name) {
        if (c == u'\\' || c == u',' || c == u';')
            out += u'\\';
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c != u'\r')
            out += c;
    }
    return out;
}

// Order and case count, so the same names in another order still cause a rewrite.
bool sameNames(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

} // namespace

QStringList CategoryLines::SplitValue(QStringView value)
{
    QStringList names;
    qsizetype start = 0;
    // The loop runs one step past the end to close the last name there. An escaped character is
    // skipped, so "a\,b,c" gives "a,b" and "c".
    for (qsizetype i = 0; i <= value.size(); ++i) {
        if (i < value.size() && value[i] == u'\\') {
            ++i;
            continue;
        }
        if (i == value.size() || value[i] == u',') {
            const QString name = unescaped(value.sliced(start, i - start)).trimmed();
            // Empty names and repeats that differ only in case are dropped: "Work, work,," gives
            // only "Work".
            if (!name.isEmpty() && !Contains(names, name))
                names.append(name);
            start = i + 1;
        }
    }
    return names;
}

QString CategoryLines::Value(const QStringList &names)
{
    QStringList parts;
    parts.reserve(names.size());
    for (const QString &name : names)
        parts.append(escaped(name));
    return parts.join(u',');
}

QStringList CategoryLines::Names(const QString &keptLines)
{
    QStringList names;
    // Most contacts have no categories: look before splitting.
    if (!keptLines.contains(kCategories, Qt::CaseInsensitive))
        return names;
    // Names from several CATEGORIES lines merge in first-seen order.
    for (const QStringView line : QStringView(keptLines).split(u'\n')) {
        // Most kept lines are no CATEGORIES line: only those are parsed.
        if (!line.contains(kCategories, Qt::CaseInsensitive))
            continue;
        // Containing the word is not enough; only a line VCardProperty parses as that property
        // counts.
        const VCardProperty p = VCardProperty::FromLine(line.trimmed());
        if (!p.is(kCategories))
            continue;
        for (const QString &name : SplitValue(p.value)) {
            if (!Contains(names, name))
                names.append(name);
        }
    }
    return names;
}

QString CategoryLines::WithNames(const QString &keptLines, const QStringList &names)
{
    // When the names already match, the text is returned as it was, keeping every line's exact
    // form.
    if (sameNames(Names(keptLines), names))
        return keptLines;
    QStringList lines = KeptLines::Split(keptLines);
    qsizetype at = -1;
    VCardProperty head;
    head.name = kCategories;
    // Every CATEGORIES line is removed and i stays put, since the next line shifts into its place.
    // The first one's position and parameters are kept in head, so the merged line returns there,
    // or goes at the end when there was none.
    for (qsizetype i = 0; i < lines.size();) {
        const VCardProperty p = VCardProperty::FromLine(lines[i]);
        if (!p.is(kCategories)) {
            ++i;
            continue;
        }
        if (at < 0) {
            at = i;
            head = p;
        }
        lines.removeAt(i);
    }
    // An empty list leaves no CATEGORIES line at all.
    if (!names.isEmpty()) {
        head.value = Value(names);
        lines.insert(at < 0 ? lines.size() : at, head.ToLine());
    }
    return KeptLines::Join(lines);
}

QString CategoryLines::Uid(const QString &keptLines)
{
    // As in Names, the cheap search spares the split when no UID can be present.
    if (!keptLines.contains(QLatin1String("UID"), Qt::CaseInsensitive))
        return QString();
    for (const QString &line : KeptLines::Split(keptLines)) {
        const VCardProperty p = VCardProperty::FromLine(line);
        // The first UID line wins; later ones are ignored.
        if (p.is(u"UID"))
            return p.value.trimmed();
    }
    return QString();
}

QString CategoryLines::WithUid(const QString &keptLines, const QString &uid)
{
    QStringList lines = KeptLines::Split(keptLines);
    // Appended at the end; any UID line already there is left as it is.
    lines.append(QStringLiteral("UID:") + uid);
    return KeptLines::Join(lines);
}

QString CategoryLines::UidKey(QStringView value)
{
    QStringView v = value.trimmed();
    // The 9-character "urn:uuid:" is dropped in any case, so "urn:uuid:AB-1" and "ab-1" get the
    // same key.
    if (v.startsWith(QLatin1String("urn:uuid:"), Qt::CaseInsensitive))
        v = v.sliced(9);
    return v.toString().toCaseFolded();
}

QString CategoryLines::NameKey(QStringView name)
{
    return name.trimmed().toString().toCaseFolded();
}

// Case-insensitive by Qt's rules, unlike ListText's ASCII-only folding.
bool CategoryLines::Contains(const QStringList &names, QStringView name)
{
    for (const QString &n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList CategoryLines::Added(QStringList names, const QString &name)
{
    // A blank name leaves the list unchanged.
    if (!name.trimmed().isEmpty() && !Contains(names, name))
        names.append(name.trimmed());
    return names;
}

QStringList CategoryLines::Removed(QStringList names, QStringView name)
{
    // Removes every entry equal to the name ignoring case, not only the first.
    names.removeIf([name](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
    return names;
}

QString CategoryLines::NewUid()
{
    // QUuid writes lower-case hex, here without braces.
    return QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}
