#pragma once

#include "core/text/AnsiCodePage.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

// The encodings a text file is read in. Ansi is the code page that follows
// the user's language (AnsiCodePage).
enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE, Utf7, Utf32LE, Utf32BE };

// "UTF-8", "UTF-16LE", ...; the code page is named by its number ("Windows-1250").
QString TextEncodingName(TextEncoding encoding);

// Bytes that are not valid in the encoding being decoded. `offset` is the
// position of the first offending byte in the whole input.
class TextDecodeError : public std::runtime_error {
public:
    TextDecodeError(TextEncoding encoding, qint64 offset);
    TextEncoding encoding() const { return m_encoding; }
    qint64 offset() const { return m_offset; }

private:
    TextEncoding m_encoding;
    qint64 m_offset;
};

// Strict UTF-8: no overlong forms, no encoded surrogates, nothing above
// U+10FFFF, no truncated sequence.
bool IsValidUtf8(QByteArrayView bytes);

// Decodes a byte stream handed over in pieces of any size: a character
// whose bytes are split between two pieces is decoded as one. Every
// decoder is strict and throws TextDecodeError instead of inventing a
// replacement character. A byte-order mark is not removed here.
class TextDecoder {
public:
    explicit TextDecoder(TextEncoding encoding) : m_encoding(encoding) { }

    TextEncoding encoding() const { return m_encoding; }

    // Appends the characters of `bytes` to `out`.
    void decode(QByteArrayView bytes, std::u16string &out);
    // The input has ended: throws when a character is left incomplete.
    void finish();

private:
    void decodeUtf8(const unsigned char *p, qsizetype n, std::u16string &out);
    void decodeUtf16(const unsigned char *p, qsizetype n, std::u16string &out);
    void decodeUtf32(const unsigned char *p, qsizetype n, std::u16string &out);
    void decodeUtf7(const unsigned char *p, qsizetype n, std::u16string &out);
    void decodeAnsi(const unsigned char *p, qsizetype n, std::u16string &out);
    void emitUtf16Unit(char16_t unit, qint64 offset, std::u16string &out);
    [[noreturn]] void fail(qint64 offset) const;

    TextEncoding m_encoding;
    std::unique_ptr<AnsiCodePage::StreamDecoder> m_ansi; // made at the first piece
    qint64 m_consumed = 0; // bytes handed over before the current piece
    // Bytes of a character that the previous piece left incomplete.
    unsigned char m_pending[4] = {};
    int m_pendingCount = 0;
    qint64 m_pendingOffset = 0;
    // UTF-16: a high surrogate waiting for its low half.
    char16_t m_highSurrogate = 0;
    // UTF-7: inside a base64 run, its bit buffer, and whether the run has
    // produced nothing yet ("+-" stands for "+").
    bool m_inBase64 = false;
    bool m_runEmpty = false;
    std::uint32_t m_bits = 0;
    int m_bitCount = 0;
};
