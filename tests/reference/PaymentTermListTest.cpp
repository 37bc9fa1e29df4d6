/*
 * Checks the payment-term list: twelve fixed terms plus at most one day count of the user's own.
 * The own count lives in the ini store under "Main", "CustomPaymentDateLength", while the check
 * marks go to PaymentDate.xml in the settings folder. The tests put a count in through the store
 * or through addEntry, then compare the shown entries, the stored text and the messages raised. A
 * second list created over the same folder and store shows what was really kept.
 */
#include "ConfigurableListFactory.h"
#include "ConfigurableListPaymentDate.h"
#include "ValueListsFixture.h"

#include <IniFile.h>
#include <MessageRecorder.h>
#include <XmlParser.h>

#include <gtest/gtest.h>

#include <QFile>

#include <stdexcept>

namespace {

// The same text is expected for a number out of range and for input that is no number at all, such
// as "abc" or an empty string.
const QString rangeMessage = QStringLiteral("Proszę podać liczbę dni w zakresie od 1 do 365.");

// The order is part of the expectation, since the tests address entries by position: "7 dni" is 1,
// "90 dni" is 7 and "Dzisiaj" is 8. A term added or moved here shifts the positions used below.
QStringList defaultTerms()
{
    return {"Wybierz datę",
            "7 dni",
            "14 dni",
            "21 dni",
            "30 dni",
            "45 dni",
            "60 dni",
            "90 dni",
            "Dzisiaj",
            "W dniu dostawy",
            "W dniu wystawienia",
            "Zgodnie z umową"};
}

// The defaults with one more day-count text at the position given.
QStringList termsWith(qsizetype position, const QString &text)
{
    QStringList terms = defaultTerms();
    // Later terms move down by one, so position 8 puts "100 dni" between "90 dni" and "Dzisiaj".
    terms.insert(position, text);
    return terms;
}

QStringList textsOf(const QList<ShownEntry> &entries)
{
    QStringList texts;
    for (const ShownEntry &entry : entries)
        texts.append(entry.first);
    return texts;
}

// Adds an ini store and a message recorder to the shared data folder. The base class is
// constructed first, so the folder exists when the path of the ini file is built, and it is
// destroyed last.
class PaymentTermList : public ValueListsFixture
{
protected:
    PaymentTermList()
        : ini(createIniFile(data.filePath("Veverad.ini"), nullptr))
    {}

    ReleasePtr<IConfigurableList> create()
    {
        // The list gets a plain pointer while the fixture keeps the store, so a list must not be
        // used after the fixture is gone.
        return createConfigurableList(clPaymentDate, settingsFolder(), ini.get());
    }

    QString storedLength() { return ini->getString("Main", "CustomPaymentDateLength", "<none>"); }

