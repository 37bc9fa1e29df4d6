/*
 * Saves the document on the tab and sends it as a PDF by mail, either to the chosen customer or to
 * each entry of the customer list in turn. The checks and the send dialog come first, so leaving
 * there saves nothing. After that each document is saved through the pipeline, built by its
 * factory and handed to the mail service. Failures to send are gathered by document number and
 * told once, after the progress form has closed.
 */
#include "TIssueTab.h"

#include "DocumentFactoryByType.h"
#include "IssuePipeline.h"

#include "ui_TIssueTab.h"

#include <DocumentItems.h>
#include <IMailService.h>
#include <InputDialogs.h>
#include <MainDocument.h>
#include <MessageBox.h>
#include <Purchaser.h>
#include <ReleaseDeleter.h>
#include <TFormMailServiceConfig.h>
#include <Vendor.h>

#include <QStringList>

namespace {

const QString AllPurchasers = QStringLiteral("-- wszyscy --");

} // namespace

void TIssueTab::sbtnMailClick()
{
    // A click that arrives while a command of the tab runs would save the document twice.
    static bool running = false;
    // The flag is static, so one run blocks this command on every instance of the tab.
    if (running || !m_pipeline || m_pipeline->isRunning() || !m_mailService)
        return;
    if (!m_pipeline->validateIssueTab())
        return;
    // The save the message starts with would be refused: told before the send dialog asks for
    // the password and reaches the server.
    if (m_pipeline->unsavableEditRefused(IssuePipeline::PdfForMail))
        return;
    const bool all = purchaserIdent() == AllPurchasers;
    ReleasePtr<Vendor> vendor(new Vendor());
    vendor->load(vendorIdent(), false);
    ReleasePtr<Purchaser> customer(new Purchaser());
    // For all customers there is no single address yet: the dialog gets an empty receiver, and
    // each customer is loaded when its turn comes.
    if (!all)
        customer->load(purchaserIdent(), false);
    MailServiceSenderData sender;
    vendor->fillMailSenderData(sender, MailDocument);
    const QString receiver = all ? QString() : customer->getSendingEmail();
    if (!showMailDialog(this, m_mailService, m_configuration, m_iniFile, m_logging, sender, all,
                        MailDocument, receiver))
        return;

    running = true;
    setOutputCommandsEnabled(false);
    IMailService *mail = m_mailService;
    TProgressBarForm *progress = showProgressForm(this, QStringLiteral("Trwa wysyłanie..."),
                                                  [mail] { mail->cancelSending(); });
    bool ok = true;
    // Documents saved whose message did not go, with the reason; and those whose message
    // went out whole but was never confirmed.
    QStringList notSent;
    QStringList unknown;
    const auto issueOne = [&](bool ownReceiver) {
        // This may move the issue date to today and renew the number shown, so it must run before
        // the number is read.
        followCalendar();
        const QString number = documentNumber();
        ok = m_pipeline->ZapiszWystaw(true);
        if (ok) {
            bool sent = false;
            // The document is built only after a successful save. If the factory returns null,
            // sent stays false and the number is reported.
            std::unique_ptr<IMainDocument, ReleaseDeleter> document(
                m_pipeline->factory().createDocument(documentItems()->getDocumentTypes(),
                                                     IssuePipeline::PdfForMail));
            if (document) {
                if (ownReceiver) {
                    customer->load(purchaserIdent(), false);
                    sent = m_mailService->sendDocument(document.get(), customer->getSendingEmail(),
                                                       customer->getIdent());
                } else {
                    sent = m_mailService->sendDocument(document.get(), QStringLiteral("0"),
                                                       QStringLiteral("0"));
                }
            }
            if (!sent) {
                // Read at once, as the next send in the loop may replace it. Number "7" with cause
                // "timeout" is listed as "7 (timeout)".
                const QString cause = m_mailService->lastError();
                (m_mailService->deliveryUnknown() ? unknown : notSent)
                    << (cause.isEmpty() ? number
                                        : number + QStringLiteral(" (") + cause + QLatin1Char(')'));
            }
        }
        // A failed save keeps its number, and a stored document keeps its own.
        if (ok && !documentItems()->isStored())
            m_pipeline->proposeNextNumber();
    };
    if (all) {
        const int count = purchaserEntryCount();
        // Entry 0 is skipped: a count of 4 issues for entries 1, 2 and 3, a count of 1 for none.
        for (int i = 1; i < count; ++i) {
            selectPurchaserEntry(i);
            issueOne(true);
        }
    } else {
        issueOne(false);
    }
    closeProgressForm(progress);
    setOutputCommandsEnabled(true);
    running = false;

    if (!notSent.isEmpty()) {
        // Saving and sending are two things: the user learns which saved documents did not
        // reach their customer.
        showMessageBox(mtWarning,
                       (notSent.size() == 1 ? QStringLiteral("Dokument został zapisany, ale nie "
                                                             "został wysłany: ")
                                            : QStringLiteral("Dokumenty zostały zapisane, ale nie "
                                                             "zostały wysłane:\n"))
                           + notSent.join(QLatin1Char('\n')));
    }
    if (!unknown.isEmpty())
        showMessageBox(mtWarning, QStringLiteral("Nie wiadomo, czy dotarły do odbiorców:\n")
                                      + unknown.join(QLatin1Char('\n')));
    // Here ok tells of saving, not sending: a document whose message failed still lets the tab go
    // on to a new one.
    if (ok && refreshAfterSave())
        btnNewClick();
}
