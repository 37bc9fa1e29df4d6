/*
 * Checks the helpers that fill date pickers, keep a date range in order, refuse blank fields and
 * find a field's caption. The first test runs a table of expected periods, setting the clock anew
 * for each row so that the results don't depend on the day of the run. The focus test needs a
 * shown, active dialog, while the caption test works on a window that is never shown. Each test
 * builds its own widgets, so their order doesn't matter.
 */
#include "ControlsFixture.h"

#include <FakeClock.h>
#include <FieldCaption.h>
#include <FormUtilities.h>
#include <TDateTimePickerTav.h>
#include <TEditTav.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TEST(PeriodPresets, SetBothPickersRelativeToToday)
{
    struct Case
    {
        QDate today;
        int preset;
        QDate from;
        QDate to;
    };
    // Presets 1 to 5 give today and the week, month, quarter and year around it; 6 to 9 give the
    // previous week, month, quarter and year. Weeks run Monday to Sunday. The January and February
    // rows check that the previous month and quarter cross into the old year: from 2025-02-10
    // preset 8 goes back to October 2024. Preset 10 runs from 2000-01-01 to one year after today.
    const Case cases[] = {
        {QDate(2026, 12, 13), 1, QDate(2026, 12, 13), QDate(2026, 12, 13)},
        // 2026-12-13 is a Sunday: it ends its week.
        {QDate(2026, 12, 13), 2, QDate(2026, 12, 7), QDate(2026, 12, 13)},
        {QDate(2026, 12, 7), 2, QDate(2026, 12, 7), QDate(2026, 12, 13)},
        {QDate(2026, 12, 7), 6, QDate(2026, 11, 30), QDate(2026, 12, 6)},
        {QDate(2026, 12, 13), 3, QDate(2026, 12, 1), QDate(2026, 12, 31)},
        {QDate(2026, 1, 13), 7, QDate(2025, 12, 1), QDate(2025, 12, 31)},
        {QDate(2026, 11, 5), 4, QDate(2026, 10, 1), QDate(2026, 12, 31)},
        {QDate(2025, 2, 10), 8, QDate(2024, 10, 1), QDate(2024, 12, 31)},
        {QDate(2025, 5, 10), 8, QDate(2025, 1, 1), QDate(2025, 3, 31)},
        {QDate(2026, 6, 1), 5, QDate(2026, 1, 1), QDate(2026, 12, 31)},
        {QDate(2026, 6, 1), 9, QDate(2025, 1, 1), QDate(2025, 12, 31)},
        {QDate(2026, 6, 1), 10, QDate(2000, 1, 1), QDate(2027, 6, 1)},
        {QDate(2026, 6, 1), 11, QDate(2020, 2, 2), QDate(2020, 3, 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " preset "
                     + std::to_string(c.preset));
        // The clock must be set before the preset is applied, because today is read from it. It
        // lives for one pass of the loop.
        FakeClock clock(QDateTime(c.today, QTime(10, 0)));
        TDateTimePickerTav from;
        TDateTimePickerTav to;
        // Starting dates that presets 1 to 10 never produce, so a picker left untouched shows up
        // as a failure. Preset 11 expects exactly these dates back, as it changes nothing.
        from.setDate(QDate(2020, 2, 2));
        to.setDate(QDate(2020, 3, 3));
        setPeriodPreset(c.preset, &from, &to);
        EXPECT_EQ(from.date(), c.from);
        EXPECT_EQ(to.date(), c.to);
    }
}

TEST(PeriodPresets, KeepDateRangeOrderedMovesTheOtherPicker)
{
    TDateTimePickerTav from;
    TDateTimePickerTav to;
    from.setDate(QDate(2026, 5, 10));
    to.setDate(QDate(2026, 5, 1));
    // The last argument is the picker that keeps its date. With 10 May to 1 May, the start moves
    // to 30 April, one day before the end.
    keepDateRangeOrdered(&from, &to, &to);
    EXPECT_EQ(from.date(), QDate(2026, 4, 30));
    from.setDate(QDate(2026, 5, 10));
    // Now the start is kept: 10 May is again after 1 May, so the end moves to 11 May, one day
    // after it.
    keepDateRangeOrdered(&from, &to, &from);
    EXPECT_EQ(to.date(), QDate(2026, 5, 11));
}

TEST(RequiredField, BlankVisibleFieldShowsTheMessageAndTakesTheFocus)
{
    MessageRecorder messages;
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new TEditTav(&dialog);
    auto *other = new TEditTav(&dialog);
    layout->addWidget(edit);
    layout->addWidget(other);
    // Keyboard focus exists only in an active window, so the focus check below would mean nothing
    // without this.
    ASSERT_TRUE(showActive(&dialog));
    // Focus starts on the other field, which makes the later check prove that the refusal moved
    // it.
    other->setFocus();
    // Spaces alone count as blank.
    edit->setText(QStringLiteral("   "));
    EXPECT_FALSE(checkRequiredField(edit, 37));
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(edit->hasFocus());

    edit->setText(QStringLiteral(" x "));
    EXPECT_TRUE(checkRequiredField(edit, 37));
    // An empty field that is hidden passes, since the user couldn't fill it in. The message count
    // stays at one from the first refusal.
    edit->setText(QString());
    edit->hide();
    EXPECT_TRUE(checkRequiredField(edit, 37));
    EXPECT_EQ(messages.shown.size(), 1u);
}

// A refusal names its field by the caption a user reads beside it: in a grid's row, after a
// label inside a row of widgets, beside a button, alone in a titled box. A field with no
// caption anywhere is named by nothing.
TEST(FieldCaptions, AFieldIsNamedByTheCaptionBesideIt)
{
    QWidget window;
    auto *grid = new QGridLayout(&window);
    // The caption comes back without the shortcut mark and the colon: "&Kod:" is reported as
    // "Kod".
    grid->addWidget(new QLabel(QStringLiteral("&Kod:"), &window), 0, 0);
    auto *place = new QHBoxLayout;
    auto *postalCode = new QLineEdit(&window);
    auto *city = new QComboBox(&window);
    place->addWidget(postalCode);
    // This label stands after the postal code and before the city, so it names only the city. The
    // postal code has no label ahead of it in its own row and takes the one from the grid's first
    // column.
    place->addWidget(new QLabel(QStringLiteral("Miejscowość"), &window));
    place->addWidget(city);
    grid->addLayout(place, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Adres e-mail"), &window), 1, 0);
    auto *mailRow = new QHBoxLayout;
    auto *mail = new QLineEdit(&window);
    mailRow->addWidget(mail);
    // The button's text must not be taken for a caption; the mail field is still named by the
    // label in its grid row.
    mailRow->addWidget(new QPushButton(QStringLiteral("@"), &window));
    grid->addLayout(mailRow, 1, 1);
    auto *box = new QGroupBox(QStringLiteral("Stopka na wydruku"), &window);
    auto *footer = new QLineEdit(box);
    (new QVBoxLayout(box))->addWidget(footer);
    grid->addWidget(box, 2, 0, 1, 2);
    auto *loose = new QLineEdit(&window);
    // Nothing stands in the first column of this row, so the expected caption is empty rather than
    // one borrowed from the box above.
    grid->addWidget(loose, 3, 1);

    const struct
    {
        QWidget *field;
        const char *caption;
    } cases[] = {
        {postalCode, "Kod"},
        {city, "Miejscowość"},
        {mail, "Adres e-mail"},
        {footer, "Stopka na wydruku"},
        {loose, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fieldCaption(c.field), QString::fromUtf8(c.caption)) << c.caption;
}
