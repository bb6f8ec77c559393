/*
 * Reads and writes the keys of one INI section through an IniFile, turning missing or non-numeric
 * values into defaults. Every setter goes through write() and WriteValue(). These change the value
 * in memory and then save the whole file, unless the object was opened in memory. m_inMemory
 * starts true, so an object that was never opened saves nothing.
 */
#include "core/app/Settings.h"

#include <QFile>

#include <algorithm>

void Settings::open(const QString &path)
{
    m_inMemory = false;
    m_ini = IniFile(path);
    // Deleting a file that cannot be read means the next save writes a fresh one instead of
    // failing the same way on every start.
    if (!m_ini.load()) {
        QFile::remove(path);
        m_ini = IniFile(path);
    }
}

void Settings::openInMemory()
{
    m_inMemory = true;
    m_ini = IniFile();
}

QString Settings::Sort() const
{
    return read(QStringLiteral("Sort"), QStringLiteral("FullName"));
}

QString Settings::VCardVersion() const
{
    return read(QStringLiteral("vCardVersion"));
}

QString Settings::LanguageFile() const
{
    return read(QStringLiteral("LanguageFile"));
}

int Settings::NoteBoxPercentRaw() const
{
    return readInteger(QStringLiteral("NoteBoxPercent"), kDefaultNoteBoxPercent);
}

int Settings::NoteBoxPercent() const
{
    // A stored 95 gives 80, and a stored 5 gives 20.
    return std::clamp(NoteBoxPercentRaw(), 20, 80);
}

int Settings::BookNo() const
{
    return readInteger(QStringLiteral("BookNo"), 0);
}

QString Settings::ServerHost() const
{
    return read(QStringLiteral("ServerHost"), kDefaultServerHost);
}

QString Settings::HomePage() const
{
    return read(QStringLiteral("HomePage"), kDefaultHomePage);
}

bool Settings::SetSort(const QString &value)
{
    return write(QStringLiteral("Sort"), value);
}
bool Settings::SetVCardVersion(const QString &value)
{
    return write(QStringLiteral("vCardVersion"), value);
}
bool Settings::SetLanguageFile(const QString &value)
{
    return write(QStringLiteral("LanguageFile"), value);
}
bool Settings::SetNoteBoxPercent(int value)
{
    return write(QStringLiteral("NoteBoxPercent"), QString::number(value));
}
bool Settings::SetBookNo(int value)
{
    return write(QStringLiteral("BookNo"), QString::number(value));
}
QString Settings::DavAddress() const
{
    return read(QStringLiteral("DavAddress"));
}

QString Settings::DavUser() const
{
    return read(QStringLiteral("DavUser"));
}

bool Settings::DavPasswordRemembered() const
{
    return readInteger(QStringLiteral("DavPasswordRemembered"), 0) == 1;
}

bool Settings::SetDavAccount(const QString &address, const QString &user, bool passwordRemembered)
{
    // && stops at the first failing save, so the keys after it are then not set even in memory.
    return write(QStringLiteral("DavAddress"), address) && write(QStringLiteral("DavUser"), user)
        && write(
            QStringLiteral("DavPasswordRemembered"), passwordRemembered ? QStringLiteral("1") : QStringLiteral("0"));
}

bool Settings::SetServerHost(const QString &value)
{
    return write(QStringLiteral("ServerHost"), value);
}
bool Settings::SetHomePage(const QString &value)
{
    return write(QStringLiteral("HomePage"), value);
}

QString Settings::read(const QString &key, const QString &defaultValue) const
{
    return m_ini.readString(kSection, key, defaultValue);
}

int Settings::readInteger(const QString &key, int defaultValue) const
{
    bool ok = false;
    // The value is trimmed first, so " 45 " reads as 45. "abc" or an empty value fails toInt and
    // gives the default.
    const int value = read(key).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool Settings::write(const QString &key, const QString &value)
{
    return WriteValue(kSection, key, value);
}

bool Settings::WriteValue(const QString &section, const QString &key, const QString &value)
{
    m_ini.writeString(section, key, value);
    // Cleared after the change in memory, so error() describes only this write.
    m_error.clear();
    if (m_inMemory)
        return true;
    if (!m_ini.save()) {
        m_error = m_ini.error();
        return false;
    }
    return true;
}
