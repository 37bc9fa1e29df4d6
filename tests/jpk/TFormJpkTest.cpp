/*
 * Drives the JPK generator form and the declaration editor through their widgets and checks the
 * messages, the proposed save path and the XML that results. The fixture builds the form on the
 * database, ini, configuration and logger of its base class, and replaces the save dialog with a
 * lambda that records the proposal and returns a path set by the test. A typical test adds data,
 * picks a structure, sets saveAs, calls generate() and then reads the recorded messages and the
 * file. Generation runs inside the button click, so anything that must act meanwhile is queued on
 * a timer beforehand. Tests that alter the ini, the clock or the seller build the form again with
 * open().
 */
#include "JpkDbFixture.h"

#include <DeclarationClass.h>
#include <InputDialogs.h>
#include <TBallonTipBitBtnTav.h>
#include <TFormDeclaration.h>
#include <TFormJpk.h>
#include <TProgressBarForm.h>
#include <Vendor.h>
#include <XsdValidator.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Texts of cbbStructure entries. choose() looks them up by exact text, so they must match the
// form's wording letter for letter.
const char *const kFa = "Veverad VAT - JPK_FA";
const char *const kVat = "Ewidencja sprzedaży i zakupów VAT - JPK_VAT";

} // namespace

// One form per test, rebuilt on demand. Google Test creates a new fixture object for each test, so
// the recorded lists and saveAs start empty.
class TFormJpkTest : public JpkDbTest
{
protected:
    // The order matters: the vendor, the save chooser and the remembered office are in place
    // before open(), so the first form already starts with them.
    void SetUp() override
    {
        JpkDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone. Without this
        // check the code below would go on with an ini or configuration that may not have been set
        // up.
        if (IsSkipped() || HasFatalFailure())
            return;
        Vendor::setCurrentIdent(QStringLiteral("V1"));
        // Stands in for the save dialog. It notes the full proposed path and the filter, then
        // answers with whatever saveAs holds at that moment; an empty saveAs plays the user who
        // cancels. The lambda holds this, so TearDown has to replace it.
        TFormJpk::setSaveChooser([this](QWidget *, const QString &folderPath,
                                        const QString &fileName, const QString &filter) {
            proposed << QDir(folderPath).filePath(fileName);
            filters << filter;
            return saveAs;
        });
        // A returning user: the office was chosen before.
        ini->setString(QStringLiteral("JPK"), QStringLiteral("cbbTaxOffices"),
                       QStringLiteral("URZĄD SKARBOWY W BOLESŁAWCU"));
        open();
    }
    // The form goes first because it was given plain pointers to the logger, ini and
    // configuration. The chooser is cleared next, since it points into this fixture, and the base
    // class is torn down last.
    void TearDown() override
    {
        form.reset();
        TFormJpk::setSaveChooser({});
        Vendor::setCurrentIdent(QString());
        JpkDbTest::TearDown();
    }

