/*
 * Offers a fixed set of unit texts, each entered as enabled before applySavedFlags() runs, and
 * gives the caption.
 */
#include "ConfigurableListUnitOfMeasure.h"

ConfigurableListUnitOfMeasure::ConfigurableListUnitOfMeasure(const QString &folder_)
    : AConfigurableList(folder_, QStringLiteral("UnitOfMeasure.xml"), false)
{
    // Other code keys on these exact texts; they are never renamed.
    static const char *const defaults[] = {
        "szt.", "mb", "kpl.", "kg", "litr", "tona",
    };
    for (const char *text : defaults)
        entries.append(Entry{QString::fromUtf8(text), true});
    // Must stay after the loop: before it, none of the default entries exist yet.
    applySavedFlags();
}

ConfigurableListUnitOfMeasure::~ConfigurableListUnitOfMeasure() = default;

QString ConfigurableListUnitOfMeasure::getCaption()
{
    return QStringLiteral("Konfiguracja jednostek miary");
}
