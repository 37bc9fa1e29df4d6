/*
 * Keeps named settings in memory as a record list loaded from one file. Lookups and changes work
 * on the list alone, and a change reaches the file only through save().
 */
#include "Settings.h"

Settings::Settings(const QString &path)
    : m_path(path)
{
    load();
}

Settings::~Settings() = default;

void Settings::release()
{
    delete this;
}

void Settings::load()
{
    if (!XmlParser::loadFromFile(m_path, m_records))
        m_records.clear();
}

std::pair<bool, QString> Settings::get(const QString &name) const
{
    for (const XmlParser::record &r : m_records) {
        if (r.type == name)
            return {r.value, r.name};
    }
    return {false, QString()};
}

void Settings::set(const QString &name, bool flag, const QString &text)
{
    for (XmlParser::record &r : m_records) {
        if (r.type == name) {
            r.value = flag;
            r.name = text;
            return;
        }
    }
    m_records.append(XmlParser::record{name, text, flag});
}

void Settings::save()
{
    // An empty list is not written, so after a failed load with nothing set since, the file stays
    // as it was.
    if (m_records.isEmpty())
        return;
    XmlParser::saveToFile(m_path, m_records);
}

ReleasePtr<ISettings> createSettings(const QString &path)
{
    return ReleasePtr<ISettings>(new Settings(path));
}
