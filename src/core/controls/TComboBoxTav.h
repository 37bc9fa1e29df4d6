#pragma once

#include "TavComboBox.h"

// The pick list of the windows (payment forms, VAT rates, currencies ...).
class TComboBoxTav : public TavComboBox
{
    Q_OBJECT

public:
    explicit TComboBoxTav(QWidget *parent = nullptr);
};
