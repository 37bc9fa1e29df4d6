/*
 * Offers a fixed set of VAT-rate texts, each entered as enabled before applySavedFlags() runs, and
 * gives the caption.
 */
#include "ConfigurableListVatRate.h"

ConfigurableListVatRate::ConfigurableListVatRate(const QString &folder_)
    : AConfigurableList(folder_, QStringLiteral("VatRate.xml"), false)
{
    // Other code keys on these exact texts; they are never renamed.
    static const char *const defaults[] = {
        "0",    "4",  "4,8", "5",  "5,2", "6,5", "7",    "8",     "9",
        "13,5", "19", "20",  "23", "nd.", "np.", "np I", "np II", "zw.",
    };
    // Entries keep the array's order, and "4,8" stays text here; nothing is turned into a number.
    for (const char *text : defaults)
        entries.append(Entry{QString::fromUtf8(text), true});
    applySavedFlags();
}

ConfigurableListVatRate::~ConfigurableListVatRate() = default;

QString ConfigurableListVatRate::getCaption()
{
    return QStringLiteral("Konfiguracja stawek VAT");
}
