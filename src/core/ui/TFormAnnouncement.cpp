/*
 * Looks up numbered notices in a fixed table and shows one as a modal dialog unless the user has
 * dismissed it before. showAnnouncement takes the key, text and height from the table, asks the
 * ini file whether the notice may still appear, runs the dialog and writes the answer back. The
 * tick travels as the dialog result: btnOKClick turns a ticked box into Accepted and an unticked
 * one into Rejected, and only Accepted stores anything. The ini entry means "show this notice", so
 * false silences it and a missing entry shows it.
 */
#include "TFormAnnouncement.h"

#include "InformationWindows.h"
#include "ui_TFormAnnouncement.h"

#include <Converter.h>
#include <Customcontrolslogic.h>
#include <IIniFile.h>

#include <QKeyEvent>

namespace {

struct Notice
{
    int number;
    // Name of the ini entry that holds the user's choice. Changing a key, even its spelling, makes
    // a notice already dismissed appear again, because the stored false is no longer found.
    const char16_t *key;
    // Dialog height in pixels, used with a fixed width of 433; a longer text in the row needs a
    // larger value.
    int height;
    const char16_t *text;
};

// Notice 9 does not exist; notice 4 has the empty key name.
const Notice notices[] = {
    {0, u"NoweRR", 350,
     u"Od 1 stycznia 2017 zmienia się sposób wystawiania dokumentów RR w programie Veverad "
     u"Zelto.\n            Od tej pory aby wystawić dokument tego rodzaju, należy wybrać "
     u"Sprzedawcę ze swojej bazy Nabywców,natomiast Nabywcę ze swojej bazy Sprzedawców. Jest to "
     u"zmiana niezbędna ze względu na wprowadzenie obowiązku generowania JPK.\n            Dzięki "
     u"temu będzie można korzystać z jednego zdefiniowanego sprzedawcy zarówno do wystawiania "
     u"faktur sprzedażowych jak i zakupowych.\n            Ponadto, dokumenty te będą zapisywane w "
     u"archiwum faktur zakupowych, dzięki czemu będą uwzględnione w rejestrze zakupów.\nAby móc "
     u"skorzystać z danych osób zapisanych już w Archiwum, można wejść do archiwum "
     u"Sprzedawców/Nabywców, kliknąć prawym przyciskiem myszy na wybranej osobie i wybrać z listy "
     u"opcję 'Skopiuj do nabywców/sprzedawców'"},
    {1, u"NewInvoiceAdvance", 400,
     u"Uwaga, od wersji 2018 zmienił się system wystawiania faktur zaliczkowych, jeśli nie chcecie "
     u"Państwo korzystać z nowego systemu, można dalej korzystać z wersji 2017.\nAby wystawić "
     u"fakturę zaliczkową należy wybrać rodzaj dokumentu - faktura zaliczkowa - nowa. Kolejne to "
     u"kontynuacje, ostatnia - końcowa.\nKażda faktura powinna być wystawiona tak, aby zawierała "
     u"cenę wpłaconej zaliczki.\nPrzykładowo, sprzedając towar za 300 zł w 3 zaliczkach po 100 zł "
     u"należy:\n1. Wystawić nową fakturę zaliczkową wpisując tam towar i wpisać kwotę otrzymanej "
     u"pierwszej zaliczki (100,00 zł).\n2. Po otrzymaniu drugiej zaliczki, należy wystawić fakturę "
     u"zaliczkową – kontynuacja, wybrać fakturę wystawioną w punkcie 1. i wpisać wartość drugiej "
     u"otrzymanej zaliczki (100 zł).\n3. Po otrzymaniu ostatniej zaliczki, należy wystawić fakturę "
     u"zaliczkową – końcowa, wybrać fakturę wystawioną ostatnio w punkcie 2. i ustawić kwotę "
     u"300,00 zł. Na fakturze pokażą się poprzednie zaliczki i kwota do dopłaty - 100,00 zł."},
    {2, u"ZapisSprzedawcy", 160,
     u"Pola oznaczone jako pogrubione nie są wymagane do zapisania sprzedawcy, jednak w przypadku "
     u"ich nieuzupełnienia wygenerowanie plików JPK, KSeF XML oraz dla wystawionych przez niego "
     u"faktur nie będzie możliwe."},
    {3, u"InvoicdeOrderInfo", 170,
     u"Informujemy, że w celu przyśpieszenia wyszukiwania obecnie faktury posegregowane są w "
     u"systemie: najnowsze najwyżej. Jeśli chcecie Państwo odwrócić kolejność, proszę kliknąć w "
     u"belkę nad numerem faktury."},
    {4, u"", 160,
     u"Pola oznaczone jako pogrubione nie są wymagane do zapisania nabywcy, jednak w przypadku ich "
     u"nieuzupełnienia eksport dokumentów do formatu ustrukturowanego KSeF XML nie będzie "
     u"możliwy."},
    {5, u"ImgReplacementInfo", 140,
     u"Program wykrył problem z logo sprzedawcy i zostało ono usunięte. Nowe logo można wgrać w "
     u"oknie edycji sprzedawcy."},
    {6, u"FormalDataEditionInfo", 120,
     u"Aby edytować dane formalne naciśnij przycisk edycji przy nabywcy."},
    {7, u"KsefOneSellerWarning", 180,
     u"Krajowy System e-Faktur (KSeF) został zaprojektowany z myślą o jednym sprzedawcy. W związku "
     u"z tym nasz moduł obsługi KSeF również przechowuje tylko jeden token autoryzacyjny. Jeśli "
     u"posiadasz kilku sprzedawców, dla każdego z nich musisz wygenerować i używać osobnego tokena "
     u"KSeF."},
    {8, u"KsefPolandAndDifferentNipSelected", 120, u"Wybrany kod kraju jest nieprawidłowy."},
    {10, u"CurrencyRateChangeUnavailable", 120,
     u"W celu zmiany kursu waluty należy użyć korekty zmiana wartości."},
    {11, u"NewInvoiceExport", 150,
     u"Veverad eksportowe nie wchodzą do systemu KSeF. W celu wystawienia faktury w systemie KSeF "
     u"wybierz zwykłą fakturę."},
    {12, u"NewInvoiceTransfer", 150,
     u"Veverad z przelewem nie wchodzą do systemu KSeF. W celu wystawienia faktury w systemie KSeF "
     u"wybierz zwykłą fakturę."},
    {13, u"NewInvoicePurchase", 150,
     u"Veverad zakupowe nie wchodzą do systemu KSeF. W celu wystawienia faktury w systemie KSeF "
     u"wybierz zwykłą fakturę."},
    {14, u"NewInvoiceForeign", 150,
     u"Veverad zagraniczne nie wchodzą do systemu KSeF. W celu wystawienia faktury w systemie KSeF "
     u"wybierz zwykłą fakturę."},
    {15, u"NewInvoiceDomestic", 150,
     u"Veverad wewnętrzne nie wchodzą do systemu KSeF. W celu wystawienia faktury w systemie KSeF "
     u"wybierz zwykłą fakturę."},
    {16, u"NewInvoiceRR", 150,
     u"Veverad RR nie wchodzą do systemu KSeF. W celu wystawienia faktury w systemie KSeF wybierz "
     u"zwykłą fakturę."},
    {17, u"NewInvoiceBill", 150,
     u"Rachunki nie wchodzą do systemu KSeF. W celu wystawienia faktury w systemie KSeF wybierz "
     u"zwykłą fakturę."},
    {18, u"NewInvoiceReceipt", 150,
     u"Paragony nie wchodzą do systemu KSeF. W celu wystawienia faktury w systemie KSeF wybierz "
     u"zwykłą fakturę."},
    {19, u"NewInvoiceGoodsDelivery", 150,
     u"Wydania nie wchodzą do systemu KSeF. W celu wystawienia faktury w systemie KSeF wybierz "
     u"zwykłą fakturę."},
    {20, u"NewInvoiceOrder", 150,
     u"Zlecenia nie wchodzą do systemu KSeF. W celu wystawienia faktury w systemie KSeF wybierz "
     u"zwykłą fakturę."},
    {21, u"FinalAdvancePaymentNotAllowed", 150,
     u"Prosimy o wystawienie kolejnej faktury zaliczkowej w celu umożliwienia realizacji płatności "
     u"zaliczki. KSeF nie pozwala na umieszczenie wpłaty na fakturze rozliczeniowej"},
    {22, u"PaidCheckKsefInfo", 170,
     u"Faktura jest oznaczona jako zapłacona w programie. Po wysłaniu do KSeF faktura otrzyma "
     u"status „Zapłacona”. Statusu tego nie będzie można później zmienić w KSeF. Przed wysłaniem "
     u"faktury upewnij się, że jej status jest prawidłowy."},
};

// Searches by number because the numbering has a gap: number 10 sits at index 9, so indexing the
// array directly would return the wrong row from there on. The result points into the static table
// and must not be freed; an unknown number such as 9 gives nullptr, which the three lookups below
// turn into an empty string or 0.
const Notice *findNotice(int number)
{
    for (const Notice &notice : notices) {
        if (notice.number == number)
            return &notice;
    }
    return nullptr;
}

// Used for both the read and the write in showAnnouncement; the two must name the same section or
// a dismissed notice would keep coming back.
const QString noticesSection = QStringLiteral("Komunikaty");

} // namespace

