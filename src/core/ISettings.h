#pragma once

#include <QString>

#include <utility>

// Named settings, each a flag and a text, kept in Settings.xml. Loaded once,
// changed in memory, written back by save().
class ISettings
{
public:
    virtual void release() = 0;
    // The flag and text of the first setting of that name (names match
    // character for character); false and an empty text when there is none.
    virtual std::pair<bool, QString> get(const QString &name) const = 0;
    // Changes the first setting of that name, or appends a new one.
    virtual void set(const QString &name, bool flag, const QString &text) = 0;
    // Writes the settings to the file; with no settings at all the file is left alone.
    virtual void save() = 0;
    // Reads the file again, dropping what was changed in memory (after the file was
    // replaced, by a restore from an archive).
    virtual void reload() = 0;
    virtual ~ISettings() = default;
};
