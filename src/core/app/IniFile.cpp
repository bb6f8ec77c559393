/*
 * Keeps an INI file in memory as an ordered list of sections, each an ordered list of key/value
 * entries. load() reads and checks the bytes, then parse() splits them into lines and fills the
 * sections. Lookups and writeString() match names without regard to case, and sectionFor() appends
 * a section when none matches. save() rebuilds the text through serialize() and replaces the file
 * in one step, keeping the order in which sections and keys were first seen.
 */
#include "core/app/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

// A settings file is a handful of short lines; anything this large is not
// one, and reading it whole would only waste memory.
constexpr qint64 kMaxIniSize = 16 * 1024 * 1024;

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool IniFile::load()
{
    // Cleared first, so every failing return below leaves an empty INI, and a missing file leaves
    // no stale values.
    m_sections.clear();
    m_error.clear();
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = f.errorString();
        return false;
    }
    if (f.size() > kMaxIniSize) {
        m_error = QStringLiteral("file too large");
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        m_error = f.errorString();
        return false;
    }
    // Without the ConvertInitialBom flag the decoder drops the leading byte-order mark that
    // serialize() writes, so it does not sit in front of the first "[".
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        m_error = QStringLiteral("not valid UTF-8");
        return false;
    }
    parse(text);
    return true;
}

void IniFile::parse(const QString &text)
{
    Section *current = nullptr;
    qsizetype pos = 0;
    // A line ends at CR, LF or CR LF: for "a\r\nb" the first pass takes "a", steps over both CR
    // and LF, and the second pass takes "b".
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QString line = text.mid(pos, end - pos).trimmed();
        pos = end;
        if (pos < text.size() && text[pos] == u'\r')
            ++pos;
        if (pos < text.size() && text[pos] == u'\n')
            ++pos;

        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // A repeated header reuses the earlier section, so its keys merge. current stays valid
            // because sections are only added here, where current is at once reassigned.
            current = &sectionFor(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before any header, lines without "=", and lines starting with "=" are dropped. The
        // value keeps all text after "=": "Sort = LastName" gives key "Sort" and value "
        // LastName".
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The first of several lines for one key wins, as a lookup would.
        const bool known = std::any_of(
            current->entries.begin(), current->entries.end(), [&](const Entry &e) { return sameName(e.key, key); });
        if (!known)
            current->entries.push_back({key, line.mid(eq + 1)});
    }
}

bool IniFile::save()
{
    m_error.clear();
    QSaveFile f(m_path);
    // QSaveFile writes a temporary file and replaces the target only on commit(), so a failed
    // write leaves the old file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(serialize()) < 0 || !f.commit()) {
        m_error = f.errorString();
        return false;
    }
    return true;
}

QByteArray IniFile::serialize() const
{
    QString text;
    for (const Section &s : m_sections) {
        text += u'[' + s.name + QStringLiteral("]\r\n");
        for (const Entry &e : s.entries)
            text += e.key + u'=' + e.value + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (const Section *s = findSection(section)) {
        for (const Entry &e : s->entries) {
            if (sameName(e.key, key))
                return e.value;
        }
    }
    return defaultValue;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && std::any_of(s->entries.begin(), s->entries.end(), [&](const Entry &e) { return sameName(e.key, key); });
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section &s = sectionFor(section);
    for (Entry &e : s.entries) {
        if (sameName(e.key, key)) {
            e.value = value;
            return;
        }
    }
    s.entries.push_back({key, value});
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections) {
        if (sameName(s.name, name))
            return &s;
    }
    return nullptr;
}

IniFile::Section &IniFile::sectionFor(const QString &name)
{
    for (Section &s : m_sections) {
        if (sameName(s.name, name))
            return s;
    }
    m_sections.push_back({name, {}});
    return m_sections.back();
}
