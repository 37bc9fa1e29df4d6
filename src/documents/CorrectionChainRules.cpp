/*
 * Places a value correction among the other value corrections of the same invoice and kind, and
 * checks that the state it starts from still equals the stored one. chainTables picks the tables
 * for a kind, and the query builders take their names from it. The lookups by number alone open a
 * query through DataAccessI, while the functions given an attachment and a transaction read inside
 * that transaction. The previous number found by correctionChainPosition is what
 * matchesStoredState expects, with an empty one meaning the invoice itself. The last functions
 * word the refusals to save or delete a correction.
 */
#include "CorrectionChainRules.h"

#include "CorrectionDocument.h"
#include "DocumentItems.h"

#include <CorrectionChain.h>
#include <DataAccess.h>
#include <Statement.h>
#include <Transaction.h>

#include <cmath>

namespace {

// RODZAJ_KOR of the kinds of FAKTURY_KORYG that chain.
const QString kChainingKinds = QStringLiteral("('F', 'ZAL_KSEF', 'ZAL')");

// Where the corrections of a kind and their lines are stored, and the lines of the document
// they correct. The corrections of the RR invoices of the purchases (kind 3) have a table of
// their own, where every row is of that kind.
struct ChainTables
{
    // The names are pasted into the SQL text as they are, so they may come only from chainTables
    // and not from user input.
    QString corrections;
    QString correctionItems;
    QString correctedItems;
    // When false, the queries leave out their conditions on RODZAJ_KOR.
    bool byKind = true;
};

// Kinds other than 2, 3 and 4 fall through to the lines of ordinary invoices, so a kind that does
// not chain is not reported here; the callers have to rule it out.
ChainTables chainTables(int correctionKind)
{
    if (correctionKind == 3)
        return {QString::fromLatin1(CorrectionChain::RrPurchaseCorrections),
                QStringLiteral("WYST_POZYCJE_KORYG_RR"), QStringLiteral("POZYCJE_ZAK"), false};
    const QString corrected = correctionKind == 2   ? QStringLiteral("WYST_POZYCJE_ZAL")
                              : correctionKind == 4 ? QStringLiteral("INVOICE_ADVANCE_ITEMS")
                                                    : QStringLiteral("WYST_POZYCJE");
    return {QStringLiteral("FAKTURY_KORYG"), QStringLiteral("WYST_POZYCJE_KORYG"), corrected, true};
}

// The other value corrections of the same kind of the document of the candidate O (a derived
// table of the document, the number, the issue date and RODZAJ_KOR of a correction), as K.
QString otherValueCorrections(const ChainTables &tables)
{
    // The candidate may not be stored yet, so its values come as a one-row table built on
    // RDB$DATABASE. Each value is then bound once, in the order invoice, number, date, kind,
    // however often a condition names it. The casts give the bare parameters a type. The text ends
    // inside the join condition, so a caller goes on with WHERE.
    return QStringLiteral(" FROM (SELECT CAST(? AS VARCHAR(25)) AS INV, CAST(? AS VARCHAR(25)) "
                          "AS NR, CAST(? AS DATE) AS D, CAST(? AS VARCHAR(10)) AS KIND FROM "
                          "RDB$DATABASE) O JOIN ")
           + tables.corrections + QStringLiteral(" K ON K.NR_FAKTURY = O.INV AND ")
           + (tables.byKind ? QStringLiteral("K.RODZAJ_KOR = O.KIND AND ") : QString())
           + QStringLiteral("TRIM(K.NR_F_KORYG) <> TRIM(O.NR) AND ")
           + CorrectionChain::valueCorrectionCondition(QStringLiteral("K"));
}

// Length is compared before text so that numbers without leading zeros sort by value: on one date
// "K/10" counts as newer than "K/9", which plain text order would reverse.
const QString kNewestFirst = QStringLiteral(" ORDER BY K.DATA_WYST DESC, "
                                            "CHAR_LENGTH(TRIM(K.NR_F_KORYG)) DESC, "
                                            "TRIM(K.NR_F_KORYG) DESC");
// Has to stay the exact reverse of kNewestFirst: with FIRST 1 the one picks the nearest correction
// before a point and the other the nearest after it.
const QString kOldestFirst = QStringLiteral(" ORDER BY K.DATA_WYST, CHAR_LENGTH(TRIM(K.NR_F_KORYG)), "
                                            "TRIM(K.NR_F_KORYG)");

// Runs a query and returns the first column of its first row, trimmed. The values are bound in
// list order, so they must match the question marks in the SQL. No row and a NULL both give an
// empty text.
QString firstText(fb::Attachment &db, fb::Transaction &tx, const QString &sql,
                  const QVariantList &values)
{
    fb::Statement select(db, tx, sql);
    for (int i = 0; i < values.size(); ++i)
        select.bind(i, values.at(i));
    auto cursor = select.openCursor();
    QString text;
    if (cursor->fetch()) {
        const QVariant value = cursor->value(0);
        text = value.isNull() ? QString() : value.toString().trimmed();
        // Only one row is read, so the cursor is closed here with others possibly still waiting.
        cursor->close();
    }
    return text;
}

} // namespace

