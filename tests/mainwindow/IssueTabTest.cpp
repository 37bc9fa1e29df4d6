/*
 * Drives the issue tab of the main window through its widgets, looked up by object name, and
 * checks what the widgets, the current document and the database hold afterwards. The fixture
 * seeds notices, table rows and cached rate files; its helpers then type into fields and leave
 * them, which makes the tab react as it does to a user. Two tables of cases feed parameterised
 * suites, one for the controls of each document kind and one for resolving a typed customer; the
 * other tests each follow one behaviour. Message boxes go to a recorder, so a test queues its
 * answers and clears old records before the action and reads the texts after it.
 */
#include "MainWindowFixture.h"

#include <CurrenciesF.h>
#include <DocumentItems.h>
#include <Item.h>
#include <IConfiguration.h>
#include <MessageCatalogue.h>
#include <Numeration.h>
#include <Purchaser.h>
#include <QuestionCatalogue.h>
#include <TCheckBoxTav.h>
#include <TComboBoxSmartPurchaser.h>
#include <TDateTimePickerTav.h>
#include <TEditTav.h>
#include <InformationWindows.h>
#include <TFormVendor.h>
#include <TFormMain.h>
#include <TIssueTab.h>
#include <TavComboBox.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Fetches the wording from the catalogue, with an empty second argument, so the tests compare
// against the text in use and need no change when a message is reworded.
QString messageText(int number)
{
    return getMessageInformation(number, QString()).second;
}

} // namespace

// The main window with the issue tab in front; every one-time notice of the kinds seen.
class IssueTabTest : public MainWindowTest
{
protected:
    // The ASSERT macros leave only this function when they fail: a failed update also skips the
    // steps after it, so later failures about customers or rates may have their cause here.
    void beforeInitAfterLogin() override
    {
        // Several tests compare the recorded messages by count or as a whole list, so a notice
        // popping up beside the expected message would make them fail.
        for (const char *key :
             {"NewInvoiceDomestic", "NewInvoiceBill", "NewInvoiceReceipt", "NewInvoiceTransfer",
              "NewInvoicePurchase", "NewInvoiceExport", "NewInvoiceOrder",
              "NewInvoiceGoodsDelivery", "NewInvoiceForeign", "NewInvoiceRR", "NewInvoiceAdvance",
              "FinalAdvancePaymentNotAllowed", "CurrencyRateChangeUnavailable"})
            ini->setBool(QStringLiteral("Komunikaty"), QString::fromLatin1(key), false);
        // Customers as the customer editor stores them: visible and not removed.
        ASSERT_TRUE(
            exec(QStringLiteral("UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0")).isEmpty());
        // exec() hands back the error text, so an empty string means the statement worked. The
        // tests select the issuer V1 by name and need it to be listed.
        ASSERT_TRUE(
            exec(QStringLiteral("UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0")).isEmpty());
        // Cached rate tables as a download of an earlier day left them.
        writeRates(QStringLiteral("walutynbp.ini"), {{"EUR", 4.3215}, {"USD", 3.9876}});
        // The two tables have to differ: EUR at 4.3215 in one and 4.30 in the other shows which
        // one was read, and USD stands only in the first so that a currency without a rate can be
        // tested.
        writeRates(QStringLiteral("walutyecb.ini"), {{"EUR", 4.30}});
    }

