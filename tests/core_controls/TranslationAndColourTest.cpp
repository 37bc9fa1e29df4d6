/*
 * Checks how captions are translated and how the colour theme picks and paints the colour of the
 * focused field. Designed captions are translated when a form finishes loading or a control is
 * polished, while SetCaption translates at once. The language, the reporter of missing
 * translations and the object returned by getColors outlive a single test, so tests that change
 * the first two put them back, and the theme is switched off at the end.
 */
#include "ControlsFixture.h"

#include <Colors.h>
#include <Customcontrolslogic.h>
#include <TBallonTipBitBtnTav.h>
#include <TBitBtnTav.h>
#include <TCheckBoxTav.h>
#include <TEditTav.h>
#include <TGroupBoxTav.h>
#include <TLabelTav.h>
#include <TMemoTav.h>
#include <TPageControlTav.h>
#include <Translation.h>

#include <gtest/gtest.h>

#include <QDialog>
#include <QPalette>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// Switches to the Ukrainian interface for one test and records the lines about
// missing translations.
class UkrainianInterface
{
public:
    UkrainianInterface()
    {
        setLanguage(languageUkrainian);
        // The lambda keeps the address of this object, so the reporter must be removed before the
        // object goes away.
        setMissingTranslationReporter([this](const QString &line) { missing << line; });
    }
    // Runs on an early return from a failed ASSERT too, so later tests get the Polish interface
    // back. The reporter goes first, as it writes into this object.
    ~UkrainianInterface()
    {
        setMissingTranslationReporter({});
        setLanguage(languagePolish);
    }
    // Reported lines in order of arrival; an empty list means that each lookup succeeded.
    QStringList missing;
};

} // namespace

