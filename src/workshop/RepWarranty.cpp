/*
 * Prints a warranty card by filling the named memos and pictures of a report and handing it to
 * outputReport. The constructor only stores its inputs and creates empty parties; prepare does the
 * loading, so the parties hold no stored data before it runs. Each party's loaded flag then
 * decides whether its data or blanks go into the report. The memos are set in either case, so a
 * missing party leaves no template text behind.
 */
#include "RepWarranty.h"

#include "SideDocumentPrintout.h"

#include <Converter.h>
#include <FakturyPrintSettings.h>
#include <ImageHandler.h>
#include <Purchaser.h>
#include <Report.h>
#include <TFormReports.h>
#include <Vendor.h>
#include <Weakmethods.h>

namespace {

// A picture of the issuer's stored images, or none (hidden).
void setPicture(Report &report, const QString &name, bool printed, int image)
{
    // The checks run left to right, so an image that is switched off or numbered below 1 is never
    // loaded and the stream stays null.
    ImageHandler picture;
    QIODevice *stream = nullptr;
    if (printed && image >= 1 && picture.load(image))
        stream = picture.getStream();
    report.setPicture(name, stream);
}

} // namespace

RepWarranty::RepWarranty(FakturyPrintSettings *printSettings, const Warranty &warranty)
    : m_printSettings(printSettings)
    , m_warranty(warranty)
    , m_vendor(std::make_unique<Vendor>())
    , m_purchaser(std::make_unique<Purchaser>())
{}

// Defined here, where Vendor and Purchaser are complete types: the header only forward-declares
// them, and unique_ptr needs the full type to delete them.
RepWarranty::~RepWarranty() = default;

// The card's own date is text for the header, so the report interface gets the current day for all
// three dates.
QDate RepWarranty::getIssueDate() const
{
    return currentDate();
}

QDate RepWarranty::getSaleDate() const
{
    return currentDate();
}

QDate RepWarranty::getPaymentDate() const
{
    return currentDate();
}

QString RepWarranty::fileName() const
{
    // The cut applies to the whole name: the prefix takes 13 characters, so at most 87 are left
    // for the ware.
    return QString(QStringLiteral("Gwarancja_na_") + toFileNamePart(m_warranty.getWare()))
        .left(100);
}

std::pair<bool, QString> RepWarranty::prepare(int outputMode, int pdfKind)
{
    std::unique_ptr<Report> report = createSideDocumentReport(rtFrxWarranty);
    if (!report)
        return {false, QString()};
    // A party that no longer loads is told and printed empty: the card still goes out.
    const bool vendorLoaded = m_vendor->load(m_warranty.getVendor(), true);
    const bool purchaserLoaded = m_purchaser->load(m_warranty.getPurchaser(), true);

    ImageHandler background;
    QIODevice *backgroundStream = nullptr;
    if (vendorLoaded && m_vendor->printsBackground() && m_vendor->getBackgroundImage() >= 1
        && background.load(m_vendor->getBackgroundImage()))
        backgroundStream = background.getStream();
    report->setBackgroundPicture(QStringLiteral("ReportPage"), backgroundStream);

    report->setMemoText(QStringLiteral("MemoHeader"),
                        QStringLiteral("na \"") + m_warranty.getWare() + QLatin1Char('"'), true);
    report->setMemoText(QStringLiteral("MemoHeaderDateAndPlace"),
                        m_warranty.getDate() + QStringLiteral(", ") + m_warranty.getPlace(), true);
    setPicture(*report, QStringLiteral("PictureLogoSeller"), vendorLoaded && m_vendor->printsLogo(),
               m_vendor->getLogoImage());

    // Without print settings the purchaser's block is built with swift off.
    const bool swift = m_printSettings && m_printSettings->isPrintSwift();
    report->setMemoText(QStringLiteral("MemoSellerBoldData"),
                        vendorLoaded ? m_vendor->getPrintName() : QString(), true);
    report->setMemoText(QStringLiteral("MemoSellerData"),
                        vendorLoaded ? m_vendor->getDetailsBlock(0, false) : QString(), true);
    report->setMemoText(QStringLiteral("MemoPurchaserBoldData"),
                        purchaserLoaded ? m_purchaser->getNameLine() : QString(), true);
    report->setMemoText(QStringLiteral("MemoPurchaserData"),
                        purchaserLoaded ? m_purchaser->getDetailsBlock(swift, 0, true) : QString(),
                        true);
    for (int n = 1; n <= 10; ++n)
        report->setMemoText(QStringLiteral("MemoWarrantyParagraph%1").arg(n),
                            m_warranty.getParagraph(n), true);

    const bool signature
        = vendorLoaded && m_vendor->printsSignature() && m_vendor->getSignatureImage() >= 1;
    setPicture(*report, QStringLiteral("PictureSignatureSeller"), signature,
               m_vendor->getSignatureImage());
    // Blank when the signature is switched on; otherwise the ident kept on the card, which needs
    // no loaded vendor.
    report->setMemoText(QStringLiteral("MemoSignatureSeller"),
                        signature ? QString() : m_warranty.getVendor(), true);
    report->setMemoText(QStringLiteral("MemoSignaturePurchaser"), m_warranty.getPurchaser(), true);

    QString name = fileName();
    const bool ok = outputReport(outputMode, report.get(), name, pdfKind);
    return {ok, name};
}
