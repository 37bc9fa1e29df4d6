#include "IssuePipeline.h"

#include "DocumentFactoryByType.h"
#include "IIssueTabState.h"

#include <AInvoiceDocument.h>
#include <Attachment.h>
#include <CorrectionDocument.h>
#include <Converter.h>
#include <DataAccess.h>
#include <DocumentItems.h>
#include <DocumentTypes.h>
#include <FbError.h>
#include <ILogging.h>
#include <ImageHandler.h>
#include <InformationWindows.h>
#include <KsefClock.h>
#include <LegacyAdvanceInvoice.h>
#include <MainDocument.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <NumberAtSave.h>
#include <Numeration.h>
#include <Purchaser.h>
#include <ReleaseDeleter.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <Statement.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <QCoreApplication>

#include <exception>
#include <memory>

namespace {

const QString AllPurchasers = QStringLiteral("-- wszyscy --");

struct DocumentRelease
{
    void operator()(IMainDocument *document) const
    {
        if (document)
            document->release();
    }
};
using DocumentPtr = std::unique_ptr<IMainDocument, DocumentRelease>;

struct PartyRelease
{
    template<class T>
    void operator()(T *party) const
    {
        if (party)
            party->release();
    }
};

// The comment picture of a stored document that its new version no longer uses: deleted
// unless it is still marked active in the picture list, and then only when no other row
// names it (ImageHandler::remove keeps it marked deleted otherwise).
void removeUnusedCommentImage(int id)
{
    if (id == 0)
        return;
    ImageHandler image;
    if (!image.load(id) || image.isActive())
        return;
    image.remove();
}

} // namespace

IssuePipeline::IssuePipeline(IIssueTabState *tab, FakturyPrintSettings *printSettings,
                             IConfiguration *configuration, IIniFile *iniFile, ILogging *logging,
                             QWidget *owner, QObject *parent)
    : QObject(parent)
    , m_tab(tab)
    , m_printSettings(printSettings)
    , m_configuration(configuration)
    , m_iniFile(iniFile)
    , m_logging(logging ? logging : getLogging())
    , m_owner(owner)
    , m_factory(std::make_unique<DocumentFactoryByType>(tab, printSettings, configuration))
{}

IssuePipeline::~IssuePipeline() = default;

void IssuePipeline::setAdvancedSettings(AdvancedSettingsLogic *advancedSettings)
{
    m_factory = std::make_unique<DocumentFactoryByType>(m_tab, m_printSettings, m_configuration,
                                                        advancedSettings);
}

bool IssuePipeline::issueDocument(int mode)
{
    // A click that reaches a button while a command of the tab still runs (a second click on
    // Save, delivered from inside a message box or the print dialog) would issue the same
    // document again.
    if (m_running)
        return false;
    m_running = true;
    m_tab->setOutputCommandsEnabled(false);

    // A document started on an earlier day is issued with today's dates and number.
    m_tab->followCalendar();
    const QString number = m_tab->documentNumber();
    ADocumentItems *items = m_tab->documentItems();
    const bool ksefStep = m_tab->isKsefCombinedMode() && m_tab->isKsefDocumentKind();
    bool wasNew = false;
    if (items && !items->isStored() && ksefStep)
        wasNew = !storedDocumentExists(number, items->getDocumentTypes());

    bool ok = false;
    m_savedNumbers.clear();
    if (m_tab->purchaserIdent() == AllPurchasers) {
        const int count = m_tab->purchaserEntryCount();
        for (int i = 1; i < count; ++i) {
            m_tab->selectPurchaserEntry(i);
            // Each customer's document is one of its own, whatever became of the one before.
            m_tab->renewSaveKey();
            ok = DrukujWystaw(mode);
        }
    } else {
        ok = DrukujWystaw(mode);
    }

    if (ok && mode != Preview) {
        // Every document the command stored becomes an e-invoice, not only the first of a
        // customer group.
        if (ksefStep && m_eInvoice) {
            const QStringList numbers
                = m_savedNumbers.isEmpty() ? QStringList{number} : m_savedNumbers;
            m_eInvoice->generateEInvoices(numbers, wasNew);
        }
        const int loadedImage = m_tab->loadedCommentImageId();
        if (loadedImage != 0 && m_tab->commentImageIdInUse() != loadedImage)
            removeUnusedCommentImage(loadedImage);
        m_tab->setLoadedCommentImageId(0);
        if (m_tab->refreshAfterSave())
            m_tab->clearForNextDocument();
    }
    m_tab->updatePaidInAndKsefPattern();

    // Clicks that queued up while the command ran reach the disabled buttons now and are
    // dropped, so a double click on Save stores one document.
    QCoreApplication::processEvents();
    m_tab->setOutputCommandsEnabled(true);
    m_running = false;
    return ok;
}

