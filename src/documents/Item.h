#pragma once

#include <ISmartClass.h>

#include <QString>

#include <cstdint>

class DataAccessI;

// One line item of a document. The arithmetic lives in AItem and is written only in terms
// of the getters and setters, so a table-backed item writes every intermediate value into
// its row. The basis 0 derives everything from net unit prices, 1 from gross ones.
class IItem : public ISmartClass
{
public:
    virtual void recalculate(int basis, const QString &defaultVatRate) = 0;
    virtual void applyDiscount(int basis) = 0;
    virtual void fillFromWare(const QString &ident, bool useStock) = 0;
    virtual void copyFrom(IItem &other) = 0;
    virtual void post() = 0;
    virtual void edit() = 0;

    virtual std::int16_t getLineNumber() = 0;
    virtual QString getIdent() = 0;
    virtual QString getName() = 0;
    virtual double getQuantity() = 0;
    virtual QString getUnit() = 0;
    virtual double getNetUnitPrice() = 0;
    virtual QString getVatRate() = 0;
    virtual double getNetAmount() = 0;
    virtual double getVatAmount() = 0;
    virtual double getGrossAmount() = 0;
    virtual double getGrossUnitPrice() = 0;
    virtual QString getPkwiu() = 0;
    virtual QString getDescription() = 0;
    virtual QString getItemClass() = 0;
    virtual double getPriceBeforeDiscount() = 0;
    virtual double getDiscount() = 0;
    virtual double getAppliedDiscount() = 0;
    virtual std::int16_t getIssued() = 0;
    virtual QString getTariffCode() = 0;
    virtual QString getCode() = 0;
    virtual QString getCountry() = 0;

    virtual void setLineNumber(std::int16_t value) = 0;
    virtual void setIdent(const QString &value) = 0;
    virtual void setName(const QString &value) = 0;
    virtual void setUnit(const QString &value) = 0;
    virtual void setItemClass(const QString &value) = 0;
    virtual void setDescription(const QString &value) = 0;
    virtual void setPkwiu(const QString &value) = 0;
    virtual void setQuantity(double value) = 0;
    virtual void setNetUnitPrice(double value) = 0;
    virtual void setNetAmount(double value) = 0;
    virtual void setVatRate(const QString &value) = 0;
    virtual void setVatAmount(double value) = 0;
    virtual void setGrossUnitPrice(double value) = 0;
    virtual void setGrossAmount(double value) = 0;
    virtual void setPriceBeforeDiscount(double value) = 0;
    virtual void setDiscount(double value) = 0;
    virtual void setAppliedDiscount(double value) = 0;
    virtual void setIssued(std::int16_t value) = 0;
    virtual void setTariffCode(const QString &value) = 0;
    virtual void setCode(const QString &value) = 0;
    virtual void setCountry(const QString &value) = 0;
};

// The number of a VAT rate text as the document arithmetic reads it: the words ("zw.",
// "np." ...) and an empty text count as 0, a number may carry blanks around it, a decimal
// comma or point and a trailing "%" ("23%" is 23).
double itemVatRateValue(const QString &rateText);
// True when a rate text can be stored on an item: empty (the default rate applies), one of
// the exempt words, or a number from 0 to 100 in the forms itemVatRateValue reads. A text
// such as "oo" is refused rather than taken as 0.
bool isReadableVatRate(const QString &rateText);

class AItem : public IItem
{
public:
    void recalculate(int basis, const QString &defaultVatRate) override;
    void applyDiscount(int basis) override;
    void fillFromWare(const QString &ident, bool useStock) override;
    void copyFrom(IItem &other) override;
};

// An item that keeps its values in memory.
class Item : public AItem
{
public:
    void post() override {}
    void edit() override {}

    std::int16_t getLineNumber() override { return m_lineNumber; }
    QString getIdent() override { return m_ident; }
    QString getName() override { return m_name; }
    double getQuantity() override { return m_quantity; }
    QString getUnit() override { return m_unit; }
    double getNetUnitPrice() override { return m_netUnitPrice; }
    QString getVatRate() override { return m_vatRate; }
    double getNetAmount() override { return m_netAmount; }
    double getVatAmount() override { return m_vatAmount; }
    double getGrossAmount() override { return m_grossAmount; }
    double getGrossUnitPrice() override { return m_grossUnitPrice; }
    QString getPkwiu() override { return m_pkwiu; }
    QString getDescription() override { return m_description; }
    QString getItemClass() override { return m_itemClass; }
    double getPriceBeforeDiscount() override { return m_priceBeforeDiscount; }
    double getDiscount() override { return m_discount; }
    double getAppliedDiscount() override { return m_appliedDiscount; }
    std::int16_t getIssued() override { return m_issued; }
    QString getTariffCode() override { return m_tariffCode; }
    QString getCode() override { return m_code; }
    QString getCountry() override { return m_country; }

