#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// An INI file held in memory and written back whole: UTF-8 with a byte-order
// mark, lines ending in CR LF. Section and key names are matched without
// regard to case; values are kept exactly as written.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(QString path) : m_path(std::move(path)) { }

    // Reads the file. A missing file is an empty INI. Returns false with
    // error() set when the file exists but cannot be read or is not valid
    // UTF-8; the contents are then empty.
    bool load();
    // Writes the whole file. Returns false with error() set on failure.
    bool save();

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    bool hasKey(const QString &section, const QString &key) const;
    // Sets a value in memory; call save() to write it.
    void writeString(const QString &section, const QString &key, const QString &value);

    const QString &path() const { return m_path; }
    const QString &error() const { return m_error; }
    QByteArray serialize() const;

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };

    void parse(const QString &text);
    const Section *findSection(const QString &name) const;
    Section &sectionFor(const QString &name);

    QString m_path;
    QString m_error;
    std::vector<Section> m_sections;
};
