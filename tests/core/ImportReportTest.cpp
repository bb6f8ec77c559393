#include "core/report/FileReport.h"
#include "core/report/ImportReportText.h"
#include "core/report/NameCounts.h"
#include "core/vcard/ReportCounter.h"
#include "core/vcard/VCardParser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QString reportData(const QString &name)
{
    return QDir(QStringLiteral(CW_TEST_DATA_DIR "/report")).filePath(name);
}

QJsonObject parseObject(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Every report field of each file of one import: a Google CSV file, a 4.0
// file with properties the contact has no field for (kept, so a card with
// only such a line is stored) and five numbers, a 2.1
// file with values replaced and a line that is no property, and a file that
// cannot be decoded at all.
TEST(ImportReport, EachFileReportsWhatWasReadKeptAndLeftOut)
{
    testsupport::StartedWorkspace run;
    Workspace &ws = run.ws;
    ws.StartImportReport();
    ASSERT_TRUE(ws.importCsvFile(reportData(QStringLiteral("google.csv"))).error.isEmpty());
    for (const char *name : {"lovelace40.vcf", "babbage21.vcf", "unreadable.vcf"})
        ws.queueVCardFile(reportData(QString::fromLatin1(name)));
    ws.importVCardFiles();

    struct Case {
        const char *file;
        const char *json;
    };
    const Case cases[] = {
        {"google.csv", R"({"file": "", "type": "csv", "encoding": "UTF-8", "fallbacks": [],
            "cardsRead": 3, "contactsStored": 2, "cardsEmpty": 1,
            "kept": {}, "leftOut": {}, "droppedNoSlot": {}, "replaced": {}, "garbageLines": 0,
            "csvHeader": "google", "skippedColumns": ["Nickname"],
            "unclosedQuoteRecords": 1, "error": null})"},
        {"lovelace40.vcf", R"({"file": "", "type": "vcard", "encoding": "UTF-8", "fallbacks": [],
            "cardsRead": 2, "contactsStored": 2, "cardsEmpty": 0,
            "kept": {"CATEGORIES": 1, "IMPP": 2, "NICKNAME": 1, "TEL": 2, "X-SOCIALPROFILE": 1},
            "leftOut": {}, "droppedNoSlot": {}, "replaced": {}, "garbageLines": 0,
            "csvHeader": null, "skippedColumns": [], "unclosedQuoteRecords": 0, "error": null})"},
        {"babbage21.vcf", R"({"file": "", "type": "vcard", "encoding": "UTF-8",
            "fallbacks": ["CHARSET=ISO-8859-1"], "cardsRead": 1, "contactsStored": 1, "cardsEmpty": 0,
            "kept": {"ADR": 1, "NOTE": 1}, "leftOut": {}, "droppedNoSlot": {},
            "replaced": {"ADR": 1, "NOTE": 1}, "garbageLines": 1,
            "csvHeader": null, "skippedColumns": [], "unclosedQuoteRecords": 0, "error": null})"},
        {"unreadable.vcf", R"({"file": "", "type": "vcard", "encoding": null, "fallbacks": [],
            "cardsRead": 0, "contactsStored": 0, "cardsEmpty": 0,
            "kept": {}, "leftOut": {}, "droppedNoSlot": {}, "replaced": {}, "garbageLines": 0,
            "csvHeader": null, "skippedColumns": [], "unclosedQuoteRecords": 0, "error": ""})"},
    };
    ASSERT_EQ(ws.ImportReport.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].file);
        const QString path = reportData(QString::fromLatin1(cases[i].file));
        QJsonObject expected = parseObject(cases[i].json);
        ASSERT_FALSE(expected.isEmpty());
        expected.insert(QStringLiteral("file"), path);
        if (expected.value(QStringLiteral("error")).isString())
            expected.insert(QStringLiteral("error"), ws.ImportReport[i].error);
        EXPECT_EQ(ws.ImportReport[i].toJson(), expected)
            << QJsonDocument(ws.ImportReport[i].toJson()).toJson().toStdString();
    }
    // The unreadable file carries the message the warning box shows.
    EXPECT_TRUE(ws.ImportReport[3].error.contains(reportData(QStringLiteral("unreadable.vcf"))))
        << ws.ImportReport[3].error.toStdString();
    EXPECT_EQ(ws.ImportedContacts(), 5);
    // The window's text names the kept lines and the contacts that hold them.
    const QString text = ImportReportText::Section(ws.ImportReport[1]);
    EXPECT_TRUE(text.contains(QLatin1String("Kept without a field:\n    CATEGORIES: 1\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Contacts that hold them: 2 (Ada Lovelace, (Unnamed))")))
        << text.toStdString();
}

// Soft-break lines of a quoted-printable value are part of it, not lines
// of their own; BEGIN, END, VERSION, PRODID and REV are never reported.
TEST(ImportReport, ContinuationAndStructuralLinesAreNotReported)
{
    std::vector<FileReport> files(1);
    files[0].lineCount = 100;
    ReportCounter counter(files);
    const LineList lines {u"BEGIN:VCARD", u"VERSION:3.0", u"PRODID:x", u"FN;ENCODING=QUOTED-PRINTABLE:J=C3=B6rg=",
        u"en", u"X-A:1", u"x-a;type=home:2", u"group.X-A:3", u"begin:vcard ", u"   ", u"END:VCARD"};
    ParseVCardLines(lines, u',', &counter);
    EXPECT_EQ(files[0].garbageLines, 0);
    EXPECT_TRUE(files[0].leftOut.isEmpty());
    EXPECT_EQ(files[0].kept.sorted(), (std::vector<NameCounts::Entry> {{QStringLiteral("X-A"), 3}}));
}

// Lines are told apart per file by the ranges the queue recorded; a file
// that added no lines holds none.
TEST(ImportReport, LinesCountInTheFileTheyCameFrom)
{
    std::vector<FileReport> files(3);
    files[0].lineCount = 3;
    files[1].firstLine = 3; // unread: no lines
    files[2].firstLine = 3;
    files[2].lineCount = 2;
    ReportCounter counter(files);
    for (const qsizetype line : {4, 0, 2, 3, 5})
        counter.unclassified(line, u"garbage");
    EXPECT_EQ(files[0].garbageLines, 2);
    EXPECT_EQ(files[1].garbageLines, 0);
    EXPECT_EQ(files[2].garbageLines, 2);
}

} // namespace
