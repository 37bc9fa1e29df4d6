#pragma once

#include <DocumentsDbFixture.h>
#include <PdfText.h>

#include <FakturyPrintSettings.h>
#include <IBasicReport.h>
#include <ReportComponent.h>
#include <TFormReports.h>

#include <QFile>

// The side documents over the documents' throwaway data module, printed through the report
// form into the data folder. The issuer V1 is "Auto-Serwis Zażółć" in Łódź with its main
// account; customer K1 is "Nowak S.A."; issuer V2 (scheme "drugi") and its customer K2 stand
// for a second firm in the same database.
class SideDocumentsTest : public DocumentsDbTest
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
                 "ULICA = 'Piotrkowska 100', KOD = '90-001', MIEJSCOWOSC = 'Łódź', USUNIETY = 0 "
                 "WHERE IDENT = 'V1'",
                 "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0",
                 "UPDATE KONTRAHENCI SET FIRMA = 'Nowak S.A.', ULICA = 'Długa 5', KOD = "
                 "'00-950', MIEJSCOWOSC = 'Warszawa' WHERE IDENT = 'K1'",
                 "INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT, AKTUALNY_NUMER, NR_NK, NRNOTYKOR, "
                 "NR_KP, NOWY_MIESIAC) VALUES ('drugi', '#N/#YYYY', 1, 1, 1, 1, 0)",
                 "INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, WIDOCZNY, USUNIETY) VALUES "
                 "('V2', 'drugi', 'Druga Firma', 1, 0)",
             }) {
            const QString error = exec(QString::fromUtf8(sql));
            ASSERT_TRUE(error.isEmpty()) << sql << ": " << error.toStdString();
        }
        reportForm.init(&settings, configuration.get(), nullptr);
        logger.errors.clear();
    }

    // A sales invoice in FAKTURY: unpaid (ZAPLACONA 1), in złoty, issued on 1 March 2026.
    void addInvoice(const QString &number, double gross, double remaining,
                    const QString &vendor = QStringLiteral("V1"),
                    const QString &customer = QStringLiteral("K1"), int kind = 0,
                    const QString &dueDate = QStringLiteral("2026-03-08"),
                    const QString &currency = QStringLiteral("PLN"))
    {
        const QString error = exec(
            QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                           "DATA_WYST, DATA_PL, RODZAJ, WALUTA, NETTO, BRUTTO, POZOSTALO, "
                           "ZAPLACONA, WPLACONO_KP) VALUES ('%1', '%2', '%3', '2026-03-01', %4, "
                           "%5, '%6', %7, %8, %9, 1, 0)")
                .arg(number, vendor, customer,
                     dueDate.isEmpty() ? QStringLiteral("NULL") : QString(u'\'' + dueDate + u'\''))
                .arg(kind)
                .arg(currency)
                .arg(gross / 1.23, 0, 'f', 2)
                .arg(gross, 0, 'f', 2)
                .arg(remaining, 0, 'f', 2));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // Every later write to the table fails inside the database, as a refused row does.
    void failWritesTo(const QString &table, const QString &event = QStringLiteral("UPDATE"))
    {
        exec(QStringLiteral("CREATE EXCEPTION E_INJECTED 'injected failure'"));
        const QString error = exec(QStringLiteral("CREATE TRIGGER T_INJECTED_%1 FOR %2 BEFORE %1 "
                                                  "AS BEGIN EXCEPTION E_INJECTED; END")
                                       .arg(event, table));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // The PDF of a printout (kept where GARVANTO_PRINTOUT_DIR names, for a person to look at).
    QString print(IBasicReport &report, const QString &keepAs)
    {
        const auto [ok, file] = report.prepare(omPdfIntoDataFolder, pkSingle);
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
        return reportForm.getTemplate(templateNumber)->prepared;
    }
    // The printed text of the object; "<not printed>" when it is on no page.
    QString printed(int templateNumber, const char *name) const
    {
        const PlacedItem *item = pages(templateNumber).firstNamed(QString::fromLatin1(name));
        return item ? item->plainText : QStringLiteral("<not printed>");
    }

    FakturyPrintSettings settings{nullptr};
    TFormReports reportForm;
};