    // Destroys the old form before constructing the new one; a plain assignment would keep both
    // alive for a moment and run the old destructor after the new constructor. Widget pointers
    // fetched earlier with child() are invalid afterwards and must be fetched again.
    void open()
    {
        form.reset();
        form
            = std::make_unique<TFormJpk>(nullptr, &logger, ini.get(), nullptr, configuration.get());
    }
    // Searches the whole widget tree by object name. A missing widget is recorded as a failure
    // under its name and null is returned, since a function with a return value cannot use ASSERT.
    template<class T>
    T *child(const char *name)
    {
        T *widget = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Changes the index from code, which emits currentIndexChanged but not activated; a test that
    // needs the signal of a user's pick emits it itself. The ASSERT leaves this helper only, and
    // the test carries on.
    void choose(const char *combo, const char *text)
    {
        auto *box = child<QComboBox>(combo);
        const int index = box->findText(QString::fromUtf8(text));
        ASSERT_GE(index, 0) << text;
        box->setCurrentIndex(index);
    }
    // The period entry is chosen before the dates, so whatever the form does when the entry
    // changes has happened by the time the two dates are set.
    void setPeriod(const QDate &from, const QDate &to)
    {
        choose("cbbPeriod", "Inne");
        child<QDateEdit>("dtpBeginning")->setDate(from);
        child<QDateEdit>("dtpEnding")->setDate(to);
    }
    // One sale of seller V1 dated 10 February 2026, inside the month the form opens on: 100 net
    // plus 23 VAT makes 123 gross, with a single line of the same amounts. Tests that expect
    // exactly one FV/1 in the XML rely on this.
    void addInvoice()
    {
        execAll({"INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                 "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, "
                 "LICZOD, KURS, WALUTA, ZAPLACONA, WPLACONO, POZOSTALO, RODZAJ, ITYP, "
                 "SPLIT_PAYMENT, JPK_FLAG, TYP_ZWOLNIENIA, FORMA_PL, TERMIN_PL, WPLACONO_KP) "
                 "VALUES ('FV/1', 'V1', 'K1', '', '2026-02-10', '2026-02-10', '2026-02-10', 100, "
                 "23, 123, 'netto', 1, 'PLN', 0, 0, 0, 0, 0, 0, 0, 0, 'przelew', '7 dni', 0)",
                 "INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
                 "NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES ('FV/1', 1, "
                 "'Wymiana oleju', 1, '23', 'szt', 100, 100, 23, 123, '', 0, '')"});
    }
    // What the user is told once the file is written.
    static QString savedText(const QString &path)
    {
        return QStringLiteral("Plik został wygenerowany poprawnie!\nZapisano go w pliku:\n")
               + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    }
    // Clears the messages first, so afterwards they belong to this run alone; proposed and filters
    // are not cleared and keep growing. click() returns when the whole generation is over,
    // including a modal editor, and does nothing if the button is disabled.
    void generate()
    {
        messages.clear();
        child<QPushButton>("btnGenerate")->click();
    }

    std::unique_ptr<TFormJpk> form;
    // Paths offered to the save chooser, one entry per call. An empty list therefore shows that a
    // run was refused before the save dialog.
    QStringList proposed;
    QStringList filters;
    // The answer of the replaced save dialog; empty means cancelled.
    QString saveAs;
};

// Covers the state right after opening, the widgets that follow the structure, and the step back
// over a year boundary.
TEST_F(TFormJpkTest, OpensOnThePreviousMonthWithTheStructuresThatCanBeWritten)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Generator JPK (beta)"));
    auto *structure = child<QComboBox>("cbbStructure");
    EXPECT_EQ(structure->count(), 4);
    EXPECT_EQ(structure->currentText(), QStringLiteral("JPK-V7M"));
    EXPECT_TRUE(child<QLineEdit>("edtMail")->isEnabled());
    // February 2026 is a period of the KSeF marks.
    EXPECT_FALSE(child<QCheckBox>("chkBfkForOff")->isHidden());
    choose("cbbStructure", kFa);
    // The expected dates fit a clock in March 2026: the previous month runs from 1 to 28 February,
    // as 2026 is not a leap year.
    EXPECT_EQ(child<QDateEdit>("dtpBeginning")->date(), QDate(2026, 2, 1));
    EXPECT_EQ(child<QDateEdit>("dtpEnding")->date(), QDate(2026, 2, 28));
    EXPECT_EQ(child<QComboBox>("cbMonth")->currentText(), QStringLiteral("Luty"));
    EXPECT_EQ(child<QComboBox>("cbYear")->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(child<QComboBox>("cbbVendor")->currentText(), QStringLiteral("V1"));
    EXPECT_EQ(child<QLineEdit>("edtMail")->text(), QStringLiteral("biuro@warsztat.pl"));
    // The address box is filled but locked for JPK_FA, and is unlocked again below when JPK_VAT is
    // chosen.
    EXPECT_FALSE(child<QLineEdit>("edtMail")->isEnabled());
    EXPECT_EQ(child<QComboBox>("cbbTaxOffices")->currentText(),
              QStringLiteral("URZĄD SKARBOWY W BOLESŁAWCU"));
    EXPECT_EQ(child<QLineEdit>("edtTaxOfficeCode")->text(), QStringLiteral("0202"));
    choose("cbbStructure", kVat);
    EXPECT_TRUE(child<QLineEdit>("edtMail")->isEnabled());
    EXPECT_TRUE(child<QComboBox>("edtPurpose")->isEnabled());

    // In January the previous month lies in the year before: 15 January 2026 must give December
    // 2025, not December 2026. The form is opened again after the clock is moved.
    clock.set(QDateTime(QDate(2026, 1, 15), QTime(9, 0)));
    open();
    // The trailing space belongs to the list entry and has to stay in the comparison.
    EXPECT_EQ(child<QComboBox>("cbMonth")->currentText(), QStringLiteral("Grudzień "));
    EXPECT_EQ(child<QComboBox>("cbYear")->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(child<QDateEdit>("dtpBeginning")->date(), QDate(2025, 12, 1));
}

// A partial code leaves several offices in the list, while a full one selects its office. The
// choice must then survive into a second form that shares only the ini and the rest of the fixture
// with the first.
TEST_F(TFormJpkTest, TheOfficeChosenLastTimeComesBackAndTheCodeFiltersTheOffices)
{
    auto *code = child<QLineEdit>("edtTaxOfficeCode");
    auto *offices = child<QComboBox>("cbbTaxOffices");
    // Two digits leave the 51 offices whose codes fit; the four digits below name a single one.
    code->setText(QStringLiteral("14"));
    EXPECT_EQ(offices->count(), 51);
    code->setText(QStringLiteral("1471"));
    EXPECT_EQ(offices->currentText(),
              QStringLiteral("PIERWSZY MAZOWIECKI URZĄD SKARBOWY W WARSZAWIE"));
    // Closes the window as a user would before open() destroys it, so the form gets its close
    // event.
    form->close();
    open();
    EXPECT_EQ(child<QComboBox>("cbbTaxOffices")->currentText(),
              QStringLiteral("PIERWSZY MAZOWIECKI URZĄD SKARBOWY W WARSZAWIE"));
    EXPECT_EQ(child<QLineEdit>("edtTaxOfficeCode")->text(), QStringLiteral("1471"));
}

// The first time, no office is chosen for the user (the list's first is nobody's office): the
// generator asks for one, and the one chosen is there the next time.
TEST_F(TFormJpkTest, TheTaxOfficeIsAskedForTheFirstTimeAndRemembered)
{
    // SetUp stored an office and already opened a form with it, so the value is removed and the
    // form built anew.
    ini->removeValue(QStringLiteral("JPK"), QStringLiteral("cbbTaxOffices"));
    open();
    auto *offices = child<QComboBox>("cbbTaxOffices");
    EXPECT_EQ(offices->currentText(), QString());
    EXPECT_EQ(child<QLineEdit>("edtTaxOfficeCode")->text(), QString());
    addInvoice();
    choose("cbbStructure", kFa);
    saveAs = folder.filePath(QStringLiteral("urzad.xml"));
    generate();
    EXPECT_EQ(messages.texts(),
              QStringList{"Wybierz urząd skarbowy, do którego składasz plik JPK. Program "
                          "zapamięta go na następne razy."});
    // The chooser was not reached, so the office is checked before the user is asked where to
    // save.
    EXPECT_TRUE(proposed.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(saveAs));

    // Picked from the list as a user picks it.
    const int office = offices->findText(QStringLiteral("PIERWSZY MAZOWIECKI URZĄD SKARBOWY W "
                                                        "WARSZAWIE"));
    ASSERT_GE(office, 0);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so both are needed to
    // imitate a pick from the list.
    offices->setCurrentIndex(office);
    Q_EMIT offices->activated(office);
    EXPECT_EQ(child<QLineEdit>("edtTaxOfficeCode")->text(), QStringLiteral("1471"));
    generate();
    EXPECT_EQ(messages.texts(), QStringList{savedText(saveAs)});
    EXPECT_EQ(texts(readXml(saveAs), QStringLiteral("KodUrzedu")), QStringList{"1471"});
    form->close();
    open();
    EXPECT_EQ(child<QComboBox>("cbbTaxOffices")->currentText(),
              QStringLiteral("PIERWSZY MAZOWIECKI URZĄD SKARBOWY W WARSZAWIE"));
}

// A user who has not chosen an office yet opens the office list, closes it with Escape and
// clicks into "Kod urzędu": no office is chosen and nothing is said; the empty box says how to
// find one, no file is written until one is chosen, and a few digits of a code only narrow
// the list. Part of a name typed into the box lists the offices that hold it.
TEST_F(TFormJpkTest, AnOfficeListClosedWithEscapeChoosesNoOffice)
{
    ini->removeValue(QStringLiteral("JPK"), QStringLiteral("cbbTaxOffices"));
    open();
    addInvoice();
    choose("cbbStructure", kFa);
    form->show();
    // Keyboard focus and the focus checks below work only in the active window, so the test waits
    // for activation before sending input.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto *offices = child<QComboBox>("cbbTaxOffices");
    auto *code = child<QLineEdit>("edtTaxOfficeCode");
    ASSERT_TRUE(offices->isVisible() && offices->isEnabled());
    ASSERT_TRUE(code->isVisible() && code->isEnabled());
    const QString hint = QStringLiteral("Wpisz część nazwy urzędu albo jego kod w polu "
                                        "\u201EKod urzędu\u201D");
    // Only an editable combo box has a line edit; the placeholder and the typed search both depend
    // on it.
    ASSERT_NE(offices->lineEdit(), nullptr);
    EXPECT_EQ(offices->lineEdit()->placeholderText(), hint);
    EXPECT_EQ(offices->currentText(), QString());

    // The arrow opens the list; Escape closes it, not the window.
    QTest::mouseClick(offices, Qt::LeftButton, {},
                      QPoint(offices->width() - 8, offices->height() / 2));
    // The click above lands 8 pixels from the right edge, on the arrow and not in the text part.
    // The list opens and closes through the event loop, so its state is waited for, up to 5
    // seconds, instead of being read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return offices->view()->isVisible(); }, 5000));
    // Escape goes to the open list itself. The check that the form is still visible shows that the
    // key did not close the window as well.
    QTest::keyClick(offices->view(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offices->view()->isVisible(); }, 5000));
    ASSERT_TRUE(form->isVisible());
    // Moves the focus out of the office box, the moment at which an editable combo box could
    // settle on an entry by itself. Neither a choice nor a message may come of it.
    QTest::mouseClick(code, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return code->hasFocus(); }, 5000));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(offices->currentText(), QString());
    EXPECT_EQ(code->text(), QString());

    saveAs = folder.filePath(QStringLiteral("bez_urzedu.xml"));
    const QStringList askForOffice{QStringLiteral(
        "Wybierz urząd skarbowy, do którego składasz plik JPK. Program zapamięta go na "
        "następne razy.")};
    generate();
    EXPECT_EQ(messages.texts(), askForOffice);
    EXPECT_FALSE(QFileInfo::exists(saveAs));

    // Two digits narrow the list to the offices of their codes; none of them is chosen.
    const int allOffices = offices->count();
    // Typed key by key as a user does. The list must shrink but keep more than one entry;
    // Bolesławiec stays because its code 0202 begins with 02.
    QTest::keyClicks(code, QStringLiteral("02"));
    EXPECT_GT(offices->count(), 1);
    EXPECT_LT(offices->count(), allOffices);
    EXPECT_GE(offices->findText(QStringLiteral("URZĄD SKARBOWY W BOLESŁAWCU")), 0);
    EXPECT_EQ(offices->currentText(), QString());
    generate();
    EXPECT_EQ(messages.texts(), askForOffice);
    EXPECT_FALSE(QFileInfo::exists(saveAs));
    // Empties the code so the search by name below does not start from the list narrowed to 02.
    code->clear();

    // Part of a name lists the offices whose name holds it; the one picked is chosen.
    offices->setFocus();
    // An editable combo box passes keys on to its line edit. The lower-case "boles" must match
    // inside the upper-case office name, so the search ignores case and is not tied to the start.
    QTest::keyClicks(offices, QStringLiteral("boles"));
    // The completer has a popup of its own, separate from offices->view(), which is the list the
    // arrow opens.
    QAbstractItemView *matches = offices->completer()->popup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return matches->isVisible(); }, 5000));
    ASSERT_EQ(matches->model()->rowCount(), 1);
    EXPECT_EQ(matches->model()->index(0, 0).data().toString(),
              QStringLiteral("URZĄD SKARBOWY W BOLESŁAWCU"));
    // Item views take mouse events on their viewport, and visualRect() is in viewport coordinates,
    // so the click goes there.
    QTest::mouseClick(matches->viewport(), Qt::LeftButton, {},
                      matches->visualRect(matches->model()->index(0, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return code->text() == QStringLiteral("0202"); }, 5000))
        << code->text().toStdString();
    EXPECT_EQ(offices->currentText(), QStringLiteral("URZĄD SKARBOWY W BOLESŁAWCU"));
    generate();
    EXPECT_EQ(messages.texts(), QStringList{savedText(saveAs)});
    EXPECT_EQ(texts(readXml(saveAs), QStringLiteral("KodUrzedu")), QStringList{"0202"});
}