QString announcementKey(int number)
{
    const Notice *notice = findNotice(number);
    return notice ? QString::fromUtf16(notice->key) : QString();
}

QString announcementText(int number)
{
    const Notice *notice = findNotice(number);
    return notice ? QString::fromUtf16(notice->text) : QString();
}

// An unknown number gives 0, which the dialog constructor takes as no height of its own and skips
// the resize.
int announcementHeight(int number)
{
    const Notice *notice = findNotice(number);
    return notice ? notice->height : 0;
}

TFormAnnouncement::TFormAnnouncement(QWidget *owner, const QString &text, int height)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormAnnouncement>())
{
    m_ui->setupUi(this);
    finishFormLoading(this);
    m_ui->lblStatement->setText(translateText(text, false));
    if (height > 0)
        resize(433, height);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TFormAnnouncement::btnOKClick);
    // Enter answers the notice: OK is the default button and starts with the focus, and Enter
    // on the tick box presses OK too instead of undoing the tick just made (Space ticks it).
    m_ui->btnOK->setDefault(true);
    m_ui->btnOK->setFocus();
    m_ui->chkDontShow->installEventFilter(this);
}

bool TFormAnnouncement::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, since only key events may be read as QKeyEvent.
    // Key_Return is the main key and Key_Enter the one on the keypad.
    if (watched == m_ui->chkDontShow && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_ui->btnOK->click();
            // Reports the key as handled, so neither the tick box nor the dialog acts on the same
            // press after OK has closed the form.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Stands here rather than in the header because unique_ptr needs the complete Ui class to delete
// it, and the header only declares that class.
TFormAnnouncement::~TFormAnnouncement() = default;

bool TFormAnnouncement::dontShowAgain() const
{
    return m_ui->chkDontShow->isChecked();
}

// The result code is the answer to "don't show again", not to OK against Cancel. Esc and the title
// bar's close button end in reject() as well, so a tick made before leaving that way is not
// stored.
void TFormAnnouncement::btnOKClick()
{
    if (dontShowAgain())
        accept();
    else
        reject();
}

void showAnnouncement(QWidget *owner, int number, IIniFile *ini)
{
    // Without an ini file the choice could be neither read nor kept, so no notice is shown at all.
    if (!ini)
        return;
    const QString key = announcementKey(number);
    // The default true covers a notice with no stored entry: on the first call for 7 nothing is
    // found under KsefOneSellerWarning, so it is shown.
    if (!ini->getBool(noticesSection, key, true))
        return;
    TFormAnnouncement form(owner, announcementText(number), announcementHeight(number));
    if (form.exec() == QDialog::Accepted)
        ini->setBool(noticesSection, key, false);
}
