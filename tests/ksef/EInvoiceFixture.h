#pragma once

#include <DocumentsDbFixture.h>
#include <FamilyDocuments.h>
#include <XsdValidator.h>

#include <EInvoice.h>

#include <QDomDocument>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// One item line of a stored test document.
struct EItem
{
    QString name;
    double quantity = 1;
    double netUnit = 0;
    QString rate = QStringLiteral("23");
    QString gtu = QString();
    QString pkwiu = QString();
};

// The header of a stored test invoice; what is not set is a plain PLN invoice of V1 for K1,
// issued in Łódź on 2026-03-15 (the fixture's today), paid by transfer by 2026-03-29.
struct EInvoiceSpec
{
    QString number;
    QList<EItem> lines;
    int type = 0;    // the document type: 0 invoice, 8 EU invoice
    int subtype = 0; // the VAT scheme: 3..6 margin, 7 reverse charge, 8 cash method, 9 self-billing
    QString customer = QStringLiteral("K1");
    QString recipient;
    QString currency = QStringLiteral("PLN");
    double rate = 1.0;
    bool split = false;
    int exemptionType = 3;
    QString exemptionBasis;
    QString paymentForm = QStringLiteral("przelewem");
    QDate issueDate = QDate(2026, 3, 15);
    QDate saleDate = QDate(2026, 3, 14);
    QDate paymentDate = QDate(2026, 3, 29);
    bool unpaid = true;
    double paid = 0;
    QString remarks;
};

// A parsed e-invoice with look-ups by element path ("Fa/P_13_1"; the prefix is left out).
class Fa3File
{
public:
    bool parse(const QByteArray &xml);
    // The text of the first element on the path; "<missing>" when there is none.
    QString value(const QString &path) const;
    bool has(const QString &path) const { return !elements(path).isEmpty(); }
    QList<QDomElement> elements(const QString &path) const;
    // The local names of the element's children, in order.
    QStringList childNames(const QString &path) const;
    QDomDocument document;
};

// The documents' throwaway data module with parties for e-invoices: the issuer V1 with an
// address, REGON and a main account; customers K1 (Polish company), KDE (German), KUS
// (American), KGR (Greek), KNO (Norwegian without VAT prefix), KJST (a local-government unit
// that is a VAT-group member); every document is stored through the document model.
class EInvoiceTest : public DocumentsDbTest
{
public:
    void SetUp() override;
    using DocumentsDbTest::exec;

    // Stores an invoice of FAKTURY; the document stays in memory for corrections.
    std::unique_ptr<TestInvoice, ReleaseDeleter> storeInvoice(const EInvoiceSpec &spec);
    // Stores a correction of the corrected document with the lines after the correction, in
    // the corrected document's currency (at its rate unless an exchange rate is given).
    void storeCorrection(const QString &number, IMainDocument *corrected, int correctionKind,
                         const QList<EItem> &lines, const QString &reason = QStringLiteral("Zwrot"),
                         const QString &ksefNumber = QString(),
                         const QString &changedPurchaser = QString(), int subtype = 2,
                         double exchangeRate = -1);
    // Stores an advance invoice of FAKTURY_ZAL continuing previous (kind 0 first/continuing,
    // 2 final).
    std::unique_ptr<TestAdvanceLegacy, ReleaseDeleter>
    storeAdvance(const QString &number, const QString &previous, int advanceKind,
                      double paid, const QList<EItem> &lines, const QString &currency = QString(),
                      double rate = 1.0);

    // Writes the e-invoice of the stored number; the result of generateContent.
    int write(const QString &number, int productCodeKind = 0);
    // write, then the file saved, checked against the schema and parsed.
    void writeValid(const QString &number, int productCodeKind = 0);

    QString savedPath;
    QByteArray xml;
    Fa3File file;
    XsdValidator validator{QStringLiteral("fa3/schemat_FA(3)_v1-0E.xsd")};
};
