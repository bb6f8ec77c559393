#pragma once

#include "core/model/ContactValues.h"

#include <QString>
#include <QStringView>

#include <functional>

// One file format of the export: the text before the first contact, the
// text of each contact, and how that text becomes bytes. Every line a
// format appends ends in CR LF.
class ExportFormat {
public:
    enum class Encoding {
        Utf8, // no byte-order mark
        Utf8Bom, // EF BB BF
        Utf16LeBom, // FF FE
        Ansi, // the ANSI code page, no mark; an unmappable character becomes "?"
    };

    virtual ~ExportFormat() = default;

    virtual Encoding encoding() const = 0;
    virtual void AppendHeader(QString &out) const { Q_UNUSED(out); }
    // fullName is the list's display name of the contact.
    virtual void AppendContact(QString &out, const QString &fullName, const ContactValues &values) const = 0;

    // Takes one entry too large to copy into `out`: everything in `out`
    // is handed on first, then the entry (head and tail as one line)
    // with its line end. False when writing failed.
    using Spill = std::function<bool(QString &out, QStringView head, QStringView tail)>;
    // The same, with huge entries handed to `spill` rather than appended;
    // formats without huge entries append as above.
    virtual void AppendContact(
        QString &out, const QString &fullName, const ContactValues &values, const Spill &spill) const
    {
        Q_UNUSED(spill);
        AppendContact(out, fullName, values);
    }
};