    // Writes a rate table in INI form into the data folder, replacing a file of that name. The
    // rates are given per one unit, since every section gets a Przelicznik of 1.
    void writeRates(const QString &file, const std::vector<std::pair<const char *, double>> &rates)
    {
        // The path is plain concatenation, so the data folder has to end with a separator.
        QFile out(configuration->getDataFolder() + file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Ilosc counts the sections that follow, the zloty included: two rates give 3, for the
        // sections 0, 1 and 2.
        QString text
            = QStringLiteral("[Ogolne]\nIlosc=%1\nTabela=001/A/NBP/2026\nData=2026-03-13\n")
                  .arg(rates.size() + 1);
        // The zloty takes section 0 at rate 1, which is why the numbering of the given rates
        // starts at 1.
        text += QStringLiteral("[0]\nKod=PLN\nKurs=1\nPrzelicznik=1\n");
        int i = 1;
        // Rates are written with four decimals and a decimal comma, so 4.3 becomes 4,3000.
        // QString::number always uses a point, hence the replacement.
        for (const auto &[code, rate] : rates)
            text += QStringLiteral("[%1]\nKod=%2\nKurs=%3\nPrzelicznik=1\n")
                        .arg(i++)
                        .arg(QString::fromLatin1(code))
                        .arg(QString::number(rate, 'f', 4)
                                 .replace(QLatin1Char('.'), QLatin1Char(',')));
        // The file is closed, and its buffer flushed, when the local QFile goes out of scope at
        // the end of the function.
        out.write(text.toUtf8());
    }

    TIssueTab *tab() { return window->issueTab(); }
    // Returns a reference into the current document, so an assignment through it changes the
    // document itself. Tests that set a kind this way call adaptToDocumentType() afterwards when
    // the widgets have to follow.
    DocumentTypes &types() { return tab()->documentItems()->getDocumentTypes(); }

    // Leaves a field as the user does, after typing the text into it.
    void typeInto(const char *name, const QString &text)
    {
        // Combos are tried before plain edits. An editable combo takes any text, even one its list
        // lacks; a fixed one can only select an entry, and an unknown text gives index -1, which
        // deselects.
        if (auto *combo = tab()->findChild<TavComboBox *>(QString::fromLatin1(name))) {
            if (combo->isEditable())
                combo->setEditText(text);
            else
                combo->setCurrentIndex(combo->findText(text));
            // Setting the text is only half of an entry: the checks and the fields that depend on
            // this one are exercised by leaving the field.
            combo->DoExit();
        } else if (auto *edit = tab()->findChild<TEditTav *>(QString::fromLatin1(name))) {
            edit->setText(text);
            edit->DoExit();
        } else {
            // Records the failure without ending the test, so a misspelt name shows up here and
            // usually again in the expectations that follow.
            ADD_FAILURE() << "no field " << name;
        }
    }
    QString textOf(const char *name)
    {
        // Searches by the Qt base classes, so it also reads fields that are not of the program's
        // own combo and edit types.
        if (auto *combo = tab()->findChild<QComboBox *>(QString::fromLatin1(name)))
            return combo->currentText();
        if (auto *edit = tab()->findChild<QLineEdit *>(QString::fromLatin1(name)))
            return edit->text();
        // The ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded and an empty text handed back.
        ADD_FAILURE() << "no field " << name;
        return QString();
    }
    // Gives null for an unknown name, so the caller has to pass the name of an existing date
    // field.
    QDateEdit *date(const char *name)
    {
        return tab()->findChild<QDateEdit *>(QString::fromLatin1(name));
    }
};

// ---- the kind table ----------------------------------------------------------------------

struct KindCase
{
    // Becomes the last part of the test name, so it must be unique in the table and consist of
    // letters and digits only.
    const char *name;
    // The five numbers from here on are copied as they are into the document's DocumentTypes
    // before the tab adapts.
    int type;
    int correctionKind;
    int correctionSubtype;
    // Tells the foreign invoices of type 31 apart: 0 is used for Great Britain, 1 for Germany and
    // 2 for Ireland, each with its own type combo.
    int country;
    int advanceKind;
    // Of the controls and pages below, exactly these are shown.
    std::set<std::string> shown;
    // Of the controls that only change their enabled state, these are disabled.
    std::set<std::string> disabled;
};

// Every control here is checked in both directions for every kind: shown if the case lists it,
// hidden if not. A name put into a case's shown set but neither here nor in kPages would never be
// checked, so a new control has to be added here as well.
const std::vector<std::string> kToggledControls{"cbbDocumentType",
                                                "cbbInvoiceType",
                                                "cbbInvoiceAdvanceType",
                                                "cbbSetAdvanceType",
                                                "chkRR",
                                                "cbbIssue",
                                                "chkPrices",
                                                "cbbOrder",
                                                "chkReverseCharge",
                                                "cbbLanguage",
                                                "chkDuplicate",
                                                "chkProforma",
                                                "chkPurchaserNIP",
                                                "chkPrintBill",
                                                "cbbInvoiceInternationalType",
                                                "cbbSetGBType",
                                                "cbbSetGermanyType",
                                                "cbbSetIrelandType",
                                                "ckbQrCodePayment",
                                                "chkRecipient",
                                                "cbbSetRecipient",
                                                "edtSetPlaceOfIssue",
                                                "edtOrder",
                                                "cbbSetVendor",
                                                "edtSetOldNr",
                                                "btnRefreshSetNumber",
                                                "chkPaidLeft",
                                                "ckbKsefPattern"};
// Pages of the tab control, listed apart because their visibility is asked of the tab control and
// not of the page widget.
const std::vector<std::string> kPages{"tsJpk", "tsOrder", "TabMainCorrection", "tsExport"};
// Checked like the list above, but for the enabled state: a control is expected to be enabled
// unless the case names it as disabled. chkProforma stands in both lists because it can be shown
// and still be disabled, as for a purchase invoice.
const std::vector<std::string> kEnabledControls{
    "cbbRegistration",      "cbbSellerSignature", "chkJpkTp",
    "chkPrintExchangeRate", "cbbTaxEvent",        "sbtnPreview",
    "chkProforma",          "cbbSetPurchaser",    "cbbCurrency"};

// What every sales document shows beyond its own controls.
std::set<std::string> with(std::set<std::string> own, std::initializer_list<const char *> common)
{
    // The set came in by value, so the caller's names are extended in a copy; a name present in
    // both lists is simply kept once.
    for (const char *c : common)
        own.insert(c);
    return own;
}
// A macro because it has to expand to a bare list of nine literals inside the braces of an
// initializer list. Kinds that lack even one of these controls spell out their whole set instead,
// such as the receipt, which has no chkDuplicate.
#define COMMON                                                                                     \
    "cbbDocumentType", "chkDuplicate", "chkProforma", "edtSetPlaceOfIssue", "edtOrder",            \
        "cbbSetVendor", "btnRefreshSetNumber", "chkPaidLeft", "tsJpk"

// The numbers in each entry are type, correctionKind, correctionSubtype, country and advanceKind,
// in that order. Neighbouring cases often differ in one control: type 6 with advanceKind 1 lacks
// the chkPaidLeft that type 34 shows, and a correction of purchaser data lacks the cbbInvoiceType
// and btnRefreshSetNumber that a correction of items has. Corrections show edtSetOldNr in place of
// cbbDocumentType and cbbSetVendor.
const std::vector<KindCase> kKindCases{
    {"Invoice",
     0,
     0,
     0,
     0,
     0,
     with({"cbbInvoiceType", "ckbQrCodePayment", "chkRecipient", "cbbSetRecipient"}, {COMMON}),
     {"cbbRegistration"}},
    {"InvoiceByTransfer",
     10,
     0,
     0,
     0,
     0,
     with({"cbbInvoiceType", "chkRecipient", "cbbSetRecipient"}, {COMMON}),
     {"cbbRegistration"}},
    {"EuInvoice",
     8,
     0,
     0,
     0,
     0,
     with({"chkReverseCharge", "cbbLanguage", "chkRecipient", "cbbSetRecipient"}, {COMMON}),
     {"cbbRegistration"}},
    {"PurchaseInvoice",
     11,
     0,
     0,
     0,
     0,
     with({}, {COMMON}),
     {"cbbRegistration", "chkJpkTp", "sbtnPreview", "chkProforma"}},
    {"InternalInvoice",
     3,
     0,
     0,
     0,
     0,
     with({"chkRecipient", "cbbSetRecipient"}, {COMMON}),
     {"cbbRegistration"}},
    {"LegacyRrInvoice",
     5,
     0,
     0,
     0,
     0,
     with({"chkRR", "chkRecipient", "cbbSetRecipient"}, {COMMON}),
     {"cbbRegistration"}},
    {"RrInvoiceWithFund", 33, 0, 0, 0, 0, with({"chkRR"}, {COMMON}), {"cbbRegistration"}},
    {"AdvanceInvoice",
     34,
     0,
     0,
     0,
     0,
     {"cbbDocumentType", "cbbInvoiceAdvanceType", "cbbSetAdvanceType", "chkDuplicate",
      "edtSetPlaceOfIssue", "edtOrder", "cbbSetVendor", "btnRefreshSetNumber", "chkPaidLeft",
      "ckbKsefPattern", "chkRecipient", "cbbSetRecipient", "tsJpk"},
     {"cbbRegistration", "chkProforma"}},
    {"KsefAdvanceContinued",
     6,
     0,
     0,
     0,
     1,
     {"cbbDocumentType", "cbbInvoiceAdvanceType", "cbbSetAdvanceType", "chkDuplicate",
      "edtSetPlaceOfIssue", "edtOrder", "cbbSetVendor", "btnRefreshSetNumber", "ckbKsefPattern",
      "chkRecipient", "cbbSetRecipient", "tsJpk"},
     {"cbbRegistration", "chkProforma"}},
    {"ExportInvoice",
     12,
     0,
     0,
     0,
     0,
     {"cbbDocumentType", "chkDuplicate", "chkProforma", "edtSetPlaceOfIssue", "cbbSetVendor",
      "btnRefreshSetNumber", "chkPaidLeft", "chkRecipient", "cbbSetRecipient", "tsJpk", "tsExport"},
     {"cbbRegistration", "cbbSellerSignature", "chkPrintExchangeRate", "cbbTaxEvent"}},
    {"Bill",
     4,
     0,
     0,
     0,
     0,
     with({"chkPrintBill", "chkRecipient", "cbbSetRecipient"}, {COMMON}),
     {"cbbRegistration"}},
    {"ServiceOrder",
     13,
     0,
     0,
     0,
     0,
     {"cbbDocumentType", "cbbOrder", "chkDuplicate", "chkProforma", "edtSetPlaceOfIssue",
      "edtOrder", "cbbSetVendor", "btnRefreshSetNumber", "chkPaidLeft", "tsOrder"},
     {"chkPrintExchangeRate", "cbbTaxEvent", "chkProforma"}},
    {"Receipt",
     7,
     0,
     0,
     0,
     0,
     {"cbbDocumentType", "chkPurchaserNIP", "edtSetPlaceOfIssue", "cbbSetVendor",
      "btnRefreshSetNumber", "chkPaidLeft", "tsJpk"},
     {"cbbRegistration"}},
    {"GoodsIssueNote",
     16,
     0,
     0,
     0,
     0,
     {"cbbDocumentType", "cbbIssue", "chkPrices", "chkDuplicate", "chkProforma",
      "edtSetPlaceOfIssue", "edtOrder", "cbbSetVendor", "btnRefreshSetNumber", "chkPaidLeft"},
     {"cbbRegistration", "chkPrintExchangeRate", "chkProforma"}},
    {"ForeignInvoiceGreatBritain",
     31,
     0,
     0,
     0,
     0,
     {"cbbDocumentType", "cbbInvoiceInternationalType", "cbbSetGBType", "cbbSetVendor",
      "btnRefreshSetNumber"},
     {"cbbRegistration", "cbbSellerSignature", "chkPrintExchangeRate", "cbbTaxEvent"}},
    {"ForeignInvoiceGermany",
     31,
     0,
     0,
     1,
     0,
     {"cbbDocumentType", "cbbInvoiceInternationalType", "cbbSetGermanyType", "edtSetPlaceOfIssue",
      "cbbSetVendor", "btnRefreshSetNumber"},
     {"cbbRegistration", "cbbSellerSignature", "chkPrintExchangeRate", "cbbTaxEvent"}},
    {"ForeignInvoiceIreland",
     31,
     0,
     0,
     2,
     0,
     {"cbbDocumentType", "cbbInvoiceInternationalType", "cbbSetIrelandType", "cbbSetVendor",
      "btnRefreshSetNumber"},
     {"cbbRegistration", "cbbSellerSignature", "chkPrintExchangeRate", "cbbTaxEvent"}},
    {"CorrectionOfItems",
     0,
     2,
     2,
     0,
     0,
     {"chkDuplicate", "chkProforma", "cbbInvoiceType", "ckbQrCodePayment", "chkRecipient",
      "cbbSetRecipient", "edtSetPlaceOfIssue", "edtOrder", "edtSetOldNr", "btnRefreshSetNumber",
      "tsJpk", "TabMainCorrection"},
     {"cbbRegistration", "cbbTaxEvent", "chkProforma", "cbbSetPurchaser", "cbbCurrency"}},
    {"CorrectionOfPurchaserData",
     0,
     1,
     1,
     0,
     0,
     {"chkDuplicate", "chkProforma", "ckbQrCodePayment", "chkRecipient", "cbbSetRecipient",
      "edtSetPlaceOfIssue", "edtOrder", "edtSetOldNr", "tsJpk", "TabMainCorrection"},
     {"cbbRegistration", "cbbTaxEvent", "chkProforma", "cbbSetPurchaser", "cbbCurrency"}},
    {"CorrectionOfEuInvoice",
     8,
     2,
     2,
     0,
     0,
     {"chkReverseCharge", "cbbLanguage", "chkDuplicate", "chkProforma", "chkRecipient",
      "cbbSetRecipient", "edtSetPlaceOfIssue", "edtOrder", "edtSetOldNr", "btnRefreshSetNumber",
      "tsJpk", "TabMainCorrection"},
     {"cbbRegistration", "cbbTaxEvent", "chkProforma", "cbbSetPurchaser", "cbbCurrency"}},
};

// Adds the parameter to the common fixture by a second base, so that IssueTabTest itself stays
// usable for the plain TEST_F tests.
class IssueTabKindTest : public IssueTabTest, public ::testing::WithParamInterface<KindCase>
{};

// Sets the five kind fields, lets the tab adapt once and then compares every listed control and
// page with the case. Mismatches do not stop the loops, so one run reports all wrong controls of a
// kind.
TEST_P(IssueTabKindTest, ShowsAndEnablesExactlyWhatTheKindUses)
{
    const KindCase &c = GetParam();
    DocumentTypes &t = types();
    // All five fields are written, zeros included, so no value the new document started with can
    // influence the result.
    t.type = c.type;
    t.correctionKind = c.correctionKind;
    t.correctionSubtype = c.correctionSubtype;
    t.country = c.country;
    t.advanceKind = c.advanceKind;
    // This one call has to derive the whole state of the widgets from the fields just written; no
    // click or selection is involved.
    tab()->adaptToDocumentType();

    for (const std::string &name : kToggledControls) {
        QWidget *w = tab()->findChild<QWidget *>(QString::fromStdString(name));
        // Fatal, unlike the comparison below, because the pointer is used next.
        ASSERT_NE(w, nullptr) << name;
        // Controls on a page behind another page are not visible, only not hidden.
        EXPECT_EQ(!w->isHidden(), c.shown.count(name) == 1) << name;
    }
    // A tab control hides the pages that are not in front, so isHidden() on a page would tell
    // which page is current and not whether its tab is offered.
    auto *pages = tab()->findChild<QTabWidget *>(QStringLiteral("PageControl2"));
    ASSERT_NE(pages, nullptr);
    for (const std::string &name : kPages) {
        QWidget *page = tab()->findChild<QWidget *>(QString::fromStdString(name));
        ASSERT_NE(page, nullptr) << name;
        // A page that is not in this tab control has index -1 and counts as not visible, so the
        // case fails if the page should be shown.
        EXPECT_EQ(pages->isTabVisible(pages->indexOf(page)), c.shown.count(name) == 1) << name;
    }
    for (const std::string &name : kEnabledControls) {
        QWidget *w = tab()->findChild<QWidget *>(QString::fromStdString(name));
        ASSERT_NE(w, nullptr) << name;
        // isEnabled() is also false when a parent widget is disabled, so a control switched off
        // together with its group counts as disabled.
        EXPECT_EQ(w->isEnabled(), c.disabled.count(name) == 0) << name;
    }
}

// The case's own name replaces the running number, so a failure names the kind, for example
// EveryKind/IssueTabKindTest.ShowsAndEnablesExactlyWhatTheKindUses/Bill.
INSTANTIATE_TEST_SUITE_P(EveryKind, IssueTabKindTest, ::testing::ValuesIn(kKindCases),
                         [](const auto &param) { return std::string(param.param.name); });

// On a purchase the roles are reversed: the field that usually holds the issuer is captioned as
// the buyer (Nabywca) and the customer field as the seller (Sprzedawca).
TEST_F(IssueTabTest, PurchaseAndRrInvoicesSwapTheIssuerAndCustomerCaptions)
{
    for (int type : {11, 32}) {
        types().type = type;
        tab()->adaptToDocumentType();
        auto *vendorLabel = tab()->findChild<QLabel *>(QStringLiteral("lblSetVendor"));
        auto *purchaserLabel = tab()->findChild<QLabel *>(QStringLiteral("lblSetPurchaser"));
        EXPECT_EQ(vendorLabel->text(), QStringLiteral("Nabywca")) << type;
        EXPECT_EQ(purchaserLabel->text(), QStringLiteral("Sprzedawca")) << type;
    }
    // Going back to type 0 in the same window shows that the swap is undone and not left over from
    // the purchase kind.
    types().type = 0;
    tab()->adaptToDocumentType();
    EXPECT_EQ(tab()->findChild<QLabel *>(QStringLiteral("lblSetPurchaser"))->text(),
              QStringLiteral("Nabywca / NIP"));
}

// ---- customers -------------------------------------------------------------------------------

struct CustomerCase
{
    // Used as the test name's suffix, so letters and digits only, and no two cases alike.
    const char *name;
    int type;
    // Read as UTF-8 and typed exactly as given, blanks included; the refusal message is expected
    // to quote it trimmed.
    const char *typed;
    // Answers to question 12; none when it must not be asked.
    std::vector<int> answers;
    // What the new-customer dialog does: empty when it is cancelled, else the ident it saves.
    const char *created;
    const char *expectedCustomer; // the applied customer; empty: none
    bool refused;                 // message 169 and the combo back on its first entry
    bool gusLookup;               // the dialog was asked to look the NIP up first
};

class IssueTabCustomerTest : public IssueTabTest, public ::testing::WithParamInterface<CustomerCase>
{};

TEST_P(IssueTabCustomerTest, ResolvesTheTypedTextOrRefusesIt)
{
    const CustomerCase &c = GetParam();
    // The lambda below keeps references to this list and to the case, so the tab may call it only
    // while this test body runs.
    QStringList dialogCalls;
    IssueTabDialogs dialogs;
    // Takes the place of the modal dialog, which would wait for a user. The ident goes both ways:
    // it arrives holding the tax number to add and leaves holding the ident of the saved customer.
    dialogs.newPurchaser = [&](QString &ident, bool lookUp) {
        dialogCalls << ident + (lookUp ? QStringLiteral(" GUS") : QStringLiteral(" plain"));
        // An empty name stands for Cancel: nothing is stored, the ident stays unchanged and false
        // is returned.
        if (!*c.created)
            return false;
        // The customer is really inserted, because the tab is expected to apply it by the ident
        // handed back and needs a row behind it.
        const QString error = exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, NIP) VALUES ('")
                                   + QString::fromLatin1(c.created) + QStringLiteral("', '") + ident
                                   + QStringLiteral("')"));
        // A non-fatal check, since ASSERT cannot be used in a lambda that returns bool.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        ident = QString::fromLatin1(c.created);
        return true;
    };
    tab()->setDialogs(dialogs);
    types().type = c.type;
    // The question comes up inside typeInto(), so its answers have to be waiting before the text
    // is typed.
    for (int answer : c.answers)
        messages.queueAnswer(answer);
    // Drops what was recorded while the window was set up. This comes after the answers are
    // queued, so clear() must leave the queue alone.
    messages.clear();
    // Kept for the refused cases, where the customer in force before the typing has to survive.
    const QString before = tab()->purchaser().getIdent();