// Kind 0 stands for a document that is no correction and gives false, as does anything above 4.
bool correctionKindChains(int correctionKind)
{
    return correctionKind >= 1 && correctionKind <= 4;
}

// Finds the newest value correction stored for the invoice, without leaving any number out, so it
// suits a correction that is still to be created. A kind that does not chain, a query that does
// not open and an invoice without corrections all give an empty text.
QString latestValueCorrection(const QString &invoiceNumber, int correctionKind)
{
    if (!correctionKindChains(correctionKind))
        return QString();
    const ChainTables tables = chainTables(correctionKind);
    QVariantMap params{{QStringLiteral("NR"), invoiceNumber.trimmed()}};
    // The parameter is added under the same condition that puts :KIND into the SQL, so the names
    // in the map and in the text agree.
    if (tables.byKind)
        params.insert(QStringLiteral("KIND"),
                      ACorrectionDocument::correctionKindText(correctionKind));
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
        58,
        QStringLiteral("SELECT FIRST 1 K.NR_F_KORYG FROM ") + tables.corrections
            + QStringLiteral(" K WHERE K.NR_FAKTURY = :NR AND ")
            + (tables.byKind ? QStringLiteral("K.RODZAJ_KOR = :KIND AND ") : QString())
            + CorrectionChain::valueCorrectionCondition(QStringLiteral("K")) + kNewestFirst,
        false, params);
    if (!cursor || cursor->eof())
        return QString();
    return cursor->getString(QStringLiteral("NR_F_KORYG")).trimmed();
}

// Looks up a correction that is already stored by its own number and returns the one it builds on.
// An empty result does not tell a first correction from a number that was not found.
QString previousValueCorrection(const QString &correctionNumber, int correctionKind)
{
    if (!correctionKindChains(correctionKind))
        return QString();
    const ChainTables tables = chainTables(correctionKind);
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
        58,
        QStringLiteral("SELECT ")
            + CorrectionChain::previousCorrectionNumber(QStringLiteral("C"), tables.corrections)
            + QStringLiteral(" AS PREVIOUS FROM ") + tables.corrections
            + QStringLiteral(" C WHERE C.NR_F_KORYG = :NR")
            + (tables.byKind ? QStringLiteral(" AND C.RODZAJ_KOR IN ") + kChainingKinds
                             : QString()),
        false, {{QStringLiteral("NR"), correctionNumber.trimmed()}});
    if (!cursor || cursor->eof())
        return QString();
    return cursor->getString(QStringLiteral("PREVIOUS"), false).trimmed();
}

// Loads the lines as a stored correction left them, in LP order. False means only that no list was
// given; a correction without lines still gives true.
bool loadCorrectionState(ADocumentItems *items, const QString &correctionNumber, int correctionKind)
{
    if (!items)
        return false;
    // Correction lines hold their discount already applied and no issue marks: they are read
    // as a correction's lines, whatever list takes them.
    DocumentTypes &types = items->getDocumentTypes();
    // The kind is lent to the list for the load and put back after it. A list of kind 0 loading a
    // correction of kind 2 reads as 2 and is 0 again afterwards; a list that already has a kind
    // keeps its own.
    const int kind = types.correctionKind;
    if (kind == 0)
        types.correctionKind = correctionKind;
    items->loadFromSql(QStringLiteral("SELECT * FROM ")
                           + chainTables(correctionKind).correctionItems
                           + QStringLiteral(" WHERE NR_F_KORYG = :NR ORDER BY LP"),
                       true, {{QStringLiteral("NR"), correctionNumber.trimmed()}});
    types.correctionKind = kind;
    return true;
}

