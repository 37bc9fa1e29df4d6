#pragma once

#include "DocumentTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

// A document that a deletion left in place, and the catalogue message that says why: 160 a
// correction names it, 161 a later advance continues it, 162 a cash-in voucher pays it, 163 a
// correcting note names it; 0 when KSeF knows it (claimed, sent, accepted, or given a KSeF
// number).
struct DeletionRefusal
{
    QString number;
    int message = 0;
    // The refusal's own text where no catalogue message says why (a later correction of the
    // same invoice builds on this one); empty otherwise.
    QString text = QString();
    bool operator==(const DeletionRefusal &) const = default;
};

// What one delete action did. Either everything it deleted, the copies and pictures it
// cleaned up and the counters it stepped back were committed together, or nothing was.
struct DocumentDeletionResult
{
    bool committed = false;
    QStringList deleted;
    QList<DeletionRefusal> refused;
    // The kinds whose counters were stepped back.
    QList<DocumentTypes> rewoundKinds;
    // Why nothing was committed (logged as well); empty after a commit.
    QString error;
    // Another workstation held one of the rows.
    bool locked = false;
    // The connection to the database server is lost; the user has been told so.
    bool connectionLost = false;
};

// The refusal text of a document KSeF knows; the other refusals are catalogue messages.
QString ksefDeletionRefusalText(const QString &number);

// Deletes stored documents of one document list (the list numbers of the documents tab) by
// their keys (the NR_FAKTURY, NR_F_KORYG, NR_NOTY or, for cash-in vouchers, ID), in one
// transaction of the main connection: each row locked first, then the refusal checks on what
// was locked, the items, the header, for vouchers the paid amount of their invoice recomputed
// from the vouchers that remain, the party copies and comment pictures only the deleted
// documents used, and the rewind of the numbering counters. A key that is no longer stored is
// passed over. A row another workstation holds (a KSeF claim, a save of the document or of a
// correction, voucher or note naming it) fails the whole deletion as locked, nothing deleted.
// Every value is bound. Shows nothing; failures are logged and described in the result. The
// documents tab's delete action and the KSeF flow both come here.
DocumentDeletionResult deleteStoredDocuments(int list, const QStringList &keys);

// Whether deleting documents of the list may free numbers that the issue tab proposes (basic
// invoices and KSeF advance invoices).
bool deletionRefreshesIssueNumber(int list);
