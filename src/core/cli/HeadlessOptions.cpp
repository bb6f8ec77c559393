/*
 * Turns the words after the program name into a HeadlessOptions, checking each option in turn and
 * stopping at the first problem with an English reason. It also maps --format names and output
 * extensions to formats, spots a headless request without a full parse, and builds the usage text
 * that both modes print. Parse returns either filled options with an empty error, or no options
 * with the reason.
 */
#include "core/cli/HeadlessOptions.h"

#include "core/cli/FileExtension.h"

#include <QCommandLineParser>

#include <utility>

namespace {

// The option names without their dashes; Parse registers and looks up each option through the same
// constant, so the two spellings cannot drift apart.
const QString kExport = QStringLiteral("export");
const QString kFormat = QStringLiteral("format");
const QString kQuotedPrintable = QStringLiteral("quoted-printable");
const QString kSort = QStringLiteral("sort");
const QString kLetter = QStringLiteral("letter");
const QString kSearch = QStringLiteral("search");
const QString kSearchAll = QStringLiteral("search-all");
const QString kGroup = QStringLiteral("group");
const QString kSeparator = QStringLiteral("separator");
const QString kReport = QStringLiteral("report");
const QString kMergeDuplicates = QStringLiteral("merge-duplicates");
const QString kUpload = QStringLiteral("upload");
const QString kPasswordFile = QStringLiteral("password-file");

// A failed parse: no options, and the text as the reason.
ParsedHeadlessOptions failure(const QString &text)
{
    return {std::nullopt, text};
}

// The diagnostics of the command line itself are English, like its usage
// text and the option parser's own messages; the texts the window shares
// go through Translate().
QString withValue(QString text, const QString &value)
{
    // Every "%s" is replaced by the value. For example, "Unknown format: %s" with "pdf" gives
    // "Unknown format: pdf". Unlike QString::arg, a value that holds "%1" is left as it stands.
    return text.replace(QLatin1String("%s"), value);
}

} // namespace

