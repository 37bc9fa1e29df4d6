#pragma once

#include "AConfigurableList.h"

// The payment forms offered on the issue tab. The e-invoice export and the foreign-language
// printouts read the chosen text, so the defaults keep their exact wording.
class ConfigurableListPaymentForm : public AConfigurableList
{
public:
    // folder: the settings folder, ending with "/".
    explicit ConfigurableListPaymentForm(const QString &folder);
    ~ConfigurableListPaymentForm() override;

    QString getCaption() override;
};
