/*
 * Picks the Windows code page for the run and converts text to and from it. ForLocale maps a
 * locale's language and script to a page number. Current uses the number given to SetCurrent or,
 * when none is set, the system locale's. ForNumber hands out one shared page per number, created
 * on first request under a lock. Single-byte pages decode through a 256-entry table filled once at
 * construction, while double-byte pages go through Qt's converters. Encoding looks each non-ASCII
 * character up in a per-page cache guarded by its own mutex, since encode is const and pages are
 * shared.
 */
#include "core/text/AnsiCodePage.h"

#include "core/text/Windows1252.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <atomic>
#include <map>
#include <mutex>

namespace {

// The number SetCurrent chose; 0 means no choice, so Current falls back to the system locale's
// page.
std::atomic<int> g_chosen {0};

// Serbian in Cyrillic script takes the Cyrillic page; any other script, Latin or unset, takes the
// Latin one.
int latinScriptPage(QLocale::Script script, int latin, int other)
{
    return script == QLocale::CyrillicScript ? other : latin;
}

QByteArray converterName(int number)
{
    return "windows-" + QByteArray::number(number);
}

} // namespace

struct AnsiCodePage::Cache {
    std::mutex mutex;
    QHash<char32_t, QByteArray> encoded;
};

struct AnsiCodePage::StreamDecoder::State {
    QStringDecoder decoder;
};

int AnsiCodePage::ForLocale(const QLocale &locale)
{
    const QLocale::Script script = locale.script();
    switch (locale.language()) {
    case QLocale::Czech:
    case QLocale::Hungarian:
    case QLocale::Polish:
    case QLocale::Romanian:
    case QLocale::Croatian:
    case QLocale::Slovak:
    case QLocale::Slovenian:
    case QLocale::Albanian:
    case QLocale::Bosnian:
        return 1250;
    case QLocale::Serbian:
        return latinScriptPage(script, 1250, 1251);
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Macedonian:
    case QLocale::Kazakh:
    case QLocale::Kyrgyz:
    case QLocale::Tatar:
    case QLocale::Mongolian:
        return 1251;
    case QLocale::Greek:
        return 1253;
    case QLocale::Turkish:
        return 1254;
    case QLocale::Azerbaijani:
        return script == QLocale::LatinScript ? 1254 : 1252;
    case QLocale::Hebrew:
        return 1255;
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
        return 1256;
    case QLocale::Estonian:
    case QLocale::Latvian:
    case QLocale::Lithuanian:
        return 1257;
    case QLocale::Vietnamese:
        return 1258;
    case QLocale::Thai:
        return 874;
    case QLocale::Japanese:
        return 932;
    case QLocale::Korean:
        return 949;
    case QLocale::Chinese:
        // Only Traditional Han gets 950; Simplified or an unset script gets 936.
        return script == QLocale::TraditionalHanScript ? 950 : 936;
    default:
        return 1252;
    }
}

const AnsiCodePage &AnsiCodePage::Current()
{
    int number = g_chosen.load(std::memory_order_relaxed);
    // Zero means SetCurrent chose nothing. The system locale's page is worked out once, on the
    // first such call, and reused even if the system locale changes later.
    if (number == 0) {
        static const int system = ForLocale(QLocale::system());
        number = system;
    }
    return ForNumber(number);
}

void AnsiCodePage::SetCurrent(int number)
{
    g_chosen.store(number, std::memory_order_relaxed);
}

const AnsiCodePage &AnsiCodePage::ForNumber(int number)
{
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<AnsiCodePage>> pages;
    const std::lock_guard lock(mutex);
    // Indexing inserts an empty slot for a new number, filled just below. Because the map owns
    // each page through unique_ptr, the returned reference stays valid for the run.
    std::unique_ptr<AnsiCodePage> &page = pages[number];
    if (!page) {
        // A number no converter knows falls back to Windows-1252.
        const bool known = number == 1252 || QStringDecoder(converterName(number).constData()).isValid();
        // An unknown number keeps its own key but holds a 1252 page, so ForNumber(9999).number()
        // is 1252.
        page = std::make_unique<AnsiCodePage>(known ? number : 1252);
    }
    return *page;
}

