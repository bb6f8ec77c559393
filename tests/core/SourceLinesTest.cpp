/*
 * Tests source lines, the record a contact keeps of the vCard lines it was imported from, so an
 * export can give back each line's group, parameters and structured value. Imported wraps a fresh
 * workspace that imports one file and can export it in any version and read all values back;
 * propertyLines reduces a file to unfolded property lines that can be compared. Own-version
 * exports must equal the file line for line, other versions must convert parameters, every version
 * must read back the same field values, an edit must change only its own line, the stored text
 * must parse back, and an oversized line keeps only its head.
 */
#include "core/model/InfoTypes.h"
#include "core/vcard/SourceLine.h"
#include "core/vcard/VCardWriter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixtures live under the source folder of the test data directory given at build time.
QString fixture(const char *name)
{
    return QStringLiteral(CW_TEST_DATA_DIR "/source/") + QString::fromLatin1(name);
}

// A file's property lines unfolded, the card's frame (BEGIN, END,
// VERSION, PRODID, REV) left out, in file order.
QStringList propertyLines(const QByteArray &bytes)
{
    // Removing every CR LF followed by a space or tab joins folded lines before splitting; empty
    // pieces are then dropped.
    QString text = QString::fromUtf8(bytes);
    text.remove(QRegularExpression(QStringLiteral("\r\n[ \t]")));
    QStringList out;
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // The name is the text before the first colon and first semicolon, after the last dot,
        // upper-cased, so item1.TEL;TYPE=CELL:+1 gives TEL and the group does not hide a frame
        // line.
        const QString name = line.section(u':', 0, 0).section(u';', 0, 0).section(u'.', -1).toUpper();
        if (!QStringList {"BEGIN", "END", "VERSION", "PRODID", "REV"}.contains(name))
            out.append(line);
    }
    return out;
}

// Sorting makes the comparison independent of the order an export writes lines in.
QStringList sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

VCardVersion versionOf(const QByteArray &bytes)
{
    if (bytes.contains("VERSION:2.1"))
        return VCardVersion::V21;
    // Any file that names neither 2.1 nor 4.0 is taken as 3.0.
    return bytes.contains("VERSION:4.0") ? VCardVersion::V40 : VCardVersion::V30;
}

// The constructor imports the file into a fresh workspace and loads it; each exported call reloads
// and overwrites out.vcf in the same folder, so a later Imported on that path reads the latest
// export.
struct Imported {
    testsupport::StartedWorkspace run;
    explicit Imported(const QString &path)
    {
        EXPECT_TRUE(run.ws.queueVCardFile(path).error.isEmpty()) << path.toStdString();
        run.ws.importVCardFiles();
        run.ws.LoadNow();
    }
    QByteArray exported(VCardVersion version, bool qp = false)
    {
        run.ws.LoadNow();
        const QString path = run.folder.file(QStringLiteral("out.vcf"));
        EXPECT_TRUE(run.ws.saveFile(VCardWriter(version, qp), path).written);
        return testsupport::readFile(path);
    }
    // Reads every info type of one contact, the first by default, from the active book.
    ContactValues values(int contactNo = 1)
    {
        ContactValues v;
        for (int i = 0; i < InfoTypes::kCount; ++i)
            v[i] = run.ws.GetContactValue(run.ws.book().activeBookNo(), contactNo, InfoTypes::all()[size_t(i)]);
        return v;
    }
};

// The same five fixture files drive the own-version test and the every-version test.
const char *const kFixtures[] = {"apple30.vcf", "android30.vcf", "kde40.vcf", "outlook21.vcf", "structure30.vcf"};

} // namespace

// Cards as phones, address books and mail programs write them come back,
// exported in their own version, line for line: every group bond, every
// parameter and every structured value as the file had it.
TEST(SourceLines, OwnVersionExportIsTheFile)
{
    for (const char *name : kFixtures) {
        SCOPED_TRACE(name);
        const QByteArray source = testsupport::readFile(fixture(name));
        Imported imported(fixture(name));
        const QByteArray out = imported.exported(versionOf(source));
        EXPECT_EQ(sorted(propertyLines(out)), sorted(propertyLines(source))) << out.toStdString();
    }
}