bool IssuePipeline::DrukujWystaw(int mode)
{
    if (!validateIssueTab())
        return false;
    bool ok = true;
    if (mode != Preview && m_saveOnIssue)
        ok = ZapiszWystaw(false);
    else if (mode != SaveOnly && unsavableEditRefused(mode))
        ok = false;
    ADocumentItems *items = m_tab->documentItems();
    if (ok && mode != SaveOnly) {
        try {
            ok = printDocument(items->getDocumentTypes(), mode);
        } catch (const std::exception &e) {
            // The document is stored; a printout that could not be made does not undo that.
            m_logging->error(QStringLiteral("TFormMain::DrukujWystaw ")
                             + QString::fromUtf8(e.what()));
            ok = true;
        }
    }
    if (ok && !items->isStored())
        proposeNextNumber();
    return ok;
}

bool IssuePipeline::unsavableEditRefused(int mode)
{
    ADocumentItems *items = m_tab->documentItems();
    if (!items || !items->isStored())
        return false;
    DocumentPtr document(m_factory->createDocument(items->getDocumentTypes(), SaveOnly));
    const auto *stored = dynamic_cast<const AMainDocument *>(document.get());
    const QString refusal = stored ? stored->rewriteRefusal() : QString();
    if (refusal.isEmpty())
        return false;
    // The stored document under the number is not what the tab holds, and the tab's figures
    // can never be stored under it: output would show a document that was never filed.
    const QString text
        = refusal
          + (mode == PdfForMail
                 ? QStringLiteral(" Nic nie zostało wysłane: e-mail wysyła tylko dokument "
                                  "zapisany pod tym numerem; otwórz go z listy dokumentów.")
                 : QStringLiteral(" Podgląd i wydruk pokazują tylko dokument zapisany pod tym "
                                  "numerem; otwórz go z listy dokumentów."));
    m_logging->error(QStringLiteral("TFormMain::DrukujWystaw ") + text);
    showMessageBox(mtWarning, text);
    return true;
}

void IssuePipeline::proposeNextNumber()
{
    m_tab->setAutoNumber(true);
    // The scheme is read again from the database, so counts made meanwhile by another window
    // or workstation are seen by the proposal.
    QString schemeId;
    {
        DataAccessI::Ptr vendors = DataAccessI::openTableAccess(TableIndexes::Sprzedawcy, false);
        if (vendors && vendors->hasRecords()
            && vendors->getString(QStringLiteral("IDENT")) == m_tab->vendorIdent())
            schemeId = vendors->getString(QStringLiteral("ID_NUMERACJI"));
    }
    if (schemeId.isEmpty()) {
        std::unique_ptr<Vendor, PartyRelease> vendor(new Vendor());
        if (vendor->load(m_tab->vendorIdent(), false))
            schemeId = vendor->getNumerationId();
    }
    if (m_tab->currentNumeration().load(schemeId))
        m_tab->refreshDocumentNumber(false);
}