AnsiCodePage::AnsiCodePage(int number)
    : m_number(number), m_singleByte(number < 900 || number >= 1250), m_cache(std::make_unique<Cache>())
{
    if (!m_singleByte)
        return;
    // All 256 byte values, to be decoded one at a time into the table.
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    // 1252 bypasses Qt's converter and takes its table from Windows1252::decode, keeping that
    // decoder's round-trip rule.
    if (number == 1252) {
        const QString text = Windows1252::decode(all);
        for (int b = 0; b < 256; ++b)
            m_table[b] = text[b].unicode();
        return;
    }
    for (int b = 0; b < 256; ++b) {
        // A fresh stateless decoder per byte keeps one byte's error from being reported again for
        // the next.
        QStringDecoder decoder(converterName(number).constData(), QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(all.mid(b, 1));
        // A byte counts as undefined when the converter fails, yields other than one character,
        // yields U+FFFD, or yields 0x1A for any byte but 0x1A itself. An undefined byte stands for
        // the character of the same number, so an unmapped 0x98 becomes U+0098.
        const bool defined = !decoder.hasError() && text.size() == 1 && text[0] != QChar::ReplacementCharacter
            && (text[0].unicode() != 0x1A || b == 0x1A);
        m_table[b] = defined ? text[0].unicode() : char16_t(b);
    }
}

AnsiCodePage::~AnsiCodePage() = default;

QString AnsiCodePage::name() const
{
    return QStringLiteral("Windows-%1").arg(m_number);
}

QString AnsiCodePage::decode(const QByteArray &bytes) const
{
    // A double-byte page has no table, so the whole buffer goes through a fresh converter in one
    // call. The single-byte path below reuses StreamDecoder's table loop.
    if (!m_singleByte) {
        QStringDecoder decoder(converterName(m_number).constData(), QStringConverter::Flag::Stateless);
        return decoder.decode(bytes);
    }
    std::u16string text;
    StreamDecoder decoder(*this);
    decoder.decode(bytes.constData(), bytes.size(), text);
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

QByteArray AnsiCodePage::encode(const QString &text) const
{
    QByteArray out;
    // One byte per code unit is exact for single-byte pages; a double-byte page may grow past it.
    out.reserve(text.size());
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        // ASCII bypasses the cached lookup and its lock and is written unchanged.
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        // A valid surrogate pair is two code units, hence two '?' and the extra step past the low
        // half. A lone surrogate goes on to encodeChar, which yields one '?'.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            // Beyond the Basic Plane: none of the code pages holds such a
            // character.
            out.append("??", 2);
            ++i;
            continue;
        }
        out.append(encodeChar(u));
    }
    return out;
}

// One character in the code page, "?" when it is not there. A character
// counts as held only when its bytes decode to it again, so a converter's
// substitute or best-fit byte is never written.
QByteArray AnsiCodePage::encodeChar(char32_t cp) const
{
    // The lock is held through the lookup and the conversion, so concurrent encodes of the same
    // character convert it only once.
    const std::lock_guard lock(m_cache->mutex);
    const auto found = m_cache->encoded.constFind(cp);
    if (found != m_cache->encoded.constEnd())
        return found.value();
    QByteArray bytes("?");
    if (m_singleByte) {
        // Only bytes 0x80 and up are searched, since ASCII never reaches here. The first matching
        // byte wins.
        for (int b = 0x80; b < 256; ++b) {
            if (m_table[b] == cp) {
                bytes = QByteArray(1, char(b));
                break;
            }
        }
    } else if (!QChar::isSurrogate(cp)) {
        // Surrogate halves were excluded above because they cannot be encoded alone. Fresh
        // stateless converters are made for each character not yet cached.
        const QString one {QChar(char16_t(cp))};
        QStringEncoder encoder(converterName(m_number).constData(), QStringConverter::Flag::Stateless);
        const QByteArray candidate = encoder.encode(one);
        QStringDecoder decoder(converterName(m_number).constData(), QStringConverter::Flag::Stateless);
        const QString back = decoder.decode(candidate);
        if (!encoder.hasError() && !decoder.hasError() && back == one)
            bytes = candidate;
    }
    // Misses are cached as "?" too, so a character the page lacks is converted only once per page.
    m_cache->encoded.insert(cp, bytes);
    return bytes;
}

AnsiCodePage::StreamDecoder::StreamDecoder(const AnsiCodePage &page) : m_page(page)
{
    // Only double-byte pages need a stateful decoder. It keeps a lead byte from one piece until
    // its trail byte arrives in the next.
    if (!page.m_singleByte)
        m_state = std::make_unique<State>(State {QStringDecoder(converterName(page.m_number).constData())});
}

AnsiCodePage::StreamDecoder::~StreamDecoder() = default;

void AnsiCodePage::StreamDecoder::decode(const char *bytes, qsizetype n, std::u16string &out)
{
    // QStringDecoder carries a split character over between calls.
    if (m_state) {
        const QString text = m_state->decoder.decode(QByteArrayView(bytes, n));
        out.append(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
        return;
    }
    // Single-byte: the output grows by exactly n, one table lookup per byte.
    const size_t base = out.size();
    out.resize(base + size_t(n));
    char16_t *dst = out.data() + base;
    for (qsizetype i = 0; i < n; ++i)
        *dst++ = m_page.m_table[static_cast<unsigned char>(bytes[i])];
}
