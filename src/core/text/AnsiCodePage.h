#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <memory>

// The ANSI code page: the single- or double-byte code page Windows uses for
// 8-bit text, which it derives from the system locale. Here it follows the
// language and script of QLocale::system(), so a Polish user reads and writes
// Windows-1250 where a German one gets Windows-1252.
class AnsiCodePage {
public:
    // The Windows number of the code page for a locale: 1250 for Polish,
    // 1251 for Russian, 932 for Japanese, ...; 1252 for every language the
    // table does not name and for the C locale.
    static int ForLocale(const QLocale &locale);

    // The code page of this run, decided once from QLocale::system().
    static const AnsiCodePage &Current();
    // Makes `number` the code page of this run (tests and the headless
    // mode's fixed set-ups); 0 goes back to the system locale's.
    static void SetCurrent(int number);

    static const AnsiCodePage &ForNumber(int number);

    int number() const { return m_number; }
    // "Windows-1250", ..., as messages name it.
    QString name() const;

    // Every byte decodes to a character: a byte the code page leaves
    // undefined stands for the character of the same number, as Windows
    // does for Windows-1252. A double-byte page reads an invalid sequence as
    // U+FFFD.
    QString decode(const QByteArray &bytes) const;
    // Each character the code page cannot hold becomes one "?" per UTF-16
    // code unit (the converter itself would write 0x1A or its own mark).
    QByteArray encode(const QString &text) const;

    // A decoder for text handed over in pieces: a double-byte character
    // split between two pieces is decoded as one.
    class StreamDecoder {
    public:
        explicit StreamDecoder(const AnsiCodePage &page);
        ~StreamDecoder();
        StreamDecoder(const StreamDecoder &) = delete;
        StreamDecoder &operator=(const StreamDecoder &) = delete;
        void decode(const char *bytes, qsizetype n, std::u16string &out);

    private:
        const AnsiCodePage &m_page;
        struct State;
        std::unique_ptr<State> m_state;
    };

    // A page by its number; ForNumber keeps one of each for the run.
    explicit AnsiCodePage(int number);
    ~AnsiCodePage();
    AnsiCodePage(const AnsiCodePage &) = delete;
    AnsiCodePage &operator=(const AnsiCodePage &) = delete;

private:
    QByteArray encodeChar(char32_t cp) const;

    int m_number;
    bool m_singleByte;
    char16_t m_table[256] = {}; // single-byte pages: the character of each byte
    struct Cache;
    std::unique_ptr<Cache> m_cache;
};
