#pragma once

#include "core/vcard/SourceLine.h"
#include "core/vcard/VCardVersion.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Writes field values on the lines they were read from (SourceLine): an
// unchanged value in its own version comes out as its line was; otherwise
// the value goes on a head with the line's group and parameters, turned
// into the syntax of the version written. Values without a line are left
// to the writer's own form.
class SourceLineWriter {
public:
    SourceLineWriter(VCardVersion target, const QString &stored);

    struct Match {
        const SourceLine *line = nullptr;
        bool unchanged = false; // the field still holds the value read
    };
    // The line a field's value came from: first one read for this very
    // value (for this field, then for another of its kind: a phone moved
    // to another slot), else the line of this field whose value changed
    // since. Each line serves one field.
    Match take(QStringView field, const QString &fingerprint);

    // Whether the line can be written as it was: the value is unchanged,
    // the version the same, and its bytes mean the same in a UTF-8 file.
    bool verbatim(const Match &match) const;
    // Whether the line's raw value can be written unchanged in the target
    // version (3.0 and 4.0 escape alike; quoted-printable, tel: and date
    // forms differ).
    bool rawValueFits(const SourceLine &line) const;

    // The head, "group.NAME;PARAMS" without colon, for the line's value in
    // the target version: encodings and charsets left out (the writer adds
    // its own), preferences and type words in the target's form, and
    // parameters the target does not define left out; VALUE too when
    // `withoutValue` (the writer says what the value is).
    QString head(const SourceLine &line, bool withoutValue = false) const;
    // Whether the line says its value is a URI (a 4.0 phone then needs
    // "tel:").
    static bool isUriValue(const SourceLine &line);

    // Whether the line's value is quoted-printable.
    static bool isQuotedPrintable(const SourceLine &line);
    // The raw value of a line: the text after its head's colon.
    static QStringView rawValue(const SourceLine &line);
    // The raw value split at ";" outside escapes.
    static QList<QStringView> rawComponents(QStringView value);

private:
    VCardVersion m_target;
    std::vector<SourceLine> m_lines;
    std::vector<bool> m_used;
};
