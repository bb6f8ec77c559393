/*
 * Builds the translated Undo and Redo menu captions for a history step. Two parallel functions
 * give, for each step kind, either a fixed caption for one contact or a pattern holding "%s".
 * caption() chooses between them and fills "%s" with the contact's name or the formatted count.
 * The filling happens after translation, so the translation key keeps its literal "%s". A null
 * step gives the bare "Undo" or "Redo".
 */
#include "core/history/HistoryText.h"

#include "core/i18n/Translator.h"
#include "core/text/ListText.h"

namespace {

using Kind = HistoryStep::Kind;

// The translated caption for one contact (a Save: one without a name), or
// the pattern whose "%s" takes the name or the count.
QString undoText(Kind kind, bool one)
{
    // Each kind has two translation keys, and the one-contact form has no "%s" to fill. Merge and
    // NotDuplicates have only the pattern form and ignore `one`.
    switch (kind) {
    case Kind::Save:
        return one ? Translate(QStringLiteral("Undo Save of 1 Contact")) : Translate(QStringLiteral("Undo Save of %s"));
    case Kind::Delete:
        return one ? Translate(QStringLiteral("Undo Delete of 1 Contact"))
                   : Translate(QStringLiteral("Undo Delete of %s Contacts"));
    case Kind::Import:
        return one ? Translate(QStringLiteral("Undo Import of 1 Contact"))
                   : Translate(QStringLiteral("Undo Import of %s Contacts"));
    case Kind::Merge:
        return Translate(QStringLiteral("Undo Merge of %s Contacts"));
    case Kind::Restore:
        return one ? Translate(QStringLiteral("Undo Restore of 1 Contact"))
                   : Translate(QStringLiteral("Undo Restore of %s Contacts"));
    case Kind::NotDuplicates:
        return Translate(QStringLiteral("Undo Not Duplicates of %s Contacts"));
    case Kind::Sync:
        return one ? Translate(QStringLiteral("Undo Sync of 1 Contact"))
                   : Translate(QStringLiteral("Undo Sync of %s Contacts"));
    case Kind::Groups:
        return one ? Translate(QStringLiteral("Undo Group Change of 1 Contact"))
                   : Translate(QStringLiteral("Undo Group Change of %s Contacts"));
    }
    // Reached only by a Kind value outside the listed enumerators.
    return Translate(QStringLiteral("Undo"));
}

// Mirrors undoText key for key, with "Redo" in place of "Undo". A kind missing here gets the bare
// "Redo" caption.
QString redoText(Kind kind, bool one)
{
    switch (kind) {
    case Kind::Save:
        return one ? Translate(QStringLiteral("Redo Save of 1 Contact")) : Translate(QStringLiteral("Redo Save of %s"));
    case Kind::Delete:
        return one ? Translate(QStringLiteral("Redo Delete of 1 Contact"))
                   : Translate(QStringLiteral("Redo Delete of %s Contacts"));
    case Kind::Import:
        return one ? Translate(QStringLiteral("Redo Import of 1 Contact"))
                   : Translate(QStringLiteral("Redo Import of %s Contacts"));
    case Kind::Merge:
        return Translate(QStringLiteral("Redo Merge of %s Contacts"));
    case Kind::Restore:
        return one ? Translate(QStringLiteral("Redo Restore of 1 Contact"))
                   : Translate(QStringLiteral("Redo Restore of %s Contacts"));
    case Kind::NotDuplicates:
        return Translate(QStringLiteral("Redo Not Duplicates of %s Contacts"));
    case Kind::Sync:
        return one ? Translate(QStringLiteral("Redo Sync of 1 Contact"))
                   : Translate(QStringLiteral("Redo Sync of %s Contacts"));
    case Kind::Groups:
        return one ? Translate(QStringLiteral("Redo Group Change of 1 Contact"))
                   : Translate(QStringLiteral("Redo Group Change of %s Contacts"));
    }
    return Translate(QStringLiteral("Redo"));
}

QString caption(QString (*text)(Kind, bool), const HistoryStep &step)
{
    // A merge or a mark always takes several contacts: they have no caption
    // for one.
    const bool several = step.kind == Kind::Merge || step.kind == Kind::NotDuplicates;
    // For a Save, "one" means the contact has no name, whatever the count: a named Save shows its
    // name, an unnamed one the one-contact text. For any other kind only a count of exactly 1
    // picks it.
    const bool one = step.kind == Kind::Save ? step.name.isEmpty() : step.contacts == 1 && !several;
    if (one)
        return text(step.kind, true);
    // The value goes into the already translated pattern, so a translation that drops "%s" shows
    // no name or count. Example: a Delete of 2 contacts fills "Undo Delete of %s Contacts" with
    // FormatThousands(2).
    const QString value = step.kind == Kind::Save ? step.name : ListText::FormatThousands(step.contacts);
    return text(step.kind, false).replace(QStringLiteral("%s"), value);
}

} // namespace

namespace HistoryText {

QString UndoCaption(const HistoryStep *step)
{
    // A null step, meaning there is nothing to undo, gives the plain translated "Undo".
    return step ? caption(undoText, *step) : Translate(QStringLiteral("Undo"));
}

QString RedoCaption(const HistoryStep *step)
{
    return step ? caption(redoText, *step) : Translate(QStringLiteral("Redo"));
}

} // namespace HistoryText