// The whole path for JPK_FA: the proposed name, the message, validity against the schema, and
// values traced back to the invoice, the office and the period.
TEST_F(TFormJpkTest, JpkFaOfAMonthIsSavedValidWhereTheUserChooses)
{
    addInvoice();
    choose("cbbStructure", kFa);
    saveAs = folder.filePath(QStringLiteral("luty.xml"));
    generate();
    EXPECT_EQ(messages.texts(), QStringList{savedText(saveAs)});
    // The proposed name carries the day of generation, 15 March 2026, not the February period. The
    // file itself goes to saveAs, which shows that the user's choice wins over the proposal.
    EXPECT_EQ(proposed, QStringList{QDir(configuration->getDataFolder())
                                        .filePath(QStringLiteral("jpk_fa_15_03_2026.xml"))});
    EXPECT_EQ(filters, QStringList{"Plik JPK (*.xml)"});
    XsdValidator validator(QStringLiteral("jpk_fa_4/Schemat_JPK_FA(4)_v1-0.xsd"));
    EXPECT_TRUE(validator.validateFile(saveAs)) << validator.errorText().toStdString();
    const QDomDocument xml = readXml(saveAs);
    EXPECT_EQ(texts(xml, QStringLiteral("P_2A")), QStringList{"FV/1"});
    EXPECT_EQ(texts(xml, QStringLiteral("KodUrzedu")), QStringList{"0202"});
    EXPECT_EQ(texts(xml, QStringLiteral("DataOd")), QStringList{"2026-02-01"});
}

