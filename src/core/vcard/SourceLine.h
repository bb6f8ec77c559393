#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The line a field's value was read from, kept with the contact so that a
// card written back keeps what the value's line carried beside the value:
// its group, parameters, structure and the version it was written in.
//
// `field` is the information type the value went to ("Phone2"), or "Name"
// for the N line that gave the five name parts. `fingerprint` is that of
// the stored value when the line was read: while the field still holds
// it, the value is unchanged. `line` is the property line unfolded (a
// quoted-printable value keeps its encoding, only the soft breaks go);
// a photo's line keeps its head and leaves the data to the field. A line
// longer than kLongLine keeps its head only, with no fingerprint: its value
// never counts as unchanged and is written in the writer's own form, so a
// huge value is not stored (and read back) twice.
//
// Stored, one per line (LF-joined): "FIELD;VERSION;FINGERPRINT:LINE",
// VERSION being 21, 30 or 40 (0: none was given).
struct SourceLine {
    static constexpr qsizetype kLongLine = qsizetype(1) << 20;

    QString field;
    int version = 0;
    QString fingerprint;
    QString line;

    // A stored line's parts as views into its text.
    struct View {
        QStringView field;
        int version = 0;
        QStringView fingerprint;
        QStringView line;
    };

    QString ToStored() const;
    // False for a text that is no stored source line.
    static bool FromStored(QStringView stored, SourceLine &out);
    static bool FromStored(QStringView stored, View &out);

    // A short, stable fingerprint of a stored value: 16 hex digits of a
    // 64-bit FNV-1a hash of its UTF-16 units. It is only ever compared for
    // equality with a value's fingerprint taken now, so a fast hash will do.
    static QString Fingerprint(QStringView value);
    // The same digits written into `digits`, without an allocation.
    static void FingerprintDigits(QStringView value, char16_t (&digits)[16]);
    // The form lines stored by earlier versions carry: the first 12 hex
    // digits of the SHA-1 of the value's UTF-16 bytes. Such lines are still
    // matched in that form.
    static QString LegacyFingerprint(QStringView value);
    static bool IsLegacyFingerprint(QStringView fingerprint) { return fingerprint.size() == 12; }
    // The five name parts (first, middle, last, prefix, suffix) as the one
    // value the name's fingerprint is taken of.
    static QString NameKey(
        const QString &first, const QString &middle, const QString &last, const QString &prefix, const QString &suffix);
    static QString NameFingerprint(
        const QString &first, const QString &middle, const QString &last, const QString &prefix, const QString &suffix);

    bool operator==(const SourceLine &) const = default;
};

namespace SourceLines {

std::vector<SourceLine> Parse(const QString &stored);
QString Join(const std::vector<SourceLine> &lines);
// The union of two stored sets, each line once, `a`'s first.
QString Union(const QString &a, const QString &b);

} // namespace SourceLines