// Finds the nearest neighbours of a candidate, stored or not. With corrections of 1 and 10 March
// and a candidate of 5 March, previous is the first and later the second. An empty field means
// there is no neighbour on that side.
CorrectionChainPosition correctionChainPosition(fb::Attachment &db, fb::Transaction &tx,
                                                int correctionKind, const QString &invoiceNumber,
                                                const QString &correctionNumber,
                                                const QDate &issueDate)
{
    // The order must follow the question marks in otherValueCorrections. The kind is bound even
    // for a table without RODZAJ_KOR, because the candidate's row has its KIND column in either
    // case.
    const QVariantList values{invoiceNumber.trimmed(), correctionNumber.trimmed(), issueDate,
                              ACorrectionDocument::correctionKindText(correctionKind)};
    const ChainTables tables = chainTables(correctionKind);
    CorrectionChainPosition position;
    position.previous
        = firstText(db, tx,
                    QStringLiteral("SELECT FIRST 1 K.NR_F_KORYG") + otherValueCorrections(tables)
                        + QStringLiteral(" WHERE ")
                        + CorrectionChain::earlierCondition(
                            QStringLiteral("K.DATA_WYST"), QStringLiteral("K.NR_F_KORYG"),
                            QStringLiteral("O.D"), QStringLiteral("O.NR"))
                        + kNewestFirst,
                    values);
    // The candidate's own number is already left out by the join, so whatever is not earlier comes
    // after it.
    position.later
        = firstText(db, tx,
                    QStringLiteral("SELECT FIRST 1 K.NR_F_KORYG") + otherValueCorrections(tables)
                        + QStringLiteral(" WHERE NOT ")
                        + CorrectionChain::earlierCondition(
                            QStringLiteral("K.DATA_WYST"), QStringLiteral("K.NR_F_KORYG"),
                            QStringLiteral("O.D"), QStringLiteral("O.NR"))
                        + kOldestFirst,
                    values);
    return position;
}

// Compares the list with the stored lines the correction starts from: those of the previous
// correction, or of the invoice when previous is empty. Lines are matched by position, so the same
// lines in another order count as a change.
bool matchesStoredState(fb::Attachment &db, fb::Transaction &tx, int correctionKind,
                        const QString &invoiceNumber, const QString &previous,
                        ADocumentItems *items)
{
    if (!items)
        return false;
    const bool first = previous.trimmed().isEmpty();
    const ChainTables tables = chainTables(correctionKind);
    fb::Statement select(
        db, tx,
        QStringLiteral("SELECT NAZWA, ILOSC, JM, NETTO_JEDN, VAT, NETTO, "
                       "KWOTAVAT, BRUTTO FROM ")
            + (first ? tables.correctedItems + QStringLiteral(" WHERE NR_FAKTURY = ?")
                     : tables.correctionItems + QStringLiteral(" WHERE NR_F_KORYG = ?"))
            + QStringLiteral(" ORDER BY LP"));
    select.bind(0, first ? invoiceNumber.trimmed() : previous.trimmed());
    auto cursor = select.openCursor();
    // NULL columns read as an empty text and, in the next helper, as 0, so they match an item
    // whose value is blank or zero.
    const auto text = [&cursor](int column) {
        const QVariant value = cursor->value(column);
        return value.isNull() ? QString() : value.toString().trimmed();
    };
    const auto number = [&cursor](int column) {
        const QVariant value = cursor->value(column);
        return value.isNull() ? 0.0 : value.toDouble();
    };
    // The columns hold four decimals: a price or quantity computed to more digits is the
    // same line when it rounds to what was stored. Amounts are the same to the grosz.
    const auto sameFigure = [](double a, double b) { return std::fabs(a - b) < 0.0001; };
    // Amounts of 10.00 and 10.004 are the same here, while 10.00 and 10.01 are not.
    const auto sameAmount = [](double a, double b) { return std::fabs(a - b) < 0.005; };
    bool same = true;
    IItem *item = items->first();
    // Both sides move on together. A list that runs out first gives a null item, which the test
    // below turns into a mismatch before anything is read from it. With two stored lines and three
    // in the list, the third item is still in hand after the loop and the result is false.
    for (; same && cursor->fetch(); item = items->next()) {
        same = item && text(0) == item->getName().trimmed()
               && sameFigure(number(1), item->getQuantity())
               && text(2) == item->getUnit().trimmed()
               && sameFigure(number(3), item->getNetUnitPrice())
               && text(4) == item->getVatRate().trimmed()
               && sameAmount(number(5), item->getNetAmount())
               && sameAmount(number(6), item->getVatAmount())
               && sameAmount(number(7), item->getGrossAmount());
    }
    if (!same) {
        cursor->close();
        return false;
    }
    // Every stored line was matched: the state has no line more than the stored one.
    return item == nullptr;
}

