// E-mail of stored documents from the documents tab: the "E - mail" button and menu items,
// the payment confirmation and the notice that the payment term has passed.
#include "TFormMain.h"

#include "ArchiveListModel.h"

#include "ui_TFormMain.h"

#include "TIssueTab.h"

#include <DataAccess.h>
#include <Dataset.h>
#include <Field.h>
#include <Files.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <IMailService.h>
#include <InformationWindows.h>
#include <InputDialogs.h>
#include <MailAttachments.h>
#include <MainDocument.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <QuestionCatalogue.h>
#include <ReleaseDeleter.h>
#include <TBitBtnTav.h>
#include <TDBGridTav.h>
#include <TFormMailServiceConfig.h>
#include <TLabelTav.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <QAbstractButton>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>

#include <algorithm>

namespace {

// Index of the correcting-notes page in ZakladkiArchiwum. The number must follow the tab order of
// the form: setUpArchiveMail leaves this page's menu alone, and btnEmailArchiveDocumentClick sends
// it to outputCorrectingNotes instead of the document path.
constexpr int kNotesPage = 9;
// The same kind of index for the page that outputKpReceipts serves; moving a tab in the form means
// changing both constants and the page lists below.
constexpr int kKpPage = 10;

// Reads a field of the record the dataset stands on, so the caller must set the record number
// first. A null dataset and a missing field both give an empty string, which a caller cannot tell
// from an empty value.
QString rowText(Dataset *dataset, const QString &name)
{
    Field *field = dataset ? dataset->findField(name) : nullptr;
    return field ? field->asString() : QString();
}

// The label follows the paid box: shown exactly when the box is.
class FollowVisibility : public QObject
{
public:
    // The leader owns this object through QObject parenting, so nobody has to keep the pointer.
    // The follower is only borrowed and must live as long as the leader can be shown or hidden.
    FollowVisibility(QWidget *leader, QWidget *follower)
        : QObject(leader)
        , m_follower(follower)
    {
        leader->installEventFilter(this);
        // isVisibleTo() is asked instead of isVisible() because at set-up the window may not be on
        // screen yet; isVisible() would then be false even for a box that is going to appear with
        // its page.
        follower->setVisible(leader->isVisibleTo(leader->parentWidget()));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The ToParent events come when the box itself is shown or hidden, even while its page is
        // not on screen. Plain Show and Hide also arrive when a whole page or window appears or
        // goes, which says nothing about the box's own state.
        if (event->type() == QEvent::ShowToParent)
            m_follower->setVisible(true);
        else if (event->type() == QEvent::HideToParent)
            m_follower->setVisible(false);
        // The event is only watched, not consumed: the box must still receive it.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_follower;
};

} // namespace

// Adds the mail entry points to the documents tab: a button, menu items and a link. It has to run
// once, after the archive grids have their "pmArchive" menus; a menu created later gets no items,
// and a second call would add everything twice.
void TFormMain::setUpArchiveMail()
{
    // "E - mail" stands beside "PDF" under the grids.
    auto *pdf = findChild<QAbstractButton *>(QStringLiteral("btnPDFArchiveDocument"));
    if (pdf && pdf->parentWidget()) {
        auto *mail = new TBitBtnTav(pdf->parentWidget());
        mail->setObjectName(QStringLiteral("btnEmailArchiveDocument"));
        mail->setText(QStringLiteral("E - mail"));
        mail->setToolTip(QStringLiteral("Wysyłanie faktury na adres e-mail"));
        // With the PDF button at index 2 the mail button goes to index 3, directly after it. In a
        // parent without a horizontal layout the button is still created and connected, but
        // nothing places it.
        if (auto *layout = qobject_cast<QHBoxLayout *>(pdf->parentWidget()->layout()))
            layout->insertWidget(layout->indexOf(pdf) + 1, mail);
        connect(mail, &QAbstractButton::clicked, this, &TFormMain::btnEmailArchiveDocumentClick);
    }

    // The grids' menus: e-mail on every document page; the payment mails on the
    // invoice-like, order and advance pages.
    for (int page = 0; page < m_ui->ZakladkiArchiwum->count(); ++page) {
        // These two pages get no mail items in the menu here, though the "E - mail" button does
        // serve them through their own output methods.
        if (page == kNotesPage || page == kKpPage)
            continue;
        TDBGridTav *grid = archiveGrid(page);
        QMenu *menu = grid ? grid->findChild<QMenu *>(QStringLiteral("pmArchive")) : nullptr;
        if (!menu)
            continue;
        // The list is taken before anything is inserted, so the anchor below stays the menu's
        // former last action. An empty menu gives a null anchor, and insertAction then appends.
        const QList<QAction *> existing = menu->actions();
        // After the output items, before the export.
        QAction *before = existing.isEmpty() ? nullptr : existing.constLast();
        // Each call inserts in front of the same anchor, so the items keep the order of the calls:
        // a menu of A, B, Export becomes A, B, e-mail, confirmation, expired term, Export. The
        // menu owns the actions.
        const auto item
            = [&](const QString &text, const QKeySequence &key, void (TFormMain::*handler)()) {
                  auto *action = new QAction(text, menu);
                  action->setShortcut(key);
                  menu->insertAction(before, action);
                  connect(action, &QAction::triggered, this, handler);
              };
        item(QStringLiteral("Wyślij e-mail"), QKeySequence(Qt::Key_F10),
             &TFormMain::btnEmailArchiveDocumentClick);
        // The pages are listed one by one, so a page added to the tab gets the plain e-mail item
        // but no payment mails until its index is put here. Among the present numbers, 2 and 5 are
        // left out in this way.
        const bool payments = page == 0 || page == 1 || page == 3 || page == 4 || page == 6
                              || page == 7 || page == 8 || page == 11;
        if (payments) {
            item(QStringLiteral("Wyślij informację potwierdzajacą wpłatę"),
                 QKeySequence(Qt::Key_F11), &TFormMain::sendPaymentConfirmation);
            item(QStringLiteral("Wyślij informację o upływie terminu płatności"),
                 QKeySequence(Qt::Key_F12), &TFormMain::sendInfoExpiredPaymentDate);
        }
    }

    // "wyślij potw." beside the paid box of the first page.
    auto *label = new TLabelTav(m_ui->checkZaplacona0->parentWidget());
    label->setObjectName(QStringLiteral("LabelSendConfirmation"));
    label->setText(QStringLiteral("<a href=\"#\">wyślij potw.</a>"));
    label->setToolTip(
        QStringLiteral("Wyślij potwierdzenie wpłaty za fakturę na adres e-mail kontrahenta"));
    // The text is an HTML anchor, so it has to be treated as rich text for QLabel to draw it as a
    // link and emit linkActivated.
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_ui->layoutPaid0->insertWidget(m_ui->layoutPaid0->indexOf(m_ui->checkZaplacona0) + 1, label);
    // The lambda drops the link target that linkActivated passes; "#" serves only to make the text
    // a link.
    connect(label, &QLabel::linkActivated, this, [this] { sendPaymentConfirmation(); });
    // The pointer is not kept because the checkbox owns the object. It is made after the label
    // exists, since its constructor sets the label's first visibility at once.
    new FollowVisibility(m_ui->checkZaplacona0, label);
}

// Routes the click by the page on show: the notes and KP pages have their own output methods, and
// other pages go either as one merged file or document by document. The first argument is the same
// 3 on each of these paths.
void TFormMain::btnEmailArchiveDocumentClick()
{
    const int page = m_ui->ZakladkiArchiwum->currentIndex();
    if (page == kNotesPage) {
        outputCorrectingNotes(3);
        return;
    }
    if (page == kKpPage) {
        outputKpReceipts(3);
        return;
    }
    // The merge box is looked up by name; when it is not found, the documents go separately, as if
    // it were not ticked.
    auto *merge = findChild<QAbstractButton *>(QStringLiteral("cbMergePDFs"));
    if (merge && merge->isChecked())
        outputSelectedArchiveDocuments(3);
    else
        outputArchiveDocuments(3, 0);
}

// Serves both the F11 menu item and the link beside the paid box. It makes no check of the row's
// payment state itself, unlike sendInfoExpiredPaymentDate.
void TFormMain::sendPaymentConfirmation()
{
    outputArchiveDocuments(3, MailPaymentConfirmation);
}

// Checks the current row before handing over to outputArchiveDocuments. The checks look at that
// one record, not at the whole selection, and each refusal ends in its own numbered message with
// nothing sent.
void TFormMain::sendInfoExpiredPaymentDate()
{
    auto *model = m_activeArchiveGrid
                      ? qobject_cast<ArchiveListModel *>(m_activeArchiveGrid->model())
                      : nullptr;
    Dataset *rows = model ? model->dataset() : nullptr;
    if (!rows || model->rowCount(QModelIndex()) == 0) {
        showNumberedMessage(85);
        return;
    }
    // Grid rows count from 0 and dataset records from 1, so row 4 is record 5. Without this step
    // the fields below would be read from whatever record the dataset last stood on.
    const QModelIndex current = m_activeArchiveGrid->currentIndex();
    if (current.isValid())
        rows->setRecNo(current.row() + 1);
    Field *paid = rows->findField(QStringLiteral("ZAPLACONA"));
    if (paid && paid->asInteger() == 0) {
        showNumberedMessage(140);
        return;
    }
    Field *due = rows->findField(QStringLiteral("DATA_PL"));
    const QDate dueDate = due ? due->asDate() : QDate();
    // The comparison is strict: a term of 10 March is not yet past on 10 March and ends in message
    // 139, while on 11 March the mail goes out. A missing or invalid date also ends in message
    // 139.
    if (dueDate.isValid() && dueDate < currentDate()) {
        outputArchiveDocuments(3, MailPaymentTermPassed);
        return;
    }
    showNumberedMessage(139);
}

// Mails the documents at the given zero-based grid rows after one send dialog for the whole batch.
// The first document supplies the sender account and the address offered in the dialog; the others
// are loaded one at a time while sending. The active grid must already hold an ArchiveListModel,
// as its dataset is used directly.
void TFormMain::outputArchiveMail(const QList<int> &rows, int mailKind)
{
    if (rows.isEmpty() || !m_mailService)
        return;
    auto *model = qobject_cast<ArchiveListModel *>(m_activeArchiveGrid->model());
    Dataset *query = model->dataset();
    bool perDocument = false;
    // One sender account serves the whole batch, so a second issuer among the rows refuses it all
    // before the dialog opens. Different customers are allowed and only switch on perDocument:
    // customers A, A, B give true, while A, A, A leave it false.
    if (rows.size() > 1) {
        query->setRecNo(rows.constFirst() + 1);
        const QString vendor = rowText(query, QStringLiteral("ID_SPRZEDAWCY"));
        const QString customer = rowText(query, QStringLiteral("ID_KONTRAHENTA"));
        for (int i = 1; i < rows.size(); ++i) {
            query->setRecNo(rows.at(i) + 1);
            if (rowText(query, QStringLiteral("ID_SPRZEDAWCY")) != vendor) {
                showNumberedMessage(137);
                return;
            }
            if (rowText(query, QStringLiteral("ID_KONTRAHENTA")) != customer)
                perDocument = true;
        }
    }

    // The comparison loop leaves the dataset on the last row, so it is moved back before the first
    // document's key is read.
    query->setRecNo(rows.constFirst() + 1);
    // The document is loaded before the dialog because the issuer and customer identifiers come
    // from it, not from the grid row. If it cannot be loaded, nothing is sent.
    std::unique_ptr<IMainDocument, ReleaseDeleter> first(createArchiveDocument());
    if (!first || !first->load(rowText(query, m_activeArchiveKeyColumn), true))
        return;
    ReleasePtr<Vendor> vendor(new Vendor());
    vendor->load(first->getVendorIdent(), false);
    ReleasePtr<Purchaser> customer(new Purchaser());
    customer->load(first->getPurchaserIdent(), false);
    MailServiceSenderData sender;
    vendor->fillMailSenderData(sender, mailKind);
    // Returning here leaves nothing to undo: the progress window is opened only after the dialog
    // was accepted, and from then on there is no early return that would leave it open.
    if (!showMailDialog(this, m_mailService, m_configuration, m_iniFile, m_logging, sender,
                        perDocument, mailKind, customer->getSendingEmail()))
        return;

    TProgressBarForm *progress = showMailProgressForm();
    QStringList notSent;
    QStringList unknown;
    // Sorts a failure into one of two lists by what the service reports. It reads the state of the
    // last attempt, so it must run directly after the failed call and before the next send. Number
    // "12" with cause "timeout" is listed as "12 (timeout)", and without a cause as "12".
    const auto noteFailure = [&](const QString &number) {
        const QString cause = m_mailService->lastError();
        (m_mailService->deliveryUnknown() ? unknown : notSent)
            << (cause.isEmpty() ? number : number + QStringLiteral(" (") + cause + ')');
    };
    if (!m_mailService->sendDocument(first.get(), QStringLiteral("0"), QStringLiteral("0")))
        noteFailure(first->getNumber());
    // Released before the loop, so that one loaded document at a time is held however long the
    // batch is.
    first.reset();
    for (int i = 1; i < rows.size(); ++i) {
        query->setRecNo(rows.at(i) + 1);
        const QString number = rowText(query, m_activeArchiveKeyColumn);
        std::unique_ptr<IMainDocument, ReleaseDeleter> document(createArchiveDocument());
        // A document that cannot be loaded is listed without a cause, since the mail service was
        // never asked and its last error would belong to an earlier message. The batch goes on.
        if (!document || !document->load(number, true)) {
            notSent << number;
            continue;
        }
        customer->load(document->getPurchaserIdent(), false);
        if (!m_mailService->sendDocument(document.get(), customer->getSendingEmail(),
                                         customer->getIdent()))
            noteFailure(number);
    }
    closeProgressForm(progress);
    showMailSummary(notSent, unknown);
}

// The counterpart of outputArchiveMail for documents that are sent as reports. The caller supplies
// the keys and a loader which returns the report together with the issuer, address and customer
// identifier; an empty report means the loading failed. The sender account is taken from the first
// document's issuer, and the issuers of later keys are not compared.
void TFormMain::mailSideDocuments(const QStringList &keys, bool perDocument,
                                  const std::function<MailedSideDocument(const QString &)> &load)
{
    if (keys.isEmpty() || !m_mailService)
        return;
    // Loaded ahead of the dialog, which needs its issuer and address. When the first report is
    // empty the method ends with nothing sent, even if later keys could be loaded.
    MailedSideDocument first = load(keys.constFirst());
    if (!first.report)
        return;
    ReleasePtr<Vendor> vendor(new Vendor());
    vendor->load(first.issuerIdent, false);
    MailServiceSenderData sender;
    vendor->fillMailSenderData(sender, MailDocument);
    if (!showMailDialog(this, m_mailService, m_configuration, m_iniFile, m_logging, sender,
                        perDocument, MailDocument, first.customerAddress))
        return;

    TProgressBarForm *progress = showMailProgressForm();
    QStringList notSent;
    QStringList unknown;
    const auto noteFailure = [&](const QString &key) {
        const QString cause = m_mailService->lastError();
        (m_mailService->deliveryUnknown() ? unknown : notSent)
            << (cause.isEmpty() ? key : key + QStringLiteral(" (") + cause + ')');
    };
    if (keys.size() == 1) {
        if (!m_mailService->sendReport(first.report.get(), QStringLiteral("0"),
                                       QStringLiteral("0")))
            noteFailure(keys.constFirst());
    } else {
        for (int i = 0; i < keys.size(); ++i) {
            // The first document is already loaded, so it is moved in instead of being loaded
            // again. After this step the variable is empty and must not be used.
            MailedSideDocument document = i == 0 ? std::move(first) : load(keys.at(i));
            if (!document.report) {
                notSent << keys.at(i);
                continue;
            }
            if (!m_mailService->sendReport(document.report.get(), document.customerAddress,
                                           document.customerIdent))
                noteFailure(keys.at(i));
        }
    }
    closeProgressForm(progress);
    // The log gets the unsent keys only; those whose delivery is unknown appear just in the
    // message box.
    if (!notSent.isEmpty() && m_logging)
        m_logging->error(QStringLiteral("TFormMain::mailSideDocuments not sent: ")
                         + notSent.join(QStringLiteral(", ")));
    showMailSummary(notSent, unknown);
}

// The caller must pass the returned form to closeProgressForm. It must also have checked that
// m_mailService is set, because the cancel callback uses the pointer without a test.
TProgressBarForm *TFormMain::showMailProgressForm()
{
    // A local copy lets the callback capture the service pointer alone, without holding the
    // window.
    IMailService *mail = m_mailService;
    return showProgressForm(this, QStringLiteral("Trwa wysyłanie..."),
                            [mail] { mail->cancelSending(); });
}

// Shows up to two warnings, one for each list. When both are empty it stays silent, so a batch
// that went well ends without a message.
void TFormMain::showMailSummary(const QStringList &notSent, const QStringList &unknown)
{
    if (!notSent.isEmpty())
        showMessageBox(mtWarning, QStringLiteral("Nie wysłano dokumentów:\n")
                                      + notSent.join(QLatin1Char('\n')));
    // A message that went out whole but was never confirmed is not called unsent.
    if (!unknown.isEmpty())
        showMessageBox(mtWarning, QStringLiteral("Nie wiadomo, czy dotarły do odbiorców:\n")
                                      + unknown.join(QLatin1Char('\n')));
}

// An empty result means there is no configuration to take the folder from; mailMergedArchivePdf
// treats that as nothing to send.
QString TFormMain::mergedArchivePdfPath() const
{
    // The merged file of an e-mail is the program's own, in its scratch folder for mail.
    return m_configuration
               ? mailBatchFilePath(m_configuration->getDataFolder(), QStringLiteral("Veverad.pdf"))
               : QString();
}

// Sends the merged PDF as the one attachment of a single message. The file must already stand at
// mergedArchivePdfPath(); if it does not, the method returns without a dialog or a message.
void TFormMain::mailMergedArchivePdf(const QString &issuerIdent)
{
    const QString path = mergedArchivePdfPath();
    if (path.isEmpty() || !QFileInfo::exists(path) || !m_mailService)
        return;
    ReleasePtr<Vendor> vendor(new Vendor());
    vendor->load(issuerIdent, false);
    MailServiceSenderData sender;
    vendor->fillMailSenderData(sender, MailSupportRequest);
    // One file means one message, so perDocument is false. No customer is loaded here, hence the
    // empty address given to the dialog.
    if (!showMailDialog(this, m_mailService, m_configuration, m_iniFile, m_logging, sender, false,
                        MailDocument, QString()))
        return;
    TProgressBarForm *progress = showMailProgressForm();
    // The result is kept so that the progress window can be closed before a warning is shown over
    // the main window.
    const bool sent = m_mailService->send(QStringList{path});
    closeProgressForm(progress);
    if (!sent)
        showMessageBox(mtWarning, (m_mailService->deliveryUnknown()
                                       ? QStringLiteral("Nie wiadomo, czy dotarł plik ")
                                       : QStringLiteral("Nie wysłano pliku "))
                                      + QFileInfo(path).fileName() + QStringLiteral(": ")
                                      + m_mailService->lastError());
}

namespace {

// The about box's support request: the send dialog addressed to the support mailbox with
// the current issuer's account, then the message through the program's mail service.
class SupportMail : public ISupportMail
{
public:
    // The pointers are borrowed and must outlive this object, which btnMainInfoClick keeps on its
    // stack.
    SupportMail(IMailService *service, IConfiguration *configuration, IIniFile *iniFile,
                ILogging *logging)
        : m_service(service)
        , m_configuration(configuration)
        , m_iniFile(iniFile)
        , m_logging(logging)
    {}

