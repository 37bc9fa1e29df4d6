#pragma once

#include <ICurrencyF.h>

#include <QString>

// The currency of a document with its exchange rate and the rate table it came from.
class CurrencyF : public ICurrencyF
{
public:
    CurrencyF() = default;
    CurrencyF(const CurrencyF &) = default;
    CurrencyF &operator=(const CurrencyF &) = default;
    virtual ~CurrencyF() = default;

    void setTable(const QString &table) override { m_table = table; }
    QString getTable() const { return m_table; }
    void setCode(const QString &code) { m_code = code; }
    void setMultiplier(int multiplier) override { m_multiplier = multiplier; }
    int getMultiplier() const { return m_multiplier; }
    void setRate(double rate) override { m_rate = rate; }
    double getRate() const { return m_rate; }
    void setTableDate(const QString &tableDate) override { m_tableDate = tableDate; }
    QString getTableDate() const { return m_tableDate; }
    void setPrintRate(bool on) override { m_printRate = on; }
    bool getPrintRate() const { return m_printRate; }
    void setPrintTable(bool on) override { m_printTable = on; }
    bool getPrintTable() const { return m_printTable; }
    void setConvertToPln(bool on) override { m_convertToPln = on; }
    bool getConvertToPln() const { return m_convertToPln; }

    // Mode 1 gives "zł" for "PLN", mode 2 "PLN" for "zł"; otherwise the code as stored.
    QString getCodeText(int mode) const override;
    void assign(const CurrencyF &other) { *this = other; }
    // The printed rate line; empty for the złoty.
    QString getRateLine() const;
    // A rate as shown and printed, with a decimal comma: the four decimals a rate table
    // publishes ("4,1210").
    static QString rateText(double rate);

private:
    QString m_table;
    QString m_code = QStringLiteral("PLN");
    int m_multiplier = 1;
    double m_rate = 1.0;
    QString m_tableDate;
    bool m_printRate = false;
    bool m_printTable = false;
    bool m_convertToPln = false;
};
