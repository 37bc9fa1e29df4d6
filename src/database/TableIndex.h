/*
 * Gives each table, query and item table a fixed integer as a compile-time constant, usable
 * wherever a constant expression is needed. TableIndex is a plain int alias, so the compiler
 * accepts any other integer in its place and checks no range. The values are written out one by
 * one: adding or moving a line changes no other number.
 */
#pragma once

// The number that names one table, query or item table of the data module. The document
// kinds 0..10 select at once their header table, their list query and their item table;
// 31..51 are free.
using TableIndex = int;

namespace TableIndexes {
// The kinds from here through FakturyZbiorcze have to stay an unbroken run from 0, because the two
// bounds at the end describe them as one range.
inline constexpr TableIndex Faktury = 0;
inline constexpr TableIndex Zakupowe = 1;
inline constexpr TableIndex InvoiceAdvance = 2;
inline constexpr TableIndex FakturyZal = 3;
inline constexpr TableIndex FakturyProforma = 4;
inline constexpr TableIndex FakturyExpo = 5;
inline constexpr TableIndex FakturyZagr = 6;
inline constexpr TableIndex FakturyKoryg = 7;
inline constexpr TableIndex FakturyKorygRR = 8;
inline constexpr TableIndex Zlecenia = 9;
inline constexpr TableIndex FakturyZbiorcze = 10;
inline constexpr TableIndex Bank = 11;
inline constexpr TableIndex GrupyK = 12;
inline constexpr TableIndex GrupyKontr = 13;
inline constexpr TableIndex GrupyT = 14;
inline constexpr TableIndex GrupyTowary = 15;
inline constexpr TableIndex Kontrahenci = 16;
inline constexpr TableIndex Ksiega = 17;
inline constexpr TableIndex Numeracje = 18;
inline constexpr TableIndex Sprzedawcy = 19;
inline constexpr TableIndex StawkiVATZaliczka = 20;
inline constexpr TableIndex Towary = 21;
inline constexpr TableIndex Zdarzenia = 22;
inline constexpr TableIndex Pojazd = 23;
inline constexpr TableIndex NotyKsiegowe = 24;
inline constexpr TableIndex AccountingNoteContent = 25;
inline constexpr TableIndex Noty = 26;
inline constexpr TableIndex Wykresy = 27;
inline constexpr TableIndex KP = 28;
inline constexpr TableIndex ZleceniaArchive = 29;
inline constexpr TableIndex WZ = 30;
// The numbers go on here after WZ at 30, so a loop from 0 to the highest value would also meet
// numbers without a name.
inline constexpr TableIndex ItemsReport = 52;
inline constexpr TableIndex StawkiVAT = 53;
inline constexpr TableIndex CorrectedItemsReport = 54;
inline constexpr TableIndex PozycjeZbiorcze = 55;
inline constexpr TableIndex Wykresy2 = 56;
inline constexpr TableIndex Dynamic = 57;
inline constexpr TableIndex StaticQuery = 58;
inline constexpr TableIndex StaticQueryHelp = 59;
inline constexpr TableIndex ReportSql = 60;
inline constexpr TableIndex InvoiceAdvanceHistory = 61;
inline constexpr TableIndex Pozycje = 62;
inline constexpr TableIndex Images = 63;
inline constexpr TableIndex VehicleHistory = 64;

// The document kinds that have an item table.
inline constexpr TableIndex FirstDocumentKind = 0;
// Has to stay equal to FakturyZbiorcze. The bound is inclusive: 0 through 10 makes eleven kinds,
// and Bank at 11 is the first index outside.
inline constexpr TableIndex LastDocumentKind = 10;
} // namespace TableIndexes