    typeInto("cbbSetPurchaser", QString::fromUtf8(c.typed));

    // One question per prepared answer: a case without answers thereby also proves that nothing
    // was asked.
    EXPECT_EQ(messages.questions().size(), qsizetype(c.answers.size()));
    if (!c.answers.empty()) {
        // The captions give the standard buttons their meaning here: mrYes adds with a GUS lookup,
        // mrNo adds plainly and mrCancel gives up.
        const QuestionRequest q = messages.questions().first();
        EXPECT_EQ(q.yesCaption, QStringLiteral("Dodaj z GUS"));
        EXPECT_EQ(q.noCaption, QStringLiteral("Dodaj"));
        EXPECT_EQ(q.cancelCaption, QStringLiteral("Anuluj"));
    }
    // The refusal names the field and the text typed.
    const QString refusal = QStringLiteral("Pole \"Nabywca / NIP\": ") + messageText(169)
                            + QStringLiteral(" \"%1\" nie jest pozycją listy")
                                  .arg(QString::fromUtf8(c.typed).trimmed());
    const QStringList told = messages.texts();
    // Compares only the start of each text, and accepts other messages beside it, so wording that
    // follows the quoted entry does not matter. For cases that are not refused, it proves the
    // refusal is absent.
    EXPECT_EQ(std::any_of(told.cbegin(), told.cend(),
                          [&](const QString &text) { return text.startsWith(refusal); }),
              c.refused)
        << told.join(u'|').toStdString();
    // A refused text leaves the customer applied before.
    EXPECT_EQ(tab()->purchaser().getIdent(),
              c.refused ? before : QString::fromLatin1(c.expectedCustomer));
    // The combo shows the stored ident and not the text typed: after "k1" or a tax number it reads
    // "K1".
    if (*c.expectedCustomer) {
        EXPECT_EQ(textOf("cbbSetPurchaser"), QString::fromLatin1(c.expectedCustomer));
    }
    if (c.refused) {
        auto *combo = tab()->findChild<QComboBox *>(QStringLiteral("cbbSetPurchaser"));
        EXPECT_EQ(combo->currentIndex(), 0);
    }
    // Without a question, or when it is cancelled, the dialog must not be opened at all. When the
    // dialog itself is cancelled it was still called, so that case belongs to the other branch.
    if (c.answers.empty() || c.answers.front() == mrCancel) {
        EXPECT_TRUE(dialogCalls.isEmpty());
    } else {
        // Exactly one call is expected, with the typed digits as the ident. The number is fixed
        // here because every case that reaches the dialog types it; a case with another number
        // needs this line changed too.
        EXPECT_EQ(dialogCalls,
                  QStringList{QStringLiteral("1234563218")
                              + (c.gusLookup ? QStringLiteral(" GUS") : QStringLiteral(" plain"))});
    }
}

