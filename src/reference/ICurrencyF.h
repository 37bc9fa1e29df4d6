#pragma once

#include <QString>

// The currency of one document as the exchange-rate tables fill it. The
// document model implements it; the tables only write the rate fields and the
// print switches.
class ICurrencyF
{
public:
    // The stored code in mode 0 ("EUR", "PLN" ...).
    virtual QString getCodeText(int mode) const = 0;
    virtual void setTable(const QString &table) = 0;
    virtual void setMultiplier(int multiplier) = 0;
    virtual void setRate(double rate) = 0;
    virtual void setTableDate(const QString &tableDate) = 0;
    virtual void setPrintRate(bool on) = 0;
    virtual void setPrintTable(bool on) = 0;
    virtual void setConvertToPln(bool on) = 0;

protected:
    ~ICurrencyF() = default;
};
