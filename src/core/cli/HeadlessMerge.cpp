/*
 * Merges, in one pass over the workspace's duplicate groups, each group that merges without
 * conflict, counts the rest, and keeps one English line per merge. A DatabaseError ends the pass,
 * and its text becomes the outcome's error.
 */
#include "core/cli/HeadlessMerge.h"

#include "core/Workspace.h"
#include "core/store/DatabaseError.h"

namespace HeadlessMerge {

Outcome Run(Workspace &ws)
{
    Outcome outcome;
    try {
        for (const DuplicateGroup &group : ws.FindDuplicateGroups()) {
            // A group with conflicts is only counted, so its contacts stay as they were.
            if (!ws.MergesWithoutConflict(group)) {
                ++outcome.left;
                continue;
            }
            ws.MergeContacts(QList<int>(group.contactNos.begin(), group.contactNos.end()));
            // The command line's own texts are English, like its usage.
            // The merged contact takes the first name the group holds.
            QString name = QStringLiteral("(Unnamed)");
            // The first name that is not blank after trimming is used; when all are blank, the
            // line keeps "(Unnamed)".
            for (const QString &n : group.names) {
                if (!n.trimmed().isEmpty()) {
                    name = n;
                    break;
                }
            }
            outcome.merged.append(QStringLiteral("Merged %1 contacts: %2 (%3)")
                                      .arg(group.contactNos.size())
                                      .arg(name, DuplicateGroups::ReasonsText(group, size_t(-1))));
        }
    } catch (const DatabaseError &e) {
        outcome.error = QString::fromUtf8(e.what());
    }
    return outcome;
}

} // namespace HeadlessMerge
