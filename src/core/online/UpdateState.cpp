/*
 * Reads and writes the update check's INI store, saving after every single write and keeping the
 * last failure text in m_error.
 */
#include "core/online/UpdateState.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString UpdateState::DefaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("QUORBIT/Cardwright/UpdateState.ini"));
}

bool UpdateState::open(const QString &path)
{
    m_error.clear();
    // The IniFile is replaced before any failure return, so a failed open keeps no earlier values
    // and every read gives its default.
    m_ini = IniFile(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        m_error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    if (!m_ini.load()) {
        m_error = m_ini.error();
        return false;
    }
    return true;
}

int UpdateState::HowMany() const
{
    const int value = number(kHowMany, 0);
    return value < 0 ? 0 : value;
}

int UpdateState::number(const QString &name, int defaultValue) const
{
    bool ok = false;
    // Surrounding blanks are ignored: " 7 " reads as 7, while "7x" or an empty value gives the
    // default.
    const int value = text(name).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool UpdateState::write(const QString &name, const QString &value)
{
    m_ini.writeString(kSection, name, value);
    if (!m_ini.save()) {
        m_error = m_ini.error();
        return false;
    }
    return true;
}