// Runs a table of bad inputs, each with its exact message. The form is new for each row but the
// database is not, so a row that updates SPRZEDAWCY affects the rows after it.
TEST_F(TFormJpkTest, InputThatCannotMakeAFileIsRefusedWithItsMessage)
{
    saveAs = folder.filePath(QStringLiteral("never.xml"));
    struct Case
    {
        const char *what;
        // Called once the form is open and JPK_FA is chosen, so it changes widgets of the current
        // form. An ASSERT inside it ends the lambda, not the test.
        std::function<void()> arrange;
        QString message;
        const char *focused;
    };
    // The message quotes the typed code, so it changes together with the "9" in the first row.
    const QString code9 = QStringLiteral("Wybierz urząd skarbowy z listy: kod urzędu \"9\" nie "
                                         "należy do żadnego urzędu skarbowego.");
    const Case cases[] = {
        {"a code of no office", [&] { child<QLineEdit>("edtTaxOfficeCode")->setText("9"); }, code9,
         "edtTaxOfficeCode"},
        {"across a year end", [&] { setPeriod(QDate(2024, 12, 1), QDate(2025, 1, 31)); },
         QStringLiteral("Niewłaściwe daty"), nullptr},
        {"beginning after ending", [&] { setPeriod(QDate(2026, 2, 20), QDate(2026, 2, 1)); },
         QStringLiteral("Niewłaściwe daty"), nullptr},
        {"seller without province",
         [&] {
             ASSERT_TRUE(
                 exec(QStringLiteral("UPDATE SPRZEDAWCY SET WOJEWODZTWO = '' WHERE IDENT = 'V1'"))
                     .isEmpty());
         },
         QStringLiteral("Uzupełnij dane sprzedawcy!"), nullptr},
        // Last: no issuer is offered any more (an empty list is read again at "Generuj").
        {"no seller",
         [&] {
             // Without a WHERE this marks each seller as deleted, which would spoil rows placed
             // after it.
             ASSERT_TRUE(exec(QStringLiteral("UPDATE SPRZEDAWCY SET USUNIETY = 1")).isEmpty());
             child<QComboBox>("cbbVendor")->clear();
         },
         QStringLiteral("Rekord nie został wybrany."), nullptr},
    };
    for (const Case &c : cases) {
        open();
        choose("cbbStructure", kFa);
        c.arrange();
        generate();
        EXPECT_EQ(messages.texts(), QStringList{c.message}) << c.what;
        EXPECT_FALSE(QFileInfo::exists(saveAs)) << c.what;
        // The list is not cleared between rows; staying empty to the end shows that no row got as
        // far as the save dialog.
        EXPECT_TRUE(proposed.isEmpty()) << c.what;
    }
}

