/*
 * Reads the version record embedded in a 64-bit ELF executable. readVersionRecord() maps the file,
 * and elfSection() walks the section headers to find the record's section. The record is then
 * split into a fixed binary version and a list of named texts, which assignField() sorts into
 * TEXEVersionData. A failed check throws VersionInfoError with the path and reason through fail(),
 * and each public function reads the file anew.
 */
#include "core/app/VersionInfo.h"

#include <QFile>

#include <cstring>
#include <elf.h>

namespace {

constexpr char kSectionName[] = ".cwversion";
constexpr char kMagic[4] = {'C', 'W', 'V', 'R'};
// Four magic bytes followed by four 16-bit version numbers: 12 bytes.
constexpr qsizetype kHeaderSize = 4 + 4 * 2;

[[noreturn]] void fail(const QString &path, const char *why)
{
    throw VersionInfoError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(why)).toStdString());
}

template <typename T> bool readAt(const QByteArray &file, quint64 offset, T &out)
{
    // The second test subtracts only after the first has shown offset fits, so a huge offset
    // cannot overflow. memcpy avoids reading a misaligned structure in place.
    if (offset > quint64(file.size()) || quint64(file.size()) - offset < sizeof(T))
        return false;
    std::memcpy(&out, file.constData() + offset, sizeof(T));
    return true;
}

// Finds the named section in a 64-bit ELF image and returns its bytes.
QByteArray elfSection(const QByteArray &file, const QString &path)
{
    Elf64_Ehdr eh;
    if (!readAt(file, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
        fail(path, "not a 64-bit ELF executable");
    // The table is indexed with sizeof(Elf64_Shdr) below, so a different entry size cannot be read
    // correctly. The name table's index must lie inside the table.
    if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum)
        fail(path, "malformed section table");

    Elf64_Shdr names;
    if (!readAt(file, eh.e_shoff + quint64(eh.e_shstrndx) * sizeof(Elf64_Shdr), names))
        fail(path, "malformed section table");

    for (quint16 i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh;
        if (!readAt(file, eh.e_shoff + quint64(i) * sizeof(Elf64_Shdr), sh))
            fail(path, "malformed section table");
        const quint64 nameAt = names.sh_offset + sh.sh_name;
        if (nameAt >= quint64(file.size()))
            continue;
        const char *name = file.constData() + nameAt;
        const auto room = size_t(quint64(file.size()) - nameAt);
        // A name with no terminating zero before the end of the file is skipped rather than read
        // past the end.
        if (strnlen(name, room) == room || std::strcmp(name, kSectionName) != 0)
            continue;
        // SHT_NOBITS sections occupy no bytes in the file, so their offset and size point at
        // nothing to read.
        if (sh.sh_type == SHT_NOBITS || sh.sh_offset > quint64(file.size())
            || sh.sh_size > quint64(file.size()) - sh.sh_offset)
            fail(path, "malformed version record");
        return file.mid(qsizetype(sh.sh_offset), qsizetype(sh.sh_size));
    }
    fail(path, "the file has no version information");
}

struct VersionRecord {
    TFileVersion fileVersion {};
    TEXEVersionData strings;
};

void assignField(TEXEVersionData &d, const QByteArray &name, const QString &value)
{
    // fields and names are parallel arrays: each index of one matches the same index of the other,
    // so a new field must go into both at the same place. Names not listed are ignored.
    QString TEXEVersionData::*const fields[] = {
        &TEXEVersionData::CompanyName,
        &TEXEVersionData::FileDescription,
        &TEXEVersionData::FileVersion,
        &TEXEVersionData::InternalName,
        &TEXEVersionData::LegalCopyright,
        &TEXEVersionData::LegalTrademarks,
        &TEXEVersionData::OriginalFileName,
        &TEXEVersionData::ProductName,
        &TEXEVersionData::ProductVersion,
        &TEXEVersionData::Comments,
        &TEXEVersionData::PrivateBuild,
        &TEXEVersionData::SpecialBuild,
    };
    static const char *const names[] = {
        "CompanyName",
        "FileDescription",
        "FileVersion",
        "InternalName",
        "LegalCopyright",
        "LegalTrademarks",
        "OriginalFileName",
        "ProductName",
        "ProductVersion",
        "Comments",
        "PrivateBuild",
        "SpecialBuild",
    };
    for (size_t i = 0; i < std::size(names); ++i) {
        if (name == names[i]) {
            d.*fields[i] = value;
            return;
        }
    }
}

VersionRecord readVersionRecord(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(path, f.errorString().toUtf8().constData());
    // Mapping avoids copying a large executable; only the headers and the
    // one section are touched.
    const qint64 size = f.size();
    uchar *map = f.map(0, size);
    if (!map)
        fail(path, "cannot map the file");
    // fromRawData wraps the mapped bytes without copying them.
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char *>(map), size);
    const QByteArray section = elfSection(file, path);

    if (section.size() < kHeaderSize || std::memcmp(section.constData(), kMagic, 4) != 0)
        fail(path, "malformed version record");
    VersionRecord record;
    // The four 16-bit numbers are copied in the byte order of the running machine.
    std::memcpy(record.fileVersion.data(), section.constData() + 4, 8);

    // Pairs of zero-terminated name and UTF-8 value follow the header. From pos 12,
    // "Comments\0x\0" ends the name at 20 and the value at 22, so pos becomes 23. An empty name or
    // a missing terminator ends the list.
    qsizetype pos = kHeaderSize;
    while (pos < section.size()) {
        const qsizetype nameEnd = section.indexOf('\0', pos);
        if (nameEnd < 0 || nameEnd == pos)
            break;
        const qsizetype valueEnd = section.indexOf('\0', nameEnd + 1);
        if (valueEnd < 0)
            break;
        assignField(record.strings, section.mid(pos, nameEnd - pos),
            QString::fromUtf8(section.mid(nameEnd + 1, valueEnd - nameEnd - 1)));
        pos = valueEnd + 1;
    }
    return record;
}

} // namespace

TEXEVersionData GetEXEVersionData(const QString &path)
{
    return readVersionRecord(path).strings;
}

TFileVersion GetEXEFileVersion(const QString &path)
{
    return readVersionRecord(path).fileVersion;
}