TEST(CaptionTranslation, DesignTimeCaptionsAreTranslatedOnceWhenTheWindowIsLoaded)
{
    UkrainianInterface ukrainian;
    QDialog form;
    auto *button = new TBitBtnTav(&form);
    button->setText(QStringLiteral("Zamknij"));
    button->setToolTip(QStringLiteral("Zapisz"));
    auto *label = new TLabelTav(&form);
    label->setText(QStringLiteral("Anuluj"));
    auto *group = new TGroupBoxTav(&form);
    group->setTitle(QStringLiteral("Zapisz"));
    auto *check = new TCheckBoxTav(&form);
    check->setText(QStringLiteral("Zamknij"));
    auto *kept = new TBitBtnTav(&form);
    // Set before the text, and the caption must then come through both loading calls in Polish.
    kept->setDisableTranslation(true);
    kept->setText(QStringLiteral("Zamknij"));
    auto *pages = new TPageControlTav(&form);
    pages->addTab(new QWidget, QStringLiteral("Zapisz"));

    finishFormLoading(&form);
    // The second call must change nothing. Looking up "Закрити" as if it were a Polish source text
    // would find no translation and leave a line in the missing list.
    finishFormLoading(&form);

    EXPECT_EQ(button->text(), QStringLiteral("Закрити"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Зберегти"));
    EXPECT_EQ(label->text(), QStringLiteral("Анулювати"));
    EXPECT_EQ(group->title(), QStringLiteral("Зберегти"));
    EXPECT_EQ(check->text(), QStringLiteral("Закрити"));
    EXPECT_EQ(kept->text(), QStringLiteral("Zamknij"));
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Зберегти"));
    EXPECT_TRUE(ukrainian.missing.isEmpty());
}

TEST(CaptionTranslation, SetCaptionFollowsDisableTranslation)
{
    UkrainianInterface ukrainian;
    TBitBtnTav button;
    button.SetCaption(QStringLiteral("Zamknij"));
    EXPECT_EQ(button.text(), QStringLiteral("Закрити"));
    // The comparison takes the Polish source text even though the button shows Ukrainian.
    EXPECT_TRUE(button.IsCaptionEqual(QStringLiteral("Zamknij")));

    TBitBtnTav kept;
    kept.setDisableTranslation(true);
    kept.SetCaption(QStringLiteral("Zamknij"));
    EXPECT_EQ(kept.text(), QStringLiteral("Zamknij"));
    EXPECT_TRUE(kept.IsCaptionEqual(QStringLiteral("Zamknij")));

    // A caption set at run time is not translated again when the window shows.
    button.ensurePolished();
    EXPECT_EQ(button.text(), QStringLiteral("Закрити"));

    // Clearing a caption is no lookup, so it must not be reported as a missing translation.
    button.SetCaption(QString());
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_TRUE(ukrainian.missing.isEmpty());
}

TEST(CaptionTranslation, AMissingTranslationKeepsTheTextAndIsLogged)
{
    UkrainianInterface ukrainian;
    TLabelTav label;
    label.setText(QStringLiteral("Tekst bez tłumaczenia xyz"));
    // Stands in for showing the window: polishing is the moment when a label without a form gets
    // its caption translated.
    label.ensurePolished();
    EXPECT_EQ(label.text(), QStringLiteral("Tekst bez tłumaczenia xyz"));
    EXPECT_EQ(ukrainian.missing,
              QStringList{QStringLiteral("Brakujace tlumaczenie: 'Tekst bez tłumaczenia xyz'")});
}

TEST(CaptionTranslation, PolishInterfaceLeavesCaptionsAsDesigned)
{
    QStringList missing;
    // Set by hand without touching the language, so this test relies on the interface being Polish
    // when it starts.
    setMissingTranslationReporter([&](const QString &line) { missing << line; });
    QDialog form;
    auto *label = new TLabelTav(&form);
    label->setText(QStringLiteral("Tekst bez tłumaczenia xyz"));
    auto *pages = new TPageControlTav(&form);
    pages->addTab(new QWidget, QStringLiteral("Strona bez tłumaczenia"));
    finishFormLoading(&form);
    // The lambda refers to the local list, so the reporter is removed before the list goes out of
    // scope.
    setMissingTranslationReporter({});
    EXPECT_EQ(label->text(), QStringLiteral("Tekst bez tłumaczenia xyz"));
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Strona bez tłumaczenia"));
    EXPECT_TRUE(missing.isEmpty());
}

TEST(BalloonButton, ShowsTitleAndTextAndIsNotATabStop)
{
    QDialog form;
    auto *info = new TBallonTipBitBtnTav(&form);
    info->setTitle(QStringLiteral("Łączenie plików PDF"));
    info->setBalloonText(QStringLiteral("Zaznaczone dokumenty zostaną połączone w jeden plik PDF"));
    // The button only explains something, so the Tab key must pass it by.
    EXPECT_FALSE(info->focusPolicy() & Qt::TabFocus);
    ASSERT_TRUE(showActive(&form));
    info->showBalloon();
    ASSERT_TRUE(info->balloon());
    EXPECT_TRUE(info->balloon()->isVisible());
    const auto labels = info->balloon()->findChildren<QLabel *>();
    // The texts are gathered from all labels in the balloon, so the check does not depend on their
    // order or names.
    QStringList texts;
    for (const QLabel *l : labels)
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Łączenie plików PDF")));
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Zaznaczone dokumenty zostaną połączone w jeden plik PDF")));
}

TEST(ColourTheme, NamesGiveTheirColoursAndTheSwitchDecides)
{
    Colors colors;
    EXPECT_EQ(colors.getColor(), clWindow);
    struct Case
    {
        const char *name;
        // The low byte is red: "zielony" is 0x66CC33, that is red 0x33, green 0xCC and blue 0x66,
        // the QColor(51, 204, 102) expected in the focus test.
        TColor value;
    };
    const Case cases[] = {
        {"kremowy", 0x97FFFA}, {"  Zielony ", 0x66CC33}, {"PĄSOWY", 0xAEB5ED}, {"żółty", 0x00FFFF},
        {"biały", 0xFFFFFF},   {"czarny", clWindow},     {"", clWindow},
    };
    // Spaces around a name and letter case do not matter, Polish letters included, and a name
    // outside the theme gives the window colour.
    for (const Case &c : cases)
        EXPECT_EQ(colors.colorOfName(QString::fromUtf8(c.name)), c.value) << c.name;

    // An unknown name gives the window colour even with the theme switched on.
    colors.setColorByName(QStringLiteral("czarny"));
    colors.setEnabled(true);
    EXPECT_EQ(colors.getColor(), clWindow);

    colors.setColorByName(QStringLiteral("lila"));
    EXPECT_EQ(colors.getColor(), 0xC8A2C8u);
    // Switching off hides the chosen colour without forgetting it, so switching on again needs no
    // new name.
    colors.setEnabled(false);
    EXPECT_EQ(colors.getColor(), clWindow);
    colors.setEnabled(true);
    EXPECT_EQ(colors.getColor(), 0xC8A2C8u);
    EXPECT_EQ(Colors::colorNames().size(), 16);
    EXPECT_EQ(Colors::colorNames().first(), QStringLiteral("kremowy"));
}

TEST(FocusColour, TheFocusedFieldIsPaintedAndRestoredOnLeaving)
{
    // This is the shared theme object that the fields consult, not a local one as in the test
    // above.
    Colors *colors = getColors();
    colors->setColorByName(QStringLiteral("zielony"));
    colors->setEnabled(true);
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new TEditTav(&dialog);
    auto *memo = new TMemoTav(&dialog);
    layout->addWidget(edit);
    layout->addWidget(memo);
    ASSERT_TRUE(showActive(&dialog));
    const QColor window = QApplication::palette().color(QPalette::Base);

    edit->setFocus();
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(51, 204, 102));
    // One focus change does two things: the field that is left gets its normal base colour back
    // and the new one is painted.
    memo->setFocus();
    EXPECT_EQ(edit->palette().color(QPalette::Base), window);
    EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(51, 204, 102));

    // Switched off while the memo has the focus; the edit entered next must keep its normal
    // colour.
    colors->setEnabled(false);
    edit->setFocus();
    EXPECT_EQ(edit->palette().color(QPalette::Base), window);
}
