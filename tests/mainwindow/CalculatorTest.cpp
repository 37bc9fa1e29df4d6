/*
 * Checks the calculator window in its three uses: net against gross for one VAT rate, quantity
 * from a total and a unit value, and the proportional split of a document's prices. The first two
 * fill the fields of a form that is not shown and call DoExit, which stands for leaving the field.
 * The split runs the real modal window through showCalculator, so its input has to come from a
 * timer.
 */
#include <TFormCalculator.h>

#include <Converter.h>
#include <DocumentItems.h>
#include <MessageRecorder.h>
#include <ReleaseDeleter.h>
#include <TCurrencyEditTav.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
// that returns one. The failure names the widget that was not found.
template<class T>
T *child(QWidget *form, const char *name)
{
    T *widget = form->findChild<T *>(QString::fromLatin1(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

// Basis 0 takes the prices as net, any other value as gross. {2, 61.50} and {1, 24.60} with basis
// 1 make a gross total of 147,60. The VAT rates are computed last, once the items are in.
ReleasePtr<DocumentItems> itemsOf(int basis, std::initializer_list<std::pair<double, double>> lines)
{
    ReleasePtr<DocumentItems> items(newDocumentItems());
    items->setDefaultVatRate(QStringLiteral("23"));
    items->setCalculationBasis(basis);
    for (const auto &[quantity, price] : lines) {
        IItem *item = items->newItem();
        item->setName(QStringLiteral("Pozycja"));
        item->setQuantity(quantity);
        if (basis == 0)
            item->setNetUnitPrice(price);
        else
            item->setGrossUnitPrice(price);
        item->setVatRate(QStringLiteral("23"));
        items->add(item);
    }
    items->renumber(true);
    items->computeVatRates();
    return items;
}

TEST(Calculator, NetAndGrossPricesForOneRate)
{
    TFormCalculate form;
    auto *rate = child<QComboBox>(&form, "cbbStawkaVat");
    auto *net = child<TCurrencyEditTav>(&form, "edtNetto");
    auto *gross = child<TCurrencyEditTav>(&form, "edtBrutto");
    auto *byNet = child<QRadioButton>(&form, "rbNetto");
    auto *byGross = child<QRadioButton>(&form, "rbBrutto");
    EXPECT_EQ(rate->currentText(), QStringLiteral("23"));
    EXPECT_TRUE(byNet->isChecked());
    EXPECT_TRUE(net->isEnabled());
    EXPECT_FALSE(gross->isEnabled());

    // The rows cover the edges: "zw." and "abc" add no VAT, and 0,01 at 8 % is 0,0108, rounded
    // back to 0,01. A rate of -100 would make the divisor 1 - 1 = 0, and the result is 0,00. In
    // "1.234,56" the dot groups thousands: 1234,56 * 1,23 = 1518,5088, shown as 1518,51.
    struct Case
    {
        bool fromNet;
        const char *rate, *typed, *result;
    };
    const Case cases[] = {
        {true, "23", "100", "123,00"},       {false, "23", "123,00", "100,00"},
        {true, "zw.", "100", "100,00"},      {false, "zw.", "100", "100,00"},
        {true, "8", "0,01", "0,01"},         {true, "5,5", "10", "10,55"},
        {true, "abc", "42,42", "42,42"},     {false, "-100", "50", "0,00"},
        {true, "23", "1.234,56", "1518,51"},
    };
    for (const Case &c : cases) {
        // The radio button comes first because it decides which field is the input and which one
        // holds the result.
        SCOPED_TRACE(std::string(c.rate) + " " + c.typed);
        (c.fromNet ? byNet : byGross)->click();
        EXPECT_EQ(net->isEnabled(), c.fromNet);
        EXPECT_EQ(gross->isEnabled(), !c.fromNet);
        rate->setCurrentText(QString::fromUtf8(c.rate));
        TCurrencyEditTav *input = c.fromNet ? net : gross;
        input->setText(QString::fromUtf8(c.typed));
        input->DoExit();
        EXPECT_EQ((c.fromNet ? gross : net)->text(), QString::fromUtf8(c.result));
    }
    // Changing the rate recomputes at once.
    byNet->click();
    net->setText(QStringLiteral("100,00"));
    rate->setCurrentText(QStringLiteral("8"));
    EXPECT_EQ(gross->text(), QStringLiteral("108,00"));
}

TEST(Calculator, QuantityFromTotalAndUnitValue)
{
    TFormCalculate form;
    auto *total = child<TEditTav>(&form, "edtCalkowita");
    auto *unit = child<TEditTav>(&form, "edtJednostkowa");
    auto *quantity = child<TEditTav>(&form, "edtIlosc");
    EXPECT_FALSE(quantity->isEnabled());
    MessageRecorder messages;
    struct Case
    {
        const char *total, *unit, *quantity;
        const char *refusal; // the one message shown; empty: none
    };
    // A unit value of 0 gives 0 instead of a division. A space is accepted between groups of
    // thousands, as in "1 000", but not in "12 50". "1.234" could be a thousand or a fraction and
    // is refused, while "10.5" has one meaning.
    const Case cases[] = {
        {"100", "3", "33,3333333333333", ""},
        {"100", "0", "0", ""},
        {"10.5", "2", "5,25", ""},
        {"1 000", "4", "250", ""},
        {"-9", "3", "-3", ""},
        // A value that is not one amount gives no quantity, never one computed from 0 or
        // from another amount (1250 / 4 = 312,5; 1,234 / 2 = 0,617).
        {"100", "abc", "", "Pole \"Wartość jednostkowa\": Kwota \"abc\" nie jest liczbą."},
        {"12 50", "4", "", "Pole \"Wartość całkowita\": Kwota \"12 50\" nie jest liczbą: "},
        {"1.234", "2", "", "Pole \"Wartość całkowita\": Kwota \"1.234\" nie jest "
                           "jednoznaczna"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.total) + " / " + c.unit);
        messages.clear();
        total->setText(QString::fromUtf8(c.total));
        unit->setText(QString::fromUtf8(c.unit));
        // Only the unit field is left, yet the total is examined as well, and a refusal names the
        // field at fault.
        unit->DoExit();
        EXPECT_EQ(quantity->text(), QString::fromUtf8(c.quantity));
        if (*c.refusal) {
            ASSERT_EQ(messages.texts().size(), 1);
            EXPECT_TRUE(messages.texts().constFirst().startsWith(QString::fromUtf8(c.refusal)))
                << messages.texts().constFirst().toStdString();
            EXPECT_EQ(total->text(), QString::fromUtf8(c.total)) << "left as typed";
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        }
    }
}

// The invoice value is the total of the document's basis; "Rozbij" scales the prices so the
// total becomes the wanted value; closing without it changes nothing.
TEST(Calculator, ProportionalSplitScalesTheDocument)
{
    QWidget owner;
    ReleasePtr<DocumentItems> gross = itemsOf(1, {{2, 61.50}, {1, 24.60}});
    ReleasePtr<DocumentItems> net = itemsOf(0, {{2, 50.00}, {1, 20.00}});

    auto run = [&](ADocumentItems *items, const QString &wanted, bool split) {
        // Set before showCalculator, which does not return until the window closes; the timer
        // fires in the loop it runs. The references stay valid for the same reason, as run is
        // still on the stack.
        QTimer::singleShot(0, [&] {
            auto *form = owner.findChild<TFormCalculate *>();
            ASSERT_TRUE(form);
            auto *desired = child<TCurrencyEditTav>(form, "edtSplitDesired");
            EXPECT_EQ(desired->text(), child<TEditTav>(form, "edtSplitSummary")->text());
            desired->setText(wanted);
            if (split)
                child<QPushButton>(form, "btnSplit")->click();
            else
                form->reject();
        });
        return showCalculator(&owner, items);
    };

    // The total of 147,60 is to become 295,20, so the prices double.
    EXPECT_TRUE(run(gross.get(), QStringLiteral("295,20"), true));
    auto *form = owner.findChild<TFormCalculate *>();
    ASSERT_TRUE(form);
    gross->computeVatRates();
    EXPECT_EQ(formatFixed(gross->getGrossTotal(false), 2), QStringLiteral("295,20"));

    EXPECT_FALSE(run(net.get(), QStringLiteral("1000,00"), false));
    net->computeVatRates();
    EXPECT_EQ(formatFixed(net->getNetTotal(false), 2), QStringLiteral("120,00"));
    // The same window serves every use and shows the net total for a net document.
    EXPECT_EQ(owner.findChildren<TFormCalculate *>().size(), 1);
    // The rejected run still filled the summary: 2 * 50 + 20 = 120 net.
    EXPECT_EQ(child<TEditTav>(form, "edtSplitSummary")->text(), QStringLiteral("120,00"));

    // Asks for half of 120, which also shows that the earlier rejected run does not stop a later
    // split on the same document.
    EXPECT_TRUE(run(net.get(), QStringLiteral("60"), true));
    net->computeVatRates();
    EXPECT_EQ(formatFixed(net->getNetTotal(false), 2), QStringLiteral("60,00"));
}

} // namespace