// In another version the same lines carry their group and parameters in
// that version's syntax; nothing is invented, and what the version cannot
// carry is left out of that export only.
TEST(SourceLines, OtherVersionsConvertParameters)
{
    // Each case names a fixture, a target version and one unfolded line that export must contain;
    // other lines of that export are not checked.
    const struct {
        const char *file;
        VCardVersion version;
        const char *line;
    } cases[] = {
        {"apple30.vcf", VCardVersion::V40, "item1.TEL:+49 170 9998877"},
        {"apple30.vcf", VCardVersion::V40, "TEL;TYPE=CELL;TYPE=VOICE;PREF=1:+49 170 1112233"},
        {"apple30.vcf", VCardVersion::V40, "item2.EMAIL;TYPE=INTERNET;PREF=1:anna@example.de"},
        {"apple30.vcf", VCardVersion::V21, "TEL;CELL;VOICE;PREF:+49 170 1112233"},
        {"apple30.vcf", VCardVersion::V21, "item3.URL:https://anna.example.de"},
        {"apple30.vcf", VCardVersion::V21, "item4.ADR;HOME;PREF:;;Lindenweg 3;Hamburg;;20095;Deutschland"},
        {"android30.vcf", VCardVersion::V40, "TEL;TYPE=X-Zalo:+84 90 123 4567"},
        {"android30.vcf", VCardVersion::V21, "ADR;customtype:;;12 Le Loi;Ho Chi Minh City;;700000;Vietnam"},
        {"android30.vcf", VCardVersion::V40, "EMAIL;TYPE=work:an@congty.example.vn"},
        {"kde40.vcf", VCardVersion::V30, "TEL;TYPE=voice,home,pref:+44-20-7946-0958"},
        {"kde40.vcf", VCardVersion::V30, "TEL;TYPE=cell:+44-7700-900123"},
        {"kde40.vcf", VCardVersion::V30, "EMAIL;TYPE=work,pref:sherlock@bakerstreet.example"},
        {"kde40.vcf", VCardVersion::V30, "EMAIL;LANGUAGE=en:holmes@example.org"},
        {"kde40.vcf", VCardVersion::V30, "ADR;TYPE=home:;;221B Baker Street;London;;NW1 6XE;United Kingdom"},
        {"kde40.vcf", VCardVersion::V21, "TEL;voice;home;PREF:+44-20-7946-0958"},
        {"outlook21.vcf", VCardVersion::V30, "TEL;TYPE=CELL,pref:+49 151 2345678"},
        {"outlook21.vcf", VCardVersion::V40, "TEL;TYPE=WORK;TYPE=VOICE:+49 30 1234567"},
        {"outlook21.vcf", VCardVersion::V40,
            "ADR;TYPE=WORK;LANGUAGE=de;PREF=1:;;Hauptstrasse 1;Berlin;;10115;Deutschland"},
        {"outlook21.vcf", VCardVersion::V40, "EMAIL;TYPE=INTERNET;PREF=1:karl.schmidt@firma.example"},
        {"outlook21.vcf", VCardVersion::V30, "ORG;LANGUAGE=de:Firma GmbH;Einkauf"},
        {"structure30.vcf", VCardVersion::V40, "N:Doe;John;Richter,James;Mr.;Sr."},
        {"structure30.vcf", VCardVersion::V40, "ADR;TYPE=WORK:;;Street4\\nBuilding 6\\nFloor 8;New York;;12345;USA"},
        {"structure30.vcf", VCardVersion::V40, "ADR;TYPE=HOME:;;Main St 1,Apt 2;Springfield;;54321;USA"},
        // A line break in an address part survives a change of version:
        // 2.1 holds it only quoted-printable.
        {"structure30.vcf", VCardVersion::V21,
            "ADR;WORK;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;Street4=0D=0ABuilding 6=0D=0AFloor 8;New York;;12345;USA"},
        {"outlook21.vcf", VCardVersion::V30, "ADR;TYPE=HOME:;;Gartenweg 5\\nHinterhaus;Potsdam;;14467;Deutschland"},
    };
    // Every case imports its fixture afresh, so exports of one case cannot affect the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.line);
        Imported imported(fixture(c.file));
        const QByteArray out = imported.exported(c.version);
        EXPECT_TRUE(propertyLines(out).contains(QString::fromUtf8(c.line))) << out.toStdString();
    }
}

