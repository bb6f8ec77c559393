#include "core/vcard/KeptLineWriter.h"
#include "core/vcard/VCardProperty.h"
#include "core/vcard/VCardWriter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

struct Form {
    VCardVersion version;
    bool qp;
    const char *name;
};
constexpr Form kForms[] = {{VCardVersion::V21, false, "2.1"}, {VCardVersion::V21, true, "2.1 QP"},
    {VCardVersion::V30, false, "3.0"}, {VCardVersion::V30, true, "3.0 QP"}, {VCardVersion::V40, false, "4.0"}};

// The property names of a vCard file's lines, group removed, upper-case,
// counted; folded and soft-broken lines are read as one. The card's frame
// (BEGIN, END, VERSION, PRODID, REV) is not counted.
QMap<QString, int> propertyNames(const QByteArray &bytes)
{
    QMap<QString, int> names;
    auto decoder = QStringDecoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\r\n|\r\n|\n")));
    // Logical lines: a fold may fall inside a head, so heads are read unfolded.
    QStringList heads;
    bool softBreak = false;
    for (const QString &line : lines) {
        const bool folded = !softBreak && (line.startsWith(u' ') || line.startsWith(u'\t'));
        const bool continued = softBreak || folded;
        softBreak = line.endsWith(u'=')
            && (softBreak || line.contains(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive));
        if (folded && !heads.isEmpty() && !heads.last().contains(u':'))
            heads.last() += line.mid(1);
        else if (!continued)
            heads += line;
    }
    for (const QString &line : std::as_const(heads)) {
        if (!line.contains(u':'))
            continue;
        const QString name = VCardProperty::FromLine(line).name.toUpper();
        if (!QStringList {"BEGIN", "END", "VERSION", "PRODID", "REV"}.contains(name))
            ++names[name];
    }
    return names;
}

QByteArray exportAll(testsupport::StartedWorkspace &run, const Form &form, const QString &name)
{
    run.ws.LoadNow();
    const QString path = run.folder.file(name);
    EXPECT_TRUE(run.ws.saveFile(VCardWriter(form.version, form.qp), path).written);
    return testsupport::readFile(path);
}

void importFile(testsupport::StartedWorkspace &run, const QString &path)
{
    ASSERT_TRUE(run.ws.queueVCardFile(path).error.isEmpty()) << path.toStdString();
    run.ws.importVCardFiles();
}

QStringList fixtures()
{
    QStringList files;
    for (const char *folder : {"/kept", "/vcard", "/report"}) {
        const QDir dir(QStringLiteral(CW_TEST_DATA_DIR) + QString::fromLatin1(folder));
        for (const QString &name : dir.entryList({QStringLiteral("*.vcf")}, QDir::Files, QDir::Name)) {
            if (name != QLatin1String("unreadable.vcf"))
                files << dir.filePath(name);
        }
    }
    return files;
}

} // namespace

// Phone, mail-program and address-book files: every property line of the
// source comes back in every version, kept lines included, and a second
// import and export gives the same bytes.
TEST(KeptLines, EveryPropertyOfRealFilesSurvivesEveryVersion)
{
    const QStringList files = fixtures();
    ASSERT_GE(files.size(), 10);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QMap<QString, int> source = propertyNames(testsupport::readFile(file));
        for (const Form &form : kForms) {
            SCOPED_TRACE(form.name);
            testsupport::StartedWorkspace first;
            importFile(first, file);
            const QByteArray once = exportAll(first, form, QStringLiteral("once.vcf"));
            const QMap<QString, int> written = propertyNames(once);
            for (auto it = source.cbegin(); it != source.cend(); ++it) {
                // A property the version does not define stays out of it;
                // a 4.0 delivery label is its address's LABEL parameter.
                if (!KeptLineWriter::Defined(VCardProperty::FromLine(it.key() + u':'), form.version)) {
                    if (it.key() == QLatin1String("LABEL")) {
                        EXPECT_TRUE(once.contains(";LABEL=\"")) << once.toStdString();
                    }
                    continue;
                }
                EXPECT_GE(written.value(it.key()), it.value()) << it.key().toStdString() << " lines lost in\n"
                                                               << once.toStdString();
            }
            testsupport::StartedWorkspace second;
            importFile(second, first.folder.file(QStringLiteral("once.vcf")));
            EXPECT_EQ(exportAll(second, form, QStringLiteral("twice.vcf")).toStdString(), once.toStdString());
        }
    }
}