// Finds the oldest value correction that comes after a stored one on the same invoice, by joining
// the table to itself: C is the given correction and K the later one. The result is empty when C
// is not found or is no value correction.
QString laterValueCorrection(fb::Attachment &db, fb::Transaction &tx,
                             const QString &correctionNumber, int correctionKind)
{
    // Only a value correction is a link others build on.
    const ChainTables tables = chainTables(correctionKind);
    const QString sql
        = QStringLiteral("SELECT FIRST 1 K.NR_F_KORYG FROM ") + tables.corrections
          + QStringLiteral(" C JOIN ") + tables.corrections
          + QStringLiteral(" K ON K.NR_FAKTURY = C.NR_FAKTURY AND ")
          + (tables.byKind ? QStringLiteral("K.RODZAJ_KOR = C.RODZAJ_KOR AND ") : QString())
          + QStringLiteral("TRIM(K.NR_F_KORYG) <> TRIM(C.NR_F_KORYG) AND ")
          + CorrectionChain::valueCorrectionCondition(QStringLiteral("K"))
          + QStringLiteral(" WHERE C.NR_F_KORYG = ?")
          + (tables.byKind ? QStringLiteral(" AND C.RODZAJ_KOR IN ") + kChainingKinds : QString())
          + QStringLiteral(" AND ") + CorrectionChain::valueCorrectionCondition(QStringLiteral("C"))
          + QStringLiteral(" AND NOT ")
          + CorrectionChain::earlierCondition(
              QStringLiteral("K.DATA_WYST"), QStringLiteral("K.NR_F_KORYG"),
              QStringLiteral("C.DATA_WYST"), QStringLiteral("C.NR_F_KORYG"))
          + kOldestFirst;
    return firstText(db, tx, sql, {correctionNumber.trimmed()});
}

QString laterCorrectionDeletionText(const QString &number, const QString &later)
{
    // The two-argument form of arg replaces both places in one pass, so a document number that
    // itself contains "%2" is not filled in again.
    return QStringLiteral("Brak możliwości usunięcia korekty %1, ponieważ późniejsza korekta %2 "
                          "tej samej faktury wychodzi od stanu, który ta korekta ustaliła.")
        .arg(number.trimmed(), later.trimmed());
}

QString laterCorrectionSaveText(const QString &number, const QString &later)
{
    return QStringLiteral("Dokument \"%1\" nie został zapisany: późniejsza korekta %2 tej samej "
                          "faktury wychodzi od stanu, który ta korekta by zmieniła.")
        .arg(number.trimmed(), later.trimmed());
}

QString stateBeforeChangedText(const QString &number, const QString &previous)
{
    // The inner text gets its number before it goes into the message, as both use %1 for a place
    // of their own.
    const QString state = previous.trimmed().isEmpty()
                              ? QStringLiteral("stan samej faktury")
                              : QStringLiteral("stan po korekcie %1").arg(previous.trimmed());
    return QStringLiteral("Dokument \"%1\" nie został zapisany: stanem przed korektą jest teraz "
                          "%2, a nie stan, od którego korekta wyszła. Przygotuj korektę "
                          "ponownie.")
        .arg(number.trimmed(), state);
}