std::optional<HeadlessFormat> HeadlessOptions::FormatNamed(const QString &name)
{
    // A linear scan over nine names, ignoring letter case, so "VCF30" gives Vcf30. No name maps to
    // VcfDetected; only a .vcf extension picks that.
    static const std::pair<QLatin1StringView, HeadlessFormat> names[] = {
        {QLatin1StringView("vcf21"), HeadlessFormat::Vcf21},
        {QLatin1StringView("vcf30"), HeadlessFormat::Vcf30},
        {QLatin1StringView("vcf40"), HeadlessFormat::Vcf40},
        {QLatin1StringView("csv"), HeadlessFormat::Csv},
        {QLatin1StringView("excel"), HeadlessFormat::Excel},
        {QLatin1StringView("google"), HeadlessFormat::Google},
        {QLatin1StringView("outlook"), HeadlessFormat::Outlook},
        {QLatin1StringView("yahoo"), HeadlessFormat::Yahoo},
        {QLatin1StringView("json"), HeadlessFormat::Json},
    };
    for (const auto &[text, format] : names) {
        if (name.compare(text, Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}

std::optional<HeadlessFormat> HeadlessOptions::FormatForOutput(const QString &output)
{
    // Only three extensions name a format. A .vcf maps to VcfDetected rather than a fixed version,
    // so the written version follows the inputs. For example, "out.txt" gives none, and Parse then
    // asks for --format.
    const QString ext = FileExtension::LowerCaseExtension(output);
    if (ext == QLatin1String("csv"))
        return HeadlessFormat::Csv;
    if (ext == QLatin1String("json"))
        return HeadlessFormat::Json;
    if (ext == QLatin1String("vcf"))
        return HeadlessFormat::VcfDetected;
    return std::nullopt;
}

bool HeadlessOptions::Requested(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        if (a == QLatin1String("--"))
            return false;
        if (a == QLatin1String("--export") || a.startsWith(QLatin1String("--export=")) || a == QLatin1String("--upload")
            || a.startsWith(QLatin1String("--upload=")))
            return true;
    }
    return false;
}

ParsedHeadlessOptions HeadlessOptions::Parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    // A single-dash word is split into one-letter options, so "-export" is not taken for --export.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // Options after an input still count as options. For example, "a.vcf --export out.csv" parses
    // the same as the other order.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // Each of these options takes a value shown under its own name. No description is given,
    // because the help text comes from Usage().
    const auto valued = [&](const QString &name) { parser.addOption(QCommandLineOption(name, QString(), name)); };
    valued(kExport);
    valued(kFormat);
    valued(kSort);
    valued(kLetter);
    valued(kSearch);
    valued(kSearchAll);
    valued(kGroup);
    valued(kSeparator);
    valued(kReport);
    valued(kUpload);
    valued(kPasswordFile);
    // These two options are flags and take no value.
    parser.addOption(QCommandLineOption(kQuotedPrintable));
    parser.addOption(QCommandLineOption(kMergeDuplicates));

    // The parser wants the program name first.
    if (!parser.parse(QStringList {QStringLiteral("cardwright")} + arguments))
        return failure(parser.errorText());

    HeadlessOptions o;
    // value() is empty both when the option is absent and when it was given empty; isSet() below
    // tells the two apart.
    o.output = parser.value(kExport);
    o.upload = parser.value(kUpload);
    // This catches "--upload=" with nothing after it, which would otherwise look like no upload at
    // all.
    if (parser.isSet(kUpload) && o.upload.isEmpty())
        return failure(QStringLiteral("No address book given to --upload."));
    if (o.output.isEmpty() && (parser.isSet(kExport) || o.upload.isEmpty()))
        return failure(QStringLiteral("No output file given to --export."));
    o.passwordFile = parser.value(kPasswordFile);
    if (parser.isSet(kPasswordFile) && o.passwordFile.isEmpty())
        return failure(QStringLiteral("No file given to --password-file."));

    // With only an upload, format keeps its default. Otherwise --format, when given, wins over the
    // extension, which is looked at only when --format is absent.
    if (o.output.isEmpty()) {
        // Only an upload: no file format to choose.
    } else if (parser.isSet(kFormat)) {
        const auto format = FormatNamed(parser.value(kFormat));
        if (!format)
            return failure(withValue(QStringLiteral("Unknown format: %s"), parser.value(kFormat)));
        o.format = *format;
    } else {
        // For example, "out.txt" without --format fails here, while "out.txt --format csv" passes
        // above.
        const auto format = FormatForOutput(o.output);
        if (!format)
            return failure(withValue(QStringLiteral("The output file %s names no format: use --format."), o.output));
        o.format = *format;
    }

    o.quotedPrintable = parser.isSet(kQuotedPrintable);
    o.mergeDuplicates = parser.isSet(kMergeDuplicates);

    // Only the exact words "last" and "first" are accepted, in lower case. "first" leaves
    // sortByLastName at its default of false.
    if (parser.isSet(kSort)) {
        const QString sort = parser.value(kSort);
        if (sort == QLatin1String("last"))
            o.sortByLastName = true;
        else if (sort != QLatin1String("first"))
            return failure(withValue(QStringLiteral("Unknown sort order: %s"), sort));
    }

    if (parser.isSet(kLetter)) {
        // The value is upper-cased before the check and stored that way, so "m" becomes "M". "#"
        // passes, while "AB" and accented letters fail the single A–Z test.
        const QString letter = parser.value(kLetter).toUpper();
        const bool valid
            = letter == QLatin1String("#") || (letter.size() == 1 && letter[0] >= u'A' && letter[0] <= u'Z');
        if (!valid)
            return failure(
                withValue(QStringLiteral("The letter must be one of A to Z or #: %s"), parser.value(kLetter)));
        o.letter = letter;
    }

    // Both options given is an error even if one of them is empty, since isSet() alone decides.
    if (parser.isSet(kSearch) && parser.isSet(kSearchAll))
        return failure(QStringLiteral("Give either --search or --search-all, not both."));
    o.searchAllFields = parser.isSet(kSearchAll);
    // The text comes from whichever of the two was given; with neither, search is empty.
    o.search = parser.value(o.searchAllFields ? kSearchAll : kSearch);
    o.group = parser.value(kGroup);

    if (parser.isSet(kSeparator)) {
        const QString separator = parser.value(kSeparator);
        // size() counts UTF-16 units. A tab passes as one unit, but a character outside the Basic
        // Multilingual Plane takes two and is rejected.
        if (separator.size() != 1)
            return failure(withValue(QStringLiteral("The separator must be one character: %s"), separator));
        o.separator = separator[0];
    }

    o.report = parser.value(kReport);
    // As with --upload and --password-file, an explicit empty value is an error, while leaving the
    // option out means no report.
    if (parser.isSet(kReport) && o.report.isEmpty())
        return failure(QStringLiteral("No report file given to --report."));

    // Positional words become the inputs in the order given; at least one is required, even for an
    // upload-only run.
    o.inputs = parser.positionalArguments();
    if (o.inputs.isEmpty())
        return failure(QStringLiteral("No input file given."));
    // Success carries an empty error text, which ParsedHeadlessOptions relies on.
    return {std::move(o), QString()};
}

QString HeadlessOptions::UsageError(const QString &error)
{
    // For example, "Unknown sort order: up" prints as "cardwright: Unknown sort order: up", a
    // blank line, then the usage.
    return QStringLiteral("cardwright: ") + error + QStringLiteral("\n\n") + Usage();
}

QString HeadlessOptions::Usage()
{
    // The options are written out here by hand, so an option added in Parse needs its own line
    // here too.
    return QStringLiteral("Usage: cardwright [FILE.vcf|FILE.csv]...\n"
                          "       cardwright --export OUTPUT [--format FORMAT] [--quoted-printable]\n"
                          "                  [--sort first|last] [--letter L]\n"
                          "                  [--search TEXT | --search-all TEXT] [--group NAME]\n"
                          "                  [--separator C] [--report FILE] [--merge-duplicates]\n"
                          "                  [--upload URL] [--password-file FILE] INPUT...\n"
                          "       cardwright --upload URL [--password-file FILE] [options] INPUT...\n"
                          "       cardwright --version | --help\n"
                          "\n"
                          "Without --export the window opens and imports the files given.\n"
                          "\n"
                          "With --export the INPUT files (.csv, then .vcf) are imported into a\n"
                          "scratch database and the listed contacts are written to OUTPUT\n"
                          "(\"-\" for standard output), without a window.\n"
                          "  --format FORMAT     vcf21, vcf30, vcf40, csv, excel, google, outlook,\n"
                          "                      yahoo or json; by default from OUTPUT's extension:\n"
                          "                      .csv, .json, or .vcf in the version of the inputs\n"
                          "  --quoted-printable  quoted-printable values for vCard 2.1 and 3.0\n"
                          "  --sort first|last   list order, by first name (default) or last name\n"
                          "  --letter L          only names starting with L (A to Z, or # for digits)\n"
                          "  --search TEXT       only names containing TEXT\n"
                          "  --search-all TEXT   only contacts with a value containing TEXT (names,\n"
                          "                      organization, e-mail, address, notes, kept lines,\n"
                          "                      ...), case and accents ignored; phone numbers by\n"
                          "                      their digits\n"
                          "  --group NAME        only the contacts of the group NAME (any case)\n"
                          "  --separator C       CSV separator (default: the locale's list separator)\n"
                          "  --report FILE       write a JSON report of what each input gave and\n"
                          "                      left out to FILE\n"
                          "  --merge-duplicates  before the export, merge every group of contacts that\n"
                          "                      share a name, e-mail address or phone number and\n"
                          "                      whose other fields agree; one line per merged group\n"
                          "                      and the number of groups left for review go to\n"
                          "                      standard error\n"
                          "  --upload URL        also write the listed contacts to the CardDAV address\n"
                          "                      book at URL, by UID: replaced where the server has\n"
                          "                      the UID (If-Match), created where not; nothing is\n"
                          "                      deleted. Prints the counts of created, updated,\n"
                          "                      unchanged and failed contacts\n"
                          "  --password-file FILE  the server password is the first line of FILE;\n"
                          "                      the user name comes from the URL\n"
                          "                      (https://user@host/...), never a password\n"
                          "\n"
                          "An INPUT that is an http(s) URL is a CardDAV address book: a collection\n"
                          "URL, or a server URL where exactly one address book is found. Its cards\n"
                          "are imported like a file's. Plain http is used only for loopback\n"
                          "addresses (127.0.0.1, ::1, localhost); certificates are always checked.\n"
                          "\n"
                          "  --version           print the product name and version\n"
                          "  -h, --help          print this help\n"
                          "\n"
                          "Exit status of --export: 0 written, 1 not written, 2 usage error. When no\n"
                          "INPUT could be read nothing is written (an earlier OUTPUT stays as it was)\n"
                          "and the status is 1. Without --export: 1 when no display can be opened,\n"
                          "2 for an unknown option.\n");
}