// Written in any version and read again, a card gives the same values.
TEST(SourceLines, EveryVersionReadsBackTheSameValues)
{
    // Kept lines are KeptLines' matter (a version leaves out what it does
    // not define); here the fields count.
    const int sources = InfoTypes::kSourceLines;
    // Both indexes are skipped in the field comparison below.
    const int kept = InfoTypes::kOtherProperties;
    for (const char *name : kFixtures) {
        Imported imported(fixture(name));
        const ContactValues want = imported.values();
        // A fixture that yields no source lines would leave them untested, so this must fail for
        // it.
        EXPECT_FALSE(want[sources].isEmpty()) << name;
        for (VCardVersion version : {VCardVersion::V21, VCardVersion::V30, VCardVersion::V40}) {
            SCOPED_TRACE(std::string(name) + " version " + std::to_string(int(version)));
            const QByteArray out = imported.exported(version);
            // The export just written is imported into a second workspace, whose values are
            // compared with the first import.
            Imported again(imported.run.folder.file(QStringLiteral("out.vcf")));
            const ContactValues got = again.values();
            for (int i = 0; i < InfoTypes::kCount; ++i) {
                if (i != sources && i != kept) {
                    EXPECT_EQ(got[i], want[i]) << InfoTypes::all()[size_t(i)].toStdString() << "\n"
                                               << out.toStdString();
                }
            }
        }
    }
}

// A value edited and saved goes out on its own line's group and
// parameters; every other line of the card stays as it was.
TEST(SourceLines, EditingOneFieldChangesOnlyItsLine)
{
    // before is a line of the fixture and after the line the export must hold in its place once
    // field is set to value; fnBefore and fnAfter, when given, swap the FN line as well.
    const struct {
        const char *file;
        const char *field;
        const char *value;
        const char *before;
        const char *after;
        // A card's own FN follows its name parts: it changes with them.
        const char *fnBefore = nullptr;
        const char *fnAfter = nullptr;
    } cases[] = {
        {"apple30.vcf", "Email2", "anna@new.example", "EMAIL;type=INTERNET;type=WORK:anna.meyer@work.example",
            "EMAIL;type=INTERNET;type=WORK:anna@new.example"},
        {"apple30.vcf", "Phone2", "+49 170 0000000", "item1.TEL:+49 170 9998877", "item1.TEL:+49 170 0000000"},
        {"kde40.vcf", "Phone1", "+44-7700-900999", "TEL;VALUE=uri;TYPE=cell:tel:+44-7700-900123",
            "TEL;VALUE=uri;TYPE=cell:tel:+44-7700-900999"},
        {"structure30.vcf", "LastName", "Roe", "N:Doe;John;Richter,James;Mr.;Sr.", "N:Roe;John;Richter,James;Mr.;Sr.",
            "FN:John Doe", "FN:John Richter\\,James Roe"},
        {"structure30.vcf", "Address", ";;Main St 1,Apt 2;Shelbyville;;54321;USA",
            "ADR;TYPE=HOME:;;Main St 1,Apt 2;Springfield;;54321;USA",
            "ADR;TYPE=HOME:;;Main St 1,Apt 2;Shelbyville;;54321;USA"},
        {"structure30.vcf", "AddressWork", ";;Street4 Building 6 Floor 8;Boston;;12345;USA",
            "ADR;TYPE=WORK:;;Street4\\nBuilding 6\\nFloor 8;New York;;12345;USA",
            "ADR;TYPE=WORK:;;Street4\\nBuilding 6\\nFloor 8;Boston;;12345;USA"},
        {"outlook21.vcf", "Title", "Leiter Vertrieb", "TITLE;LANGUAGE=de:Leiter Einkauf",
            "TITLE;LANGUAGE=de:Leiter Vertrieb"},
        {"outlook21.vcf", "Address", ";;Gartenweg 5 Hinterhaus;Berlin;;14467;Deutschland",
            "ADR;HOME;ENCODING=QUOTED-PRINTABLE:;;Gartenweg 5=0D=0AHinterhaus;Potsdam;;14467;Deutschland",
            "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;Gartenweg 5=0D=0AHinterhaus;Berlin;;14467;Deutschland"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.field);
        const QByteArray source = testsupport::readFile(fixture(c.file));
        Imported imported(fixture(c.file));
        ContactValues values = imported.values();
        values.set(QString::fromLatin1(c.field), QString::fromUtf8(c.value));
        // The edit goes through the active contact, set to 1, and SaveActiveContact with the whole
        // changed set of values.
        imported.run.ws.book().setActiveContactNo(1);
        imported.run.ws.SaveActiveContact(values);
        QStringList want = propertyLines(source);
        // Asserting the before line first makes a changed fixture fail here rather than as a
        // mismatch of whole files.
        ASSERT_TRUE(want.contains(QString::fromUtf8(c.before)));
        want.replace(want.indexOf(QString::fromUtf8(c.before)), QString::fromUtf8(c.after));
        if (c.fnBefore)
            want.replace(want.indexOf(QString::fromUtf8(c.fnBefore)), QString::fromUtf8(c.fnAfter));
        // In the last case the edited 2.1 line also gains CHARSET=UTF-8, while the other lines of
        // each card stay as the file had them.
        const QByteArray out = imported.exported(versionOf(source));
        EXPECT_EQ(sorted(propertyLines(out)), sorted(want)) << out.toStdString();
    }
}

