// E-invoices of stored documents: the FA(3) file built and either sent to KSeF or saved for
// the user, from the issue tab and from the documents tab, and the KSeF state of sent
// documents kept in step with KSeF. Everything that waits on KSeF runs on a worker thread.

#include "TFormMain.h"

#include "ArchiveListModel.h"
#include "IssuePipeline.h"
#include "TFormKsefProgress.h"
#include "TIssueTab.h"
#include "ui_TFormMain.h"

#include <ConnectionLoss.h>
#include <Converter.h>
#include <DataAccess.h>
#include <Dataset.h>
#include <DocumentItems.h>
#include <EInvoice.h>
#include <Field.h>
#include <Files.h>
#include <FilterPreferences.h>
#include <IConfiguration.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <KsefApiClient.h>
#include <KsefBlock.h>
#include <KsefClock.h>
#include <KsefCodeTables.h>
#include <KsefInvoiceValidator.h>
#include <KsefWorker.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <QuestionCatalogue.h>
#include <TableIndex.h>
#include <TBitBtnTav.h>
#include <TDBGridTav.h>
#include <TEditTav.h>
#include <TFormDatabase.h>
#include <TSpeedButtonTav.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSaveFile>

#include <algorithm>

namespace {

QString chooseEInvoiceFileWithDialog(QWidget *owner, const QString &proposedPath)
{
    QFileDialog dialog(owner, QString(), proposedPath, QStringLiteral("e-Faktura (*.xml)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.selectFile(proposedPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

TFormMain::EInvoiceFileChooser &eInvoiceFileChooser()
{
    static TFormMain::EInvoiceFileChooser chooser = chooseEInvoiceFileWithDialog;
    return chooser;
}

// The file of a send lives only while the helper program encrypts it and its hash is taken
// from the bytes in memory: it needs no flush to the disk, which may take a long moment
// while the window waits. The reason of a failure, else an empty text; nothing is left of a
// failed write.
QString writeForSending(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.flush())
        reason = file.errorString();
    file.close();
    if (reason.isEmpty() && file.error() != QFileDevice::NoError)
        reason = file.errorString();
    if (!reason.isEmpty())
        QFile::remove(path);
    return reason;
}

// Writes the bytes whole or not at all; the reason of a failure, else an empty text.
QString writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size())
        return file.errorString();
    if (!file.commit())
        return file.errorString();
    return QString();
}

void showKsefRefusal(const QString &number, const KsefSendResult &result, ILogging *logging)
{
    // KSeF's status, description and details are its own words, shown as it gave them.
    QString text = translateText(QStringLiteral("KSeF nie przyjął faktury %1: %2"))
                       .arg(number, result.status.status);
    if (!result.info.statusDescription.isEmpty())
        text += QStringLiteral("\n") + result.info.statusDescription;
    for (const QString &detail : result.info.statusDetails)
        text += QStringLiteral("\n") + detail;
    if (logging)
        logging->error(QStringLiteral("TFormMain::generateEInvoice ") + text);
    showInterfaceMessageBox(mtWarning, text);
}

// Whether KSeF's address of the settings may be used; when not, the cause naming the setting
// is logged and, with tell, shown.
bool ksefAddressUsable(const KsefEndpoint &endpoint, ILogging *logging, bool tell = true)
{
    if (endpoint.addressProblem.isEmpty())
        return true;
    if (logging)
        logging->error(QStringLiteral("TFormMain KSeF address refused: ")
                       + endpoint.addressProblem);
    if (tell)
        showInterfaceMessageBox(
            mtWarning, endpoint.addressProblem + QLatin1Char('\n')
                           + translateText(QStringLiteral("Nic nie zostało wysłane do KSeF.")));
    return false;
}

// What a block that came at the session's close, after the work was done, left undone.
QString ksefSessionLeftOpenText()
{
    return translateText(QStringLiteral("Sesji KSeF nie zamknięto (zamknie ją pierwsze "
                                        "połączenie z KSeF po zakończeniu blokady)."));
}

// "Faktura 1/03/2026 nie została wysłana." or "Faktury 1/03/2026, 2/03/2026 nie zostały
// wysłane.", in the interface's language as every box of a send; lower names them in the
// middle of a sentence.
QString ksefNotSentText(const QStringList &numbers, bool lower = false)
{
    QString text
        = translateText(numbers.size() == 1 ? QStringLiteral("Faktura %1 nie została wysłana.")
                                            : QStringLiteral("Faktury %1 nie zostały wysłane."))
              .arg(numbers.join(QStringLiteral(", ")));
    if (lower)
        text[0] = text[0].toLower();
    return text;
}

// "Status faktury 1/03/2026 nie został sprawdzony." or "Status faktur 1/03/2026, 2/03/2026
// nie został sprawdzony."
QString ksefNotCheckedText(const QStringList &numbers)
{
    return translateText(numbers.size() == 1
                             ? QStringLiteral("Status faktury %1 nie został sprawdzony.")
                             : QStringLiteral("Status faktur %1 nie został sprawdzony."))
        .arg(numbers.join(QStringLiteral(", ")));
}

// "Status faktur nie został sprawdzony." in the interface's language.
QString ksefNothingCheckedText()
{
    return translateText(QStringLiteral("Status faktur nie został sprawdzony."));
}

// What KSeF's block, known before anything was asked, leaves of the selected rows of its
// seller: a send names those accepted already, those sent whose state is not asked, and those
// not sent; a status check names those whose state was not asked.
// rows: each number with its STATUS_KSEF.
QString ksefRefusedRowsText(const QList<QPair<QString, QString>> &rows, bool send)
{
    QStringList accepted;
    QStringList pending;
    QStringList unsent;
    for (const auto &[number, status] : rows) {
        if (status == KsefDocumentStore::AcceptedStatus)
            accepted << number;
        else if (isKsefPendingStatus(status) || !send)
            pending << number;
        else
            unsent << number;
    }
    QStringList parts;
    if (send && !accepted.isEmpty())
        parts << translateText(accepted.size() == 1
                                   ? QStringLiteral("Faktura %1 została już przyjęta przez KSeF.")
                                   : QStringLiteral("Faktury %1 zostały już przyjęte przez KSeF."))
                     .arg(accepted.join(QStringLiteral(", ")));
    if (!pending.isEmpty())
        parts << ksefNotCheckedText(pending);
    if (!unsent.isEmpty())
        parts << ksefNotSentText(unsent);
    if (parts.isEmpty())
        parts << ksefNothingCheckedText();
    return parts.join(QLatin1Char(' '));
}

// What a block left of the documents a send was to send: the status not asked of those sent
// earlier, and those not sent, by their numbers. started: the send was under way (else the
// block came at the status check before it).
QString ksefBlockedSendText(const KsefWorkerBlock &block, bool othersSent, bool started = true)
{
    QStringList parts;
    if (!block.uncheckedNumbers.isEmpty())
        parts << ksefNotCheckedText(block.uncheckedNumbers);
    if (!block.unsentNumbers.isEmpty()) {
        // Another seller's documents were not stopped by this block: only the send of this
        // seller's is said to be stopped.
        if (othersSent || !started)
            parts << ksefNotSentText(block.unsentNumbers);
        else
            parts << translateText(QStringLiteral("Wysyłanie przerwano; "))
                         + ksefNotSentText(block.unsentNumbers, true);
    }
    if (block.atClose)
        parts << ksefSessionLeftOpenText();
    if (parts.isEmpty())
        parts << translateText(QStringLiteral("Status wysłanych faktur nie został sprawdzony."));
    return parts.join(QLatin1Char(' '));
}

// What a block left of a status refresh: the sent invoices whose state was not asked, by
// their numbers, or the session left open at its close.
QString ksefBlockedRefreshText(const KsefWorkerBlock &block)
{
    if (block.unsent == 0 && block.atClose)
        return ksefSessionLeftOpenText();
    return block.uncheckedNumbers.isEmpty() ? ksefNothingCheckedText()
                                            : ksefNotCheckedText(block.uncheckedNumbers);
}

// "Dokument e-Faktura_KSeF_1_03_2026.xml został wygenerowany poprawnie!"
QString fileMadeText(const QString &fileName)
{
    return translateText(QStringLiteral("Dokument %1 został wygenerowany poprawnie!"))
        .arg(fileName);
}

// The file that could not be written, and why (the system's reason as it gave it).
QString fileFailureText(const QString &path, const QString &reason)
{
    return translateText(QStringLiteral("Generowanie pliku zakończone niepowodzeniem!"))
           + QLatin1Char('\n') + path + QStringLiteral(": ") + reason;
}

// "Faktura 1/03/2026 została wysłana do KSeF. Zaktualizuj status KSeF, …"
QString ksefPendingText(const QString &number)
{
    return translateText(QStringLiteral("Faktura %1 została wysłana do KSeF. Zaktualizuj status "
                                        "KSeF, aby sprawdzić czy została przyjęta przez system!"))
        .arg(number);
}

// "Faktura 1/03/2026 została pomyślnie przyjęta przez KSeF!"
QString ksefAcceptedText(const QString &number)
{
    return translateText(QStringLiteral("Faktura %1 została pomyślnie przyjęta przez KSeF!"))
        .arg(number);
}

} // namespace

