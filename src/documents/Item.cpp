/*
 * Works out the amounts, VAT and discount of a document line, and maps the same values onto the
 * fields of a database row. A rate text is stripped to its bare form, read as a number and used to
 * split an amount into net, VAT and gross. applyDiscount changes unit prices only, so recalculate
 * has to run after it before the amounts agree again. Both of these open the row with edit and
 * close it with post, while fillFromWare and copyFrom leave that to their caller.
 */
#include "Item.h"

#include <Converter.h>
#include <DataAccess.h>
#include <Dataset.h>
#include <Ware.h>

#include <QRegularExpression>

namespace {

double round2(double value)
{
    return roundHalfUp(value, 2);
}

// The rate text without blanks around it and without a trailing percent sign.
QString bareRate(const QString &rateText)
{
    QString text = rateText.trimmed();
    // The second trim serves texts such as "23 %", which is "23 " once the sign is cut. One sign
    // is removed at most.
    if (text.endsWith(QLatin1Char('%')))
        text = text.left(text.size() - 1).trimmed();
    return text;
}

bool isExemptWord(const QString &text)
{
    // The match is exact and case-sensitive, so "ZW." or "zw" without its point is not an exempt
    // word and goes on to be read as a number.
    static const QStringList words{QStringLiteral("zw."), QStringLiteral("nd."),
                                   QStringLiteral("np."), QStringLiteral("np I"),
                                   QStringLiteral("np II")};
    return words.contains(text);
}

// VAT of an amount at a rate text, from net (basis other than 1) or from gross.
void splitAmount(int basis, const QString &rateText, double &vat, double &net, double &gross)
{
    const double r = itemVatRateValue(rateText);
    if (basis == 1) {
        // Takes the VAT out of a gross amount: 100.00 at 23 gives 2300 / 123 = 18.70, which leaves
        // 81.30 net. The net is a difference, not a second rounding, so net and VAT add up to the
        // gross.
        vat = round2(gross * r / (r + 100.0));
        net = gross - vat;
    } else {
        // Puts the VAT on top of a net amount: 30.00 at 23 gives 6.90 and a gross of 36.90. An
        // exempt word has rate 0, so net and gross come out equal.
        vat = round2(net * r * 0.01);
        gross = net + vat;
    }
}

} // namespace

double itemVatRateValue(const QString &rateText)
{
    const QString text = bareRate(rateText);
    // Nothing is validated here: whatever is neither empty nor an exempt word goes to the number
    // reader. Input has to pass isReadableVatRate first if unreadable texts are to be refused.
    if (text.isEmpty() || isExemptWord(text))
        return 0.0;
    return vatRateValue(text);
}

bool isReadableVatRate(const QString &rateText)
{
    const QString text = bareRate(rateText);
    if (text.isEmpty() || isExemptWord(text))
        return true;
    // One to three digits, then optionally a comma or point with one or two decimals. "8,5"
    // passes; "-5", "5." and "5.125" do not.
    static const QRegularExpression number(QStringLiteral("^\\d{1,3}([.,]\\d{1,2})?$"));
    if (!number.match(text).hasMatch())
        return false;
    // The pattern alone would let 101 to 999 through, so the upper limit needs the value itself.
    const double value = vatRateValue(text);
    return value >= 0.0 && value <= 100.0;
}

// ---- AItem ----------------------------------------------------------------------------------