// The stored form reads back as written; a text that is none is ignored.
TEST(SourceLines, StoredFormRoundTrip)
{
    // Each entry holds a field name, a version number, a fingerprint and the line text; a quoted
    // parameter containing a colon must survive Join and Parse.
    const std::vector<SourceLine> lines = {
        {QStringLiteral("Phone1"), 40, SourceLine::Fingerprint(u"+1"), QStringLiteral("item1.TEL;TYPE=\"a:b\":+1")},
        {QStringLiteral("Name"), 21, SourceLine::Fingerprint(u"x"), QStringLiteral("N;CHARSET=UTF-8:a;b;;;")},
    };
    EXPECT_EQ(SourceLines::Parse(SourceLines::Join(lines)), lines);
    // No piece of this text parses as an entry, so the result is empty rather than partial.
    EXPECT_TRUE(SourceLines::Parse(QStringLiteral("garbage\nPhone1;99;x:TEL:1\n;;:")).empty());
    // NameFingerprint keeps part boundaries: ab with c must differ from a with bc.
    EXPECT_NE(SourceLine::NameFingerprint("ab", "c", "", "", ""), SourceLine::NameFingerprint("a", "bc", "", "", ""));
}

// Lines stored with either fingerprint form (the SHA-1 one that books
// written by earlier versions carry, the current one) find their value: an
// unchanged value comes back as its line was, a changed one on the line's
// head.
TEST(SourceLines, BothFingerprintFormsFindTheirValue)
{
    const QString phone = QStringLiteral("+49 170 9998877");
    const QString name = SourceLine::NameKey(QStringLiteral("John"), {}, QStringLiteral("Doe"), {}, {});
    const struct {
        const char *label;
        QString (*fingerprint)(QStringView);
    } forms[] = {{"legacy", &SourceLine::LegacyFingerprint}, {"current", &SourceLine::Fingerprint}};
    for (const auto &form : forms) {
        SCOPED_TRACE(form.label);
        // Only the first form, compared by function pointer, must be recognised as legacy.
        EXPECT_EQ(SourceLine::IsLegacyFingerprint(form.fingerprint(phone)), form.fingerprint == forms[0].fingerprint);
        ContactValues v;
        v.set(QStringLiteral("FirstName"), QStringLiteral("John"));
        v.set(QStringLiteral("LastName"), QStringLiteral("Doe"));
        v.set(QStringLiteral("Phone1"), phone);
        v.set(QStringLiteral("SourceLines"),
            SourceLines::Join({
                {QStringLiteral("Name"), 30, form.fingerprint(name), QStringLiteral("item2.N:Doe;John;;;")},
                {QStringLiteral("Phone1"), 30, form.fingerprint(phone),
                    QStringLiteral("item1.TEL;TYPE=CELL,VOICE,pref:+49 170 9998877")},
            }));
        const VCardWriter writer(VCardVersion::V30, false);
        // ContactEntries gives the card's lines for a display name and its values; no file is
        // written.
        QStringList entries = writer.ContactEntries(QStringLiteral("John Doe"), v);
        EXPECT_TRUE(entries.contains(QStringLiteral("item2.N:Doe;John;;;"))) << entries.join(u'|').toStdString();
        EXPECT_TRUE(entries.contains(QStringLiteral("item1.TEL;TYPE=CELL,VOICE,pref:+49 170 9998877")))
            << entries.join(u'|').toStdString();

        // With the phone changed, the stored line's group and parameters are kept and only the
        // value after the colon is new.
        v.set(QStringLiteral("Phone1"), QStringLiteral("+49 30 1234"));
        entries = writer.ContactEntries(QStringLiteral("John Doe"), v);
        EXPECT_TRUE(entries.contains(QStringLiteral("item1.TEL;TYPE=CELL,VOICE,pref:+49 30 1234")))
            << entries.join(u'|').toStdString();
    }
}