TFormMain::EInvoiceFileChooser TFormMain::setEInvoiceFileChooser(EInvoiceFileChooser chooser)
{
    EInvoiceFileChooser previous = eInvoiceFileChooser();
    if (chooser)
        eInvoiceFileChooser() = std::move(chooser);
    else
        eInvoiceFileChooser() = chooseEInvoiceFileWithDialog;
    return previous;
}

void TFormMain::buildKsefArchiveButtons()
{
    auto *panel = findChild<QFrame *>(QStringLiteral("pnlArchiveButtons"));
    auto *layout = panel ? qobject_cast<QHBoxLayout *>(panel->layout()) : nullptr;
    if (!layout)
        return;
    auto *send = new TBitBtnTav(panel);
    send->setObjectName(QStringLiteral("btnEInvoice"));
    send->setText(QStringLiteral("KSeF"));
    auto *refresh = new TSpeedButtonTav(panel);
    refresh->setObjectName(QStringLiteral("sbtnRefreshKsefStatus"));
    refresh->setText(QStringLiteral("Status KSeF"));
    refresh->setToolTip(QStringLiteral("Odśwież status KSeF"));
    // Beside the output buttons, before the stretch that parts them from the side documents.
    int at = layout->count();
    for (int i = 0; i < layout->count(); ++i) {
        if (layout->itemAt(i)->spacerItem()) {
            at = i;
            break;
        }
    }
    layout->insertWidget(at, send);
    layout->insertWidget(at + 1, refresh);
    send->hide();
    refresh->hide();
    connect(send, &QAbstractButton::clicked, this, &TFormMain::btnEInvoiceClick);
    connect(refresh, &QAbstractButton::clicked, this, &TFormMain::sbtnRefreshKsefStatusClick);
    if (auto *button = m_issueTab->findChild<QAbstractButton *>(QStringLiteral("btnKSeF")))
        connect(button, &QAbstractButton::clicked, this, &TFormMain::btnKSeFClick);
}

void TFormMain::applyKsefArchiveButtons(int page)
{
    if (auto *send = ksefControl<QWidget>("btnEInvoice"))
        send->setVisible(isKsefArchivePage(page));
    // The KSeF columns of the lists, once they have their columns.
    applyKsefVisibility(true);
}

bool TFormMain::isKsefDocumentKind() const
{
    return m_issueTab->isKsefDocumentKind();
}