// A file that carries the taxpayer's e-mail address is refused without one; the refusal names
// the box and why, and offers the issuer's own address (its sending address, else its printed
// one) when it has one.
TEST_F(TFormJpkTest, AMissingEmailNamesTheBoxAndOffersTheIssuersAddress)
{
    // The question and the plain message share this beginning; what follows depends on whether the
    // seller has an address to offer.
    const QString refusal = QStringLiteral("Wybrano niewłaściwy adres e-mail: ");
    const QString empty = QStringLiteral("pole „Adres e-mail” jest puste. Plik JPK podaje adres "
                                         "e-mail podatnika.");
    const struct
    {
        const char *what;
        QString typed;
        QString sendingAddress; // the issuer's EMAIL2
        QString printedAddress; // the issuer's EMAIL
        int answer;
        QString question; // empty: no question, the message below instead
        QString message;
        QString boxAfter;
        bool goesOn; // the save dialog is reached
    } cases[] = {
        {"empty, declined", QString(), QStringLiteral("biuro@warsztat.pl"), QString(), mrNo,
         refusal + empty
             + QStringLiteral("\n\nCzy wpisać adres e-mail sprzedawcy „V1”: biuro@warsztat.pl?"),
         QString(), QString(), false},
        {"empty, taken", QString(), QStringLiteral("biuro@warsztat.pl"), QString(), mrYes,
         refusal + empty
             + QStringLiteral("\n\nCzy wpisać adres e-mail sprzedawcy „V1”: biuro@warsztat.pl?"),
         QString(), QStringLiteral("biuro@warsztat.pl"), true},
        {"not an address, the printed one offered", QStringLiteral("a@b"), QString(),
         QStringLiteral("faktury@warsztat.pl"), mrNo,
         refusal
             + QStringLiteral("„a@b” w polu „Adres e-mail” nie jest adresem e-mail. Plik JPK "
                              "podaje adres e-mail podatnika.\n\nCzy wpisać adres e-mail "
                              "sprzedawcy „V1”: faktury@warsztat.pl?"),
         QString(), QStringLiteral("a@b"), false},
        {"empty, the issuer has none", QString(), QString(), QString(), mrYes, QString(),
         refusal + empty
             + QStringLiteral("\nSprzedawca „V1” nie ma zapisanego adresu e-mail: wpisz adres w "
                              "polu „Adres e-mail”."),
         QString(), false},
    };
    // Cancels the save dialog in the row that reaches it, so no file is written and the number of
    // proposals tells whether generation went on.
    saveAs.clear();
    for (const auto &c : cases) {
        // Sets both address columns in each row, so nothing is left from the row before; open()
        // then starts a form with the new data.
        ASSERT_TRUE(exec(QStringLiteral("UPDATE SPRZEDAWCY SET EMAIL = '%1', EMAIL2 = '%2' "
                                        "WHERE IDENT = 'V1'")
                             .arg(c.printedAddress, c.sendingAddress))
                        .isEmpty());
        open();
        form->show();
        choose("cbbStructure", kVat);
        // Set after the structure, because JPK_VAT unlocks the box, and it replaces whatever
        // address the form had filled in.
        child<QLineEdit>("edtMail")->setText(c.typed);
        proposed.clear();
        // The answer that the recorded question box gives without waiting for a person, mrYes or
        // mrNo.
        messages.setDefaultAnswer(c.answer);
        messages.clear();
        auto *button = child<QPushButton>("btnGenerate");
        ASSERT_TRUE(button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);

        const QList<QuestionRequest> asked = messages.questions();
        // Questions and plain messages are recorded separately, so each branch also checks that
        // the other kind did not appear.
        if (c.question.isEmpty()) {
            EXPECT_TRUE(asked.isEmpty()) << c.what;
            EXPECT_EQ(messages.texts(), QStringList{c.message}) << c.what;
        } else {
            ASSERT_EQ(asked.size(), 1) << c.what;
            EXPECT_EQ(asked[0].text, c.question) << c.what;
            EXPECT_TRUE(messages.texts().isEmpty()) << c.what;
        }
        EXPECT_EQ(child<QLineEdit>("edtMail")->text(), c.boxAfter) << c.what;
        EXPECT_EQ(proposed.size(), c.goesOn ? 1 : 0) << c.what;
        // After a refusal the cursor must wait in the address box. focusWidget() asks the form for
        // its own focus child, so the check does not need the window to be active.
        if (!c.goesOn)
            EXPECT_EQ(form->focusWidget(), child<QWidget>("edtMail")) << c.what;
    }
}

