#pragma once

#include <QDate>
#include <QString>

#include <utility>

class QIODevice;

// Anything that can be printed: prepare builds the printout and outputs it in a mode (0
// preview, 1 print, 2 PDF file, 3 PDF into the data folder, 4 save only, 8 print and PDF) and
// gives whether it worked and the file written. The printout classes implement it.
class IBasicReport
{
public:
    virtual std::pair<bool, QString> prepare(int outputMode, int pdfKind) = 0;
    virtual ~IBasicReport() = default;
};

// A printout that can be e-mailed, with the values the e-mail texts need.
class ISendableReport : public IBasicReport
{
public:
    virtual QString getNumber() const = 0;
    virtual QDate getIssueDate() const = 0;
    virtual QDate getSaleDate() const = 0;
    virtual QDate getPaymentDate() const = 0;
    virtual QString getOrderReference() const = 0;
    virtual double getGrossValue() = 0;
    virtual double getPaidAmount() const = 0;
    virtual double getAmountLeft() const = 0;
    virtual QString getCurrencyText() = 0;
    virtual QString getKsefNumber() const = 0;
};

// One report template being filled. Components are found by name without regard to letter
// case (the first in template order wins), and a name the template lacks changes nothing, so
// the fill code sets names that only some templates have. The names are in PrintoutNames.h.
class IReport
{
public:
    // No stream hides the picture.
    virtual void setPicture(const QString &name, QIODevice *stream) = 0;
    virtual void setBackgroundPicture(const QString &pageName, QIODevice *stream) = 0;
    virtual void setTopMargin(const QString &pageName, int millimetres) = 0;
    virtual void setDataField(const QString &viewName, const QString &fieldName) = 0;
    virtual void setFontSize(const QString &name, int points) = 0;
    virtual void setVisible(const QString &name, bool visible) = 0;
    // Shown at that top, or hidden with top 0.
    virtual void setVisibleAndTop(const QString &name, bool visible, int top) = 0;
    // "[" and "]" become "(" and ")"; with hide-if-empty the memo shows exactly when the text
    // is not blank.
    virtual void setMemoText(const QString &name, const QString &text, bool hideIfEmpty) = 0;
    virtual void setLeft(const QString &name, int left) = 0;
    virtual void setWidth(const QString &name, int width) = 0;
    virtual void setHeight(const QString &name, int height) = 0;
    virtual void setStringVariable(const QString &name, const QString &text) = 0;
    virtual void setCStringVariable(const QString &name, const char *text) = 0;
    virtual void setDoubleVariable(const QString &name, double value) = 0;
    virtual void setIntVariable(const QString &name, int value) = 0;
    virtual void setBoolVariable(const QString &name, bool value) = 0;
    virtual ~IReport() = default;
};

// The payment QR code of a document: the picture a Polish banking application reads as a
// filled-in transfer.
class IPaymentQrCode
{
public:
    // The path of the picture file; empty when none could be made (logged).
    virtual QString generateQrCodePayment(const QString &accountNumber, const QString &amount,
                                          const QString &receiverName, const QString &paymentTitle,
                                          const QString &receiverNip = QString())
        = 0;
    virtual ~IPaymentQrCode() = default;
};

// The KSeF verification QR code of a document sent to KSeF.
class IKsefQrCode
{
public:
    // Whether the KSeF integration is switched on.
    virtual bool isIntegrationEnabled() const = 0;
    // The path of the picture file; empty when none could be made.
    virtual QString generateQrCodeKsef(const QString &ksefNumber, const QString &invoiceHash,
                                       const QString &issuerIdent, const QDate &issueDate)
        = 0;
    virtual ~IKsefQrCode() = default;
};

// The print options the common document sections read (the print settings of the printouts).
struct DocumentPrintOptions
{
    bool mirroredHeader = false;
    bool printSwift = false;
    bool wareCodeInsteadOfPkwiu = false;
    bool printPaidAndLeft = false;
    bool printPaidField = true;
    bool dateAtPaymentTerm = false;
    QString unitColumnCaption = QStringLiteral("Miara");
    QString pkwiuColumnCaption = QStringLiteral("PKWiU");
};