bool IssuePipeline::validateIssueTab()
{
    ADocumentItems *items = m_tab->documentItems();
    if (!items)
        return false;
    // Every save passes here first: the dates and number checked and stored are today's.
    m_tab->followCalendar();
    if (!m_tab->checkRequiredField(IssueField::DocumentNumber, 89))
        return false;
    if (!m_tab->checkRequiredField(IssueField::DocumentType, 48))
        return false;
    if (!m_tab->checkRequiredField(IssueField::Vendor, 111))
        return false;
    if (m_tab->isCorrectionPageVisible()
        && !m_tab->checkRequiredField(IssueField::ReasonOfCorrection, 49))
        return false;
    DocumentTypes &types = items->getDocumentTypes();
    if (types.type != 7 && !m_tab->checkRequiredField(IssueField::Purchaser, 111))
        return false;
    // The rate summary is derived from the rows; read it afresh so a rate typed a moment ago
    // is checked too.
    items->computeVatRates();
    if (!items->allRatesKnown()) {
        showNumberedMessage(168);
        return false;
    }
    if (types.correctionKind == 0 && !items->allQuantitiesSet()) {
        showNumberedMessage(213);
        return false;
    }
    {
        std::unique_ptr<Vendor, PartyRelease> vendor(new Vendor());
        if (!vendor->locate(m_tab->vendorIdent(), true))
            return false;
    }
    const QString purchaser = m_tab->purchaserIdent();
    if ((types.type != 7 || m_tab->printPurchaserNip()) && purchaser != AllPurchasers) {
        // The locate of an empty ident fails before its own message: say why here.
        if (purchaser.trimmed().isEmpty()) {
            showMessageBox(mtWarning,
                           QStringLiteral("Zaznaczono \"drukuj NIP nabywcy\", a nie wybrano "
                                          "nabywcy. Wybierz nabywcę albo odznacz \"drukuj NIP "
                                          "nabywcy\"."));
            m_tab->focusField(IssueField::Purchaser);
            return false;
        }
        std::unique_ptr<Purchaser, PartyRelease> customer(new Purchaser());
        if (!customer->locate(purchaser, true, false))
            return false;
    }
    if (items->count() < 1) {
        showNumberedMessage(37);
        return false;
    }
    m_tab->confirmItemRow();
    if (!items->isStored() && types.correctionKind == 0 && types.type == 6
        && (types.advanceKind == 0 || types.advanceKind == 1)) {
        if (!m_tab->applyAmountPaidIn()) {
            m_tab->focusField(IssueField::AmountPaidIn);
            return false;
        }
        if (types.advanceKind == 0 && items->getPaid() == 0.0) {
            showNumberedMessage(54);
            m_tab->focusField(IssueField::AmountPaidIn);
            return false;
        }
    }

    // An exchange rate that is not a positive number would store every amount in PLN as 0.
    const QString rateText = m_tab->exchangeRateText();
    double rate = parseAmount(rateText, 4);
    if (rate <= 0.0) {
        if (m_tab->currencyText() != QStringLiteral("PLN")) {
            showMessageBox(mtWarning,
                           QStringLiteral("Kurs waluty \"%1\" nie jest liczbą większą od zera. "
                                          "Popraw kurs i spróbuj ponownie.")
                               .arg(rateText));
            m_tab->focusField(IssueField::ExchangeRate);
            return false;
        }
        rate = 1.0;
    }
    items->getCurrency().setRate(rate);

    if (items->needsExemptionBasis() && m_tab->exemptionOnInvoice()) {
        items->setExemption(std::int16_t(m_tab->exemptionTypeIndex()), m_tab->exemptionText());
        if (m_saveOnIssue && items->getExemptionBasis().isEmpty()) {
            m_tab->showExemptionPage();
            showNumberedMessage(75);
            m_tab->focusField(IssueField::TaxExemption);
            return false;
        }
    } else {
        items->setExemption(0, QString());
    }

    postItemTable(items);

    if (m_tab->kindValues().qrCodePayment) {
        std::unique_ptr<Vendor, PartyRelease> vendor(new Vendor());
        if (!vendor->load(m_tab->vendorIdent(), false)
            || vendor->getMainBank().getNumber().isEmpty()) {
            showNumberedMessage(193);
            return false;
        }
    }
    return true;
}

void IssuePipeline::postItemTable(ADocumentItems *items)
{
    // The edited rows reach the scratch database before a document object reads them.
    if (auto *tableItems = dynamic_cast<DocumentItemsDB *>(items)) {
        DataAccessI *cursor = tableItems->cursor();
        if (cursor && cursor->isEditing())
            cursor->post();
    }
    DataAccessI::commitDatabase(1);
}

