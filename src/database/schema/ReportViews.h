#pragma once

#include <QString>
#include <QStringList>

// The CREATE VIEW statements of the 47 reporting views. Printouts, the JPK writers and the
// e-invoice writer read these views by name and by column order, so names and column
// lists are fixed. Every function returns the whole statement text (lines joined by line
// breaks); nothing here touches a database. The statements splice no values: the only
// names in them are the fixed view, table and column names of this file.
//
// Views whose name ends in "_JPK" are the twins of a converted view with the conversion to
// PLN left out: their amounts stay in the document currency.
// The two sets of texts of the views. Both give the same rows wherever the keyed texts may be
// used. The keyed texts rely on FAKTURY and FAKTURY_ZAL each holding a document number at
// most once (a unique index on NR_FAKTURY alone): with that, the sales rows of a union need
// no removal of repeated rows, and a sales row's PLN twin is its own row at its own rate
// instead of a second read of the register. The plain texts make no such assumption and
// serve databases whose keys could not be made.
enum class ViewTexts { Plain, Keyed };

// The column of FAKTURY_ZAL and FAKTURY_KORYG that numbers their rows in the order they were
// stored, from one sequence for both tables (ensureStorageOrder): the views order an advance
// correction and a final invoice by it. Rows stored before it was kept have none.
inline constexpr const char *kStoredOrderColumn = "STORED_ORDER";

namespace ViewSql {

// Line builders shared by several statements.

// The register amount block (KWOTA_BRUTTO .. KWOTA_VAT_STAWKA_X) of FKT joined to the rate
// sums VRFV; the VAT of 23, 8 and 5 per cent is recomputed from the rate totals. A
// grossAddition (" + ...") is added to the header's gross.
void addRegisterAmountColumns(QStringList &lines, bool convert,
                              const QString &grossAddition = QString());
// Columns 20 to 37 of one branch of the sales correction register.
void addCorrectionRegisterColumns(QStringList &lines, bool convert);
// The same columns for the corrections of sales invoices: the change from the state the
// previous correction left (the invoice's for the first), converted at the invoice's rate.
void addChainedCorrectionRegisterColumns(QStringList &lines, bool convert);
// The sixteen REJ and FKT columns that open every branch of the JPK and e-invoice views.
void addJpkRegisterColumns(QStringList &lines);
// WP.LP, WP.NAZWA, WP.JM, WP.ILOSC.
void addItemColumns(QStringList &lines);

// Generic layers of the VAT registers.

// Layer 1: one row per item line, its amounts in the columns of its rate code.
QString createItemRateView(const QString &viewName, const QString &itemsTable,
                           const QString &keyColumn);
// Layer 2: the layer-1 rows summed per document.
QString createRateSumView(const QString &viewName, const QString &itemRateView);

// Sales statements.
QString createSalesStatementView();      // V_ZESTAWIENIE_FAKTUR_VAT
QString createAdvanceStatementView();    // V_ZESTAWIENIE_FAKTUR_ZALK
QString createCorrectionStatementView(); // V_ZESTAWIENIE_FKTR_KORYGUJACYCH
QString createAllSalesStatementView();   // V_ZESTAWIENIE_FAKTUR_ALL
QString createPurchaseStatementView();   // V_ZESTAWIENIE_FAKTUR_ZAK

// Sales VAT registers.
QString createSalesRegisterView(const QString &viewName, bool convert,
                                ViewTexts texts = ViewTexts::Plain);
QString createAdvancePaymentsSumView(); // V_REG_ADVANCES_SUM
QString createFinalAdvanceRegisterView(const QString &viewName, bool convert);
QString createAdvanceRegisterView(const QString &viewName, bool convert);

// Export, advance and correction registers.
QString createExportRegisterView(const QString &viewName, bool convert);
// The register rows of the foreign-language invoices (FAKTURY_ZAGR).
QString createForeignRegisterView(const QString &viewName, bool convert);
QString createAdvanceInvoiceDataView();     // V_REJESTR_FAKTUR_ZAL_DANE
QString createAdvanceInvoiceDocumentView(); // V_REJESTR_FAKTUR_ZAL_SUMAN_DOC
QString createAdvanceInvoiceRegisterView(); // V_REJESTR_FAKTUR_ZAL_SUMAN
QString createAdvanceKsefRegisterView();    // V_REG_ADVANCE_KSEF
QString createCorrectionRegisterView(const QString &viewName, bool convert);
QString createAllSalesRegisterView(ViewTexts texts
                                   = ViewTexts::Plain); // V_REJESTR_FAKTUR_ALL_SUMAN
// The date the VAT files declare a purchase at, over a purchase header's columns each named
// with prefix ("FKT." in the views; none in the index over it, which must be the same
// expression for the server to use it).
QString purchaseDeclarationDate(const QString &prefix);
// The same date of an older RR invoice kept with the sales invoices (types 5 and 9), NULL for
// any other invoice of FAKTURY: the index over it holds the RR invoices' dates only, so that a
// month of them is read without a sales invoice.
QString olderRrDeclarationDate(const QString &prefix);
// The issue date of an older RR invoice, NULL for any other invoice of FAKTURY, for the same
// reason.
QString olderRrIssueDate(const QString &prefix);

// Purchase registers and the ledger.
QString createPurchaseItemRateView();           // V_REJESTR_FAKTUR_ZAK
QString createPurchaseRateSumView();            // V_REJESTR_FAKTUR_ZAK_S
QString createPurchaseRegisterView();           // V_REJESTR_FAKTUR_ZAK_SUMA
QString createPurchaseCorrectionItemRateView(); // V_REJESTR_FKTR_ZAK_KOR
QString createPurchaseCorrectionRateSumView();  // V_REJESTR_FKTR_ZAK_KOR_S
QString createPurchaseCorrectionRegisterView(); // V_REJESTR_FKTR_ZAK_KOR_SUM
QString createAllPurchaseRegisterView();        // V_REJESTR_FAKTUR_ZAK_ALL
QString createPkpirView();                      // V_PKPIR

// JPK and e-invoice views.
QString createJpkFaView(ViewTexts texts = ViewTexts::Plain);     // V_JPK_FA
QString createJpkFaPositionsView();                              // V_JPK_FA_POSITIONS
QString createJpkFaAdvancePositionsView();                       // V_JPK_FA_POSITIONS_ZAL
QString createInvoiceAdvanceAllView();                           // V_INVOICE_ADVANCE_ALL
QString createEInvoicesView(ViewTexts texts = ViewTexts::Plain); // V_E_INVOICES
QString createEInvoiceItemsView();                               // V_E_INVOICES_ITEMS

// The e-invoice writer's reading procedures: the rows of one document (input NR, its number)
// of V_E_INVOICES and V_E_INVOICES_ITEMS, the same rows in the same order.
QString createEInvoiceProcedure();      // P_E_INVOICE
QString createEInvoiceItemsProcedure(); // P_E_INVOICE_ITEMS

} // namespace ViewSql
