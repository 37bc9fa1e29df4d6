/*
 * Maps a kind number to a new value list over its file in the given folder, or to null.
 */
#include "ConfigurableListFactory.h"

#include "ConfigurableListPaymentDate.h"
#include "ConfigurableListPaymentForm.h"
#include "ConfigurableListUnitOfMeasure.h"
#include "ConfigurableListVatRate.h"

ReleasePtr<IConfigurableList> createConfigurableList(int kind, const QString &folder,
                                                     IIniFile *iniFile)
{
    switch (kind) {
    case clPaymentForm:
        return ReleasePtr<IConfigurableList>(new ConfigurableListPaymentForm(folder));
    case clPaymentDate:
        // The payment-term list writes its own day count back through the ini store later on, so
        // it is not built without one.
        if (!iniFile)
            return nullptr;
        return ReleasePtr<IConfigurableList>(new ConfigurableListPaymentDate(folder, iniFile));
    case clVatRate:
        return ReleasePtr<IConfigurableList>(new ConfigurableListVatRate(folder));
    case clUnitOfMeasure:
        return ReleasePtr<IConfigurableList>(new ConfigurableListUnitOfMeasure(folder));
    default:
        return nullptr;
    }
}
