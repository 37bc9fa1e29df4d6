#pragma once

#include <DocumentsDbFixture.h>
#include <PdfText.h>

#include <DocumentFactory.h>
#include <FakturyPrintSettings.h>
#include <ReportComponent.h>
#include <TFormReports.h>

#include <DocumentItems.h>
#include <MainDocument.h>

#include <QFile>
#include <QProcess>

#include <initializer_list>
#include <memory>

struct KindLine
{
    const char *name;
    double quantity;
    double netUnit;
    const char *rate;
    const char *ident = "";
};

// Documents of every kind made by the document factory over the documents' throwaway data
// module and printed through the report form into the data folder. The issuer V1 is
// "Auto-Serwis Zażółć" with its main account; customer K1 is "Nowak S.A.".
class KindPrintoutTest : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        DocumentsDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *sql : {
                 "INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER) VALUES ('B1', 'PKO BP', "
                 "'61 1090 1014 0000 0712 1981 2874')",
                 "UPDATE SPRZEDAWCY SET FIRMA = 'Auto-Serwis Zażółć', ID_BANK_POD = 'B1', "
                 "ULICA = 'Piotrkowska 100', KOD = '90-001', MIEJSCOWOSC = 'Łódź' WHERE IDENT = "
                 "'V1'",
                 "UPDATE KONTRAHENCI SET FIRMA = 'Nowak S.A.', ULICA = 'Długa 5', KOD = "
                 "'00-950', MIEJSCOWOSC = 'Warszawa' WHERE IDENT = 'K1'",
             }) {
            const QString error = exec(QString::fromUtf8(sql));
            ASSERT_TRUE(error.isEmpty()) << sql << ": " << error.toStdString();
        }
        form.init(&settings, configuration.get(), nullptr);
        installDocumentFactory(&settings);
    }

    void TearDown() override
    {
        // The factory must not keep this test's settings past the test.
        installDocumentFactory(nullptr);
        DocumentsDbTest::TearDown();
    }

    // A document of the kind built by the factory, of class T, with the lines, issuer V1,
    // the customer and a header of 2026-03-15 in Łódź.
    template<class T>
    std::unique_ptr<T> make(const DocumentTypes &types, const QString &number,
                            std::initializer_list<KindLine> lines,
                            const QString &customer = QStringLiteral("K1"))
    {
        IMainDocument *made = createMainDocument(&settings, types);
        T *document = dynamic_cast<T *>(made);
        EXPECT_TRUE(document) << "type " << types.type;
        if (!document) {
            made->release();
            return nullptr;
        }
        ADocumentItems *items = document->getItems();
        items->setDefaultVatRate(QStringLiteral("23"));
        for (const KindLine &line : lines) {
            IItem *item = items->newItem();
            item->setIdent(QString::fromUtf8(line.ident));
            item->setName(QString::fromUtf8(line.name));
            item->setUnit(QStringLiteral("szt."));
            item->setQuantity(line.quantity);
            item->setNetUnitPrice(line.netUnit);
            item->setVatRate(QString::fromUtf8(line.rate));
            items->add(item);
        }
        items->renumber(true);
        items->computeVatRates();
        items->setLeftToPay(items->getGrossTotal(false));
        document->setNumber(number);
        document->setVendorIdent(QStringLiteral("V1"));
        document->setPurchaserIdent(customer);
        DocumentHeader &header = document->getHeader();
        header.setIssueDate(QDate(2026, 3, 15));
        header.setSaleDate(QDate(2026, 3, 14));
        header.setPaymentDate(QDate(2026, 3, 29));
        header.setPlaceOfIssue(QStringLiteral("Łódź"));
        header.setPaymentForm(QStringLiteral("przelew"));
        header.setPaymentTerm(QStringLiteral("14 dni"));
        return std::unique_ptr<T>(document);
    }

    // The PDF of the document (kept where GARVANTO_PRINTOUT_DIR names, for a person to look
    // at); the pages stay on the template for the test to read.
    QString print(IMainDocument &document, const QString &keepAs = QString())
    {
        const auto [ok, file] = document.prepare(omPdfIntoDataFolder, pkSingle);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        const QString keep = qEnvironmentVariable("GARVANTO_PRINTOUT_DIR");
        if (!keep.isEmpty() && !keepAs.isEmpty()) {
            QFile::remove(keep + u'/' + keepAs + QStringLiteral(".pdf"));
            QFile::copy(file, keep + u'/' + keepAs + QStringLiteral(".pdf"));
        }
        return file;
    }


    const PageModel &pages(int templateNumber) const
    {
        return form.getTemplate(templateNumber)->prepared;
    }
    // The printed text of the object; "<not printed>" when it is not on any page.
    QString printed(int templateNumber, const char *name) const
    {
        const PlacedItem *item = pages(templateNumber).firstNamed(QString::fromLatin1(name));
        return item ? item->plainText : QStringLiteral("<not printed>");
    }
    bool isPrinted(int templateNumber, const char *name) const
    {
        return pages(templateNumber).firstNamed(QString::fromLatin1(name)) != nullptr;
    }
    // Every text of the first page, one per line.
    QString firstPage(int templateNumber) const
    {
        return pages(templateNumber).pageTexts(0).join(u'\n');
    }

    FakturyPrintSettings settings{nullptr};
    TFormReports form;
};
