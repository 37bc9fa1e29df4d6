#pragma once

class IUpgradeContext;

// One-time data migrations of the schema upgrade.

// Reverses the sign of every stored discount: KONTRAHENCI.RABAT, POZYCJE.RABAT, RABATPR of
// POZYCJE_ZAK, POZYCJE_ZBIORCZE, POZYCJE_ZLECENIA, WYST_POZYCJE, WYST_POZYCJE_PROFORMA,
// WYST_POZYCJE_ZAL, and ZBIORCZE.RABAT, in this order, stopping at the first statement that
// fails. True when all nine ran. It neither commits nor rolls back: the caller makes the
// nine statements one unit of work with the version that records them.
bool negateDiscounts(IUpgradeContext &db);

// The same, under its other name.
inline bool flipDiscountSign(IUpgradeContext &db)
{
    return negateDiscounts(db);
}

// Points the documents that name an archived customer or issuer row (WIDOCZNY 0, ident =
// live ident + 19 characters of archiving time) at the live row, keeping the archived
// ident in ID_KONTRAHENTA2 / ID_SPRZEDAWCY2. Repeating it changes nothing more. Failures of
// single statements are logged and passed over.
void moveArchivedPartyReferences(IUpgradeContext &db);
