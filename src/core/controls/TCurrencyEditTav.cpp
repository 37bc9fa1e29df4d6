#include "TCurrencyEditTav.h"

#include <AmountInput.h>
#include <Converter.h>

TCurrencyEditTav::TCurrencyEditTav(QWidget *parent)
    : TEditTav(parent)
{}

void TCurrencyEditTav::DoExit()
{
    // Formatted before the leave signal, so the window's handler sees the amount. A text that
    // is not one amount stays as typed, for the window to refuse naming the field: rewritten,
    // "12 50" would become another amount and "abc" a zero nobody typed.
    double amount = 0.0;
    if (text().trimmed().isEmpty())
        setText(formatFixed(0.0, 2));
    else if (tryParseAmount(text(), 2, &amount))
        setText(formatFixed(amount, 2));
    TEditTav::DoExit();
}