// The last digit of a NIP is a check digit: 123456321 with the weights 6, 5, 7, 2, 3, 4, 5, 6, 7
// sums to 118, and 118 mod 11 is 8. So 1234563218 is valid and leads to the question, while
// 1234563219 is refused without one. The last case types the number that finds K1 in the second
// one, but on type 11, where it is refused.
INSTANTIATE_TEST_SUITE_P(
    TypedTexts, IssueTabCustomerTest,
    ::testing::Values(
        CustomerCase{"IdentInOtherCase", 0, "k1", {}, "", "K1", false, false},
        CustomerCase{"NipWithDashes", 0, "526-025-02-74", {}, "", "K1", false, false},
        CustomerCase{"NipWithCountryPrefix", 0, "PL5260250274", {}, "", "K1", false, false},
        CustomerCase{"NipWithBlanksAround", 0, "  526 025 02 74 ", {}, "", "K1", false, false},
        CustomerCase{
            "UnknownNipAddedPlainly", 0, "1234563218", {mrNo}, "NOWY", "NOWY", false, false},
        CustomerCase{
            "UnknownNipAddedFromGus", 0, "1234563218", {mrYes}, "NOWY", "NOWY", false, true},
        CustomerCase{"UnknownNipDialogCancelled", 0, "1234563218", {mrNo}, "", "", true, false},
        CustomerCase{
            "UnknownNipQuestionCancelled", 0, "1234563218", {mrCancel}, "", "", true, false},
        CustomerCase{"InvalidNip", 0, "1234563219", {}, "", "", true, false},
        CustomerCase{"NoNipAtAll", 0, "Kowalski", {}, "", "", true, false},
        CustomerCase{
            "PurchaseInvoiceNeverLooksUpANip", 11, "526-025-02-74", {}, "", "", true, false}),
    [](const auto &param) { return std::string(param.param.name); });

