/*
 * Holds the process-wide language state: the files the folder offers, the one that is loaded, and
 * its lines indexed by key. LoadLanguageFile starts from reset(), lists the folder, picks a file,
 * reads it and builds the index. Translate only reads that index and falls back to the key.
 * FillPlaceholders fills the "%s" slots of a text in order.
 */
#include "core/i18n/Translator.h"

#include "core/i18n/LanguageCodes.h"
#include "core/text/TextLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kLanguageSuffix = QStringLiteral(".lang.txt");

} // namespace

Translator &Translator::global()
{
    static Translator instance;
    return instance;
}

void Translator::reset()
{
    m_available.clear();
    m_loadedFile.clear();
    m_currentName.clear();
    m_lines.clear();
    m_index.clear();
}

QString Translator::LoadLanguageFile(const QString &setting, const QString &languagesFolder, int uiLanguageId)
{
    // Resetting first means every early return below leaves nothing loaded, so Translate gives
    // keys.
    reset();
    if (!QFileInfo(languagesFolder).isDir())
        return QString();
    m_available = FindLanguageFiles(languagesFolder);

    QString fileName = setting;
    const QString tablePath = QDir(languagesFolder).filePath(QStringLiteral("LanguageCodes.csv"));
    // With a blank setting, the table's file name is used only when a file of that name, case
    // ignored, is in the folder, and the folder's spelling is taken. Otherwise fileName stays
    // blank and nothing loads.
    if (setting.trimmed().isEmpty() && QFileInfo::exists(tablePath)) {
        const QString wanted = LanguageCodes::FileNameFor(tablePath, uiLanguageId);
        for (const QString &available : std::as_const(m_available)) {
            if (!wanted.isEmpty() && available.compare(wanted, Qt::CaseInsensitive) == 0) {
                fileName = available;
                break;
            }
        }
    }

    // Only a file directly inside the language folder can be chosen.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        return QString();
    const QString path = QDir(languagesFolder).filePath(fileName);
    if (!QFileInfo(path).isFile())
        return QString();

    // A name matched by "*lang.txt" but lacking ".lang.txt" gives an empty current name.
    const qsizetype suffixAt = fileName.indexOf(kLanguageSuffix);
    m_currentName = suffixAt < 0 ? QString() : fileName.left(suffixAt);
    // These are set before reading, so a file that exists but fails to read still counts as
    // loaded, with no entries.
    m_loadedFile = path;

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return f.errorString();
    // Invalid bytes become replacement characters, so every well-formed
    // entry of a damaged file still counts.
    m_lines = SplitLines(QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes));
    buildIndex();
    return QString();
}

void Translator::buildIndex()
{
    m_index.reserve(m_lines.size());
    for (const QString &line : std::as_const(m_lines)) {
        // Only "{key}text" lines count, and the key runs to the first '}'. The first line for a
        // key wins. The index is not cleared here, so this relies on reset() having run first.
        if (!line.startsWith(QLatin1Char('{')))
            continue;
        const qsizetype close = line.indexOf(QLatin1Char('}'));
        if (close < 0)
            continue;
        const QString key = line.mid(1, close - 1);
        if (!m_index.contains(key))
            m_index.insert(key, line.mid(close + 1));
    }
}

QString Translator::Translate(const QString &key) const
{
    if (m_loadedFile.isEmpty())
        return key;
    const auto it = m_index.constFind(key);
    // An empty entry falls back to the key, just as a missing one does.
    if (it == m_index.constEnd() || it->isEmpty())
        return key;
    return *it;
}

QStringList Translator::FindLanguageFiles(const QString &folder)
{
    // Hidden and system files are listed too, and the sort ignores case.
    return QDir(folder).entryList(
        {QStringLiteral("*lang.txt")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}

QString Translate(const QString &key)
{
    return Translator::global().Translate(key);
}

QString FillPlaceholders(QString text, const QStringList &values)
{
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        // The search resumes after the inserted value, so a "%s" inside a value stays: "%s of %s"
        // with "a%s" and "b" gives "a%s of b". Extra values are dropped, and extra "%s" slots stay
        // as they are.
        from = at + value.size();
    }
    return text;
}