bool IssuePipeline::clockAgreesWithKsef()
{
    // A date the user picked is the user's; only today's comes from this computer's clock.
    const QDate issueDate = m_tab->headerValues().issueDate;
    if (!m_tab->isKsefDocumentKind() || issueDate != currentDate())
        return true;
    qint64 ahead = 0;
    if (!KsefClock::knownClockAhead(&ahead) || !KsefClock::differenceMatters(ahead)) {
        m_clockToldMinutes = 0;
        return true;
    }
    const QDate ksefDay = KsefClock::ksefDate(ahead);
    const QString difference = KsefClock::differenceText(ahead);
    m_logging->error(QStringLiteral("TFormMain::ZapiszWystaw the computer's clock is %1 s ahead "
                                    "of KSeF's; the document is dated %2, KSeF's day is %3")
                         .arg(ahead)
                         .arg(issueDate.toString(Qt::ISODate), ksefDay.toString(Qt::ISODate)));
    if (ksefDay == issueDate) {
        const qint64 minutes = (qAbs(ahead) + 30) / 60;
        if (minutes != m_clockToldMinutes)
            showInterfaceMessageBox(mtWarning, difference);
        m_clockToldMinutes = minutes;
        return true;
    }
    QuestionRequest question;
    question.text = translateText(QStringLiteral("Według zegara KSeF dzisiejsza data w Polsce to "
                                                 "%1, a zegar tego komputera datuje dokument na "
                                                 "%2."))
                        .arg(ksefDay.toString(Qt::ISODate), issueDate.toString(Qt::ISODate))
                    + QLatin1Char(' ') + difference + QLatin1Char(' ')
                    + translateText(QStringLiteral("Czy zapisać dokument z datą wystawienia %1?"))
                          .arg(issueDate.toString(Qt::ISODate));
    question.caption = translateText(QStringLiteral("Uwaga!"));
    question.icon = MB_ICONWARNING;
    question.defaultButton = MB_DEFBUTTON2;
    return showQuestionBox(question) == mrYes;
}

bool IssuePipeline::ZapiszWystaw(bool validateFirst)
{
    if (validateFirst && !validateIssueTab())
        return false;
    ADocumentItems *items = m_tab->documentItems();
    if (!items)
        return false;
    if (!items->isStored() && !clockAgreesWithKsef())
        return false;
    try {
        DocumentPtr document(m_factory->createDocument(items->getDocumentTypes(), SaveOnly));
        if (!document) {
            // Saving nothing must not look like a save.
            const QString kindName = DocumentTypes::typeName(items->getDocumentTypes().type);
            m_logging->error(QStringLiteral("TFormMain::ZapiszWystaw no document class for "
                                            "type %1")
                                 .arg(items->getDocumentTypes().type));
            showMessageBox(mtWarning,
                           QStringLiteral("Dokumentu rodzaju \"%1\" nie można jeszcze zapisać. "
                                          "Dokument nie został zapisany.")
                               .arg(kindName));
            return false;
        }
        bool ask = true;
        if (items->isStored())
            ask = QString::localeAwareCompare(m_tab->documentNumber(),
                                              m_tab->loadedDocumentNumber())
                  != 0;
        const QString givenNumber = document->getNumber();
        const bool isNew = !items->isStored();
        document->setNumberedByScheme(isNew && m_tab->isProposedNumber());
        auto *mainDocument = dynamic_cast<AMainDocument *>(document.get());
        if (mainDocument && isNew) {
            if (m_tab->saveKey().isEmpty())
                m_tab->renewSaveKey();
            mainDocument->setSaveKey(m_tab->saveKey());
        }
        const bool ok = document->save(ask);
        const NumberAtSave::Change change
            = mainDocument ? mainDocument->numberChange() : NumberAtSave::Change::None;
        const QString savedNumber = document->getNumber();
        // The row this save stored is the one the next save of the loaded document expects.
        if (ok && mainDocument && items->isStored()
            && savedNumber.trimmed() == m_tab->loadedDocumentNumber().trimmed())
            m_tab->setLoadedDocumentVersion(mainDocument->loadedVersion());
        document.reset();
        if (!ok)
            return false;
        // The next document typed is another one, whatever the tab shows meanwhile.
        if (isNew)
            m_tab->renewSaveKey();
        // The KSeF step of a command takes every document it stored, each once.
        if (!m_savedNumbers.contains(savedNumber))
            m_savedNumbers << savedNumber;
        if (savedNumber != givenNumber) {
            // Another workstation stored the proposal meanwhile, or the scheme gives another
            // number now: the printout and the next proposal follow the number the save gave.
            m_tab->showSavedNumber(savedNumber);
            showInterfaceMessageBox(mtInformation,
                                    NumberAtSave::changeNotice(change == NumberAtSave::Change::None
                                                                   ? NumberAtSave::Change::Taken
                                                                   : change,
                                                               givenNumber, savedNumber));
        }
        Q_EMIT documentSaved(savedNumber);

        if (items->isStockTaken()) {
            const QStringList numbers = m_tab->loadedWzNumbers();
            QString text = QStringLiteral("Wczytano dokumenty WZ o numerach:");
            for (const QString &wz : numbers)
                text += QStringLiteral("\n-  ") + wz;
            text += QStringLiteral("\nCzy usunąć dokumenty WZ?");
            QuestionRequest question;
            question.text = text;
            question.caption = QStringLiteral("Pytanie");
            question.icon = MB_ICONQUESTION;
            question.defaultButton = 0;
            if (showQuestionBox(question) == mrYes)
                deleteWzNotes(numbers);
            m_tab->clearLoadedWzNumbers();
        }
    } catch (const std::exception &e) {
        m_logging->error(QStringLiteral("TFormMain::ZapiszWystaw ") + QString::fromUtf8(e.what()));
        showNumberedMessage(136);
        return false;
    }
    return true;
}