void AItem::recalculate(int basis, const QString &defaultVatRate)
{
    edit();
    // The default is written into the item, so a later call with another default no longer changes
    // the rate.
    if (getVatRate().isEmpty())
        setVatRate(defaultVatRate);
    const double quantity = getQuantity();
    // Without a quantity there is nothing to divide by. The unit price the basis starts from is
    // kept, rounded to two decimals, and the derived one becomes 0 until a quantity returns. A
    // basis other than 0 or 1 leaves both unit prices alone.
    if (quantity == 0.0) {
        setNetAmount(0.0);
        setGrossAmount(0.0);
        setVatAmount(0.0);
        if (basis == 0) {
            setGrossUnitPrice(0.0);
            setNetUnitPrice(round2(getNetUnitPrice()));
        } else if (basis == 1) {
            setNetUnitPrice(0.0);
            setGrossUnitPrice(round2(getGrossUnitPrice()));
        }
    } else {
        // Both products are only starting values, as splitAmount overwrites the one the basis
        // derives. Basis 0 with quantity 3, net price 10.00 and rate 23 gives net 30.00, VAT 6.90,
        // gross 36.90. Basis 1 with gross price 10.00 gives gross 30.00, VAT 5.61, net 24.39.
        double net = round2(quantity * getNetUnitPrice());
        double gross = round2(quantity * getGrossUnitPrice());
        double vat = 0.0;
        splitAmount(basis, getVatRate(), vat, net, gross);
        setNetAmount(net);
        setGrossAmount(gross);
        setVatAmount(vat);
        // The derived unit price comes from the rounded total, so multiplying it back can miss by
        // a cent: 3 pieces at net 0.33 and rate 23 make a gross of 1.22, a gross unit price of
        // 0.41, and 3 * 0.41 is 1.23.
        if (basis == 0)
            setGrossUnitPrice(round2(divideOrKeep(gross, quantity)));
        else if (basis == 1)
            setNetUnitPrice(round2(net / quantity));
    }
    post();
}

void AItem::applyDiscount(int basis)
{
    edit();
    if (getDiscount() == 0.0)
        setDiscount(0.0);
    // Two rates are kept apart: the one asked for, and the one the current unit price already
    // contains.
    const double wanted = getDiscount();
    const double applied = getAppliedDiscount();
    // A price cut by 100 percent or more says nothing about the full price, so there is no base to
    // work from. The record of the applied discount is cleared and the price stays as it is.
    if (applied >= 100.0) {
        setAppliedDiscount(0.0);
        post();
        return;
    }
    // Taken from the net unit price under either basis, and before the new discount changes that
    // price. It is refreshed even when the discount turns out to be unchanged.
    setPriceBeforeDiscount(priceBeforeDiscount(round2(getNetUnitPrice()), applied));
    // Makes a repeated call harmless: the same discount is not taken off the price twice.
    if (wanted == applied) {
        post();
        return;
    }
    // A discount of 100 or more is refused by putting the old one back: with 10 applied and 100
    // asked for, the item shows 10 again and its price does not move.
    if (wanted >= 100.0) {
        setDiscount(applied);
        post();
        return;
    }
    double base = 0.0;
    if (basis == 0)
        base = round2(getNetUnitPrice());
    else if (basis == 1)
        base = round2(getGrossUnitPrice());
    const double price = rediscountPrice(base, applied, wanted);
    if (basis == 0)
        setNetUnitPrice(price);
    else if (basis == 1)
        setGrossUnitPrice(price);
    // Must follow the price change, since the next call relies on this rate being the one
    // contained in the price.
    setAppliedDiscount(wanted);
    post();
}

void AItem::fillFromWare(const QString &ident, bool useStock)
{
    Ware ware;
    // An unknown ident leaves the item exactly as it was.
    if (!ware.loadByIdent(ident, false))
        return;
    setIdent(ware.getIdent());
    setName(ware.getName());
    setUnit(ware.getUnit());
    setItemClass(ware.getClass());
    setDescription(ware.getDescription());
    setPkwiu(ware.getPkwiu());
    setCode(ware.getCode());
    // The remaining stock is proposed only when less than one unit is left and the ware's minimum
    // is not -1: a stock of 0.4 gives quantity 0.4. Otherwise the package quantity is used.
    if (useStock && ware.getMinimum() != -1.0 && ware.getStock() < 1.0)
        setQuantity(ware.getStock());
    else
        setQuantity(ware.getPackageQuantity());
    setVatRate(ware.getVatRate());
    // A ware that names itself as its package content brings its own prices; any other takes them
    // from the content ware, one level deep. If that ware cannot be loaded, the item keeps its
    // former prices. The amounts are not worked out here, so recalculate has to follow.
    if (ware.getPackageContent() == ware.getIdent()) {
        setNetUnitPrice(ware.getNetPrice());
        setGrossUnitPrice(ware.getGrossPrice());
    } else {
        Ware content;
        if (content.loadByIdent(ware.getPackageContent(), false)) {
            setNetUnitPrice(content.getNetPrice());
            setGrossUnitPrice(content.getGrossPrice());
        }
    }
}

