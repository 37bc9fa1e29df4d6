#pragma once

#include "AConfigurableList.h"

// The units of measure offered for items and wares; a picked text becomes the unit unchanged.
class ConfigurableListUnitOfMeasure : public AConfigurableList
{
public:
    // folder: the settings folder, ending with "/".
    explicit ConfigurableListUnitOfMeasure(const QString &folder);
    ~ConfigurableListUnitOfMeasure() override;

    QString getCaption() override;
};
