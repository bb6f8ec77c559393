#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// A contact's groups as its kept lines hold them: the names of its
// CATEGORIES lines (several lines are one list), and its UID, by which
// group cards name their members. Group names compare without regard to
// case; the first spelling met is the one kept.
class CategoryLines {
public:
    // The names of every CATEGORIES line of the stored kept lines, in
    // order, unescaped, blank and repeated names left out.
    static QStringList Names(const QString &keptLines);
    // The kept lines with the CATEGORIES lines replaced by one line that
    // lists `names`, where the first of them was (with its group and
    // parameters), else at the end; no line for no names. The lines come
    // back unchanged when they already list exactly these names.
    static QString WithNames(const QString &keptLines, const QStringList &names);
    // The value of the UID line, empty when there is none.
    static QString Uid(const QString &keptLines);
    // The kept lines with a UID line added.
    static QString WithUid(const QString &keptLines, const QString &uid);
    // The key a UID or member value is matched by: without "urn:uuid:",
    // case-folded.
    static QString UidKey(QStringView value);
    // The key a group name is matched by.
    static QString NameKey(QStringView name);
    // Whether `names` holds `name`, in any case.
    static bool Contains(const QStringList &names, QStringView name);
    // `names` with `name` added when it is not there yet.
    static QStringList Added(QStringList names, const QString &name);
    // `names` without `name`, in any case.
    static QStringList Removed(QStringList names, QStringView name);
    // A fresh random UID in the form group cards name members by.
    static QString NewUid();
    // A CATEGORIES value: the names escaped as 3.0 text, comma-joined.
    static QString Value(const QStringList &names);
    // A CATEGORIES value split into names, unescaped.
    static QStringList SplitValue(QStringView value);
};