// Writes the defaults into K2's row and selects K2 afterwards, so the signature, payment form,
// term and split payment seen on the tab have to come from the database.
TEST_F(IssueTabTest, ACustomersDefaultsReachTheTab)
{
    ASSERT_TRUE(exec(QStringLiteral("UPDATE KONTRAHENCI SET NAME = 'Jan', NAZWISKO = 'Nowak', "
                                    "FORMA = 'przelewem', TERMIN = '17 dni', SPLIT_PAYMENT = 1 "
                                    "WHERE IDENT = 'K2'"))
                    .isEmpty());
    tab()->selectIssuePurchaser(QStringLiteral("K2"));
    EXPECT_EQ(tab()->purchaser().getIdent(), QStringLiteral("K2"));
    EXPECT_EQ(textOf("edtPurchaserSignature"), QStringLiteral("Jan Nowak"));
    EXPECT_EQ(textOf("cbbSetPaymentForm"), QStringLiteral("przelewem"));
    // A term the list lacks is added and chosen; its due date follows from the issue date.
    EXPECT_EQ(textOf("cbbSetPaymentDate"), QStringLiteral("17 dni"));
    EXPECT_EQ(date("dtSetPaymentDate")->date(), date("dtSetDateOfIssue")->date().addDays(17));
    EXPECT_TRUE(tab()->findChild<QCheckBox *>(QStringLiteral("chkSplitPayment"))->isChecked());
    // A box ticked by the customer's setting is reported like one ticked by hand, so both count as
    // a deliberate choice.
    EXPECT_TRUE(tab()->isSplitPaymentChangedByUser());
}

// A new document names a customer only when one is set as the default: never simply the
// first customer of the list, to whom the document would go unnoticed.
TEST_F(IssueTabTest, ANewDocumentStartsWithTheDefaultCustomerOrNone)
{
    // Starts from a chosen customer, so that the empty default in the first round has to clear the
    // field and cannot pass merely because it was empty already.
    tab()->selectIssuePurchaser(QStringLiteral("K2"));
    for (const QString &defaultIdent : {QString(), QStringLiteral("K2")}) {
        Purchaser::setDefaultIdent(defaultIdent);
        tab()->btnNewClick();
        EXPECT_EQ(textOf("cbbSetPurchaser"), defaultIdent) << defaultIdent.toStdString();
    }
    // The default belongs to the class and not to the window, so it would outlive this test and
    // preselect K2 in later ones.
    Purchaser::setDefaultIdent(QString());
}

// The recipient list is the customer list with an empty first entry, taken from one reading,
// its tax numbers included: a tax number typed as recipient finds the customer.
TEST_F(IssueTabTest, TheRecipientListIsTheCustomerListWithAnEmptyFirstEntry)
{
    ASSERT_TRUE(exec(QStringLiteral("UPDATE KONTRAHENCI SET NIP = '7770001111' WHERE IDENT = "
                                    "'K2'"))
                    .isEmpty());
    tab()->btnNewClick();
    // The lists are read again once the action is over.
    QCoreApplication::processEvents();
    auto *customers = child<TComboBoxSmartPurchaser>("cbbSetPurchaser");
    auto *recipients = child<TComboBoxSmartPurchaser>("cbbSetRecipient");
    // With fewer than two customers the comparison of the lists below would prove little.
    ASSERT_GT(customers->count(), 1);
    EXPECT_EQ(recipients->itemTexts(), QStringList{QString()} + customers->itemTexts());
    // Before any filtering, the stored full list and the entries on display are the same;
    // FilterItems() below narrows only what is displayed.
    EXPECT_EQ(recipients->StoredItems(), recipients->itemTexts());
    // These are the last seven digits of K2's number 7770001111. They occur in no ident, so K2 can
    // be found only if the tax numbers came along with the list, and only if a match inside the
    // number counts.
    recipients->setEditText(QStringLiteral("0001111"));
    recipients->FilterItems();
    EXPECT_EQ(recipients->itemTexts(), QStringList{QStringLiteral("K2")});
}

// ---- numbering ----------------------------------------------------------------------------------

TEST_F(IssueTabTest, TheProposedNumberFollowsTheStoredCounterAndATypedNumberStays)
{
    // Choosing the issuer brings in its numbering scheme. The proposal is counter, month and year,
    // here for a document dated March 2026.
    tab()->selectIssueVendor(QStringLiteral("V1"));
    EXPECT_EQ(textOf("edtSetDocumentNr"), QStringLiteral("1/03/2026"));

    // Another workstation counted documents meanwhile: the next proposal reads the counter
    // again instead of proposing a number already given.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = 7 "
                                    "WHERE ID_NUMERACJI = 'standard'"))
                    .isEmpty());
    // The counter holds the next number to give and not the last one given: a stored 7 proposes 7,
    // not 8.
    tab()->refreshDocumentNumber(false);
    EXPECT_EQ(textOf("edtSetDocumentNr"), QStringLiteral("7/03/2026"));

    // Typing a number ends the automatic numbering. The three changes below, of issuer, customer
    // and issue date, are occasions on which a proposal could otherwise overwrite it.
    typeInto("edtSetDocumentNr", QStringLiteral("FV/RĘCZNY/1"));
    EXPECT_FALSE(tab()->isAutoNumber());
    tab()->selectIssueVendor(QStringLiteral("V1"));
    tab()->selectIssuePurchaser(QStringLiteral("K1"));
    date("dtSetDateOfIssue")->setDate(QDate(2026, 3, 10));
    EXPECT_EQ(textOf("edtSetDocumentNr"), QStringLiteral("FV/RĘCZNY/1"));

    // The refresh button shows the number the save gives: after the month's stored documents
    // (none) and no lower than the counter the scheme keeps for the month.
    tab()->findChild<QAbstractButton *>(QStringLiteral("btnRefreshSetNumber"))->click();
    EXPECT_EQ(textOf("edtSetDocumentNr"), QStringLiteral("7/03/2026"));
    // The button replaces the number once and does not switch the automatic numbering back on.
    EXPECT_FALSE(tab()->isAutoNumber());
}