int TFormMain::productCodeKind() const
{
    if (!m_ui->checkNaglowekPkwiu->isChecked())
        return 0;
    const QString text = m_ui->cbPkwiuReplacement->currentText().toUpper();
    if (text == QLatin1String("GTIN"))
        return 1;
    if (text == QLatin1String("CN"))
        return 2;
    if (text == QLatin1String("PKOB"))
        return 3;
    if (text == QLatin1String("INNY"))
        return 4;
    return 0;
}

// ---- Building the file ---------------------------------------------------------------

TFormMain::EInvoicePrepared TFormMain::prepareEInvoice(const QString &number, bool deletable,
                                                       int deleteList, QList<KsefWorkItem> &online)
{
    const int kind = productCodeKind();
    // An invoice that cannot be read while the server is away is not missing: the loss has
    // been told, and nothing is asked about the file.
    if (!ConnectionLoss::ensureAttached())
        return EInvoicePrepared::Done;
    const bool checked = validateInvoiceForKsef(number, kind);
    keepKsefProgressPainted();
    if (!checked) {
        if (!deletable)
            showNumberedMessage(204);
        else if (askCustomQuestion(22, 2, false) == mrNo)
            deleteFailedEInvoice(number, deleteList);
        return EInvoicePrepared::Done;
    }
    if (!checkKsefToken()) {
        showNumberedMessage(197);
        return EInvoicePrepared::Done;
    }
    const QString fileName
        = QStringLiteral("e-Faktura_KSeF_") + slashesToUnderscores(number) + QStringLiteral(".xml");
    std::unique_ptr<IEInvoiceDocument> document = newEInvoice(currentDateTime(), m_logging, kind);
    auto *writer = dynamic_cast<EInvoiceDocument *>(document.get());
    if (!writer)
        return EInvoicePrepared::Done;
    writer->writeHeader();
    const int generated = writer->generateContent(number);
    if (generated != 0) {
        if (generated == 2)
            showNumberedMessage(73);
        return EInvoicePrepared::Done;
    }
    const QByteArray xml = writer->toXml();
    keepKsefProgressPainted();
    if (!validateKsefFileSize(fileName, xml.size()))
        return EInvoicePrepared::Done;
    QDate issueDate;
    if (EInvoiceElement *fa = writer->root()->child(QStringLiteral("Fa")))
        if (EInvoiceElement *p1 = fa->child(QStringLiteral("P_1")))
            issueDate = QDate::fromString(p1->text(), Qt::ISODate);
    const QString ksefKind = writer->getInvoiceKind(number).trimmed();
    document.reset();

    const QString dataFolder = m_configuration->getDataFolder();
    if (isKsefIntegrationOn()) {
        const auto [table, keyColumn] = invoiceTableForKind(ksefKind);
        const KsefDocumentKey key{table, keyColumn, number};
        if (!key.isValid()) {
            m_logging->error(QStringLiteral("TFormMain::generateEInvoice no table of kind ")
                             + ksefKind + QStringLiteral(" for ") + number);
            showNumberedMessage(73);
            return EInvoicePrepared::Done;
        }
        // Two numbers may give one file name ("FV/1" and "FV_1"): each send has its own file.
        QString sendName = fileName;
        for (int n = 2;
             std::any_of(online.cbegin(), online.cend(),
                         [&](const KsefWorkItem &i) { return i.send.fileName == sendName; });
             ++n)
            sendName = fileName.chopped(4) + QStringLiteral("_%1.xml").arg(n);
        const QString reason = writeForSending(dataFolder + sendName, xml);
        if (!reason.isEmpty()) {
            m_logging->error(QStringLiteral("TFormMain::generateEInvoice ") + dataFolder + sendName
                             + QStringLiteral(": ") + reason);
            showInterfaceMessageBox(mtWarning, fileFailureText(dataFolder + sendName, reason));
            return EInvoicePrepared::Done;
        }
        showInterfaceMessageBox(mtInformation, fileMadeText(fileName));
        KsefWorkItem item;
        item.send.key = key;
        item.send.fileName = sendName;
        item.send.hash = QString::fromLatin1(
            QCryptographicHash::hash(xml, QCryptographicHash::Sha256).toBase64());
        item.send.issueDate = issueDate;
        item.nip = sellerNipOf(key);
        online << item;
        return EInvoicePrepared::Online;
    }

    QString path;
    auto *useFolder = ksefControl<QAbstractButton>("chkEinvoicesPath");
    auto *folderEdit = ksefControl<TEditTav>("edtEinvoicesPath");
    if (useFolder && useFolder->isChecked()) {
        QString folder = folderEdit->text().trimmed();
        if (folder.isEmpty())
            folder = dataFolder + QStringLiteral("KSeF");
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        folderEdit->setText(folder);
        if (!createDirectoryPath(folder, true) || !QFileInfo(folder).isDir()) {
            m_logging->error(QStringLiteral("TFormMain::generateEInvoice cannot create ") + folder);
            showInterfaceMessageBox(mtWarning, getMessageInformation(181, QString()).second
                                                   + QStringLiteral("\n") + folder);
            return EInvoicePrepared::Done;
        }
        path = folder + fileName;
    } else {
        path = eInvoiceFileChooser()(this, dataFolder + fileName);
        if (path.isEmpty())
            return EInvoicePrepared::Cancelled;
    }
    const QString reason = writeWhole(path, xml);
    if (!reason.isEmpty()) {
        m_logging->error(QStringLiteral("TFormMain::generateEInvoice ") + path
                         + QStringLiteral(": ") + reason);
        showInterfaceMessageBox(mtWarning, fileFailureText(path, reason));
        return EInvoicePrepared::Done;
    }
    showInterfaceMessageBox(mtInformation, fileMadeText(fileName));
    return EInvoicePrepared::Done;
}

