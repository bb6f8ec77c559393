#pragma once

#include "core/vcard/SourceLine.h"
#include "core/vcard/VCardLine.h"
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
//
// The stored lines are read once per contact, as views into the stored
// text; a line's head is parsed once, when a field takes the line.
class SourceLineWriter {
public:
    SourceLineWriter(VCardVersion target, const QString &stored);

    // One stored line: its parts, and its head parsed.
    struct Line {
        QStringView field;
        int version = 0;
        QStringView fingerprint;
        QStringView text; // the property line
        VCardLine::Head head; // parsed when the line is taken
    };

    struct Match {
        const Line *line = nullptr;
        bool unchanged = false; // the field still holds the value read
    };
    // Whether any line is stored: without one, no field needs its
    // fingerprint.
    bool isEmpty() const { return m_lines.empty(); }
    // The line a field's value came from: first one read for this very
    // value (for this field, then for another of its kind: a phone moved
    // to another slot), else the line of this field whose value changed
    // since. Each line serves one field. `value` is the stored value (for
    // the name, SourceLine::NameKey), fingerprinted here only when needed.
    Match take(QStringView field, QStringView value);

    // Whether the line can be written as it was: the value is unchanged,
    // the version the same, and its bytes mean the same in a UTF-8 file.
    bool verbatim(const Match &match) const;
    // Whether the line's raw value can be written unchanged in the target
    // version (3.0 and 4.0 escape alike; quoted-printable, tel: and date
    // forms differ).
    bool rawValueFits(const Line &line) const;

    // The head, "group.NAME;PARAMS" without colon, for the line's value in
    // the target version: encodings and charsets left out (the writer adds
    // its own), preferences and type words in the target's form, and
    // parameters the target does not define left out; VALUE too when
    // `withoutValue` (the writer says what the value is).
    QString head(const Line &line, bool withoutValue = false) const;
    // Whether the line says its value is a URI (a 4.0 phone then needs
    // "tel:").
    static bool isUriValue(const Line &line);

    // Whether the line's value is quoted-printable.
    static bool isQuotedPrintable(const Line &line);
    // The raw value of a line: the text after its head's colon.
    static QStringView rawValue(const Line &line);
    // The raw value split at ";" outside escapes.
    static QList<QStringView> rawComponents(QStringView value);
    // The parts of a structured value (ADR, ORG) as the line holds them,
    // decoded as a reader decodes them (quoted-printable, CHARSET,
    // escapes) but with every line break kept as "\n"; in an address "\,"
    // and "\;" give ",", as in the stored parts.
    static QStringList partsWithLineBreaks(const Line &line, bool address);

private:
    VCardVersion m_target;
    QString m_stored; // shared with the caller's text: the views point into it
    std::vector<Line> m_lines;
    std::vector<bool> m_used;
};
