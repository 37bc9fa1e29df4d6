#pragma once

#include <ConfigurationFactory.h>
#include <IConfigurableList.h>
#include <TCheckListBoxTav.h>
#include <TempDataFolder.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <ostream>

// One entry as the check-list dialog shows it: text and check mark.
using ShownEntry = QPair<QString, bool>;

inline void PrintTo(const ShownEntry &entry, std::ostream *out)
{
    *out << "{\"" << entry.first.toStdString() << "\", " << entry.second << "}";
}

// A fresh data folder with the product's settings folder in it.
class ValueListsFixture : public ::testing::Test
{
protected:
    // Declared first: PUBLIC must point at it before the configuration exists.
    TempDataFolder data;
    ReleasePtr<IConfiguration> configuration;

    ValueListsFixture()
        : data()
        , configuration(createConfiguration(1, "2026.08", QCoreApplication::applicationFilePath()))
    {}

    QString settingsFolder() const { return configuration->getSettingsFolder(); }

    QString writeSettingsFile(const QString &name, const QByteArray &content) const
    {
        return data.writeFile(settingsFolder() + name, content);
    }

    // Every entry with its mark, as the dialog's check list shows them.
    static QList<ShownEntry> shownEntries(IConfigurableList &list)
    {
        TCheckListBoxTav box;
        list.fillCheckListBox(&box);
        QList<ShownEntry> entries;
        for (int row = 0; row < box.count(); ++row)
            entries.append({box.itemTextAt(row), box.isChecked(row)});
        return entries;
    }

    // The texts offered for picking.
    static QStringList offered(IConfigurableList &list)
    {
        QStringList strings;
        list.fillStrings(strings);
        return strings;
    }

    static QList<ShownEntry> allChecked(const QStringList &texts)
    {
        QList<ShownEntry> entries;
        for (const QString &text : texts)
            entries.append({text, true});
        return entries;
    }
};