// A huge line is not kept twice: its source line holds the head alone, and
// the value goes out in the writer's own form on that head, in every
// version, while short lines of the card still come back as they were.
TEST(SourceLines, HugeLineKeepsOnlyItsHead)
{
    // Ten bytes past kLongLine make the note count as a huge line.
    const QByteArray note(SourceLine::kLongLine + 10, 'n');
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.vcf"));
    testsupport::writeFile(path,
        "BEGIN:VCARD\r\nVERSION:3.0\r\nitem1.N:Doe;John;;;\r\nFN:John Doe\r\nitem2.NOTE;LANGUAGE=de:" + note
            + "\r\nitem3.TEL;TYPE=CELL,pref:+49 170 1\r\nEND:VCARD\r\n");
    Imported imported(path);
    const ContactValues values = imported.values();
    EXPECT_EQ(values.value(QStringLiteral("Notes")), QString::fromLatin1(note));
    const QString stored = values.value(QStringLiteral("SourceLines"));
    // Under 1000 characters means the note is not stored a second time; the entry has field Notes,
    // version 30, an empty fingerprint and the line's head.
    EXPECT_LT(stored.size(), 1000);
    EXPECT_TRUE(stored.contains(QStringLiteral("Notes;30;:item2.NOTE;LANGUAGE=de:"))) << stored.toStdString();

    // The note's head comes out unchanged in every version, while the short TEL line has its
    // parameters converted to each version's syntax.
    const struct {
        VCardVersion version;
        const char *note;
        const char *phone;
    } cases[] = {
        {VCardVersion::V30, "item2.NOTE;LANGUAGE=de:", "item3.TEL;TYPE=CELL,pref:+49 170 1"},
        {VCardVersion::V40, "item2.NOTE;LANGUAGE=de:", "item3.TEL;TYPE=CELL;PREF=1:+49 170 1"},
        {VCardVersion::V21, "item2.NOTE;LANGUAGE=de:", "item3.TEL;CELL;PREF:+49 170 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.version));
        const QStringList lines = propertyLines(imported.exported(c.version));
        // Each export must write the full note on its stored head, even though the source line
        // kept no value.
        EXPECT_TRUE(lines.contains(QLatin1String(c.note) + QString::fromLatin1(note)));
        EXPECT_TRUE(lines.contains(QLatin1String("item1.N:Doe;John;;;")));
        EXPECT_TRUE(lines.contains(QLatin1String(c.phone)))
            << lines.filter(QStringLiteral("TEL")).join(u'|').toStdString();
    }
}
