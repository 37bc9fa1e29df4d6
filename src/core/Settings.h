#pragma once

#include "ISettings.h"
#include "ReleaseDeleter.h"
#include "XmlParser.h"

// The settings store over one record list file: the record's type is the
// setting's name, its name the setting's text and its value the flag.
class Settings : public ISettings
{
public:
    // Loads the file at once.
    explicit Settings(const QString &path);

    void release() override;
    std::pair<bool, QString> get(const QString &name) const override;
    void set(const QString &name, bool flag, const QString &text) override;
    void save() override;
    void reload() override { load(); }
    ~Settings() override;

private:
    // A missing or damaged file leaves the store empty.
    void load();

    QString m_path;
    XmlParser::RecordList m_records;
};

// A store over the path, loaded at once. Released without saving.
ReleasePtr<ISettings> createSettings(const QString &path);