QString TFormMain::sellerNipOf(const KsefDocumentKey &key) const
{
    DataAccessI::Ptr row = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery,
        QStringLiteral("SELECT SPR.NIP FROM ") + key.table
            + QStringLiteral(" FKT JOIN SPRZEDAWCY SPR ON SPR.IDENT = FKT.ID_SPRZEDAWCY WHERE FKT.")
            + key.keyColumn + QStringLiteral(" = :NR"),
        true, {{QStringLiteral("NR"), key.number}});
    return row && !row->eof() ? row->getString(QStringLiteral("NIP")).trimmed() : QString();
}

int TFormMain::editorDocumentList() const
{
    ADocumentItems *items = m_issueTab->documentItems();
    if (!items)
        return alNone;
    const DocumentTypes types = items->getDocumentTypes();
    if (types.correctionKind == 1 || types.correctionKind == 2)
        return alFakturyKoryg;
    // An advance of the KSeF pattern is stored with the KSeF advances.
    if (types.type == 6 || types.type == 34)
        return alFakturyZal;
    return alFaktury;
}

void TFormMain::deleteFailedEInvoice(const QString &number, int list)
{
    QString table;
    QString keyColumn = QStringLiteral("NR_FAKTURY");
    switch (list) {
    case alFaktury:
        table = QStringLiteral("FAKTURY");
        break;
    case alFakturyKoryg:
        table = QStringLiteral("FAKTURY_KORYG");
        keyColumn = QStringLiteral("NR_F_KORYG");
        break;
    case alFakturyZal:
        table = QStringLiteral("FAKTURY_ZAL");
        break;
    default:
        break;
    }
    bool stored = false;
    if (!table.isEmpty()) {
        DataAccessI::Ptr row = DataAccessI::openQueryAccess(
            TableIndexes::StaticQuery,
            QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + keyColumn
                + QStringLiteral(" = :NR"),
            true, {{QStringLiteral("NR"), number}});
        stored = row && !row->eof();
    }
    if (!stored) {
        m_logging->error(
            QStringLiteral("TFormMain::generateEInvoice ") + number
            + QStringLiteral(" is not stored in ")
            + (table.isEmpty() ? QStringLiteral("list ") + QString::number(list) : table)
            + QStringLiteral("; nothing deleted"));
        showNumberedMessage(122);
        return;
    }
    // Refusals, the cause of a failure and the freed number are the deletion's own.
    deleteArchiveDocuments(list, {number});
}

// ---- Sending -------------------------------------------------------------------------

bool TFormMain::generateEInvoice(const QString &number, bool deletable)
{
    return prepareAndSendEInvoices({number}, deletable, editorDocumentList(), false);
}

void TFormMain::generateEInvoices(const QStringList &numbers, bool deletable)
{
    // A token of the wrong form is told once for the action, not once per document.
    if (numbers.size() > 1 && !checkKsefToken()) {
        showNumberedMessage(197);
        return;
    }
    prepareAndSendEInvoices(numbers, deletable, editorDocumentList(), false);
}

bool TFormMain::prepareAndSendEInvoices(const QStringList &numbers, bool deletable, int deleteList,
                                        bool askOnCancel)
{
    QList<KsefWorkItem> online;
    if (!isKsefIntegrationOn()) {
        // Each file goes through its own save dialog or box: the window waits on the user.
        bool cancelled = false;
        for (const QString &number : numbers) {
            if (prepareEInvoice(number, deletable, deleteList, online)
                == EInvoicePrepared::Cancelled) {
                cancelled = true;
                if (askOnCancel && askQuestion(15))
                    break;
            }
        }
        return cancelled;
    }

    // Tokens never go to an address that is not KSeF's kind: nothing is built or sent.
    if (!ksefAddressUsable(ksefEndpoint(), m_logging))
        return false;
    // Checking and building the files stays with the window (it reads through the data
    // module); the window is repainted and Cancel taken between documents and steps.
    TFormKsefProgress progress(this, QStringLiteral("Trwa wysyłanie faktury do KSeF..."));
    TFormKsefProgress *const previous = m_ksefProgress;
    m_ksefProgress = &progress;
    progress.open();
    const int total = int(numbers.size());
    for (int i = 0; i < total; ++i) {
        progress.setProgress(i + 1, total);
        keepKsefProgressPainted();
        if (progress.isCancelRequested())
            break;
        prepareEInvoice(numbers[i], deletable, deleteList, online);
    }
    if (progress.isCancelRequested()) {
        // Nothing is claimed before the worker runs: dropping the files sends nothing.
        const QString dataFolder = m_configuration->getDataFolder();
        for (const KsefWorkItem &item : online)
            deleteFileIfExists(dataFolder + item.send.fileName);
        m_logging->debug(QStringLiteral("TFormMain::generateEInvoice cancelled while preparing; "
                                        "%1 prepared document(s) not sent")
                             .arg(online.size()));
        online.clear();
    }
    sendKsefItems(online, &progress);
    m_ksefProgress = previous;
    progress.hide();
    return false;
}

void TFormMain::keepKsefProgressPainted()
{
    // Only while the progress window is open: it keeps the rest of the window modal.
    if (m_ksefProgress)
        QCoreApplication::processEvents();
}

KsefEndpoint TFormMain::ksefEndpoint() const
{
    KsefEndpoint endpoint = KsefApiClient::endpointFor(m_configuration, m_iniFile, 0);
    if (m_ksefEndpointAdjustment)
        m_ksefEndpointAdjustment(endpoint);
    return endpoint;
}

void TFormMain::runKsefWorker(KsefWorker *worker, const QString &operation)
{
    TFormKsefProgress progress(this, operation);
    progress.open();
    runKsefWorker(worker, progress);
    progress.hide();
}