    void setLineNumber(std::int16_t v) override { m_lineNumber = v; }
    void setIdent(const QString &v) override { m_ident = v; }
    void setName(const QString &v) override { m_name = v; }
    void setUnit(const QString &v) override { m_unit = v; }
    void setItemClass(const QString &v) override { m_itemClass = v; }
    void setDescription(const QString &v) override { m_description = v; }
    void setPkwiu(const QString &v) override { m_pkwiu = v; }
    void setQuantity(double v) override { m_quantity = v; }
    void setNetUnitPrice(double v) override { m_netUnitPrice = v; }
    void setNetAmount(double v) override { m_netAmount = v; }
    void setVatRate(const QString &v) override { m_vatRate = v; }
    void setVatAmount(double v) override { m_vatAmount = v; }
    void setGrossUnitPrice(double v) override { m_grossUnitPrice = v; }
    void setGrossAmount(double v) override { m_grossAmount = v; }
    void setPriceBeforeDiscount(double v) override { m_priceBeforeDiscount = v; }
    void setDiscount(double v) override { m_discount = v; }
    void setAppliedDiscount(double v) override { m_appliedDiscount = v; }
    void setIssued(std::int16_t v) override { m_issued = v; }
    void setTariffCode(const QString &v) override { m_tariffCode = v; }
    void setCode(const QString &v) override { m_code = v; }
    void setCountry(const QString &v) override { m_country = v; }

private:
    std::int16_t m_lineNumber = 0;
    QString m_ident;
    QString m_name;
    QString m_unit;
    QString m_itemClass;
    QString m_pkwiu;
    double m_quantity = 0.0;
    double m_netUnitPrice = 0.0;
    double m_netAmount = 0.0;
    QString m_vatRate;
    double m_vatAmount = 0.0;
    double m_grossUnitPrice = 0.0;
    double m_grossAmount = 0.0;
    double m_priceBeforeDiscount = 0.0;
    double m_discount = 0.0;
    double m_appliedDiscount = 0.0;
    std::int16_t m_issued = 0;
    QString m_description;
    QString m_tariffCode;
    QString m_country;
    QString m_code;
};

// An item that is whatever row its cursor stands on. It does not own the cursor. Texts are
// written trimmed; amounts written into fixed-point columns are rounded to the column's four
// decimals at once, so what the arithmetic reads back is what the table keeps.
class ItemDB : public AItem
{
public:
    explicit ItemDB(DataAccessI *cursor)
        : m_cursor(cursor)
    {}

    void post() override;
    void edit() override;

    std::int16_t getLineNumber() override;
    QString getIdent() override;
    QString getName() override;
    double getQuantity() override;
    QString getUnit() override;
    double getNetUnitPrice() override;
    QString getVatRate() override;
    double getNetAmount() override;
    double getVatAmount() override;
    double getGrossAmount() override;
    double getGrossUnitPrice() override;
    QString getPkwiu() override;
    QString getDescription() override;
    QString getItemClass() override;
    double getPriceBeforeDiscount() override;
    double getDiscount() override;
    double getAppliedDiscount() override;
    std::int16_t getIssued() override;
    QString getTariffCode() override;
    QString getCode() override;
    QString getCountry() override;

    void setLineNumber(std::int16_t value) override;
    void setIdent(const QString &value) override;
    void setName(const QString &value) override;
    void setUnit(const QString &value) override;
    void setItemClass(const QString &value) override;
    void setDescription(const QString &value) override;
    void setPkwiu(const QString &value) override;
    void setQuantity(double value) override;
    void setNetUnitPrice(double value) override;
    void setNetAmount(double value) override;
    void setVatRate(const QString &value) override;
    void setVatAmount(double value) override;
    void setGrossUnitPrice(double value) override;
    void setGrossAmount(double value) override;
    void setPriceBeforeDiscount(double value) override;
    void setDiscount(double value) override;
    void setAppliedDiscount(double value) override;
    void setIssued(std::int16_t value) override;
    void setTariffCode(const QString &value) override;
    void setCode(const QString &value) override;
    void setCountry(const QString &value) override;

private:
    bool hasField(const QString &name);
    double readNumber(const char *name);
    void writeNumber(const char *name, double value);
    QString readText(const char *name, bool log = true);
    void writeText(const char *name, const QString &value, bool log = true);

    DataAccessI *m_cursor;
};

Item *createItem();
ItemDB *createItemDB(DataAccessI *cursor);