TEST_F(TFormJpkTest, DatesOutsideTheAllowedRangeAreMovedBeforeUse)
{
    addInvoice();
    choose("cbbStructure", kFa);
    // Both dates lie in 2026, so the refusal of a period across a year end does not interfere. The
    // end is after the clock's day, 15 March 2026, and must be pulled back to it in the box as
    // well as in DataDo.
    setPeriod(QDate(2026, 2, 1), QDate(2026, 12, 31));
    saveAs = folder.filePath(QStringLiteral("clamped.xml"));
    generate();
    EXPECT_EQ(child<QDateEdit>("dtpEnding")->date(), QDate(2026, 3, 15));
    EXPECT_EQ(texts(readXml(saveAs), QStringLiteral("DataDo")), QStringList{"2026-03-15"});
    // The lower limit acts as soon as the date is set, with no generation: 1 January 2016 becomes
    // 1 April 2017.
    child<QDateEdit>("dtpBeginning")->setDate(QDate(2016, 1, 1));
    EXPECT_EQ(child<QDateEdit>("dtpBeginning")->date(), QDate(2017, 4, 1));
}

TEST_F(TFormJpkTest, ACancelledOrFailedSaveLeavesNoFile)
{
    addInvoice();
    choose("cbbStructure", kFa);
    // Taken before the run so that a leftover in the data folder, such as a half-written file,
    // would show up as a difference.
    const QStringList before = QDir(configuration->getDataFolder()).entryList(QDir::Files);
    saveAs.clear();
    generate();
    // The save dialog comes first: cancelled, nothing is generated and nothing claimed.
    EXPECT_EQ(proposed.size(), 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(QDir(configuration->getDataFolder()).entryList(QDir::Files), before);

    // The folder "missing" does not exist, so the file cannot be created there. The user must get
    // the path in the message and the logger an error.
    saveAs = folder.filePath(QStringLiteral("missing/jpk.xml"));
    generate();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().at(0).startsWith(
        QStringLiteral("Generowanie pliku zakończone niepowodzeniem!\n")));
    EXPECT_TRUE(messages.texts().at(0).contains(saveAs)) << messages.texts().at(0).toStdString();
    EXPECT_FALSE(QFileInfo::exists(saveAs));
    EXPECT_EQ(QDir(configuration->getDataFolder()).entryList(QDir::Files), before);
    EXPECT_FALSE(logger.errors.isEmpty());
}

// The progress window lives only during the blocking click, so it has to be observed from inside
// it.
TEST_F(TFormJpkTest, AProgressWindowStandsOverTheWritingAndIsGoneBeforeTheResult)
{
    addInvoice();
    choose("cbbStructure", kFa);
    saveAs = folder.filePath(QStringLiteral("postep.xml"));
    // Runs when the writing first lets the window repaint.
    QStringList shown;
    // A zero timer fires when events are next processed. generate() does not return to the test
    // meanwhile, so it runs only if the writing itself processes events; otherwise shown stays
    // empty and the check fails.
    QTimer::singleShot(0, form.get(), [&] {
        for (const TProgressBarForm *progress : form->findChildren<TProgressBarForm *>()) {
            if (progress->isVisible())
                shown << progress->operationText();
        }
    });
    generate();
    EXPECT_EQ(shown, QStringList{"Trwa generowanie pliku JPK..."});
    // An empty result means that the window was destroyed, not just hidden, since findChildren()
    // also returns hidden children.
    EXPECT_TRUE(form->findChildren<TProgressBarForm *>().isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{savedText(saveAs)});
    EXPECT_TRUE(QFileInfo::exists(saveAs));

    // A failed writing closes it as well.
    execAll({"UPDATE FAKTURY SET WALUTA = 'EURO'"});
    generate();
    EXPECT_TRUE(form->findChildren<TProgressBarForm *>().isEmpty());
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().at(0).startsWith(
        QStringLiteral("Generowanie pliku zakończone niepowodzeniem!")));
}

TEST_F(TFormJpkTest, TheBfkButtonShowsItsMarkAndExplainsTheBox)
{
    auto *info = child<TBallonTipBitBtnTav>("btnBfkInfo");
    ASSERT_NE(info, nullptr);
    // text() is the button's own caption, while Title() and Text() with capitals belong to its
    // balloon.
    EXPECT_EQ(info->text(), QStringLiteral("?"));
    EXPECT_EQ(info->Title(), QStringLiteral("BFK"));
    EXPECT_EQ(info->Text(), QStringLiteral("Informacje o znacznikach BFK"));
    messages.clear();
    info->click();
    EXPECT_EQ(messages.texts(),
              QStringList{"Należy zaznaczyć w przypadku braku dobrowolnego udziału w systemie "
                          "KSeF za dany okres."});
}