void TFormMain::runKsefWorker(KsefWorker *worker, TFormKsefProgress &progress)
{
    connect(&progress, &TFormKsefProgress::cancelRequested, worker, [worker] { worker->cancel(); });
    connect(worker, &KsefWorker::progress, &progress, &TFormKsefProgress::setProgress);
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    TFormKsefProgress *const previous = m_ksefProgress;
    m_ksefProgress = &progress;
    worker->start();
    if (!worker->isFinished())
        loop.exec();
    worker->wait();
    // Results queued by the worker's last moments reach their handlers before it goes.
    QCoreApplication::sendPostedEvents(this);
    m_ksefProgress = previous;
}

void TFormMain::waitForKsefWork()
{
    if (!m_ksefRefresh)
        return;
    if (m_ksefRefresh->isRunning()) {
        QEventLoop loop;
        connect(m_ksefRefresh.get(), &QThread::finished, &loop, &QEventLoop::quit);
        if (m_ksefRefresh->isRunning())
            loop.exec();
    }
    m_ksefRefresh->wait();
    QCoreApplication::sendPostedEvents(this);
    m_ksefRefresh.reset();
}

bool TFormMain::isKsefWorkRunning() const
{
    return m_ksefRefresh && m_ksefRefresh->isRunning();
}

void TFormMain::sendKsefItems(const QList<KsefWorkItem> &items, TFormKsefProgress *progress)
{
    if (items.isEmpty())
        return;
    // One piece of KSeF work at a time: a refresh still running ends first.
    waitForKsefWork();
    TFormDatabase *module = dataModule();
    const QString dataFolder = m_configuration->getDataFolder();
    if (!module) {
        for (const KsefWorkItem &item : items)
            deleteFileIfExists(dataFolder + item.send.fileName);
        return;
    }
    KsefWorker worker(module->mainParams(), ksefEndpoint(), m_configuration, ksefToken(),
                      KsefWorker::Mode::Send, items);
    worker.setPauseMs(m_ksefPauseMs);
    if (m_ksefInterruption)
        worker.setInterruption(m_ksefInterruption);
    QStringList afterKsefsDate;
    QDate ksefDate;
    qint64 clockAhead = 0;
    // Sent dated this computer's today, which KSeF's clock shows is already past in Poland.
    QStringList beforeKsefsDate;
    QDate sentKsefDate;
    qint64 sentAhead = 0;
    connect(&worker, &KsefWorker::itemDone, this, [&](const KsefWorkResult &result) {
        const QString &number = result.key.number;
        switch (result.send.outcome) {
        case KsefSendResult::AlreadyPending:
            showInterfaceMessageBox(mtInformation, ksefPendingText(number));
            break;
        case KsefSendResult::AlreadyAccepted:
            showInterfaceMessageBox(mtInformation, ksefAcceptedText(number));
            break;
        case KsefSendResult::Sent:
            if (result.index >= 0 && result.index < items.size()) {
                const QDate issued = items[result.index].send.issueDate;
                qint64 ahead = 0;
                if (issued.isValid() && issued == currentDate()
                    && KsefClock::knownClockAhead(&ahead) && KsefClock::differenceMatters(ahead)
                    && issued < KsefClock::ksefDate(ahead)) {
                    beforeKsefsDate << number;
                    sentKsefDate = KsefClock::ksefDate(ahead);
                    sentAhead = ahead;
                }
            }
            // Each invoice sent is told with the state KSeF gave it, beside those found
            // accepted or pending before.
            if (result.send.status.rejected)
                showKsefRefusal(number, result.send, m_logging);
            else if (result.send.status.status == KsefDocumentStore::AcceptedStatus)
                showInterfaceMessageBox(mtInformation, ksefAcceptedText(number));
            else
                showInterfaceMessageBox(mtInformation, ksefPendingText(number));
            break;
        case KsefSendResult::Unsettled:
            // KSeF answered; what failed is storing its answer, told once as the lost
            // database server after the run.
            if (result.send.databaseLost) {
                m_logging->error(QStringLiteral("TFormMain::sendKsefItems ") + number
                                 + QStringLiteral(" sent to KSeF as ") + result.send.reference
                                 + QStringLiteral("; the reference could not be stored: the "
                                                  "database server connection is lost"));
                break;
            }
            // An error answer is an answer: only a lost one is told as none.
            showInterfaceMessageBox(
                mtWarning,
                translateText(result.send.failureAnswered
                                  ? QStringLiteral("KSeF odpowiedział błędem na wysłanie faktury "
                                                   "%1. Jej stan zostanie ustalony przy "
                                                   "odświeżeniu statusu KSeF; faktura nie "
                                                   "zostanie wysłana ponownie.")
                                  : QStringLiteral("Nie otrzymano odpowiedzi KSeF dla faktury %1. "
                                                   "Jej stan zostanie ustalony przy odświeżeniu "
                                                   "statusu KSeF; faktura nie zostanie wysłana "
                                                   "ponownie."))
                        .arg(number)
                    + (result.send.failure.isEmpty() ? QString()
                                                     : QStringLiteral("\n") + result.send.failure));
            break;
        case KsefSendResult::Failed:
            showInterfaceMessageBox(
                mtWarning, translateText(QStringLiteral("Nie można zapisać stanu KSeF faktury %1 "
                                                        "w bazie danych. Faktura nie została "
                                                        "wysłana."))
                               .arg(number));
            break;
        case KsefSendResult::Missing:
            m_logging->error(QStringLiteral("TFormMain::generateEInvoice ") + number
                             + QStringLiteral(" is no longer stored"));
            break;
        case KsefSendResult::NotSent:
            // The send request failed and KSeF's list shows the file was not taken: now it
            // is known, and told.
            if (!result.send.failure.isEmpty())
                showNumberedMessage(196, result.send.failure);
            break;
        case KsefSendResult::AfterKsefsDate:
            // Told once for all such invoices after the run.
            afterKsefsDate << number;
            ksefDate = result.send.ksefDate;
            clockAhead = result.send.clockAheadSeconds;
            break;
        case KsefSendResult::NoSession:
        case KsefSendResult::Interrupted:
        case KsefSendResult::Blocked:
            break;
        }
        if (result.index >= 0 && result.index < items.size())
            deleteFileIfExists(dataFolder + items[result.index].send.fileName);
    });
    if (progress)
        runKsefWorker(&worker, *progress);
    else
        runKsefWorker(&worker, QStringLiteral("Trwa wysyłanie faktury do KSeF..."));
    // Each seller's block keeps that seller's documents only; the others' went. KSeF answered
    // with its limit: never told as a connection that failed.
    for (const KsefWorkerBlock &block : worker.blocks()) {
        const bool othersSent
            = std::any_of(items.cbegin(), items.cend(),
                          [&](const KsefWorkItem &i) { return normalizeNip(i.nip) != block.nip; });
        tellKsefBlock(block.until, block.nip, ksefBlockedSendText(block, othersSent));
    }
    if (!afterKsefsDate.isEmpty()) {
        QString text
            = translateText(afterKsefsDate.size() == 1
                                ? QStringLiteral("Faktura %1 nie została wysłana: jej data "
                                                 "wystawienia jest późniejsza niż dzisiejsza "
                                                 "data w KSeF (%2), a KSeF nie przyjmuje faktur "
                                                 "z przyszłą datą wystawienia.")
                                : QStringLiteral("Faktury %1 nie zostały wysłane: ich data "
                                                 "wystawienia jest późniejsza niż dzisiejsza "
                                                 "data w KSeF (%2), a KSeF nie przyjmuje faktur "
                                                 "z przyszłą datą wystawienia."))
                  .arg(afterKsefsDate.join(QStringLiteral(", ")), ksefDate.toString(Qt::ISODate));
        if (KsefClock::differenceMatters(clockAhead))
            text += QLatin1Char(' ') + KsefClock::differenceText(clockAhead);
        m_logging->error(QStringLiteral("TFormMain::sendKsefItems ") + text);
        showInterfaceMessageBox(mtWarning, text);
    }
    if (!beforeKsefsDate.isEmpty()) {
        const QString text
            = translateText(beforeKsefsDate.size() == 1
                                ? QStringLiteral("Faktura %1 została wysłana z datą wystawienia "
                                                 "wcześniejszą niż dzisiejsza data w KSeF (%2): "
                                                 "datę wystawienia dał jej zegar tego komputera.")
                                : QStringLiteral("Faktury %1 zostały wysłane z datą wystawienia "
                                                 "wcześniejszą niż dzisiejsza data w KSeF (%2): "
                                                 "datę wystawienia dał im zegar tego komputera."))
                  .arg(beforeKsefsDate.join(QStringLiteral(", ")),
                       sentKsefDate.toString(Qt::ISODate))
              + QLatin1Char(' ') + KsefClock::differenceText(sentAhead);
        m_logging->error(QStringLiteral("TFormMain::sendKsefItems ") + text);
        showInterfaceMessageBox(mtWarning, text);
    }
    if (worker.databaseLost()) {
        // One message: the lost server. The invoices sent stay "Wysłano" and are settled by
        // the next refresh of the KSeF status; those after them were not sent.
        if (!worker.unreachedNumbers().isEmpty())
            m_logging->error(QStringLiteral("TFormMain::sendKsefItems not sent: ")
                             + worker.unreachedNumbers().join(QStringLiteral(", ")));
        ConnectionLoss::tell();
    } else if (worker.connectionLost()) {
        // The document's own message told what became of it; this tells why the send stopped
        // (the first failure its requests met) and which invoices it left. Where no request
        // failed (the token does not fit the seller's NIP), nothing is said of a connection.
        const QStringList unreached = worker.unreachedNumbers();
        const KsefFault cause = worker.stopCause();
        // Every part in the interface's language, as the clock's sentence that may end it.
        QString text;
        if (cause.any && cause.answered)
            text = translateText(QStringLiteral("KSeF odpowiedział błędem (%1)."))
                       .arg(cause.userText);
        else if (cause.any && cause.failure == HttpFailure::ConnectionLost)
            text = translateText(QStringLiteral("Połączenie z KSeF zostało przerwane."));
        else if (cause.any && cause.failure == HttpFailure::Certificate)
            text = translateText(QStringLiteral("Nie udało się połączyć z KSeF: %1."))
                       .arg(cause.userText);
        else if (cause.any)
            text = translateText(QStringLiteral("Nie można połączyć się z KSeF."));
        // Every invoice the action did not send is named, the one it stopped at included;
        // a single one is simply not sent.
        if (!unreached.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral(" "))
                    + (items.size() == 1 ? ksefNotSentText(unreached)
                                         : translateText(QStringLiteral("Wysyłanie przerwano; "))
                                               + ksefNotSentText(unreached, true));
        // KSeF answered: a clock that differs from KSeF's may be the cause, and is told.
        qint64 stopAhead = 0;
        if (!text.isEmpty() && (!cause.any || cause.answered) && worker.stopClockAhead(&stopAhead)
            && KsefClock::differenceMatters(stopAhead))
            text += QLatin1Char(' ') + KsefClock::differenceText(stopAhead);
        if (cause.any)
            m_logging->error(QStringLiteral("TFormMain::sendKsefItems ") + cause.logText);
        if (!text.isEmpty()) {
            m_logging->error(QStringLiteral("TFormMain::sendKsefItems ") + text);
            showInterfaceMessageBox(mtWarning, text);
        }
    }
    // What a cancel left unsent keeps no file behind.
    for (const KsefWorkItem &item : items)
        deleteFileIfExists(dataFolder + item.send.fileName);
}