void AItem::copyFrom(IItem &o)
{
    // Values are taken over as they stand, without any arithmetic. The applied discount travels
    // with the prices, so a later applyDiscount knows what they already contain. A value added to
    // IItem has to be added here too, or copies lose it.
    setLineNumber(o.getLineNumber());
    setIdent(o.getIdent());
    setName(o.getName());
    setUnit(o.getUnit());
    setItemClass(o.getItemClass());
    setPkwiu(o.getPkwiu());
    setQuantity(o.getQuantity());
    setNetUnitPrice(o.getNetUnitPrice());
    setNetAmount(o.getNetAmount());
    setVatRate(o.getVatRate());
    setVatAmount(o.getVatAmount());
    setGrossUnitPrice(o.getGrossUnitPrice());
    setGrossAmount(o.getGrossAmount());
    setPriceBeforeDiscount(o.getPriceBeforeDiscount());
    setDiscount(o.getDiscount());
    setAppliedDiscount(o.getAppliedDiscount());
    setIssued(o.getIssued());
    setDescription(o.getDescription());
    setTariffCode(o.getTariffCode());
    setCode(o.getCode());
    setCountry(o.getCountry());
}

// ---- ItemDB ---------------------------------------------------------------------------------

namespace {

Field *findField(DataAccessI *cursor, const QString &name)
{
    // A cursor of another kind, or one without a data set, counts as having no fields: optional
    // columns then read as empty, and writeNumber does not round.
    auto *access = dynamic_cast<DataAccess *>(cursor);
    if (!access || !access->dataset())
        return nullptr;
    return access->dataset()->findField(name);
}

} // namespace

bool ItemDB::hasField(const QString &name)
{
    // Guards the columns that not every item table has. Where one is absent, its getter gives 0 or
    // an empty text and its setter drops the value.
    return findField(m_cursor, name) != nullptr;
}

void ItemDB::post()
{
    // Posting a row that is not being edited does nothing, so a caller may post again after
    // recalculate has already closed the row.
    if (m_cursor->isEditing())
        m_cursor->post();
}

void ItemDB::edit()
{
    m_cursor->edit();
}

double ItemDB::readNumber(const char *name)
{
    return m_cursor->getDouble(QString::fromLatin1(name));
}

void ItemDB::writeNumber(const char *name, double value)
{
    // In a Bcd column 12.34567 is passed on as 12.3457; for other column types the value goes
    // through unchanged.
    const QString field = QString::fromLatin1(name);
    Field *f = findField(m_cursor, field);
    // The scratch tables keep amounts in NUMERIC(18,4): the value is rounded to that here,
    // so the next step of the arithmetic reads what the column will hold.
    if (f && f->type() == FieldType::Bcd)
        value = roundHalfUp(value, 4);
    m_cursor->setDouble(field, value);
}

QString ItemDB::readText(const char *name, bool log)
{
    return m_cursor->getString(QString::fromLatin1(name), log);
}

void ItemDB::writeText(const char *name, const QString &value, bool log)
{
    m_cursor->setString(QString::fromLatin1(name), value, true, log);
}