// ---- dates -------------------------------------------------------------------------------------

TEST_F(IssueTabTest, DatesStayWithinTheYearsTheNumbersCanHold)
{
    // Both pickers are pushed one day past each end and have to move to the nearest allowed day,
    // not reject the date: 31 December 1999 becomes 1 January 2000 and 1 January 2100 becomes 31
    // December 2099.
    for (const char *name : {"dtSetDateOfIssue", "dtSetDateOfDeliveryOrService"}) {
        QDateEdit *picker = date(name);
        picker->setDate(QDate(1999, 12, 31));
        EXPECT_EQ(picker->date(), QDate(2000, 1, 1)) << name;
        picker->setDate(QDate(2100, 1, 1));
        EXPECT_EQ(picker->date(), QDate(2099, 12, 31)) << name;
    }
    // The delivery date and the number follow the issue date.
    tab()->selectIssueVendor(QStringLiteral("V1"));
    date("dtSetDateOfIssue")->setDate(QDate(2099, 12, 31));
    EXPECT_EQ(date("dtSetDateOfDeliveryOrService")->date(), QDate(2099, 12, 31));
    EXPECT_TRUE(textOf("edtSetDocumentNr").endsWith(QStringLiteral("/12/2099")))
        << textOf("edtSetDocumentNr").toStdString();
}

TEST_F(IssueTabTest, TheIssueDateLockKeepsTheDateForTheNextDocument)
{
    date("dtSetDateOfIssue")->setDate(QDate(2026, 2, 27));
    // The button names tell the present state and not the action: clicking btnUnlockDateOfIssue
    // locks the date and brings up btnLockDateOfIssue, and clicking that one releases it.
    tab()->findChild<QAbstractButton *>(QStringLiteral("btnUnlockDateOfIssue"))->click();
    EXPECT_TRUE(tab()->isIssueDateLocked());
    // isVisibleTo() asks whether the button would show if the tab did, so the result does not
    // depend on the window being on screen.
    EXPECT_TRUE(
        tab()->findChild<QWidget *>(QStringLiteral("btnLockDateOfIssue"))->isVisibleTo(tab()));
    tab()->btnNewClick();
    EXPECT_EQ(date("dtSetDateOfIssue")->date(), QDate(2026, 2, 27));
    tab()->findChild<QAbstractButton *>(QStringLiteral("btnLockDateOfIssue"))->click();
    tab()->btnNewClick();
    // Once released, a new document takes the current day again, which in these tests is 15 March
    // 2026.
    EXPECT_EQ(date("dtSetDateOfIssue")->date(), QDate(2026, 3, 15));
}

// ---- payment -----------------------------------------------------------------------------------

struct TermCase
{
    const char *term;
    QDate expected; // invalid: the due date stays as it was
    // Applies when a case names no issue date. Counted from it, 14 days give 3 February: 20 + 14 =
    // 34, less the 31 days of January.
    QDate issued = QDate(2026, 1, 20);
};

// Today is 15 March 2026. "Dzisiaj" is the document's day: its issue date, before today or
// after it, never a due date before the issue date.
TEST_F(IssueTabTest, TheDueDateFollowsThePaymentTerm)
{
    // Blanks around and within a term do not matter. "kilka dni" has the word for days but no
    // number, and "Przy odbiorze" names no day, so both leave the due date alone.
    const std::vector<TermCase> cases{
        {"14 dni", QDate(2026, 2, 3)},
        {"  14   dni ", QDate(2026, 2, 3)},
        {"Zgodnie z umową", QDate(2026, 1, 20)},
        {"W dniu dostawy", QDate(2026, 1, 20)},
        {"W dniu wystawienia", QDate(2026, 1, 20)},
        {"Dzisiaj", QDate(2026, 1, 20)},
        {"Dzisiaj", QDate(2026, 4, 9), QDate(2026, 4, 9)},
        {"Dzisiaj", QDate(2026, 3, 15), QDate(2026, 3, 15)},
        {"kilka dni", QDate()},
        {"Przy odbiorze", QDate()},
    };
    auto *term = tab()->findChild<TavComboBox *>(QStringLiteral("cbbSetPaymentDate"));
    for (const TermCase &c : cases) {
        // The issue date goes first, so that anything it does to the due date is overwritten by 5
        // May. No case expects that day, so finding it afterwards means the term changed nothing.
        date("dtSetDateOfIssue")->setDate(c.issued);
        date("dtSetPaymentDate")->setDate(QDate(2026, 5, 5));
        // setEditText() has no effect on a combo that is not editable, and some of these terms are
        // not meant to be list entries.
        term->setEditable(true);
        term->setEditText(QString::fromUtf8(c.term));
        term->DoExit();
        EXPECT_EQ(date("dtSetPaymentDate")->date(),
                  c.expected.isValid() ? c.expected : QDate(2026, 5, 5))
            << c.term << " " << c.issued.toString(Qt::ISODate).toStdString();
    }
    // The term for choosing a date gives the due date picker to the user, so it has to be enabled
    // afterwards.
    term->setEditText(QStringLiteral("Wybierz datę"));
    term->DoExit();
    EXPECT_TRUE(date("dtSetPaymentDate")->isEnabled());
}

TEST_F(IssueTabTest, CashChoosesTheTermOfTheNinthEntry)
{
    // Leaving the payment form has to change a second field, the term. Only the resulting text is
    // checked, so reordering the terms fails here if the entry chosen for cash becomes another
    // one.
    typeInto("cbbSetPaymentForm", QStringLiteral("gotówką"));
    EXPECT_EQ(textOf("cbbSetPaymentDate"), QStringLiteral("Dzisiaj"));
}

// ---- currency ----------------------------------------------------------------------------------

