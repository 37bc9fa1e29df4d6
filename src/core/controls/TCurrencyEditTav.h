#pragma once

#include "TEditTav.h"

// An amount field: whatever was typed is written as an amount with two
// decimals when the field is left (or Enter is pressed).
class TCurrencyEditTav : public TEditTav
{
    Q_OBJECT

public:
    explicit TCurrencyEditTav(QWidget *parent = nullptr);

    void DoExit() override;
};
