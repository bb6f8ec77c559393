#pragma once

#include "core/vcard/VCardProperty.h"
#include "core/vcard/VCardVersion.h"

#include <QString>

// Turns a kept line (VCardProperty's stored form) into the syntax of the
// version written:
// - 2.1: TYPE values as bare words, base64 as ENCODING=BASE64, and a value
//   with a line break, or with non-ASCII text under the quoted-printable
//   flag, in quoted-printable with CHARSET=UTF-8;
// - 3.0: as stored, base64 as ENCODING=b;
// - 4.0: as stored, base64 as a data URI.
// Base64 data is folded onto continuation lines of 76 characters. A
// property that only 4.0 knows is written into older versions all the
// same (readers skip names they do not know), except those that make a
// card of another version invalid (see Defined).
class KeptLineWriter {
public:
    KeptLineWriter(VCardVersion version, bool quotedPrintable);

    // The entry of one kept line: one content line, or several when base64
    // data is folded; no final line break. Empty for a property the
    // version does not define.
    QString Entry(VCardProperty property) const;
    // Whether a kept property may be written in `version`: KIND, MEMBER,
    // CLIENTPIDMAP and XML only in 4.0, PROFILE only in 3.0, LABEL never
    // in 4.0 (there it is the ADR parameter LABEL=).
    static bool Defined(const VCardProperty &property, VCardVersion version);

private:
    QString binaryEntry(VCardProperty &property, const QString &mediaType, const QString &data) const;
    QString textEntry(VCardProperty &property) const;

    VCardVersion m_version;
    bool m_qp;
};
