#pragma once

#include <QDate>
#include <QString>

// Typed access to one ini file. Nothing is cached: every read goes to the file
// and every write is on disk when the call returns. Reads never throw: a
// failure is logged and gives the caller's default. Writes other than setDate
// let a refused write (read-only file, no right) through as an exception.
class IIniFile
{
public:
    virtual void release() = 0;
    virtual QString getString(const QString &section, const QString &key,
                              const QString &defaultValue) = 0;
    virtual int getInt(const QString &section, const QString &key, int defaultValue) = 0;
    virtual bool getBool(const QString &section, const QString &key, bool defaultValue) = 0;
    virtual QDate getDate(const QString &section, const QString &key,
                          const QDate &defaultValue) = 0;
    virtual double getDouble(const QString &section, const QString &key,
                             double defaultValue) = 0;
    virtual void setString(const QString &section, const QString &key, const QString &value) = 0;
    virtual void setInt(const QString &section, const QString &key, int value) = 0;
    virtual void setBool(const QString &section, const QString &key, bool value) = 0;
    virtual void setDate(const QString &section, const QString &key, const QDate &value) = 0;
    virtual void setDouble(const QString &section, const QString &key, double value) = 0;
    virtual bool valueExists(const QString &section, const QString &key) = 0;
    // Removes the key from the section; a store that cannot remove keys empties the value.
    virtual void removeValue(const QString &section, const QString &key)
    {
        setString(section, key, QString());
    }
    virtual ~IIniFile() = default;
};

// The controls save and restore their state through the same store.
using IIniFiler = IIniFile;
