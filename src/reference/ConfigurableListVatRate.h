#pragma once

#include "AConfigurableList.h"

// The VAT-rate texts offered for items, wares and the default rate: percentages with a decimal
// comma and no "%", and the five word codes that count as rate 0.
class ConfigurableListVatRate : public AConfigurableList
{
public:
    // folder: the settings folder, ending with "/".
    explicit ConfigurableListVatRate(const QString &folder);
    ~ConfigurableListVatRate() override;

    QString getCaption() override;
};