// What the store keeps of typical lines: groups and parameters stay,
// quoted-printable and CHARSET are decoded, bare types become TYPE values,
// base64 is marked "b" and unfolded, and later values of a one-value field
// or values that found no slot are kept too.
TEST(KeptLines, StoredForm)
{
    testsupport::StartedWorkspace run;
    importFile(run, QStringLiteral(CW_TEST_DATA_DIR "/kept/android21.vcf"));
    importFile(run, QStringLiteral(CW_TEST_DATA_DIR "/kept/outlook21.vcf"));
    importFile(run, QStringLiteral(CW_TEST_DATA_DIR "/kept/evolution30.vcf"));
    const QStringList android = KeptLines::Split(run.ws.GetContactValue(1, 1, QStringLiteral("OtherProperties")));
    EXPECT_EQ(android,
        (QStringList {"TEL;TYPE=CELL:+48 600 100 201", "TEL;TYPE=WORK;TYPE=FAX:+48 22 100 2001",
            "TEL;TYPE=PAGER:+48 22 100 2002", "EMAIL:kowalski@example.org",
            "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Janek;1;;;;;;;;;;;;;",
            "X-ANDROID-CUSTOM:vnd.android.cursor.item/relation;Anna;14;;;;;;;;;;;;;",
            "X-SIP:sip:jan@example.pl", "NOTE:Zapisane później"}));
    EXPECT_EQ(run.ws.GetContactValue(1, 1, QStringLiteral("Notes")), QStringLiteral("Pierwsza linia\r\nDruga żółw"));

    const QStringList outlook = KeptLines::Split(run.ws.GetContactValue(1, 2, QStringLiteral("OtherProperties")));
    ASSERT_GE(outlook.size(), 5);
    EXPECT_EQ(outlook[0], "TEL;TYPE=ISDN:(425) 555-0109");
    EXPECT_EQ(outlook[2], "LABEL;TYPE=WORK;TYPE=PREF:One Microsoft Way\\nRedmond, WA 98052\\nUnited States of America");
    EXPECT_TRUE(outlook[4].startsWith("X-MS-CARDPICTURE;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEAYABgAAD/2wBDAAgGBgc"))
        << outlook[4].toStdString();
    EXPECT_FALSE(outlook[4].contains(u' '));

    // FN "Joe Due" differs from the name N builds: kept and written back
    // while the name parts stay as imported.
    const QString evolution = run.ws.GetContactValue(1, 3, QStringLiteral("OtherProperties"));
    EXPECT_TRUE(evolution.contains(QLatin1String("\nURL:http://example.com/two\n"))) << evolution.toStdString();
    EXPECT_TRUE(evolution.endsWith(QLatin1String(":Joe Due"))) << evolution.toStdString();
    run.ws.LoadNow();
    const QString path = run.folder.file(QStringLiteral("out.vcf"));
    ASSERT_TRUE(run.ws.saveFile(VCardWriter(VCardVersion::V30, false), path).written);
    const QString text = QString::fromUtf8(testsupport::readFile(path));
    EXPECT_TRUE(text.contains(QLatin1String("\r\nFN:Joe Due\r\n")));
    EXPECT_FALSE(text.contains(QLatin1String("X-CARDWRIGHT")));
    run.ws.SaveContactValue(1, 3, QStringLiteral("MiddleName"), QStringLiteral("P."));
    run.ws.closeConnection();
    run.ws.LoadNow();
    ASSERT_TRUE(run.ws.saveFile(VCardWriter(VCardVersion::V30, false), path).written);
    EXPECT_TRUE(QString::fromUtf8(testsupport::readFile(path)).contains(QLatin1String("\r\nFN:Forrest P. Gump\r\n")));
}

// Each version's syntax for kept lines: bare types and quoted-printable in
// 2.1, TYPE= in 3.0, base64 as ENCODING=BASE64, ENCODING=b or a data URI.
TEST(KeptLines, WrittenInTheSyntaxOfEachVersion)
{
    ContactValues values;
    values.set("LastName", "Doe");
    values.set("OtherProperties",
        "item1.TEL;TYPE=FAX;TYPE=HOME:+1 555\nNOTE:second\\, note\\nline two\nNICKNAME:Jöe\n"
        "LOGO;ENCODING=b;TYPE=PNG:iVBORw0KGgo=\nKEY:data:application/pgp-keys;base64,AAEC\n"
        "SOUND:data:audio/x:y;base64,AAEC\nX-A;P=\"open:Jöe\nX-B;ENCODING=X-OWN:Jöe\n"
        "X-C;TYPE=\"voice,x;ENCODING=QUOTED-PRINTABLE:=41");
    const struct {
        Form form;
        QStringList lines;
    } cases[] = {
        {kForms[0],
            {"item1.TEL;FAX;HOME:+1 555", "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:second\\, note=0D=0Aline two",
                "NICKNAME;CHARSET=UTF-8:Jöe",
                "LOGO;ENCODING=BASE64;TYPE=PNG:iVBORw0KGgo=", "KEY;ENCODING=BASE64;TYPE=PGP-KEYS:AAEC",
                // A media type that is no plain type/subtype cannot become
                // a parameter: the value is written as it stands.
                "SOUND:data:audio/x:y;base64,AAEC",
                // After a quote left open, a reader would take the charset
                // as part of the parameter: it goes before the others.
                "X-A;CHARSET=UTF-8;P=\"open:Jöe",
                // A type that cannot be bare words stays as it was read:
                // split, it would give the line an encoding it never had.
                "X-C;TYPE=\"voice,x;ENCODING=QUOTED-PRINTABLE:=41"}},
        {kForms[1],
            {"NICKNAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=B6e",
                "X-A;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE;P=\"open:J=C3=B6e",
                // An encoding of the line's own is not contradicted.
                "X-B;ENCODING=X-OWN;CHARSET=UTF-8:Jöe"}},
        {kForms[2],
            {"item1.TEL;TYPE=FAX;TYPE=HOME:+1 555", "NOTE:second\\, note\\nline two", "NICKNAME:Jöe",
                "LOGO;ENCODING=b;TYPE=PNG:iVBORw0KGgo=", "KEY;ENCODING=b;TYPE=PGP-KEYS:AAEC",
                "SOUND:data:audio/x:y;base64,AAEC"}},
        {kForms[4],
            {"item1.TEL;TYPE=FAX;TYPE=HOME:+1 555",
                "LOGO:data:image/png;base64,iVBORw0KGgo=", "KEY:data:application/pgp-keys;base64,AAEC"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form.name);
        const QStringList entries = VCardWriter(c.form.version, c.form.qp).ContactEntries(QString(), values);
        for (const QString &line : c.lines)
            EXPECT_TRUE(entries.contains(line)) << line.toStdString() << " in " << entries.join(u'|').toStdString();
    }
}
