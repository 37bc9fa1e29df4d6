#include "MainWindowFixture.h"

#include <PlainMessageBox.h>

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

// Today (Sunday 15 March 2026) has a planner note.
class PlannerAtStartup : public MainWindowTest, public ::testing::WithParamInterface<int>
{
protected:
    int productCode() const override { return GetParam(); }
    void beforeInitAfterLogin() override
    {
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO NOTES (DATA, ND) VALUES ('2026-03-15', "
                                      "'Odebrać części')")),
                  QString());
    }
};

} // namespace

// The invoicing product shows today's note after login; the workshop product does not.
TEST_P(PlannerAtStartup, TodaysNoteOnlyForTheInvoicingProduct)
{
    // Start-up shows its notices once the splash has gone.
    window->showStartupNotices();
    int shown = 0;
    for (const auto &m : messages.messages())
        if (m.kind == mtPlain && m.caption == QStringLiteral("Terminarz")
            && m.text == QStringLiteral("Odebrać części"))
            ++shown;
    EXPECT_EQ(shown, GetParam() == 0 ? 1 : 0);
    EXPECT_TRUE(child<QAbstractButton>("btnMainNotes")->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Products, PlannerAtStartup, ::testing::Values(0, 1));
