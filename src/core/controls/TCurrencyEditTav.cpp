#include "TCurrencyEditTav.h"

#include <Converter.h>

TCurrencyEditTav::TCurrencyEditTav(QWidget *parent)
    : TEditTav(parent)
{}

void TCurrencyEditTav::DoExit()
{
    // Formatted before the leave signal, so the window's handler sees the amount.
    setText(normalizeAmountText(filterNumberInput(text(), true), 2));
    TEditTav::DoExit();
}
