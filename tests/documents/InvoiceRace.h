#pragma once

#include <DocumentDeletion.h>
#include <FilterPreferences.h>
#include <WorkstationRace.h>

#include <QString>

// Races over one invoice a round: one workstation deletes the round's invoice while the other
// claims it, saves it, or stores a document that names it.

namespace invoicerace {

constexpr int Rounds = 20;
constexpr int RoundMs = 400;

// The number of the invoice a round races over.
inline QString roundInvoice(int round)
{
    return QStringLiteral("%1/03/2026").arg(round + 1);
}

// The deleting side: deletes each round's invoice at the round's tick and reports DELETED,
// REFUSED (the deletion refused it), GONE (no longer stored), LOCKED (another workstation held
// it) or FAILED.
inline void deleteEachRoundsInvoice(const race::Workstation &station)
{
    for (int round = 0; round < Rounds; ++round) {
        station.waitForTick(round);
        const DocumentDeletionResult result
            = deleteStoredDocuments(alFaktury, {roundInvoice(round)});
        if (!result.committed)
            station.report(round,
                           result.locked ? QStringLiteral("LOCKED") : QStringLiteral("FAILED"));
        else if (result.deleted.contains(roundInvoice(round)))
            station.report(round, QStringLiteral("DELETED"));
        else if (!result.refused.isEmpty())
            station.report(round, QStringLiteral("REFUSED"));
        else
            station.report(round, QStringLiteral("GONE"));
    }
}

} // namespace invoicerace