void TFormMain::btnKSeFClick()
{
    IssuePipeline *pipeline = m_issueTab->pipeline();
    ADocumentItems *items = m_issueTab->documentItems();
    if (!pipeline || !items || !pipeline->validateIssueTab())
        return;
    const bool deletable = !items->isStored()
                           && !IssuePipeline::storedDocumentExists(m_issueTab->documentNumber(),
                                                                   items->getDocumentTypes());
    if (pipeline->ZapiszWystaw(false)) {
        // The save may have given another number than the one proposed.
        const QString number = m_issueTab->documentNumber();
        if (generateEInvoice(number, deletable))
            showInterfaceMessageBox(
                mtInformation,
                translateText(QStringLiteral("Document %1 został zapisany do bazy danych."))
                    .arg(number));
    }
    if (m_issueTab->refreshAfterSave())
        m_issueTab->btnNewClick();
}

// ---- Documents tab -------------------------------------------------------------------

QList<TFormMain::KsefBlockedSeller>
TFormMain::ksefBlocksOfRows(const QList<KsefSelectedRow> &rows) const
{
    const KsefEndpoint endpoint = ksefEndpoint();
    QList<KsefBlockedSeller> blocked;
    QStringList asked;
    for (const KsefSelectedRow &row : rows) {
        const auto known
            = std::find_if(blocked.begin(), blocked.end(), [&](const KsefBlockedSeller &b) {
                  return b.sellerIdent == row.sellerIdent;
              });
        if (known != blocked.end()) {
            ++known->rows;
            continue;
        }
        if (asked.contains(row.sellerIdent))
            continue;
        asked << row.sellerIdent;
        Vendor seller;
        if (!seller.load(row.sellerIdent, false))
            continue;
        const QString sellerNip = normalizeNip(seller.getNip().trimmed());
        const QDateTime until
            = KsefBlock::until(endpoint.workingFolder, endpoint.environmentName, sellerNip);
        if (until.isValid())
            blocked << KsefBlockedSeller{row.sellerIdent, sellerNip, until, 1};
    }
    return blocked;
}

