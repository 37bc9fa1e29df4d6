#pragma once

#include <IConfigurableList.h>
#include <ReleaseDeleter.h>

#include <QString>

class IIniFile;

// The kinds of the value lists.
enum ConfigurableListKind {
    clPaymentForm = 0,
    clPaymentDate = 1,
    clVatRate = 2,
    clUnitOfMeasure = 3,
};

// A new list of the kind over its file in the folder (the settings folder,
// ending with "/"): 0 payment forms, 1 payment terms, 2 VAT rates, 3 units of
// measure. Only the payment-term list uses the ini store. Null for any other
// kind, and for payment terms without an ini store.
ReleasePtr<IConfigurableList> createConfigurableList(int kind, const QString &folder,
                                                     IIniFile *iniFile);