// A picture of the dialog for a person to look at: written only when GARVANTO_SCREENSHOT_DIR
// names a folder.
TEST_F(TFormJpkTest, Screenshot)
{
    const QString target = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (target.isEmpty())
        GTEST_SKIP() << "GARVANTO_SCREENSHOT_DIR not set";
    // Creates missing parent folders too, and succeeds if the folder already exists.
    QDir().mkpath(target);
    form->show();
    EXPECT_TRUE(form->grab().save(QDir(target).filePath(QStringLiteral("TFormJpk.png"))));
    auto *info = child<TBallonTipBitBtnTav>("btnBfkInfo");
    // The balloon is fetched after being shown, and hidden again so it does not stay over the next
    // picture.
    info->showBalloon();
    ASSERT_NE(info->balloon(), nullptr);
    EXPECT_TRUE(
        info->balloon()->grab().save(QDir(target).filePath(QStringLiteral("TFormJpk_bfk.png"))));
    info->hideBalloon();
    choose("cbbStructure", kFa);
    EXPECT_TRUE(form->grab().save(QDir(target).filePath(QStringLiteral("TFormJpk_fa.png"))));
    // Shown directly, without a generation, so it stays still for the picture; closeProgressForm()
    // ends it.
    TProgressBarForm *progress
        = showProgressForm(form.get(), QStringLiteral("Trwa generowanie pliku JPK..."));
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(
        progress->grab().save(QDir(target).filePath(QStringLiteral("TFormJpk_progress.png"))));
    closeProgressForm(progress);
}

namespace {

// Runs `step` on the declaration editor once it is open (it runs modally inside "Generuj").
void whenTheEditorOpens(std::function<void(TFormDeclaration *)> step)
{
    // Must be called before generate(), which blocks until the editor closes. The timer then fires
    // in the editor's own event loop. The step is copied because this function has returned by
    // then, and it has to close the editor, or generate() would not come back.
    QTimer::singleShot(0, [step] {
        auto *editor = qobject_cast<TFormDeclaration *>(QApplication::activeModalWidget());
        if (!editor) {
            // Fallback for when the editor is not reported as the active modal widget: looks for a
            // visible one among the top-level windows.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *found = qobject_cast<TFormDeclaration *>(widget);
                    found && found->isVisible())
                    editor = found;
            }
        }
        // Ends just the timer's lambda when no editor is found; the step is then skipped and the
        // failure recorded.
        ASSERT_NE(editor, nullptr) << "the declaration editor did not open";
        step(editor);
    });
}

} // namespace