TEST_F(IssueTabTest, ARateIsAlwaysAPositiveNumberAndOneForTheZloty)
{
    struct RateCase
    {
        const char *currency;
        const char *typed;
        const char *shown;
    };
    // Point and comma are both accepted and shown as a comma, without padding: "4.5" becomes
    // "4,5". Zero, a negative number, an empty field and plain letters fall back to 1, and the
    // zloty stays at 1 whatever is typed.
    const std::vector<RateCase> cases{
        {"EUR", "4,1234", "4,1234"}, {"EUR", "4.5", "4,5"}, {"EUR", "0", "1"},
        {"EUR", "-3", "1"},          {"EUR", "", "1"},      {"EUR", "abc", "1"},
        {"PLN", "4,5", "1"},         {"PLN", "1", "1"},
    };
    // The currency has to come first: choosing it fills in a rate from the table, which the typed
    // one then replaces.
    for (const RateCase &c : cases) {
        typeInto("cbbCurrency", QString::fromLatin1(c.currency));
        typeInto("edtExchangeRate", QString::fromUtf8(c.typed));
        EXPECT_EQ(textOf("edtExchangeRate"), QString::fromLatin1(c.shown))
            << c.currency << " " << c.typed;
        EXPECT_DOUBLE_EQ(
            tab()->documentItems()->getCurrency().getRate(),
            QString::fromLatin1(c.shown).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
    }
}

TEST_F(IssueTabTest, ChoosingACurrencyTakesTheRateOfTheChosenTable)
{
    typeInto("cbbCurrency", QStringLiteral("EUR"));
    EXPECT_EQ(textOf("edtExchangeRate"), QStringLiteral("4,3215"));
    // Switching the table has to renew the rate at once, without the currency being chosen again.
    tab()->findChild<QAbstractButton *>(QStringLiteral("rbEcb"))->click();
    // The table's rate of 4.3 with the four decimals a table publishes.
    EXPECT_EQ(textOf("edtExchangeRate"), QStringLiteral("4,3000"));
    EXPECT_EQ(tab()->documentItems()->getCurrency().getCodeText(0), QStringLiteral("EUR"));
}

TEST_F(IssueTabTest, ACurrencyWithoutARateIsToldAndNeverPricedAtAnotherCurrencysRate)
{
    typeInto("cbbCurrency", QStringLiteral("EUR"));
    tab()->findChild<QAbstractButton *>(QStringLiteral("rbEcb"))->click();
    ASSERT_EQ(textOf("edtExchangeRate"), QStringLiteral("4,3000"));
    messages.clear();
    // The ECB table of this day holds no dollar rate: the euro's rate must not stay.
    auto *currency = tab()->findChild<QComboBox *>(QStringLiteral("cbbCurrency"));
    // The combo must offer the dollar before typeInto() can choose it from the list.
    currency->addItem(QStringLiteral("USD"));
    typeInto("cbbCurrency", QStringLiteral("USD"));
    // Fatal, so that the text below is compared only if exactly one message came; a second telling
    // of the same problem would also fail.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts().value(0), messageText(116));
    // Without a rate the document falls back to 1, and the field shows it with the four decimals
    // of a table rate, unlike the plain "1" after a wrong entry by hand.
    EXPECT_EQ(tab()->documentItems()->getCurrency().getRate(), 1.0);
    EXPECT_EQ(textOf("edtExchangeRate"), QStringLiteral("1,0000"));

    // Back on the NBP table the dollar has its rate again, without a message.
    messages.clear();
    tab()->findChild<QAbstractButton *>(QStringLiteral("rbNbp"))->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(textOf("edtExchangeRate"), QStringLiteral("3,9876"));
}

// ---- kind choices -----------------------------------------------------------------------------

TEST_F(IssueTabTest, TheKsefSwitchChoosesTheAdvanceInvoiceTable)
{
    auto *ksef = tab()->findChild<QCheckBox *>(QStringLiteral("ckbKsefPattern"));
    // First the switch is set and then the kind chosen, which gives 6. Afterwards only the switch
    // changes, and the document already begun has to move to 34 without a new choice of kind.
    ksef->setChecked(true);
    tab()->selectDocumentType(QStringLiteral("faktura zaliczkowa"));
    EXPECT_EQ(types().type, 6);
    ksef->setChecked(false);
    EXPECT_EQ(types().type, 34);
}

TEST_F(IssueTabTest, TheFundBoxMovesRrInvoicesBetweenTheirKinds)
{
    auto *fund = tab()->findChild<QCheckBox *>(QStringLiteral("chkRR"));
    for (const auto &[without, with] : {std::pair{5, 9}, std::pair{32, 33}}) {
        // The box must be unticked before the kind is set: a checkbox signals only a real change,
        // so ticking one already ticked would do nothing, and unticking it later could move the
        // new kind.
        fund->setChecked(false);
        types().type = without;
        fund->setChecked(true);
        EXPECT_EQ(types().type, with);
        fund->setChecked(false);
        EXPECT_EQ(types().type, without);
    }
    // For a kind outside the two pairs, ticking the box must leave the type alone.
    types().type = 0;
    fund->setChecked(true);
    EXPECT_EQ(types().type, 0);
}

TEST_F(IssueTabTest, ReverseChargeZeroesTheRatesAndTheStandardSchemeBringsThemBack)
{
    // Marks the wares as not removed, so that reloading the list can offer T1.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE TOWARY SET USUNIETY = 0")).isEmpty());
    tab()->reloadWaresAndSelect(QStringLiteral("T1"));
    tab()->findChild<QAbstractButton *>(QStringLiteral("btnAddWare"))->click();
    ADocumentItems *items = tab()->documentItems();
    ASSERT_EQ(items->count(), 1);
    // Reads the rate afresh from the first item at every call, since the change of scheme alters
    // it. With no item, it returns a visible marker, so the comparison fails instead of a null
    // pointer being used.
    const auto rate = [items] {
        IItem *item = items->first();
        return item ? item->getVatRate().trimmed() : QStringLiteral("<none>");
    };
    EXPECT_EQ(rate(), QStringLiteral("23"));
    typeInto("cbbInvoiceType", QStringLiteral("odwrotne obciążenie"));
    EXPECT_EQ(types().subtype, 7);
    EXPECT_EQ(rate(), QStringLiteral("0"));
    // The way back needs the ware's former 23, so the zero of the reverse charge must not be all
    // that is left of the rate.
    typeInto("cbbInvoiceType", QStringLiteral("standard"));
    EXPECT_EQ(types().subtype, 0);
    EXPECT_EQ(rate(), QStringLiteral("23"));
}

TEST_F(IssueTabTest, FpAndWewAreNeverBothTicked)
{
    auto *fp = tab()->findChild<QCheckBox *>(QStringLiteral("chkJpkFp"));
    auto *wew = tab()->findChild<QCheckBox *>(QStringLiteral("chkJpkWew"));
    fp->setChecked(true);
    // Ticking either box has to untick the other, so both directions are tried. FP is the one left
    // ticked, and the flag value 4 at the end is therefore its value alone.
    wew->setChecked(true);
    EXPECT_FALSE(fp->isChecked());
    fp->setChecked(true);
    EXPECT_FALSE(wew->isChecked());
    EXPECT_EQ(tab()->getJpkFlags(), 4);
}

TEST_F(IssueTabTest, TheAdvanceKindOfAStoredDocumentCannotChange)
{
    tab()->selectDocumentType(QStringLiteral("faktura zaliczkowa"));
    // Only marks the document in memory as stored; that is enough for the tab to refuse the
    // change, and nothing has to be saved first.
    tab()->documentItems()->setStored(true);
    messages.clear();
    auto *kind = tab()->findChild<QComboBox *>(QStringLiteral("cbbSetAdvanceType"));
    kind->setCurrentIndex(2);
    // The cast is unchecked and relies on this control being a TavComboBox. Selecting and leaving
    // together may produce one message only, and both the combo and the document have to end on
    // the old kind 0.
    static_cast<TavComboBox *>(kind)->DoExit();
    EXPECT_EQ(messages.texts(), QStringList{messageText(171)});
    EXPECT_EQ(kind->currentIndex(), 0);
    EXPECT_EQ(types().advanceKind, 0);
}

// ---- screenshots -------------------------------------------------------------------------------

// Writes the tab for a VAT invoice, a correction and an EU invoice as PNG pictures into the
// folder named by GARVANTO_SCREENSHOT_DIR, for a person to look at; without it, nothing runs.
TEST_F(IssueTabTest, ScreenshotsForReview)
{
    const QString shots = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "GARVANTO_SCREENSHOT_DIR not set";
    QDir().mkpath(shots);
    // A fixed size keeps the pictures of different runs comparable.
    window->resize(1024, 768);
    tab()->selectIssueVendor(QStringLiteral("V1"));
    tab()->selectIssuePurchaser(QStringLiteral("K1"));
    struct Shot
    {
        const char *file;
        int type;
        int correctionKind;
    };
    // Five kinds give ten pictures, each kind once as the window and once as the whole tab. The
    // correction uses 2 for both kind and subtype, the same values as the correction of items in
    // the kind table.
    for (const Shot &shot :
         {Shot{"issue-vat-invoice.png", 0, 0}, Shot{"issue-correction.png", 0, 2},
          Shot{"issue-eu-invoice.png", 8, 0}, Shot{"issue-receipt.png", 7, 0},
          Shot{"issue-goods-issue.png", 16, 0}}) {
        types().type = shot.type;
        types().correctionKind = shot.correctionKind;
        types().correctionSubtype = shot.correctionKind;
        tab()->adaptToDocumentType();
        // Lets the pending layout work run after controls were shown or hidden; otherwise the
        // picture could catch the old arrangement.
        QApplication::processEvents();
        // save() returns false if the picture cannot be written, so a folder that could not be
        // created shows up as a failure here.
        EXPECT_TRUE(window->grab().save(shots + QLatin1Char('/') + QString::fromLatin1(shot.file)));
        // The whole tab, also the part below the window that is scrolled to.
        EXPECT_TRUE(
            tab()->grab().save(shots + QStringLiteral("/whole-") + QString::fromLatin1(shot.file)));
    }
}

// ---- saving from the tab -----------------------------------------------------------------------

TEST_F(IssueTabTest, ARefusedSaveStoresNothingAndKeepsWhatWasTyped)
{
    tab()->selectIssueVendor(QStringLiteral("V1"));
    typeInto("edtSetPlaceOfIssue", QStringLiteral("Łódź"));
    typeInto("cbbSetPaymentForm", QStringLiteral("przelewem"));
    typeInto("edtSetDocumentNr", QStringLiteral("FV/1/2026"));
    // Taken as a baseline, so the test does not depend on how many documents the database starts
    // with.
    const QString countBefore = scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY"));
    messages.clear();

    // No item: the save is refused by the checks.
    tab()->findChild<QAbstractButton *>(QStringLiteral("btnSave"))->click();

    // One refusal, one message: the checks must not follow it with further ones.
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), countBefore);
    // A successful save could start a fresh document, but after a refusal all entries, the typed
    // number included, have to stay for the user to correct.
    EXPECT_EQ(textOf("edtSetPlaceOfIssue"), QStringLiteral("Łódź"));
    EXPECT_EQ(textOf("cbbSetPaymentForm"), QStringLiteral("przelewem"));
    EXPECT_EQ(textOf("edtSetDocumentNr"), QStringLiteral("FV/1/2026"));
    EXPECT_EQ(textOf("cbbSetVendor"), QStringLiteral("V1"));
}

