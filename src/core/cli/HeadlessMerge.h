#pragma once

#include <QStringList>

class Workspace;

// The merge of a headless export (--merge-duplicates): every group of
// duplicates in the whole book whose fields of one value agree is merged
// as the window's "Merge All Without Conflicts" does; groups with
// conflicts are left alone for a review in the window.
namespace HeadlessMerge {

struct Outcome {
    // One line per merged group: "Merged 3 contacts: Marie Dupont (same
    // e-mail: marie@example.com)".
    QStringList merged;
    int left = 0; // groups left for review
    QString error; // the store failed; the merges before it stay
};

Outcome Run(Workspace &ws);

} // namespace HeadlessMerge