std::int16_t ItemDB::getLineNumber()
{
    return std::int16_t(m_cursor->getInt(QStringLiteral("Lp")));
}
QString ItemDB::getIdent()
{
    return readText("Ident", false);
}
QString ItemDB::getName()
{
    return readText("Nazwa");
}
double ItemDB::getQuantity()
{
    return readNumber("Ilosc");
}
QString ItemDB::getUnit()
{
    return readText("Jm");
}
double ItemDB::getNetUnitPrice()
{
    return readNumber("Netto_Jedn");
}
QString ItemDB::getVatRate()
{
    return readText("Vat");
}
double ItemDB::getNetAmount()
{
    return readNumber("Netto");
}
double ItemDB::getVatAmount()
{
    return readNumber("KwotaVat");
}
double ItemDB::getGrossAmount()
{
    return readNumber("Brutto");
}
double ItemDB::getGrossUnitPrice()
{
    return readNumber("Brutto_Jedn");
}
QString ItemDB::getPkwiu()
{
    return readText("Pkwiu");
}
QString ItemDB::getDescription()
{
    return readText("Opis");
}
QString ItemDB::getItemClass()
{
    return readText("Klasa");
}
double ItemDB::getPriceBeforeDiscount()
{
    return readNumber("NettoPr");
}
double ItemDB::getDiscount()
{
    return readNumber("RabatPr");
}
double ItemDB::getAppliedDiscount()
{
    return readNumber("RabatOld");
}
std::int16_t ItemDB::getIssued()
{
    if (!hasField(QStringLiteral("Wydano")))
        return 0;
    return std::int16_t(m_cursor->getInt(QStringLiteral("Wydano"), false));
}
QString ItemDB::getTariffCode()
{
    return hasField(QStringLiteral("KodTaryfy")) ? readText("KodTaryfy", false) : QString();
}
QString ItemDB::getCode()
{
    return hasField(QStringLiteral("Code")) ? readText("Code", false) : QString();
}
QString ItemDB::getCountry()
{
    return hasField(QStringLiteral("Kraj")) ? readText("Kraj", false) : QString();
}

void ItemDB::setLineNumber(std::int16_t v)
{
    // The issue tab's grid shows the line number read-only; the list itself numbers the rows.
    Field *field = findField(m_cursor, QStringLiteral("Lp"));
    // Only a lock that was found set is lifted and put back, so a writable field does not end up
    // locked.
    const bool readOnly = field && field->isReadOnly();
    if (readOnly)
        field->setReadOnly(false);
    m_cursor->setInt(QStringLiteral("Lp"), v);
    if (readOnly)
        field->setReadOnly(true);
}
void ItemDB::setIdent(const QString &v)
{
    writeText("Ident", v);
}
void ItemDB::setName(const QString &v)
{
    writeText("Nazwa", v);
}
void ItemDB::setUnit(const QString &v)
{
    writeText("Jm", v);
}
void ItemDB::setItemClass(const QString &v)
{
    writeText("Klasa", v);
}
void ItemDB::setDescription(const QString &v)
{
    writeText("Opis", v);
}
void ItemDB::setPkwiu(const QString &v)
{
    writeText("Pkwiu", v);
}
void ItemDB::setQuantity(double v)
{
    writeNumber("Ilosc", v);
}
void ItemDB::setNetUnitPrice(double v)
{
    writeNumber("Netto_Jedn", v);
}
void ItemDB::setNetAmount(double v)
{
    writeNumber("Netto", v);
}
void ItemDB::setVatRate(const QString &v)
{
    writeText("vat", v);
}
void ItemDB::setVatAmount(double v)
{
    writeNumber("KwotaVat", v);
}
void ItemDB::setGrossUnitPrice(double v)
{
    writeNumber("Brutto_Jedn", v);
}
void ItemDB::setGrossAmount(double v)
{
    writeNumber("Brutto", v);
}
void ItemDB::setPriceBeforeDiscount(double v)
{
    writeNumber("NettoPr", v);
}
void ItemDB::setDiscount(double v)
{
    writeNumber("RabatPr", v);
}
void ItemDB::setAppliedDiscount(double v)
{
    writeNumber("RabatOld", v);
}
void ItemDB::setIssued(std::int16_t v)
{
    if (hasField(QStringLiteral("WYDANO")))
        m_cursor->setInt(QStringLiteral("WYDANO"), v, false);
}
void ItemDB::setTariffCode(const QString &v)
{
    if (hasField(QStringLiteral("KodTaryfy")))
        writeText("KodTaryfy", v, false);
}
void ItemDB::setCode(const QString &v)
{
    if (hasField(QStringLiteral("Code")))
        writeText("Code", v, false);
}
void ItemDB::setCountry(const QString &v)
{
    if (hasField(QStringLiteral("Kraj")))
        writeText("Kraj", v, false);
}

Item *createItem()
{
    return new Item();
}

ItemDB *createItemDB(DataAccessI *cursor)
{
    // The item keeps the bare pointer, so the cursor has to outlive it.
    return new ItemDB(cursor);
}
