#pragma once

#include "MainDocument.h"

#include <functional>

// A correction restates an issued document: its items are the complete corrected state of
// the lines and it refers to the corrected document, held beside it. Every amount it reports
// or stores (net, VAT, gross, amount due, the VAT summary, the e-mail value) is after minus
// before.
class ACorrectionDocument : public AMainDocument
{
public:
    // Builds an empty document of the class a correction of the kind corrects (1 a document
    // of FAKTURY by its stored type, 2 a legacy advance invoice, 3 an RR invoice of ZAKUPOWE,
    // 4 an advance invoice of INVOICE_ADVANCE); null when there is none. The document
    // classes that print live above this library, so the program hands the maker in.
    using CorrectedDocumentMaker
        = std::function<IMainDocument *(int correctionKind, const QString &correctedNumber)>;

    ACorrectionDocument(bool saleMonthSwitch, ADocumentItems *items);
    // The correction shares the parties of the corrected document. The corrected document
    // stays its caller's: the correction does not release it.
    ACorrectionDocument(bool saleMonthSwitch, const QString &number, ADocumentItems *items,
                        const DocumentHeader &header, const Signature &signature,
                        IMainDocument *corrected, const QString &reason,
                        const QString &correctedKsefNumber);
    ~ACorrectionDocument() override;

    bool save(bool ask) override;
    // Reads the correction and then builds and loads its corrected document, which is
    // released with the correction.
    bool load(const QString &number, bool showMessage) override;
    void writeVatRatesTable() override;
    double getNetTotal(bool inPln) override;
    double getVatTotal(bool inPln) override;
    double getGrossTotal(bool inPln) override;
    // The e-mail value is the difference, as every other amount of a correction.
    double getGrossValue() override { return getGrossTotal(false); }

    IMainDocument *getCorrectedDocument() const { return m_corrected; }
    QString getCorrectedNumber() const { return m_correctedNumber; }
    QString getReason() const { return m_reason; }
    QString getCorrectedKsefNumber() const { return m_correctedKsefNumber; }
    // The summary by rate, after minus before.
    VatRates differenceVatRates() const;
    // The rate at which the correction is converted to złoty: the corrected document's.
    double correctedRate();

    // The summary line of the printout: "Do zwrotu:" when money goes back to the buyer,
    // "Do doplaty:" otherwise; for a correction of a legacy advance invoice also the amount
    // (its gross difference less what the advance chain has paid, shown positive when
    // returned).
    struct Summary
    {
        QString label;
        bool hasValue = false;
        double value = 0.0;
    };
    Summary correctionSummary();

    // The common correction printout: the common document sections, the purchaser before and
    // after, the corrected and the current items (work tables 54 and 52), the totals before,
    // after and their difference, the PLN bands, the summary ("Do zwrotu:" / "Do doplaty:")
    // and the variables of the correction templates. Run by every correction printout after
    // its layout step.
    void fillCorrectionReport(IReport &report);
    // "Do doplaty:" or "Do zwrotu:" with the amount; for a correction of a legacy advance
    // invoice the amount is what the chain has not settled.
    void fillCorrectionSummary(IReport &report);

    // RODZAJ_KOR of a correction kind and back; stored rows depend on this mapping.
    static QString correctionKindText(int kind);
    static int correctionKindFromText(const QString &text);
    // The correction table (7 or 8) is positioned on the first correction of the invoice.
    static bool locateByInvoiceNumber(DocumentTableKind kind, const QString &invoiceNumber);
    static void setCorrectedDocumentMaker(CorrectedDocumentMaker maker);

protected:
    void setDefaults();
    void writeKindColumns(DocumentRow &row, const DocumentRow &stored) override;
    void readKindColumns(const DocumentRow &row) override;
    // Stock is moved by the pair of item lists, not by one direction.
    int stockDirection() const override { return -1; }
    void moveStockOfNewDocument(fb::Attachment &db, fb::Transaction &tx) override;
    // The corrected document read from the database must still be stored: it is locked for
    // the save, so a deletion of it and this save exclude each other.
    QString lockNamedDocument(fb::Attachment &db, fb::Transaction &tx) override;
    // What the corrected document still owes changed: its paid part and mark follow.
    void afterRowWritten(fb::Attachment &db, fb::Transaction &tx,
                         const DocumentRow &stored) override;

private:
    void releaseOwnedCorrected();
    // A correction of a sales invoice joins the chain of its invoice's corrections: no later
    // value correction may build on what it changes, and the state before it was prepared
    // from must still be the one the chain gives. The refusal text, empty when it may be
    // saved.
    QString checkCorrectionChain(fb::Attachment &db, fb::Transaction &tx);

    IMainDocument *m_corrected = nullptr;
    bool m_ownsCorrected = false;
    QString m_correctedNumber;
    QString m_reason;
    QString m_correctedKsefNumber;
};

// The corrections of sales documents, kept in FAKTURY_KORYG.
class ASalesCorrectionDocument : public ACorrectionDocument
{
public:
    ASalesCorrectionDocument(bool saleMonthSwitch, ADocumentItems *items);
    ASalesCorrectionDocument(bool saleMonthSwitch, const QString &number, ADocumentItems *items,
                             const DocumentHeader &header, const Signature &signature,
                             IMainDocument *corrected, const QString &reason,
                             const QString &correctedKsefNumber);

    static bool exists(const QString &number, bool showMessage);
    static bool locateInList(const QString &number, bool showMessage);
    // An invoice with a correction may not be deleted.
    static bool existsForInvoice(const QString &invoiceNumber);
};
