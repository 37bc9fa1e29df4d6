/*
 * Opens the vehicle history and payment demand windows on rows put into the test database and
 * checks what their grids show. The fixtures own the database, the settings and the logger; the
 * tests add records, find the widgets by object name and compare the grid's texts with what was
 * added. The history test adds operations through the form itself, while the demand tests insert
 * invoices first and let preparePaymentDemand fill the window. The last test saves a picture of
 * the demand window and is skipped unless an environment variable names the directory.
 */
#include "ShownRows.h"
#include "SideDocumentsFixture.h"
#include "VehicleFixture.h"

#include <PaymentDemand.h>
#include <TDBGridTav.h>
#include <TEditTav.h>
#include <TFormPaymentDemand.h>
#include <TVehicleHistoryForm.h>
#include <VehicleHistory.h>

#include <QAbstractButton>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList shown(TDBGridTav *grid, const char *field, int expected)
{
    return shownRows(grid, field, expected);
}

class HistoryShowsEveryOperation : public VehicleDbTest
{
protected:
    void SetUp() override
    {
        VehicleDbTest::SetUp();
        // A skip in the base SetUp just returns to this method, so without this check the lines
        // below would still run in a skipped test.
        if (IsSkipped())
            return;
        VehicleHistory().clear();
        addVehicle(QStringLiteral("WA1"), QStringLiteral("K1"));
    }
    void TearDown() override
    {
        // The form is destroyed first, while the history rows and the base fixture it was opened
        // on still exist.
        form.reset();
        VehicleHistory().clear();
        VehicleDbTest::TearDown();
    }
    std::unique_ptr<TVehicleHistoryForm> form;
};

class DemandShowsEveryInvoice : public SideDocumentsTest
{};

} // namespace

TEST_F(HistoryShowsEveryOperation, EachAddedOperationIsShown)
{
    addOperation(QStringLiteral("WA1"), QStringLiteral("Przegląd"), QStringLiteral("2026-01-10"));
    form = std::make_unique<TVehicleHistoryForm>(nullptr, QStringLiteral("WA1"));
    form->show();
    auto *grid = form->findChild<TDBGridTav *>(QStringLiteral("dbgridVehicleHistory"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(shown(grid, "TITLE", 1), QStringList{"Przegląd"});

    auto *title = form->findChild<TEditTav *>(QStringLiteral("edtTitle"));
    auto *add = form->findChild<QAbstractButton *>(QStringLiteral("btnAdd"));
    ASSERT_TRUE(title && add && add->isVisible());
    title->setText(QStringLiteral("Wymiana oleju"));
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(shown(grid, "TITLE", 2).size(), 2);
    title->setText(QStringLiteral("Opony"));
    QTest::mouseClick(add, Qt::LeftButton);
    QStringList titles = shown(grid, "TITLE", 3);
    // The order of the rows in the grid is not part of this check, so the titles are sorted before
    // they are compared.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Opony", "Przegląd", "Wymiana oleju"}));
}

TEST_F(DemandShowsEveryInvoice, TheDemandGridShowsEveryInvoiceUnderItsTitles)
{
    addInvoice(QStringLiteral("FV 1/2026"), 1000, 1000);
    addInvoice(QStringLiteral("FV 2/2026"), 230, 230);
    TFormPaymentDemand window(nullptr, &settings, nullptr, configuration.get(), ini.get(), &logger,
                              QStringLiteral("Łódź"));
    ASSERT_TRUE(preparePaymentDemand(
        &window, {QStringLiteral("FV 1/2026"), QStringLiteral("FV 2/2026")}, false));
    window.show();
    auto *grid = window.findChild<TDBGridTav *>(QStringLiteral("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(shown(grid, "NR_FAKTURY", 2), (QStringList{"FV 1/2026", "FV 2/2026"}));
    // The total as the letter prints it, thousands apart: 1000,00 + 230,00.
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("edtRazem"))->text(),
              QStringLiteral("1 230,00"));

    // The titles the window gives, not the table's column names.
    QStringList titles;
    // Walks the header in visual order, so the comparison also fixes the order of the columns as
    // the user sees them from left to right; logicalIndex turns a position on the screen into the
    // model's column.
    for (int visual = 0; visual < grid->horizontalHeader()->count(); ++visual) {
        const int column = grid->horizontalHeader()->logicalIndex(visual);
        if (!grid->isColumnHidden(column))
            titles << grid->model()->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(titles, (QStringList{"Numer", "Data wystawienia", "Brutto", "Pozostało",
                                   "Termin płatności"}));
}

TEST_F(DemandShowsEveryInvoice, Screenshot)
{
    const QString target = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    // An unset or empty variable skips the test before any invoice is added, so an ordinary run
    // writes no picture.
    if (target.isEmpty())
        GTEST_SKIP() << "GARVANTO_SCREENSHOT_DIR not set";
    addInvoice(QStringLiteral("FV 1/2026"), 1000, 1000);
    addInvoice(QStringLiteral("FV 2/2026"), 230, 230);
    TFormPaymentDemand window(nullptr, &settings, nullptr, configuration.get(), ini.get(), &logger,
                              QStringLiteral("Łódź"));
    ASSERT_TRUE(preparePaymentDemand(
        &window, {QStringLiteral("FV 1/2026"), QStringLiteral("FV 2/2026")}, false));
    window.show();
    // The window has to be exposed before it is grabbed, so that the picture shows it laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.grab().save(QDir(target).filePath(QStringLiteral("payment-demand.png"))));
}