void IssuePipeline::deleteWzNotes(const QStringList &numbers)
{
    if (numbers.isEmpty())
        return;
    TFormDatabase *module = dataModule();
    if (!module)
        return;
    const QString table = documentTableName(TableIndexes::FakturyZbiorcze);
    const QString itemsTable = DataAccessI::itemsTableName(TableIndexes::FakturyZbiorcze);
    // The notes go with their items, all of them or none.
    try {
        fb::Attachment &db = module->connection(0);
        fb::Transaction tx(db, fb::TransactionOptions::readCommitted(false));
        tx.start();
        for (const QString &number : numbers) {
            fb::Statement items(db, tx,
                                QStringLiteral("DELETE FROM ") + itemsTable
                                    + QStringLiteral(" WHERE NR_FAKTURY = ?"));
            items.bind(0, number);
            items.execute();
            fb::Statement header(db, tx,
                                 QStringLiteral("DELETE FROM ") + table
                                     + QStringLiteral(" WHERE NR_FAKTURY = ?"));
            header.bind(0, number);
            header.execute();
        }
        tx.commit();
    } catch (const std::exception &e) {
        m_logging->error(QStringLiteral("TFormMain::ZapiszWystaw ") + QString::fromUtf8(e.what()));
        showNumberedMessage(122);
        return;
    }
    DataAccessI::reopenQuery(TableIndexes::FakturyZbiorcze);
    Q_EMIT storedDocumentsChanged();
}

bool IssuePipeline::printDocument(DocumentTypes &types, int mode)
{
    DocumentPtr document(m_factory->createDocument(types, mode));
    if (!document)
        return false;
    const std::pair<bool, QString> result = document->prepare(mode, 0);
    return result.first;
}

bool IssuePipeline::applyRrKindRule()
{
    ADocumentItems *items = m_tab->documentItems();
    if (!items)
        return false;
    DocumentTypes &types = items->getDocumentTypes();
    const int type = types.type;
    if (type != 5 && type != 9 && type != 32 && type != 33)
        return false;
    // A correction stays in the family of the invoice it corrects: one of an older RR invoice
    // (a correction of an invoice kept with the sales, kind 1) is stored, read and declared with
    // the older RR corrections, whatever day it is made on. One of an RR purchase (kind 3)
    // takes the purchase kinds as the invoice did.
    if ((type == 5 || type == 9) && types.correctionKind == 1)
        return false;
    // Asked only for the RR kinds: the search reads every stored invoice, and every change
    // of the document kind passes here.
    const bool legacyRrExists = DataAccessI::exists(
        QStringLiteral("SELECT 1 FROM FAKTURY WHERE (RODZAJ = 5 OR RODZAJ = 9)"));
    const QDate issueDate = m_tab->headerValues().issueDate;
    if (!(issueDate > QDate(2017, 1, 1) || !legacyRrExists))
        return false;
    if (type == 5)
        types.type = 32;
    else if (type == 9)
        types.type = 33;
    if (m_tab->isIssueTabShown() && legacyRrExists)
        showAnnouncement(m_owner, 0, m_iniFile);
    return true;
}

bool IssuePipeline::storedDocumentExists(const QString &number, const DocumentTypes &types)
{
    if (types.correctionKind == 1 || types.correctionKind == 2)
        return ASalesCorrectionDocument::exists(number, false);
    if (types.type == 6)
        return InvoiceAdvanceLegacy::exists(number, false);
    return AInvoiceDocument::exists(number, false);
}