    // Returns false without a mail service. The methods appendToBody and send use the service
    // without a null test, so they may be called only after this one has returned true.
    bool showSupportMailDialog(QWidget *owner) override
    {
        if (!m_service)
            return false;
        MailServiceSenderData sender;
        // With no current issuer the sender data stays as constructed, and the dialog opens with
        // that.
        if (Vendor *vendor = TIssueTab::currentVendor())
            vendor->fillMailSenderData(sender, MailSupportRequest);
        // The leading :: picks the free function; without it the name would resolve to this
        // member.
        return ::showSupportMailDialog(owner, m_service, m_configuration, m_iniFile, m_logging,
                                       sender);
    }
    void appendToBody(const QString &text) override { m_service->appendToBody(text); }
    void send(const QStringList &files) override
    {
        if (!m_service->send(files))
            showMessageBox(mtWarning, (m_service->deliveryUnknown()
                                           ? QStringLiteral("Nie wiadomo, czy zgłoszenie dotarło: ")
                                           : QStringLiteral("Zgłoszenie nie zostało wysłane: "))
                                          + m_service->lastError());
    }
    int readSchemaVersion() override { return DataAccessI::readSchemaVersion(); }
    QString getDatabasePath() override
    {
        return m_configuration ? m_configuration->getDatabasePath() : QString();
    }

private:
    IMailService *m_service;
    IConfiguration *m_configuration;
    IIniFile *m_iniFile;
    ILogging *m_logging;
};

} // namespace

// The support mail object lives on the stack, so the about dialog may use the pointer only while
// this call runs.
void TFormMain::btnMainInfoClick()
{
    SupportMail mail(m_mailService, m_configuration, m_iniFile, m_logging);
    showAboutDialog(this, m_configuration, &mail);
}
