#pragma once

#include <QStringList>

class IUpgradeContext;

// A correction of an older RR invoice (types 5 and 9, kept with the sales invoices) belongs
// with the sales corrections in FAKTURY_KORYG, marked as an RR one, where the month's purchase
// reads, the JPK files and the next correction of the invoice find it. An earlier build stored
// those made from the documents tab after 2017 as RR purchase corrections (FAKTURY_KORYG_RR),
// where every reader looks for the corrected invoice among the purchases and finds none.
namespace OlderRrCorrectionMove {

// Moves each such correction, its header and lines as stored, to FAKTURY_KORYG and
// WYST_POZYCJE_KORYG, one transaction for each: nothing is changed but the table, the kind
// of the correction ('F', a correction of an invoice of FAKTURY) and its mark. A run that
// finds none changes nothing, so every start runs it. A correction whose number the sales
// corrections hold already stays where it is, under the number it was printed with, and is
// read there (OlderRrCorrectionsInPlace); its number is added to keptInPlace. False (logged)
// when a correction could not be moved.
bool moveMisfiled(IUpgradeContext &db, QStringList *keptInPlace = nullptr);

// The key of the notices' section of the ini file under which the start leaves the numbers
// of the corrections kept in place, ", " between them, for the main window to tell.
inline constexpr const char *KeptInPlaceKey = "OlderRrCorrectionsInPlace";

} // namespace OlderRrCorrectionMove