// "Dodaj pozycję" starts a row with the default VAT rate, so a row never reaches Save without
// one; the settings' default rate reaches the next new row.
TEST_F(IssueTabTest, ANewItemRowStartsWithTheDefaultVatRate)
{
    auto *add = tab()->findChild<QAbstractButton *>(QStringLiteral("btnAddItem"));
    ASSERT_TRUE(add);
    ADocumentItems *items = tab()->documentItems();
    ASSERT_TRUE(items);
    // Walks the items to the end and keeps the rate of the last one, which is the row just added;
    // without items the result is empty.
    const auto lastRate = [items] {
        QString rate;
        for (IItem *item = items->first(); item; item = items->next())
            rate = item->getVatRate();
        return rate;
    };
    add->click();
    EXPECT_EQ(items->count(), 1);
    EXPECT_EQ(lastRate(), QStringLiteral("23"));
    // The new default is set while the tab is open, and the very next row has to use it.
    tab()->setDefaultVatRate(QStringLiteral("8"));
    add->click();
    EXPECT_EQ(lastRate(), QStringLiteral("8"));
    EXPECT_TRUE(items->allRatesKnown());
}

// A new user's database has no issuer: the issuer button of the tab then creates the
// first one, which the tab takes at once.
TEST_F(IssueTabTest, OnADatabaseWithoutIssuersTheIssuerButtonCreatesTheFirst)
{
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM SPRZEDAWCY")).isEmpty());
    auto *vendors = window->findChild<QComboBox *>(QStringLiteral("cbbSetVendor"));
    ASSERT_NE(vendors, nullptr);
    // The combo was filled when the window was set up, before the rows were deleted; emptying it
    // matches what a new database would show.
    vendors->clear();
    // The issuer has no address yet: the notice about incomplete data is not under test.
    ini->setBool(QStringLiteral("Komunikaty"), announcementKey(2), false);
    // Whatever modal window is left open ends the test's wait instead of hanging it.
    QTimer watchdog;
    // The timer repeats, so if closing one modal window uncovers another, that one is closed five
    // seconds later.
    watchdog.setInterval(5000);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    watchdog.start();
    bool dialogSeen = false;
    // Has to be scheduled before the click below, because the click does not return while the
    // dialog is open. The timer fires inside the dialog's own event loop, fills the fields in and
    // presses OK.
    QTimer::singleShot(0, [&] {
        // The cast gives null if no modal window is open or if it is another one. dialogSeen then
        // stays false and the watchdog closes whatever is there, so the test fails instead of
        // waiting.
        auto *dialog = qobject_cast<TFormVendor *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialogSeen = true;
        dialog->findChild<QLineEdit *>(QStringLiteral("edtIdent"))->setText(QStringLiteral("Nowy"));
        // The issuer is saved with a numbering scheme, which the query at the end looks for, so
        // one is chosen here by its name.
        auto *scheme = dialog->findChild<QComboBox *>(QStringLiteral("cbbNumerationId"));
        scheme->setCurrentIndex(scheme->findText(QStringLiteral("standard")));
        dialog->btnOKClick();
        // A refused save would keep the dialog open; end it so the test reports instead.
        if (dialog->isVisible())
            dialog->reject();
    });
    // Returns only after the dialog has closed, so the checks below see the finished result, and
    // the locals captured above are still alive while it runs.
    window->findChild<QAbstractButton *>(QStringLiteral("btnEditSetVendor"))->click();
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_NUMERACJI FROM SPRZEDAWCY WHERE IDENT = 'Nowy'")),
              QStringList{QStringLiteral("standard")});
    // The tab has to select the new issuer by itself; nothing in the test chooses it in the combo.
    EXPECT_EQ(vendors->currentText(), QStringLiteral("Nowy"));
}
