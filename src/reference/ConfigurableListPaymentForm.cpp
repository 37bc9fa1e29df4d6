/*
 * Fills the list with a fixed set of payment-form texts, each entered as enabled, and then runs
 * applySavedFlags() over the filled list; beyond that it gives only the caption.
 */
#include "ConfigurableListPaymentForm.h"

ConfigurableListPaymentForm::ConfigurableListPaymentForm(const QString &folder_)
    : AConfigurableList(folder_, QStringLiteral("PaymentForm.xml"), false)
{
    // Other code keys on these exact texts; they are never renamed.
    static const char *const defaults[] = {
        "akredytywą",
        "bacs",
        "BLIK",
        "czekiem",
        "gotówką",
        "kartą kredytową",
        "kartą płatniczą",
        "kompensata",
        "przekaz pocztowy",
        "przelew online",
        "przelewem",
        "wekslem",
        "za pobraniem",
        "zapłacono gotówką",
        "zapłacono przelewem",
    };
    // The literals hold Polish letters such as those in "gotówką", so they must be read as UTF-8.
    for (const char *text : defaults)
        entries.append(Entry{QString::fromUtf8(text), true});
    applySavedFlags();
}

ConfigurableListPaymentForm::~ConfigurableListPaymentForm() = default;

QString ConfigurableListPaymentForm::getCaption()
{
    return QStringLiteral("Konfiguracja form płatności");
}
