#pragma once

#include "TEditTav.h"

// An amount field: what was typed is written as an amount with two decimals when the
// field is left (or Enter is pressed); a text that is not one amount is left as typed.
class TCurrencyEditTav : public TEditTav
{
    Q_OBJECT

public:
    explicit TCurrencyEditTav(QWidget *parent = nullptr);

    void DoExit() override;
};