TEST_F(TFormJpkTest, JpkV7mOfAMonthGoesThroughTheEditorToAValidFile)
{
    addInvoice();
    // A purchase in the same month to set against the sale: 40 net plus 9.20 VAT makes 49.20. The
    // VAT appears as 9 in the declaration, in whole zlotys.
    execAll({"INSERT INTO ZAKUPOWE (NR_FAKTURY, ZAMOWIENIE, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
             "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, ZDARZENIE, "
             "RODZAJ, WALUTA, KURS, LICZOD) VALUES ('Z/1', 'FZ 1', 'V1', 'K1', '', '2026-02-11', "
             "'2026-02-11', '2026-02-11', 40, 9.2, 49.2, 'Zakup towarów', 11, 'PLN', 1, 'netto')"});
    EXPECT_EQ(child<QComboBox>("cbbStructure")->currentText(), QStringLiteral("JPK-V7M"));
    child<QLineEdit>("edtTaxOfficeCode")->setText(QStringLiteral("1471"));
    saveAs = folder.filePath(QStringLiteral("v7m_luty.xml"));
    QStringList shownOnOpen;
    whenTheEditorOpens([&](TFormDeclaration *editor) {
        shownOnOpen << editor->box(38)->text() << editor->box(48)->text()
                    << editor->box(51)->text();
        // The excess from the previous declaration, typed by the user.
        editor->box(39)->setText(QString());
        QTest::keyClicks(editor->box(39), QStringLiteral("5"));
        // OK without the confirmation: the message names the box and its page, the third,
        // which is shown.
        editor->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        // A refused OK must leave the editor open, so the step can tick the box and try again.
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->findChild<QTabWidget *>(QStringLiteral("pcPages"))->currentIndex(), 2);
        // The box to tick, at the end of the long page, is scrolled to and focused.
        auto *confirm = editor->findChild<QCheckBox *>(QStringLiteral("chP_poucz"));
        // Lets the scrolling and focus change take effect before they are measured.
        QApplication::processEvents();
        EXPECT_EQ(editor->focusWidget(), confirm);
        // The visible part equals the whole widget, so the scroll area cuts off no edge of it.
        EXPECT_EQ(confirm->visibleRegion().boundingRect(), confirm->rect());
        confirm->setChecked(true);
        editor->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    generate();
    // Box 51 is the sales VAT less the purchase VAT: 23 - 9 = 14, before anything is typed.
    EXPECT_EQ(shownOnOpen, (QStringList{"23", "9", "14"}));
    EXPECT_EQ(messages.texts(),
              (QStringList{"Proszę o zaakceptowanie pouczenia.\nZaznacz pole „Potwierdzam, że "
                           "zapoznałem się z treścią i akceptację strukturę pouczenia” na "
                           "zakładce „3”, pod treścią pouczenia.",
                           savedText(saveAs)}));
    EXPECT_EQ(proposed, QStringList{QDir(configuration->getDataFolder())
                                        .filePath(QStringLiteral("jpk_vat7m_15_03_2026.xml"))});
    XsdValidator validator(QStringLiteral("jpk_v7m_3/Schemat_JPK_V7M(3)_v1-0E.xsd"));
    EXPECT_TRUE(validator.validateFile(saveAs)) << validator.errorText().toStdString();
    const QDomDocument xml = readXml(saveAs);
    // The typed 5 runs through the totals: P_48 is 5 + 9 = 14, and P_51 drops from 14 to 23 - 14 =
    // 9.
    EXPECT_EQ(texts(xml, QStringLiteral("P_39")), QStringList{"5"});
    EXPECT_EQ(texts(xml, QStringLiteral("P_48")), QStringList{"14"});
    EXPECT_EQ(texts(xml, QStringLiteral("P_51")), QStringList{"9"});
    EXPECT_EQ(texts(xml, QStringLiteral("KodUrzedu")), QStringList{"1471"});
    EXPECT_EQ(texts(xml, QStringLiteral("Miesiac")), QStringList{"02"});
    EXPECT_EQ(texts(xml, QStringLiteral("DowodSprzedazy")), QStringList{"FV/1"});
    // Two marks for the two documents entered, the sale FV/1 and the purchase Z/1.
    EXPECT_EQ(texts(xml, QStringLiteral("OFF")), (QStringList{"1", "1"}));
}

TEST_F(TFormJpkTest, ACancelledEditorOrAQuarterlyDeclarationOutsideAQuarterEndWritesNothing)
{
    addInvoice();
    saveAs = folder.filePath(QStringLiteral("never.xml"));
    // Queued before generate(), as the editor opens inside it; the button ends the editor without
    // accepting.
    whenTheEditorOpens([](TFormDeclaration *editor) {
        editor->findChild<QPushButton *>(QStringLiteral("btnAnuluj"))->click();
    });
    generate();
    // The bare message, with no path or reason after it, unlike a save that fails on the file.
    EXPECT_EQ(messages.texts(), QStringList{"Generowanie pliku zakończone niepowodzeniem!"});
    EXPECT_FALSE(QFileInfo::exists(saveAs));

    // "Korekta deklaraji i ewidencji" of a V7K for February names no quarter: refused before
    // the save dialog.
    choose("cbbStructure", "JPK-V7K");
    child<QComboBox>("edtJpkV7Purpose")->setCurrentIndex(3);
    // Drops proposals of the cancelled run, so the check below speaks for this run alone.
    proposed.clear();
    generate();
    // Quarters end in March, June, September and December, so a declaration cannot belong to
    // February.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("kwartału")));
    EXPECT_TRUE(proposed.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(saveAs));

    // A first filing of February has no declaration: the register alone, without the editor.
    child<QComboBox>("edtJpkV7Purpose")->setCurrentIndex(0);
    // No editor step is queued here: an editor that opened against expectation would wait for
    // input and stop the test.
    generate();
    EXPECT_EQ(messages.texts(), QStringList{savedText(saveAs)});
    XsdValidator validator(QStringLiteral("jpk_v7k_3/Schemat_JPK_V7K(3)_v1-0E.xsd"));
    EXPECT_TRUE(validator.validateFile(saveAs)) << validator.errorText().toStdString();
    // Without a declaration the element must be absent altogether, not present and empty.
    EXPECT_TRUE(texts(readXml(saveAs), QStringLiteral("Deklaracja")).isEmpty());
}

TEST_F(TFormJpkTest, ScreenshotOfTheDeclarationEditor)
{
    const QString target = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (target.isEmpty())
        GTEST_SKIP() << "GARVANTO_SCREENSHOT_DIR not set";
    QDir().mkpath(target);
    // Round figures at 23%: 1000 gives 230 and 400 gives 92. The totals are set by hand to agree
    // with the single items.
    DeclarationClass declaration;
    declaration.setP19(1000);
    declaration.setP20(230);
    declaration.setP37(1000);
    declaration.setP38(230);
    declaration.setP42(400);
    declaration.setP43(92);
    declaration.setP48(92);
    TFormDeclaration editor(nullptr, false, declaration);
    // show() returns at once, whereas a modal run would block before the pages could be turned.
    editor.show();
    for (int page = 0; page < 3; ++page) {
        editor.findChild<QTabWidget *>(QStringLiteral("pcPages"))->setCurrentIndex(page);
        // The page lays itself out once shown.
        QApplication::processEvents();
        EXPECT_TRUE(editor.grab().save(
            QDir(target).filePath(QStringLiteral("TFormDeclaration_%1.png").arg(page + 1))));
    }
}

// At its default size each page of the editor scrolls only up and down: no caption or box
// lies beyond its right edge (the newer and the older set of boxes).
TEST_F(TFormJpkTest, TheDeclarationEditorsPagesNeedNoSidewaysScrolling)
{
    // Both sets of boxes are laid out differently enough to need checking, so each gets an editor
    // of its own.
    for (const bool older : {false, true}) {
        DeclarationClass declaration;
        TFormDeclaration editor(nullptr, older, declaration);
        editor.show();
        auto *pages = editor.findChild<QTabWidget *>(QStringLiteral("pcPages"));
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            // The scroll bar ranges are right only after the newly shown page has been laid out.
            QApplication::processEvents();
            auto *area = pages->widget(page)->findChild<QScrollArea *>();
            ASSERT_NE(area, nullptr);
            // A maximum of 0 means there is nothing to scroll to. The comparison of widths below
            // tests the same rule without relying on the scroll bar.
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
                << "page " << page + 1 << (older ? " (older boxes)" : "");
            EXPECT_LE(area->widget()->width(), area->viewport()->width()) << "page " << page + 1;
        }
    }
}