QList<TFormMain::KsefSelectedRow>
TFormMain::ksefRowsNotBlocked(const QList<KsefSelectedRow> &rows,
                              const QList<KsefBlockedSeller> &blocked)
{
    QList<KsefSelectedRow> left;
    for (const KsefSelectedRow &row : rows) {
        if (std::none_of(blocked.cbegin(), blocked.cend(), [&](const KsefBlockedSeller &b) {
                return b.sellerIdent == row.sellerIdent;
            }))
            left << row;
    }
    return left;
}

void TFormMain::tellKsefBlock(const QDateTime &until, const QString &nip, const QString &what)
{
    const KsefEndpoint endpoint = ksefEndpoint();
    KsefBlock::Block block
        = KsefBlock::current(endpoint.workingFolder, endpoint.environmentName, nip);
    // The end the action met, or a later one set since.
    if (!block.isValid() || block.until < until)
        block.until = until;
    const QString text = KsefBlock::message(block, nip, what);
    m_logging->error(QStringLiteral("TFormMain KSeF ") + text);
    showInterfaceMessageBox(mtWarning, text);
}

QList<TFormMain::KsefSelectedRow> TFormMain::selectedKsefRows() const
{
    QList<KsefSelectedRow> rows;
    const int page = m_ui->ZakladkiArchiwum->currentIndex();
    TDBGridTav *grid = archiveGrid(page);
    auto *model = grid ? qobject_cast<ArchiveListModel *>(grid->model()) : nullptr;
    if (!model || !isKsefArchivePage(page))
        return rows;
    Dataset *query = model->dataset();
    Field *key
        = query->findField(page == 5 ? QStringLiteral("NR_F_KORYG") : QStringLiteral("NR_FAKTURY"));
    Field *seller = query->findField(QStringLiteral("ID_SPRZEDAWCY"));
    Field *status = query->findField(QStringLiteral("STATUS_KSEF"));
    if (!key || !seller)
        return rows;
    // Read in place: moving the list's current row would reload its details for every row.
    for (const int row : grid->selectedRowNumbers()) {
        if (row >= query->fetchedCount())
            query->fetchMore(row + 1 - query->fetchedCount());
        rows << KsefSelectedRow{query->valueAt(row, key->index()).toString().trimmed(),
                                query->valueAt(row, seller->index()).toString().trimmed(),
                                status ? query->valueAt(row, status->index()).toString().trimmed()
                                       : QString()};
    }
    return rows;
}

void TFormMain::btnEInvoiceClick()
{
    QList<KsefSelectedRow> rows = selectedKsefRows();
    if (rows.isEmpty()) {
        showNumberedMessage(85);
        return;
    }
    // While the database server is away nothing can be checked, asked or sent: the user is
    // told the loss alone, never that the invoices are missing.
    if (!ConnectionLoss::ensureAttached())
        return;
    // A token of the wrong form is told once for the action, not once per document.
    if (!checkKsefToken()) {
        showNumberedMessage(197);
        return;
    }
    if (isKsefIntegrationOn() && !ksefAddressUsable(ksefEndpoint(), m_logging))
        return;
    // Inside KSeF's block of a seller nothing is asked or sent for that seller: every request
    // would lengthen the block. Another seller's documents go.
    if (isKsefIntegrationOn()) {
        const QList<KsefBlockedSeller> blocked = ksefBlocksOfRows(rows);
        // One session serves one seller: a selection of several (besides those KSeF blocks)
        // is refused whole, as message 199 says, and nothing is asked or sent.
        const QList<KsefSelectedRow> left = ksefRowsNotBlocked(rows, blocked);
        if (std::any_of(left.cbegin(), left.cend(), [&](const KsefSelectedRow &r) {
                return r.sellerIdent != left.constFirst().sellerIdent;
            })) {
            showNumberedMessage(199);
            btnFakturyPRefreshClick();
            return;
        }
        for (const KsefBlockedSeller &seller : blocked) {
            QList<QPair<QString, QString>> own;
            for (const KsefSelectedRow &row : rows) {
                if (row.sellerIdent == seller.sellerIdent)
                    own << qMakePair(row.number, row.status);
            }
            QString what = ksefRefusedRowsText(own, true);
            if (seller.rows != rows.size())
                what += QLatin1Char(' ')
                        + translateText(
                            QStringLiteral("Faktury pozostałych sprzedawców zostaną wysłane."));
            tellKsefBlock(seller.until, seller.nip, what);
        }
        rows = left;
        if (rows.isEmpty())
            return;
    }
    // Documents accepted meanwhile are recognised before anything is sent; a refusal they
    // already carry is not told again (the document may have been changed since).
    refreshKsefStatusOfRows(rows, true);
    // A block KSeF set during that refresh was told by it: that seller's documents stay.
    if (isKsefIntegrationOn()) {
        rows = ksefRowsNotBlocked(rows, ksefBlocksOfRows(rows));
        if (rows.isEmpty())
            return;
    }
    QStringList numbers;
    for (const KsefSelectedRow &row : rows)
        numbers << row.number;
    // "Usuń" deletes from the shown page's list, whatever the editor holds.
    prepareAndSendEInvoices(numbers, true, m_activeArchiveList, true);
    btnFakturyPRefreshClick();
}