    ReleasePtr<IIniFile> ini;
    MessageRecorder recorder;
};

TEST_F(PaymentTermList, WithoutOwnDayCountHoldsTheTwelveTerms)
{
    auto list = create();
    ASSERT_TRUE(list);
    EXPECT_EQ(shownEntries(*list), allChecked(defaultTerms()));
    EXPECT_EQ(list->getCaption(), QString("Konfiguracja terminów płatności"));
    EXPECT_EQ(list->getCustomEntryHint(), QString("Własna ilość dni: np. 3 lub 5"));
    EXPECT_TRUE(list->isCustomEntryAllowed());
}

// The stored value is taken as it is; only a positive one hides the panel.
TEST_F(PaymentTermList, StoredDayCountTakesItsSortedPlace)
{
    struct Case
    {
        const char *stored;
        QStringList terms;
        bool customEntryAllowed;
    };
    // A default is never replaced: a stored 30 gives "30 dni" twice. The 400 shows that the limit
    // of 365 is not applied to a stored value, and -5 sorts before 7 yet leaves the panel open.
    // Zero and text that is no number add no entry.
    const Case cases[] = {
        {"", defaultTerms(), true},
        {"abc", defaultTerms(), true},
        {"0", defaultTerms(), true},
        {"3", termsWith(1, "3 dni"), false},
        {"100", termsWith(8, "100 dni"), false},
        {"400", termsWith(8, "400 dni"), false},
        {"30", termsWith(4, "30 dni"), false},
        {"-5", termsWith(1, "-5 dni"), true},
    };
    for (const Case &c : cases) {
        // The key is overwritten before a new list is created, so no own entry is carried over
        // from the case before.
        ini->setString("Main", "CustomPaymentDateLength", c.stored);
        auto list = create();
        EXPECT_EQ(textsOf(shownEntries(*list)), c.terms) << c.stored;
        EXPECT_EQ(list->isCustomEntryAllowed(), c.customEntryAllowed) << c.stored;
    }
}

TEST_F(PaymentTermList, TypedDayCount)
{
    struct Case
    {
        const char *typed;
        bool message;
        const char *stored; // afterwards; "<none>" when never written
        QStringList terms;
    };
    // Accepted input is stored as a plain number: blanks around it and a leading plus sign are
    // dropped, so "+8" is kept as "8". Input that matches an existing term, either as a number
    // ("30") or as a full text ("Dzisiaj"), is ignored without a message or a write. The last case
    // does not fit a 32-bit int.
    const Case cases[] = {
        {"3", false, "3", termsWith(1, "3 dni")},
        {"100", false, "100", termsWith(8, "100 dni")},
        {"  5 \t", false, "5", termsWith(1, "5 dni")},
        {"1", false, "1", termsWith(1, "1 dni")},
        {"365", false, "365", termsWith(8, "365 dni")},
        {"+8", false, "8", termsWith(2, "8 dni")},
        {"30", false, "<none>", defaultTerms()},
        {"Dzisiaj", false, "<none>", defaultTerms()},
        {"0", true, "<none>", defaultTerms()},
        {"366", true, "<none>", defaultTerms()},
        {"-3", true, "<none>", defaultTerms()},
        {"abc", true, "<none>", defaultTerms()},
        {"3.5", true, "<none>", defaultTerms()},
        {"5 dni", true, "<none>", defaultTerms()},
        {"", true, "<none>", defaultTerms()},
        {"99999999999", true, "<none>", defaultTerms()},
    };
    for (const Case &c : cases) {
        QFile::remove(data.filePath("Veverad.ini"));
        recorder.clear();
        auto list = create();
        list->addEntry(QString::fromUtf8(c.typed));
        EXPECT_EQ(recorder.texts(), c.message ? QStringList{rangeMessage} : QStringList())
            << c.typed;
        EXPECT_EQ(storedLength(), QString::fromUtf8(c.stored)) << c.typed;
        EXPECT_EQ(shownEntries(*list), allChecked(c.terms)) << c.typed;
    }
}

TEST_F(PaymentTermList, ParseRefusesAnExistingDayCountSilently)
{
    // The concrete class is used here because parseCustomLength is called directly. It returns
    // whether the count can be added and the count itself: 14 is refused since "14 dni" exists,
    // and " 12 " is trimmed and accepted.
    ConfigurableListPaymentDate list(settingsFolder(), ini.get());
    EXPECT_EQ(list.parseCustomLength("14"), std::make_pair(false, 0));
    EXPECT_EQ(list.parseCustomLength(" 12 "), std::make_pair(true, 12));
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(PaymentTermList, UncheckingTheOwnEntryRemovesIt)
{
    ini->setInt("Main", "CustomPaymentDateLength", 3);
    auto list = create();
    TCheckListBoxTav box;
    list->fillCheckListBox(&box);
    ASSERT_EQ(box.itemTextAt(1), QString("3 dni"));
    // What the dialog does on unchecking: save at once, then pass the text.
    box.setChecked(1, false);
    list->saveFromCheckListBox(&box);
    // The text of the own entry makes addEntry take it out instead of parsing it as new input,
    // which would raise the range message.
    list->addEntry("3 dni");

    EXPECT_EQ(storedLength(), QString());
    EXPECT_EQ(shownEntries(*list), allChecked(defaultTerms()));
    EXPECT_TRUE(create()->isCustomEntryAllowed());
    EXPECT_EQ(textsOf(shownEntries(*create())), defaultTerms());
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(PaymentTermList, UncheckingAnotherEntryChangesOnlyItsMark)
{
    ini->setInt("Main", "CustomPaymentDateLength", 3);
    auto list = create();
    TCheckListBoxTav box;
    list->fillCheckListBox(&box);
    // With "3 dni" at 1 the later terms have moved down, so "Dzisiaj" is at 9 instead of 8.
    box.setChecked(9, false);
    list->saveFromCheckListBox(&box);
    list->addEntry("Dzisiaj");
    EXPECT_EQ(storedLength(), QString("3"));
    // The first nine terms end with "90 dni" and the defaults from 9 on start with "W dniu
    // dostawy", so just "Dzisiaj" is left out.
    EXPECT_EQ(offered(*list), termsWith(1, "3 dni").mid(0, 9) + defaultTerms().mid(9));
}

TEST_F(PaymentTermList, StoredCountEqualToADefaultGivesTwoEntriesOfWhichTheFileDisablesTheFirst)
{
    ini->setInt("Main", "CustomPaymentDateLength", 30);
    // One record switches off one entry, the first with its text. The second "30 dni" keeps its
    // mark.
    XmlParser::RecordList records{{QString(), "30 dni", false}};
    ASSERT_TRUE(XmlParser::saveToFile(settingsFolder() + "PaymentDate.xml", records));
    auto list = create();
    const QList<ShownEntry> shown = shownEntries(*list);
    ASSERT_EQ(shown.size(), 13);
    EXPECT_EQ(shown.at(4), ShownEntry("30 dni", false));
    EXPECT_EQ(shown.at(5), ShownEntry("30 dni", true));
}

TEST_F(PaymentTermList, IniWriteFailureDoesNotEscape)
{
    // An ini store whose writes are refused, like a read-only file.
    class RefusingIni : public IIniFile
    {
    public:
        // Does nothing because the object lives on the stack and must not be deleted.
        void release() override {}
        // The getters hand back the caller's default, so the store looks empty and the list starts
        // without an own count.
        QString getString(const QString &, const QString &, const QString &d) override { return d; }
        int getInt(const QString &, const QString &, int d) override { return d; }
        bool getBool(const QString &, const QString &, bool d) override { return d; }
        QDate getDate(const QString &, const QString &, const QDate &d) override { return d; }
        double getDouble(const QString &, const QString &, double d) override { return d; }
        void setString(const QString &, const QString &, const QString &) override { refuse(); }
        void setInt(const QString &, const QString &, int) override { refuse(); }
        void setBool(const QString &, const QString &, bool) override { refuse(); }
        void setDate(const QString &, const QString &, const QDate &) override { refuse(); }
        void setDouble(const QString &, const QString &, double) override { refuse(); }
        bool valueExists(const QString &, const QString &) override { return false; }

    private:
        static void refuse() { throw std::runtime_error("read-only"); }
    } refusing;

    ConfigurableListPaymentDate list(settingsFolder(), &refusing);
    // The entry is added in memory even though storing it throws, and the exception stops inside
    // addEntry.
    EXPECT_NO_THROW(list.addEntry("3"));
    EXPECT_EQ(textsOf(shownEntries(list)), termsWith(1, "3 dni"));
    // Removal also goes through when the write is refused. The entry is still checked here, so its
    // text alone is enough to remove it.
    EXPECT_NO_THROW(list.addEntry("3 dni"));
    EXPECT_EQ(textsOf(shownEntries(list)), defaultTerms());
}

} // namespace