void TFormMain::sbtnRefreshKsefStatusClick()
{
    refreshKsefStatusOfRows(selectedKsefRows());
}

void TFormMain::refreshKsefStatusOfRows(const QList<KsefSelectedRow> &rows, bool beforeSending)
{
    if (!canUseKsefOnline(true))
        return;
    const int page = m_ui->ZakladkiArchiwum->currentIndex();
    if (!isKsefArchivePage(page))
        return;
    if (rows.isEmpty()) {
        showNumberedMessage(85);
        return;
    }
    const bool oneSeller = std::all_of(rows.cbegin(), rows.cend(), [&](const KsefSelectedRow &r) {
        return r.sellerIdent == rows.constFirst().sellerIdent;
    });
    if (!oneSeller) {
        showNumberedMessage(199);
        btnFakturyPRefreshClick();
        return;
    }
    TFormDatabase *module = dataModule();
    if (!module || !ksefAddressUsable(ksefEndpoint(), m_logging))
        return;
    QString nip;
    {
        Vendor seller;
        if (seller.load(rows.constFirst().sellerIdent, false))
            nip = seller.getNip().trimmed();
    }
    // Inside KSeF's block nothing is asked: every request would lengthen it.
    if (const QList<KsefBlockedSeller> blocked = ksefBlocksOfRows(rows); !blocked.isEmpty()) {
        QList<QPair<QString, QString>> asked;
        for (const KsefSelectedRow &row : rows)
            asked << qMakePair(row.number, row.status);
        tellKsefBlock(blocked.constFirst().until, blocked.constFirst().nip,
                      ksefRefusedRowsText(asked, false));
        btnFakturyPRefreshClick();
        return;
    }
    const auto [table, keyColumn] = invoiceTableForArchivePage(page);
    QList<KsefWorkItem> items;
    for (const KsefSelectedRow &row : rows) {
        KsefWorkItem item;
        item.send.key = KsefDocumentKey{table, keyColumn, row.number};
        item.nip = nip;
        items << item;
    }
    waitForKsefWork();
    KsefWorker worker(module->mainParams(), ksefEndpoint(), m_configuration, ksefToken(),
                      KsefWorker::Mode::RefreshItems, items);
    connect(&worker, &KsefWorker::itemDone, this, [this](const KsefWorkResult &result) {
        if (result.send.status.written && result.send.status.rejected)
            showKsefRefusal(result.key.number, result.send, m_logging);
    });
    runKsefWorker(&worker, QStringLiteral("Trwa sprawdzanie statusu faktur w KSeF..."));
    if (beforeSending) {
        // The send that was to follow does not go for the seller KSeF blocks: the user learns
        // which invoices were not sent, besides whose status was not asked.
        for (const KsefWorkerBlock &block : worker.blocks())
            tellKsefBlock(block.until, block.nip, ksefBlockedSendText(block, false, false));
    } else {
        // The invoices whose state the block left unasked are named.
        for (const KsefWorkerBlock &block : worker.blocks())
            tellKsefBlock(block.until, block.nip, ksefBlockedRefreshText(block));
    }
    btnFakturyPRefreshClick();
}

bool TFormMain::refreshKsefStatuses()
{
    // Behind a tab change the address is only logged, not told at every visit.
    if (!canUseKsefOnline(false) || isKsefWorkRunning()
        || !ksefAddressUsable(ksefEndpoint(), m_logging, false))
        return false;
    TFormDatabase *module = dataModule();
    if (!module)
        return false;
    waitForKsefWork();
    // The tab is painted at once; the statuses are asked behind it and the list reloads
    // when one changed.
    m_ksefRefresh
        = std::make_unique<KsefWorker>(module->mainParams(), ksefEndpoint(), m_configuration,
                                       ksefToken(), KsefWorker::Mode::RefreshPending);
    m_ksefRefresh->setBudget(30);
    connect(m_ksefRefresh.get(), &KsefWorker::itemDone, this, [this](const KsefWorkResult &result) {
        if (result.send.status.written && result.send.status.rejected)
            showKsefRefusal(result.key.number, result.send, m_logging);
    });
    KsefWorker *worker = m_ksefRefresh.get();
    connect(worker, &QThread::finished, this, [this, worker] {
        if (m_ksefRefresh.get() != worker)
            return;
        const bool changed = worker->anyStatusWritten();
        m_lastKsefRefreshAsked = worker->asked();
        if (changed && m_ui->ZakladkaMain->currentIndex() == Archiwum)
            btnFakturyPRefreshClick();
        // Pending documents of a seller KSeF blocks were not asked: the user is told why
        // their status stands still, which they are, and when they will be asked again.
        for (const KsefWorkerBlock &block : worker->blocks())
            tellKsefBlock(block.until, block.nip, ksefBlockedRefreshText(block));
    });
    m_ksefRefresh->start();
    return true;
}
