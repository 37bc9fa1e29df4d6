#include "Numeration.h"

#include <Converter.h>
#include <DataAccess.h>
#include <FbError.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <NamedSql.h>
#include <NumberingColumns.h>
#include <NumberingPeriods.h>
#include <NumerationCounters.h>
#include <QuestionCatalogue.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <TavComboBox.h>
#include <Transaction.h>
#include <Weakmethods.h>

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

constexpr int NumberColumnWidth = 25;
const char *const DefaultFormat = "#N/#MM/#YYYY";

const char *const CounterColumns[Numeration::CounterCount]
    = {"AKTUALNY_NUMER", "NRFAKTURYPR",     "NR_ZAK",       "NRFAKTURYKOR", "NRZLECENIA",
       "NRPARAGONU",     "NRFAKTURYEXPO",   "NRFAKTURYWEW", "NRFAKTURYZAL", "NR_RRFUN",
       "NRNOTYKOR",      "NR_NK",           "NR_KP",        "NR_PKPIR",     "NR_ZAGRANICZNA",
       "NR_UNIJNA",      "NR_KORYGUJACE_RR"};

bool isCorrection(const DocumentTypes &kind)
{
    return kind.type == 254 || kind.correctionKind != 0;
}

bool isEarlierPeriod(const QDate &date, const QDate &today)
{
    if (!date.isValid())
        return true;
    return date.year() < today.year()
           || (date.year() == today.year() && date.month() < today.month());
}

// A goods-issue note is numbered per customer and period (month, or year without the monthly
// reset). The next number follows the highest one stored for the customer in the period, so
// a deleted note never lets a later one take the number of a note still stored; a number
// that is stored all the same (typed by hand, another customer's cut number) is stepped over.
QString goodsIssueNumber(const QString &format, bool monthlyReset, const QDate &date,
                         const QString &customerIdent)
{
    const auto numberOf = [&](int counter, const QDate &on) -> QString {
        return formatNumberPattern(counter, on, format) + QLatin1Char('/') + customerIdent;
    };
    const auto stored = [&](int counter, const QDate &on) -> QString {
        return leftText(numberOf(counter, on), NumberColumnWidth);
    };
    const QDate from
        = monthlyReset ? QDate(date.year(), date.month(), 1) : QDate(date.year(), 1, 1);
    const QDate to = monthlyReset ? from.addMonths(1) : from.addYears(1);
    int highest = 0;
    if (DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
            58,
            QStringLiteral("SELECT NR_FAKTURY, DATA_WYST FROM ZBIORCZE WHERE ID_KONTRAHENTA = :C "
                           "AND DATA_WYST >= :FROM_DATE AND DATA_WYST < :TO_DATE"),
            false,
            {{QStringLiteral("C"), customerIdent},
             {QStringLiteral("FROM_DATE"), from},
             {QStringLiteral("TO_DATE"), to}})) {
        static const QRegularExpression digits(QStringLiteral("\\d+"));
        for (cursor->first(); !cursor->eof(); cursor->next()) {
            const QString number = cursor->getString(QStringLiteral("NR_FAKTURY")).trimmed();
            const QDate on = serialToDate(cursor->getDate(QStringLiteral("DATA_WYST")));
            // The counter is the digit run that formats back into the stored number.
            for (auto it = digits.globalMatch(number); it.hasNext();) {
                bool ok = false;
                const int candidate = it.next().captured().toInt(&ok);
                if (ok && candidate > highest && stored(candidate, on) == number)
                    highest = candidate;
            }
        }
    }
    int next = highest + 1;
    while (DataAccessI::exists(QStringLiteral("SELECT 1 FROM ZBIORCZE WHERE NR_FAKTURY = :NR"),
                               {{QStringLiteral("NR"), stored(next, date)}})
           && next < highest + 1000)
        ++next;
    return numberOf(next, date);
}

} // namespace

Numeration::Numeration()
{
    clear();
}

Numeration::Numeration(const QString &id, const QString &format, const QString &storedId)
    : m_id(id)
    , m_format(format)
    , m_storedId(storedId)
{
    m_counters.fill(1);
}

Numeration::Numeration(const QString &id, const QString &format, const QString &storedId,
                       const std::array<int, CounterCount> &counters, bool monthlyReset,
                       bool commonEuNumbering)
    : m_id(id)
    , m_format(format)
    , m_storedId(storedId)
    , m_counters(counters)
    , m_monthlyReset(monthlyReset)
    , m_commonEu(commonEuNumbering)
{}

void Numeration::clear()
{
    m_id.clear();
    m_storedId.clear();
    m_format = QString::fromLatin1(DefaultFormat);
    m_counters.fill(1);
    m_monthlyReset = true;
    m_commonEu = false;
}

QString Numeration::counterColumn(int counter)
{
    if (counter < 0 || counter >= CounterCount)
        return QString();
    return QString::fromLatin1(CounterColumns[counter]);
}

// ---- storage --------------------------------------------------------------------------------

bool Numeration::locate(const QString &id, bool showMessage)
{
    const bool found = DataAccessI::locateInTable(18, QStringLiteral("ID_NUMERACJI"), id, 0);
    if (!found && showMessage)
        showNumberedMessage(77);
    return found;
}

bool Numeration::load(const QString &id)
{
    if (!locate(id, true)) {
        clear();
        return false;
    }
    DataAccessI::Ptr cursor = DataAccessI::openTableAccess(18, false);
    if (!cursor) {
        getLogging()->error(QStringLiteral("Numeration::load no table"));
        showNumberedMessage(81);
        clear();
        return false;
    }
    m_id = cursor->getString(QStringLiteral("ID_NUMERACJI"));
    m_storedId = m_id;
    // A scheme stored without a format numbers by the default one, at the save as here.
    m_format = cursor->getString(QStringLiteral("FORMAT")).trimmed();
    if (m_format.isEmpty())
        m_format = QString::fromLatin1(DefaultFormat);
    for (int i = 0; i < CounterCount; ++i)
        // A counter holds the next number to give; one never set (a scheme stored without its
        // counters) gives 1, as the increments below count it.
        m_counters[size_t(i)] = std::max(1, cursor->getInt(counterColumn(i)));
    m_monthlyReset = cursor->getInt(QStringLiteral("NOWY_MIESIAC")) > 0;
    m_commonEu = cursor->getInt(QStringLiteral("WSP_UNIJNE_PODST")) > 0;
    // A NULL reads as 0, a missing column as 1: neither is a day the scheme numbered on.
    const double last = cursor->getDate(QString::fromLatin1(LastNumberDateColumn));
    m_lastNumberDate = last > 1.0 ? serialToDate(last) : QDate();
    return true;
}

bool Numeration::save()
{
    if (m_id.isEmpty()) {
        showNumberedMessage(41);
        return false;
    }
    return m_storedId.isEmpty() ? insert() : update();
}

bool Numeration::insert()
{
    if (locate(m_id, false)) {
        showNumberedMessage(82);
        return false;
    }
    DataAccessI::Ptr cursor = DataAccessI::openTableAccess(18, false);
    if (!cursor)
        return false;
    cursor->append();
    post(*cursor);
    m_storedId = m_id;
    return true;
}

bool Numeration::update()
{
    if (m_id != m_storedId && locate(m_id, false)) {
        showNumberedMessage(82);
        return false;
    }
    if (!locate(m_storedId, false))
        return false;
    DataAccessI::Ptr cursor = DataAccessI::openTableAccess(18, false);
    if (!cursor)
        return false;
    cursor->edit();
    post(*cursor);
    if (m_id != m_storedId) {
        DataAccessI::useDynamic(
            QStringLiteral("UPDATE SPRZEDAWCY SET ID_NUMERACJI = :NEW_ID WHERE ID_NUMERACJI = "
                           ":OLD_ID"),
            false, true,
            {{QStringLiteral("NEW_ID"), m_id}, {QStringLiteral("OLD_ID"), m_storedId}});
        // The months counted go with the scheme under its new name.
        DataAccessI::useDynamic(QStringLiteral("UPDATE ")
                                    + QString::fromLatin1(NumberingPeriods::Table)
                                    + QStringLiteral(" SET ID_NUMERACJI = :NEW_ID WHERE "
                                                     "ID_NUMERACJI = :OLD_ID"),
                                false, true,
                                {{QStringLiteral("NEW_ID"), m_id},
                                 {QStringLiteral("OLD_ID"), m_storedId}});
    }
    DataAccessI::commitDatabase(0);
    m_storedId = m_id;
    return true;
}

void Numeration::post(DataAccessI &cursor)
{
    if (m_format.isEmpty())
        m_format = QString::fromLatin1(DefaultFormat);
    cursor.setString(QStringLiteral("ID_NUMERACJI"), m_id, true);
    cursor.setString(QStringLiteral("FORMAT"), m_format, true);
    for (int i = 0; i < CounterCount; ++i)
        cursor.setInt(counterColumn(i), m_counters[size_t(i)]);
    cursor.setInt(QStringLiteral("NOWY_MIESIAC"), m_monthlyReset ? 1 : 0);
    cursor.setInt(QStringLiteral("WSP_UNIJNE_PODST"), m_commonEu ? 1 : 0);
    // Counters the user sets are this period's: no save starts them again before the next.
    cursor.setDate(QString::fromLatin1(LastNumberDateColumn), dateToSerial(currentDate()));
    cursor.post();
}

bool Numeration::isUnusedByOthers(const QString &id, const QString &issuerIdent)
{
    return !DataAccessI::exists(
        QStringLiteral("SELECT 1 FROM SPRZEDAWCY WHERE WIDOCZNY = 1 AND "
                       "ID_NUMERACJI = :ID AND IDENT <> :IDENT"),
        {{QStringLiteral("ID"), id}, {QStringLiteral("IDENT"), issuerIdent}});
}

bool Numeration::removeScheme(const QString &id, const QString &issuerIdent)
{
    if (!askQuestion(6))
        return false;
    if (!isUnusedByOthers(id, issuerIdent)) {
        showNumberedMessage(80);
        return false;
    }
    Numeration scheme;
    if (!scheme.locate(id, false))
        return false;
    // The removal is the user's whole action: it is committed at once rather than left to
    // whatever commits the main transaction next.
    if (!DataAccessI::useDynamic(QStringLiteral("DELETE FROM NUMERACJE WHERE ID_NUMERACJI = :ID"),
                                 false, true, {{QStringLiteral("ID"), id}}))
        return false;
    // A scheme made later under the same name counts from what is stored, not from these.
    DataAccessI::useDynamic(QStringLiteral("DELETE FROM ")
                                + QString::fromLatin1(NumberingPeriods::Table)
                                + QStringLiteral(" WHERE ID_NUMERACJI = :ID"),
                            false, true, {{QStringLiteral("ID"), id}});
    DataAccessI::commitDatabase(0);
    return true;
}

void fillNumerationCombo(TavComboBox *combo)
{
    if (!combo)
        return;
    const QString kept = combo->currentText();
    combo->clear();
    combo->FillFromDatabase(
        QStringLiteral("SELECT ID_NUMERACJI FROM NUMERACJE ORDER BY ID_NUMERACJI"),
        QStringLiteral("ID_NUMERACJI"));
    combo->setCurrentIndex(combo->findText(kept, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    if (!combo->currentText().isEmpty())
        return;
    const int standard = combo->findText(QStringLiteral("standard"),
                                         Qt::MatchFixedString | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(standard >= 0 ? standard : (combo->count() > 0 ? 0 : -1));
}

// ---- numbers --------------------------------------------------------------------------------

int Numeration::counterOfKind(const DocumentTypes &kind) const
{
    if (kind.proForma)
        return NrFakturyPr;
    if (kind.correctionKind == 3)
        return NrKorygujaceRr;
    if (isCorrection(kind))
        return NrFakturyKor;
    switch (kind.type) {
    case 12:
        return NrFakturyExpo;
    case 3:
        return NrFakturyWew;
    case 6:
    case 34:
        return NrFakturyZal;
    case 11:
        return NrZak;
    case 13:
        return NrZlecenia;
    case 5:
    case 9:
    case 32:
    case 33:
        return NrRrFun;
    case 7:
        return NrParagonu;
    case 17:
        return NrNk;
    case 18:
        return NrNotyKor;
    case 20:
        return NrKp;
    case 31:
        return NrZagraniczna;
    case 8:
        return m_commonEu ? AktualnyNumer : NrUnijna;
    case 19:
        return NrPkpir;
    default:
        return AktualnyNumer;
    }
}

QString Numeration::formatNumberUncut(const DocumentTypes &kind, const QDate &date,
                                      const QString &customerIdent) const
{
    auto pattern = [&](int counter) {
        return formatNumberPattern(counter, date, m_format);
    };
    auto counted = [&](int counter) {
        return pattern(m_counters[size_t(counter)]);
    };
    if (kind.proForma)
        return counted(NrFakturyPr) + QStringLiteral("/pro");
    if (kind.correctionKind == 3)
        return counted(NrKorygujaceRr) + QStringLiteral("/RR/KOR");
    if (isCorrection(kind))
        return counted(NrFakturyKor) + QStringLiteral("/KOR");
    switch (kind.type) {
    case 3:
        return counted(NrFakturyWew) + QStringLiteral("/W");
    case 5:
    case 9:
    case 32:
    case 33:
        return counted(NrRrFun) + QStringLiteral("/RR");
    case 12:
        return counted(NrFakturyExpo) + QStringLiteral("/E");
    case 7:
        return counted(NrParagonu) + QStringLiteral("/PAR");
    case 17:
        return counted(NrNk);
    case 18:
        return counted(NrNotyKor);
    case 6:
    case 34:
        return counted(NrFakturyZal) + QStringLiteral("/ZAL")
               + (kind.advanceKind == 2 ? QStringLiteral("K") : QString());
    case 13:
        return counted(NrZlecenia);
    case 11:
        return counted(NrZak) + QStringLiteral("/ZAK");
    case 16:
        return goodsIssueNumber(m_format, m_monthlyReset, date, customerIdent);
    case 20:
        return counted(NrKp) + QStringLiteral("/KP");
    case 19:
        return counted(NrPkpir);
    case 8:
        if (!m_commonEu)
            return counted(NrUnijna) + QStringLiteral("/U");
        break;
    case 31:
        // A foreign-language invoice is a sales invoice of the issuer like the others, counted
        // apart: its mark keeps its numbers off theirs.
        return counted(NrZagraniczna) + QStringLiteral("/Z");
    default:
        break;
    }
    return counted(AktualnyNumer);
}

QString Numeration::formatNumber(const DocumentTypes &kind, const QDate &date,
                                 const QString &customerIdent) const
{
    return leftText(formatNumberUncut(kind, date, customerIdent), NumberColumnWidth);
}

QStringList Numeration::widestNumbers(const QList<DocumentTypes> &kinds, int year,
                                      const QString &customerIdent) const
{
    QStringList samples;
    Numeration wide(*this);
    const QString format = m_format.isEmpty() ? QString::fromLatin1(DefaultFormat) : m_format;
    wide.m_format = format;
    for (const DocumentTypes &kind : kinds) {
        const int counter = counterOfKind(kind);
        wide.m_counters[size_t(counter)] = std::max(m_counters[size_t(counter)], SampleCounter);
        for (int month = 1; month <= 12; ++month) {
            const QDate date(year, month, 28);
            // A goods-issue note is counted from the stored notes of its customer, not by a
            // counter of the scheme.
            samples << (kind.type == 16 ? leftText(formatNumberPattern(SampleCounter, date, format)
                                                       + QLatin1Char('/') + customerIdent,
                                                   NumberColumnWidth)
                                        : wide.formatNumber(kind, date, customerIdent));
        }
    }
    return samples;
}

QList<Numeration> Numeration::storedSchemes()
{
    QList<Numeration> schemes;
    if (DataAccessI::Ptr cursor
        = DataAccessI::openQueryAccess(58, QStringLiteral("SELECT * FROM NUMERACJE"), false)) {
        for (cursor->first(); !cursor->eof(); cursor->next()) {
            Numeration scheme(QString(), cursor->getString(QStringLiteral("FORMAT")).trimmed(),
                              QString());
            for (int i = 0; i < CounterCount; ++i)
                scheme.m_counters[size_t(i)] = std::max(1, cursor->getInt(counterColumn(i), false));
            scheme.m_commonEu = cursor->getInt(QStringLiteral("WSP_UNIJNE_PODST"), false) > 0;
            schemes << scheme;
        }
    }
    if (schemes.isEmpty())
        schemes << Numeration();
    return schemes;
}

QStringList Numeration::widestNumbersOf(const QList<Numeration> &schemes,
                                        const QList<DocumentTypes> &kinds, int year,
                                        const QString &customerIdent)
{
    QStringList samples;
    for (const Numeration &scheme : std::as_const(schemes))
        samples << scheme.widestNumbers(kinds, year, customerIdent);
    return samples;
}

QString Numeration::periodNumbersSql(const DocumentTypes &kind, const QDate &from, const QDate &to,
                                     const QStringList &issuers, QVariantMap &params) const
{
    // The period as a range of issue dates, so the index on DATA_WYST serves the search.
    params = {{QStringLiteral("FROM_DATE"), from}, {QStringLiteral("TO_DATE"), to}};
    // Issuers sharing a scheme share its numbers: the period holds the documents of each of
    // them, named one by one so the server looks up no issuer for every document it reads.
    QStringList names;
    for (qsizetype i = 0; i < std::max<qsizetype>(issuers.size(), 1); ++i) {
        const QString name = QStringLiteral("V%1").arg(i);
        names << QLatin1Char(':') + name;
        params.insert(name, issuers.value(i));
    }
    const QString inIssuers = QStringLiteral("IN (") + names.join(QStringLiteral(", "))
                              + QLatin1Char(')');
    const auto ofIssuers = [&](QString sql) -> QString {
        return sql.replace(QStringLiteral("= :V"), inIssuers);
    };
    if (kind.correctionKind != 3 && isCorrection(kind))
        return ofIssuers(QStringLiteral(
            "SELECT K.NR_F_KORYG AS NR, K.DATA_WYST FROM FAKTURY_KORYG K INNER JOIN FAKTURY F "
            "ON K.NR_FAKTURY = F.NR_FAKTURY WHERE F.ID_SPRZEDAWCY = :V AND K.DATA_WYST >= "
            ":FROM_DATE AND K.DATA_WYST < :TO_DATE ORDER BY K.DATA_WYST DESC, "
            "char_length(trim(K.NR_F_KORYG)) DESC, K.NR_F_KORYG DESC"));
    const QString newestFirst
        = QStringLiteral(" ORDER BY DATA_WYST DESC, char_length(NR) DESC, NR DESC");
    // An RR correction names its issuer itself; rows stored without one belong to the
    // issuer of the corrected RR invoice.
    if (kind.correctionKind == 3)
        return ofIssuers(QStringLiteral(
                   "SELECT NR, DATA_WYST FROM (SELECT K.NR_F_KORYG AS NR, K.DATA_WYST FROM "
                   "FAKTURY_KORYG_RR K WHERE K.DATA_WYST >= :FROM_DATE AND K.DATA_WYST < :TO_DATE "
                   "AND COALESCE(NULLIF(TRIM(K.ID_SPRZEDAWCY), ''), (SELECT FIRST 1 "
                   "Z.ID_SPRZEDAWCY FROM ZAKUPOWE Z WHERE Z.NR_FAKTURY = K.NR_FAKTURY), (SELECT "
                   "FIRST 1 F.ID_SPRZEDAWCY FROM FAKTURY F WHERE F.NR_FAKTURY = K.NR_FAKTURY)) = "
                   ":V)")
               + newestFirst);
    // An accounting note names its issuer in WYSTAWCA.
    if (kind.type == 17)
        return ofIssuers(QStringLiteral("SELECT NR, DATA_WYST FROM (SELECT NR_NK AS NR, DATA_WY "
                                        "AS DATA_WYST FROM NOTYKSG WHERE WYSTAWCA = :V AND "
                                        "DATA_WY >= :FROM_DATE AND DATA_WY < :TO_DATE)")
                         + newestFirst);
    // A correcting note belongs to the issuer of the sales (TYP 0) or purchase (TYP 1)
    // invoice it corrects.
    if (kind.type == 18)
        return ofIssuers(QStringLiteral(
                   "SELECT NR, DATA_WYST FROM (SELECT N.NR_NOTY AS NR, N.DATA_WYST FROM "
                   "FAKTURY_NOTY N WHERE N.DATA_WYST >= :FROM_DATE AND N.DATA_WYST < :TO_DATE "
                   "AND ((COALESCE(N.TYP, 0) <> 1 AND EXISTS (SELECT 1 FROM FAKTURY F WHERE "
                   "F.NR_FAKTURY = N.NR_FAKTURY AND F.ID_SPRZEDAWCY = :V)) OR (N.TYP = 1 AND "
                   "EXISTS (SELECT 1 FROM ZAKUPOWE Z WHERE Z.NR_FAKTURY = N.NR_FAKTURY AND "
                   "Z.ID_SPRZEDAWCY = :V))))")
               + newestFirst);
    // A cash-in voucher has no issuer column, and its number is the key of KP: every
    // issuer's vouchers are one sequence of numbers, so the search takes them all (numbers
    // of another scheme's format are passed over by the caller).
    if (kind.type == 20) {
        params = {{QStringLiteral("FROM_DATE"), from}, {QStringLiteral("TO_DATE"), to}};
        return QStringLiteral("SELECT NR, DATA_WYST FROM (SELECT ID AS NR, DATA AS DATA_WYST "
                              "FROM KP WHERE DATA >= :FROM_DATE AND DATA < :TO_DATE)")
               + newestFirst;
    }
    QString inner;
    if (kind.proForma)
        inner = QStringLiteral("SELECT NR_FAKTURY AS NR, DATA_WYST FROM FAKTURY_PROFORMA WHERE");
    else if (kind.type == 12)
        inner = QStringLiteral("SELECT NR_FAKTURY AS NR, DATA_WYST FROM FAKTURY_EXPO WHERE");
    else if (kind.type == 6)
        inner = QStringLiteral("SELECT NR_FAKTURY AS NR, DATA_WYST FROM FAKTURY_ZAL WHERE");
    else if (kind.type == 34)
        inner = QStringLiteral("SELECT NR_FAKTURY AS NR, DATA_WYST FROM INVOICE_ADVANCE WHERE");
    else if (kind.type == 13)
        inner = QStringLiteral("SELECT NR_FAKTURY AS NR, DATA_WYST FROM ZLECENIA WHERE");
    else if (kind.type == 11)
        inner = QStringLiteral("SELECT NR_FAKTURY AS NR, DATA_WYST FROM ZAKUPOWE WHERE");
    else if (kind.type == 3)
        inner = QStringLiteral(
            "SELECT NR_FAKTURY AS NR, DATA_WYST FROM FAKTURY WHERE RODZAJ = 3 AND");
    else if (kind.type == 5 || kind.type == 9)
        inner = QStringLiteral("SELECT NR_FAKTURY AS NR, DATA_WYST FROM FAKTURY WHERE (RODZAJ = "
                               "5 OR RODZAJ = 9) AND");
    else if (kind.type == 32 || kind.type == 33)
        inner = QStringLiteral("SELECT NR_FAKTURY AS NR, DATA_WYST FROM ZAKUPOWE WHERE (RODZAJ = "
                               "32 OR RODZAJ = 33) AND");
    else if (kind.type == 7)
        inner = QStringLiteral(
            "SELECT NR_FAKTURY AS NR, DATA_WYST FROM FAKTURY WHERE RODZAJ = 7 AND");
    else if (kind.type == 31)
        inner = QStringLiteral("SELECT NR_FAKTURY AS NR, DATA_WYST FROM FAKTURY_ZAGR WHERE");
    else if (kind.type == 8 && !m_commonEu)
        inner = QStringLiteral(
            "SELECT NR_FAKTURY AS NR, DATA_WYST FROM FAKTURY WHERE RODZAJ = 8 AND");
    else if (kind.type == 19)
        inner = QStringLiteral("SELECT NR_KSIEGA AS NR, DATA_WYST FROM KSIEGA WHERE");
    else
        inner = QStringLiteral("SELECT NR_FAKTURY AS NR, DATA_WYST FROM FAKTURY WHERE RODZAJ <> "
                               "3 AND RODZAJ <> 5 AND RODZAJ <> 9 AND RODZAJ <> 7 AND")
                + (m_commonEu ? QString() : QStringLiteral(" RODZAJ <> 8 AND"));
    return ofIssuers(QStringLiteral("SELECT NR, DATA_WYST FROM (") + inner
                     + QStringLiteral(" ID_SPRZEDAWCY = :V AND DATA_WYST >= :FROM_DATE AND "
                                      "DATA_WYST < :TO_DATE)")
                     + newestFirst);
}

Numeration::NumberStore Numeration::numberStoreOf(const DocumentTypes &kind)
{
    const auto store = [](const char *table, const char *number = "NR_FAKTURY",
                          const char *date = "DATA_WYST") {
        return NumberStore{QString::fromLatin1(table), QString::fromLatin1(number),
                           QString::fromLatin1(date)};
    };
    if (kind.correctionKind == 3)
        return store("FAKTURY_KORYG_RR", "NR_F_KORYG");
    if (isCorrection(kind))
        return store("FAKTURY_KORYG", "NR_F_KORYG");
    if (kind.proForma)
        return store("FAKTURY_PROFORMA");
    switch (kind.type) {
    case 17:
        return store("NOTYKSG", "NR_NK", "DATA_WY");
    case 18:
        return store("FAKTURY_NOTY", "NR_NOTY");
    case 20:
        return store("KP", "ID", "DATA");
    case 19:
        return store("KSIEGA", "NR_KSIEGA");
    case 12:
        return store("FAKTURY_EXPO");
    case 6:
        return store("FAKTURY_ZAL");
    case 34:
        return store("INVOICE_ADVANCE");
    case 13:
        return store("ZLECENIA");
    case 11:
    case 32:
    case 33:
        return store("ZAKUPOWE");
    case 31:
        return store("FAKTURY_ZAGR");
    case 16:
        return store("ZBIORCZE");
    default:
        return store("FAKTURY");
    }
}

QStringList Numeration::storedNumberSelects(const DocumentTypes &kind)
{
    const NumberStore own = numberStoreOf(kind);
    const auto select = [](const QString &table, const QString &column) -> QString {
        return QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + column
               + QStringLiteral(" = :NR");
    };
    const auto isOwn = [&](const SalesNumberTable &sales) {
        return own.table == QLatin1String(sales.table);
    };
    QStringList selects{select(own.table, own.numberColumn)};
    if (std::any_of(std::begin(SalesNumberTables), std::end(SalesNumberTables), isOwn)) {
        for (const SalesNumberTable &sales : SalesNumberTables)
            if (!isOwn(sales))
                selects << select(QString::fromLatin1(sales.table),
                                  QString::fromLatin1(sales.numberColumn));
    }
    return selects;
}

QString Numeration::sequenceKey(const DocumentTypes &kind) const
{
    return counterColumn(counterOfKind(kind)) + QLatin1Char(':') + numberStoreOf(kind).table;
}

QString Numeration::unreadableCounterText(const QString &format)
{
    const QString text = QStringLiteral(
        "Z numerów w formacie \"%1\" nie da się odczytać licznika (%2), więc program nie "
        "mógłby nadawać kolejnych numerów. Popraw format numeracji.");
    const auto refuse = [&](const QString &why) {
        return translateText(text).arg(format, translateText(why));
    };
    if (!format.contains(QLatin1String("#n"), Qt::CaseInsensitive))
        return refuse(QStringLiteral("format nie zawiera licznika #N"));
    // Every kind's number, in months of one and two digits, at counters of every width up to
    // a number of documents no workshop reaches, must give its counter back.
    Numeration scheme(QStringLiteral("?"), format, QString());
    const QList<DocumentTypes> kinds
        = {DocumentTypes(0),  DocumentTypes(3),  DocumentTypes(5),  DocumentTypes(7),
           DocumentTypes(8),  DocumentTypes(12), DocumentTypes(6),  DocumentTypes(13),
           DocumentTypes(11), DocumentTypes(17), DocumentTypes(18), DocumentTypes(19),
           DocumentTypes(20), DocumentTypes(31), DocumentTypes(254)};
    for (const DocumentTypes &kind : kinds) {
        for (const QDate &date : {QDate(2026, 1, 5), QDate(2026, 12, 31)}) {
            for (const int counter : {1, 9, 10, 99, 100, 999, 1000}) {
                const QString number = scheme.numberWithCounter(kind, date, QString(), counter);
                if (scheme.counterOf(kind, number, date, QString()) != counter)
                    return refuse(
                        scheme.formatNumberUncut(kind, date, QString()).size() > NumberColumnWidth
                            ? QStringLiteral("numer jest dłuższy niż 25 znaków")
                            : QStringLiteral("licznik nie ma w numerze jednego miejsca"));
            }
        }
    }
    return QString();
}

int Numeration::parseCounter(const QString &number, const QString &format)
{
    const qsizetype position = format.toLower().indexOf(QLatin1String("#n"));
    if (position < 0)
        return -1;
    qsizetype end = position;
    while (end < number.size() && number.at(end).isDigit() && number.at(end).unicode() < 128)
        ++end;
    if (end == position)
        return -1;
    bool ok = false;
    const int value = number.mid(position, end - position).toInt(&ok);
    return ok ? value : -1;
}

bool Numeration::isCurrentPeriod(const QDate &date) const
{
    const QDate today = currentDate();
    if (date.year() != today.year())
        return false;
    return !m_monthlyReset || date.month() == today.month();
}

QDate Numeration::periodStart(const QDate &date) const
{
    return restartsMonthly() ? QDate(date.year(), date.month(), 1) : QDate(date.year(), 1, 1);
}

QDate Numeration::nextPeriodStart(const QDate &from) const
{
    return restartsMonthly() ? from.addMonths(1) : from.addYears(1);
}

QDate Numeration::countingPeriodStart() const
{
    return periodStart(m_lastNumberDate.isValid() ? m_lastNumberDate : currentDate());
}

bool Numeration::restartsMonthly() const
{
    return m_monthlyReset && m_format.contains(QLatin1String("#M"), Qt::CaseInsensitive);
}

QString Numeration::numberWithCounter(const DocumentTypes &kind, const QDate &date,
                                      const QString &customerIdent, qint64 counter) const
{
    Numeration scratch(*this);
    // A counter beyond the column is refused by the save; the number shows the last one.
    scratch.m_counters[size_t(counterOfKind(kind))]
        = int(std::clamp<qint64>(counter, 1, std::numeric_limits<int>::max()));
    return scratch.formatNumber(kind, date, customerIdent);
}

int Numeration::counterOf(const DocumentTypes &kind, const QString &number, const QDate &date,
                          const QString &customerIdent) const
{
    // A goods-issue note is not numbered by a counter of the scheme.
    if (kind.type == 16 || !date.isValid())
        return -1;
    const QString trimmed = number.trimmed();
    const auto formatsBack = [&](qint64 candidate) {
        return candidate > 0 && candidate <= std::numeric_limits<int>::max()
               && numberWithCounter(kind, date, customerIdent, candidate) == trimmed;
    };
    // By the format's own layout: what stands before the counter and after it is known for
    // the date, and the counter is the digits between them, whatever digits stand around it
    // ("#YYYY#MM#NNN" gives 202604010).
    const qsizetype token = m_format.indexOf(QLatin1String("#n"), 0, Qt::CaseInsensitive);
    if (token >= 0) {
        const QString before = formatNumberPattern(1, date, m_format.left(token));
        qsizetype run = token + 1;
        while (run + 1 < m_format.size() && m_format.at(run + 1) == m_format.at(token + 1))
            ++run;
        const int width = int(run - token);
        Numeration scratch(*this);
        scratch.m_counters[size_t(counterOfKind(kind))] = 1;
        const QString sample = scratch.formatNumberUncut(kind, date, customerIdent);
        const QString after = sample.mid(before.size() + std::max(width, 1));
        if (sample.startsWith(before) && trimmed.size() > before.size() + after.size()
            && trimmed.startsWith(before) && trimmed.endsWith(after)) {
            const QString digits
                = trimmed.mid(before.size(), trimmed.size() - before.size() - after.size());
            const bool ascii = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
                return c.unicode() >= '0' && c.unicode() <= '9';
            });
            bool ok = false;
            const qint64 value = ascii ? digits.toLongLong(&ok) : 0;
            if (ok && formatsBack(value))
                return int(value);
        }
    }
    // A number the column's width cut: the counter is looked for where the format puts it,
    // then among the runs of digits.
    const int atToken = parseCounter(trimmed, m_format);
    if (formatsBack(atToken))
        return atToken;
    // Text before the counter token that is wider or narrower than the token itself (a year
    // of four digits for "#YYYY") moves the counter: every run of digits is tried.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    for (auto it = digits.globalMatch(trimmed); it.hasNext();) {
        bool ok = false;
        const int candidate = it.next().captured().toInt(&ok);
        if (ok && formatsBack(candidate))
            return candidate;
    }
    return -1;
}

qint64 Numeration::nextCounter(const DocumentTypes &kind, const QDate &from,
                               int highestStored) const
{
    // The counters count in the period of the day the scheme last gave a number; in any
    // other period (an earlier one a back-dated document belongs to, a later one no document
    // opened yet) the period's own stored numbers alone tell the next.
    const qint64 kept = countingPeriodStart() == from ? m_counters[size_t(counterOfKind(kind))] : 1;
    return std::max<qint64>(qint64(highestStored) + 1, kept);
}

QString Numeration::numberForDate(const DocumentTypes &kind, const QDate &issueDate,
                                  const QString &customerIdent, const QString &issuerIdent) const
{
    if (kind.type == 16)
        return formatNumber(kind, issueDate, customerIdent);
    const QDate from = periodStart(issueDate);
    keepPeriod(kind, issueDate, customerIdent, issuerIdent);
    const PairReader reader = [](const QString &sql, const QVariantMap &params,
                                 const QString &text, const QString &day) {
        QList<QPair<QString, QDate>> rows;
        if (DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(58, sql, false, params)) {
            for (cursor->first(); !cursor->eof(); cursor->next())
                rows.push_back({cursor->getString(text).trimmed(),
                                serialToDate(cursor->getDate(day))});
        }
        return rows;
    };
    const PeriodReading period = readPeriod(kind, from, nextPeriodStart(from), customerIdent,
                                            issuerIdent, reader);
    const QStringList selects = storedNumberSelects(kind);
    return nextNumberAfter(kind, issueDate, customerIdent, period.highest,
                           [&](const QString &number) {
                               for (const QString &select : selects)
                                   if (DataAccessI::exists(select, {{QStringLiteral("NR"), number}}))
                                       return true;
                               return false;
                           });
}

void Numeration::keepPeriod(const DocumentTypes &kind, const QDate &issueDate,
                            const QString &customerIdent, const QString &issuerIdent) const
{
    TFormDatabase *module = dataModule();
    if (m_id.isEmpty() || !module || !module->isConnected())
        return;
    const QDate from = periodStart(issueDate);
    const QDate to = nextPeriodStart(from);
    int months = 0;
    for (QDate month = from; month < to; month = month.addMonths(1))
        ++months;
    try {
        fb::Attachment &db = module->connection(0);
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
        options.wait = false;
        fb::Transaction tx(db, options);
        tx.start();
        fb::Statement count(db, tx,
                            QStringLiteral("SELECT COUNT(*) FROM ")
                                + QString::fromLatin1(NumberingPeriods::Table)
                                + QStringLiteral(" WHERE ID_NUMERACJI = ? AND LICZNIK = ? AND "
                                                 "MIESIAC >= ? AND MIESIAC < ?"));
        count.bind(0, m_id).bind(1, sequenceKey(kind)).bind(2, from).bind(3, to);
        auto cursor = count.openCursor();
        const int kept = cursor->fetch() ? cursor->value(0).toInt() : 0;
        cursor->close();
        // Most proposals find their period kept and write nothing. A period not kept yet is
        // read once under the scheme's row, as a save reads it, unless a save holds the row
        // now: that save keeps it.
        if (kept < months && holdInTransaction(db, tx, m_id))
            numberInTransaction(db, tx, kind, issueDate, customerIdent, issuerIdent);
        tx.commit();
    } catch (const fb::Error &e) {
        // The proposal is read as it stands all the same; a lost connection is told there.
        getLogging()->debug(QStringLiteral("Numeration::keepPeriod %1 ").arg(m_id) + e.message());
    }
}

Numeration::PeriodReading Numeration::readPeriod(const DocumentTypes &kind, const QDate &from,
                                                 const QDate &to, const QString &customerIdent,
                                                 const QString &issuerIdent,
                                                 const PairReader &reader) const
{
    PeriodReading reading;
    QSet<QDate> kept;
    // A scheme not stored (none named) keeps nothing: its period is read from its documents.
    if (!m_id.isEmpty()) {
        const QVariantMap params{{QStringLiteral("S"), m_id},
                                 {QStringLiteral("L"), sequenceKey(kind)},
                                 {QStringLiteral("FROM_DATE"), from},
                                 {QStringLiteral("TO_DATE"), to}};
        const auto rows = reader(
            QStringLiteral("SELECT CAST(NAJWYZSZY AS VARCHAR(12)) AS NAJWYZSZY, MIESIAC FROM ")
                + QString::fromLatin1(NumberingPeriods::Table)
                + QStringLiteral(" WHERE ID_NUMERACJI = :S AND LICZNIK = :L AND MIESIAC >= "
                                 ":FROM_DATE AND MIESIAC < :TO_DATE"),
            params, QStringLiteral("NAJWYZSZY"), QStringLiteral("MIESIAC"));
        for (const auto &[highest, month] : rows) {
            reading.highest = std::max(reading.highest, highest.toInt());
            kept.insert(month);
        }
    }
    QList<QDate> missing;
    for (QDate month = from; month < to; month = month.addMonths(1))
        if (!kept.contains(month))
            missing << month;
    if (missing.isEmpty())
        return reading;
    // The months not kept yet are read once from what they store, in one range.
    QMap<QDate, int> highestOf;
    for (const QDate &month : std::as_const(missing))
        highestOf.insert(month, 0);
    QStringList issuers{issuerIdent};
    if (!m_id.isEmpty()) {
        for (const auto &[ident, day] :
             reader(QStringLiteral("SELECT IDENT, CURRENT_DATE AS DZIEN FROM SPRZEDAWCY WHERE "
                                   "ID_NUMERACJI = :S"),
                    {{QStringLiteral("S"), m_id}}, QStringLiteral("IDENT"),
                    QStringLiteral("DZIEN")))
            if (!issuers.contains(ident))
                issuers << ident;
    }
    QVariantMap params;
    const QString sql = periodNumbersSql(kind, missing.first(), missing.last().addMonths(1),
                                         issuers, params);
    for (const auto &[number, date] :
         reader(sql, params, QStringLiteral("NR"), QStringLiteral("DATA_WYST"))) {
        const auto month = highestOf.find(QDate(date.year(), date.month(), 1));
        if (month != highestOf.end())
            *month = std::max(*month, counterOf(kind, number, date, customerIdent));
    }
    for (auto it = highestOf.cbegin(); it != highestOf.cend(); ++it) {
        reading.highest = std::max(reading.highest, it.value());
        reading.read.push_back({it.key(), it.value()});
    }
    return reading;
}

QString Numeration::nextNumberAfter(const DocumentTypes &kind, const QDate &issueDate,
                                    const QString &customerIdent, int highestStored,
                                    const std::function<bool(const QString &)> &isStored) const
{
    const QString first = numberWithCounter(kind, issueDate, customerIdent,
                                            nextCounter(kind, periodStart(issueDate),
                                                        highestStored));
    if (!isStored(first))
        return first;
    // A number stored without this scheme's count (typed by hand, another scheme's of the
    // same format) is passed over, as the save passes it over.
    const QString next = nextFreeNumber(kind, issueDate, customerIdent, first, isStored);
    return next.isEmpty() ? first : next;
}

void Numeration::countIssuedDocument(const DocumentTypes &kind)
{
    if (kind.type == 16 || m_id.isEmpty())
        return;
    const QString column = counterColumn(counterOfKind(kind));
    // The increment happens in the database, so a count made meanwhile by another
    // workstation is kept.
    if (DataAccessI::useDynamic(QStringLiteral("UPDATE NUMERACJE SET ") + column
                                    + QStringLiteral(" = COALESCE(") + column
                                    + QStringLiteral(", 1) + 1 WHERE ID_NUMERACJI = :ID"),
                                false, true, {{QStringLiteral("ID"), m_id}})) {
        DataAccessI::commitDatabase(0);
        ++m_counters[size_t(counterOfKind(kind))];
    }
}

void Numeration::countIssuedIfCurrentPeriod(const DocumentTypes &kind, const QDate &issueDate)
{
    if (isCurrentPeriod(issueDate))
        countIssuedDocument(kind);
}

void Numeration::rewindCounters(fb::Attachment &db, fb::Transaction &tx,
                                const QList<DocumentTypes> &kinds)
{
    if (kinds.isEmpty())
        return;
    QList<Numeration> schemes;
    {
        QString columns;
        for (int i = 0; i < CounterCount; ++i)
            columns += QStringLiteral(", ") + counterColumn(i);
        // The counters as last committed, read without waiting for a save that holds a
        // scheme's row: only a counter that steps back is written below, and that write waits.
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
        options.readOnly = true;
        fb::Transaction committed(db, options);
        committed.start();
        fb::Statement select(db, committed,
                             QStringLiteral("SELECT ID_NUMERACJI, FORMAT, NOWY_MIESIAC, "
                                            "WSP_UNIJNE_PODST")
                                 + columns + QStringLiteral(" FROM NUMERACJE"));
        auto cursor = select.openCursor();
        while (cursor->fetch()) {
            const QString id = cursor->value(0).toString().trimmed();
            Numeration scheme(id, cursor->value(1).toString(), id);
            scheme.m_monthlyReset = cursor->value(2).toInt() > 0;
            scheme.m_commonEu = cursor->value(3).toInt() > 0;
            for (int i = 0; i < CounterCount; ++i)
                scheme.m_counters[size_t(i)] = cursor->value(4 + i).toInt();
            schemes.push_back(scheme);
        }
        cursor->close();
        committed.commit();
    }
    const QDate today = currentDate();
    for (Numeration &scheme : schemes) {
        for (const DocumentTypes &kind : kinds) {
            const int counter = scheme.counterOfKind(kind);
            const QString column = counterColumn(counter);
            int original = scheme.m_counters[size_t(counter)];
            // A save that committed between the reading and the write moved the counter on:
            // the counter is read again as it now stands and stepped back from there, so a
            // document that save numbered keeps its number and the freed ones below it are
            // still given back. Each turn follows one more committed save; a scheme saved
            // into without a pause is left as it stands rather than held up.
            constexpr int kTurns = 5;
            for (int turn = 0; turn < kTurns; ++turn) {
                int c = original;
                while (c > 1) {
                    scheme.m_counters[size_t(counter)] = c - 1;
                    if (isNumberUsed(db, tx, kind, scheme.formatNumber(kind, today, QString()),
                                     scheme.m_commonEu))
                        break;
                    --c;
                }
                scheme.m_counters[size_t(counter)] = c;
                if (c == original)
                    break;
                fb::Statement update(db, tx,
                                     QStringLiteral("UPDATE NUMERACJE SET ") + column
                                         + QStringLiteral(" = ? WHERE ID_NUMERACJI = ? AND "
                                                          "COALESCE(")
                                         + column + QStringLiteral(", 0) = ?"));
                update.bind(0, c);
                update.bind(1, scheme.m_id);
                update.bind(2, original);
                if (update.execute() > 0)
                    break;
                fb::Statement select(db, tx,
                                     QStringLiteral("SELECT COALESCE(") + column
                                         + QStringLiteral(", 0) FROM NUMERACJE WHERE "
                                                          "ID_NUMERACJI = ?"));
                select.bind(0, scheme.m_id);
                auto cursor = select.openCursor();
                if (!cursor->fetch())
                    break; // the scheme was removed meanwhile
                original = cursor->value(0).toInt();
                cursor->close();
                scheme.m_counters[size_t(counter)] = original;
            }
        }
    }
}

void Numeration::rewindCounters(const QList<DocumentTypes> &kinds)
{
    QStringList ids;
    if (DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
            58, QStringLiteral("SELECT ID_NUMERACJI FROM NUMERACJE"), false)) {
        for (cursor->first(); !cursor->eof(); cursor->next())
            ids << cursor->getString(QStringLiteral("ID_NUMERACJI"));
    }
    const QDate today = currentDate();
    for (const QString &id : ids) {
        Numeration scheme;
        if (!scheme.load(id))
            continue;
        for (const DocumentTypes &kind : kinds) {
            const int counter = scheme.counterOfKind(kind);
            const int original = scheme.m_counters[size_t(counter)];
            int c = original;
            while (c > 1) {
                scheme.m_counters[size_t(counter)] = c - 1;
                if (isNumberUsed(kind, scheme.formatNumber(kind, today, QString()),
                                 scheme.m_commonEu))
                    break;
                --c;
            }
            scheme.m_counters[size_t(counter)] = c;
            if (c != original)
                scheme.save();
        }
    }
}

namespace {

// The statement asking whether a number is used this year, with the parameters :Y and :NR.
QString numberUsedSql(const DocumentTypes &kind, bool commonEu)
{
    const Numeration::NumberStore store = Numeration::numberStoreOf(kind);
    // The invoices of the kinds kept with the sales invoices are told apart by their kind.
    QString filter;
    if (store.table == QLatin1String("FAKTURY")) {
        if (kind.type == 3)
            filter = QStringLiteral(" AND RODZAJ = 3");
        else if (kind.type == 5 || kind.type == 9)
            filter = QStringLiteral(" AND (RODZAJ = 5 OR RODZAJ = 9)");
        else if (kind.type == 7)
            filter = QStringLiteral(" AND RODZAJ = 7");
        else if (kind.type == 8 && !commonEu)
            filter = QStringLiteral(" AND RODZAJ = 8");
        else
            filter
                = QStringLiteral(" AND RODZAJ <> 3 AND RODZAJ <> 5 AND RODZAJ <> 9 AND RODZAJ <> 7")
                  + (commonEu ? QString() : QStringLiteral(" AND RODZAJ <> 8"));
    }
    return QStringLiteral("SELECT 1 FROM ") + store.table
           + QStringLiteral(" WHERE EXTRACT(YEAR FROM ") + store.dateColumn
           + QStringLiteral(") = :Y AND ") + store.numberColumn + QStringLiteral(" = :NR") + filter;
}

} // namespace

bool isNumberUsed(const DocumentTypes &kind, const QString &number, bool commonEu)
{
    return DataAccessI::exists(
        numberUsedSql(kind, commonEu),
        {{QStringLiteral("Y"), currentDate().year()}, {QStringLiteral("NR"), number}});
}

bool isNumberUsed(fb::Attachment &db, fb::Transaction &tx, const DocumentTypes &kind,
                  const QString &number, bool commonEu)
{
    const fb::NamedSql named = fb::NamedSql::parse(numberUsedSql(kind, commonEu));
    fb::Statement select(db, tx, named.sql);
    for (int i = 0; i < named.names.size(); ++i) {
        if (named.names.at(i).compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0)
            select.bind(i, currentDate().year());
        else
            select.bind(i, number);
    }
    auto cursor = select.openCursor();
    const bool found = cursor->fetch();
    if (found)
        cursor->close();
    return found;
}

namespace {

// Runs `work` on one scheme's row in a transaction of its own that does not wait for a row
// another workstation holds; a failure is logged (a held row only as a note) and passed over.
void onSchemeRowWithoutWaiting(fb::Attachment &db, const QString &id,
                               const std::function<void(fb::Transaction &)> &work)
{
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    options.wait = false;
    try {
        fb::Transaction tx(db, options);
        tx.start();
        work(tx);
        tx.commit();
    } catch (const fb::Error &e) {
        const QString line = QStringLiteral("resetCountersOnNewPeriod %1 ").arg(id) + e.message();
        if (e.isLockConflict())
            getLogging()->debug(line);
        else
            getLogging()->error(line);
    }
}

} // namespace

void resetCountersOnNewPeriod(const QDate &previousRun)
{
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected())
        return;
    fb::Attachment &db = module->connection(0);
    const QDate today = currentDate();
    // The schemes due a restart, read as last committed: most starts find none and write
    // nothing.
    QStringList due;
    QStringList undated;
    try {
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
        options.readOnly = true;
        fb::Transaction tx(db, options);
        tx.start();
        fb::Statement select(db, tx,
                             QStringLiteral("SELECT ID_NUMERACJI, FORMAT, NOWY_MIESIAC, ")
                                 + QString::fromLatin1(LastNumberDateColumn)
                                 + QStringLiteral(" FROM NUMERACJE"));
        auto cursor = select.openCursor();
        while (cursor->fetch()) {
            Numeration scheme(cursor->value(0).toString().trimmed(), cursor->value(1).toString(),
                              QString());
            scheme.setMonthlyReset(cursor->value(2).toInt() > 0);
            const QVariant last = cursor->value(3);
            const QDate day = last.isNull() ? previousRun : last.toDate();
            if (scheme.restartsBetween(day, today))
                due << scheme.getId();
            else if (last.isNull())
                undated << scheme.getId();
        }
        tx.commit();
    } catch (const fb::Error &e) {
        getLogging()->error(QStringLiteral("resetCountersOnNewPeriod ") + e.message());
        return;
    }
    // Each scheme in a transaction of its own, decided again under its row's lock. A row held
    // by a save on another workstation, which may hang, is not waited for: that save restarts
    // the scheme itself, by the same rule.
    for (const QString &id : std::as_const(due)) {
        onSchemeRowWithoutWaiting(db, id, [&](fb::Transaction &tx) {
            if (std::optional<Numeration> scheme = Numeration::holdInTransaction(db, tx, id))
                scheme->restartIfNewPeriod(db, tx, previousRun);
        });
    }
    // A scheme without a day (no document of its issuers told one) that needs no restart
    // counts in the period of this workstation's previous run: it is given that day, so the
    // next save in a later period restarts it, whichever workstation saves. A save on another
    // workstation that dated it meanwhile is kept.
    const QDate counted = std::min(previousRun, today);
    const QString column = QString::fromLatin1(LastNumberDateColumn);
    for (const QString &id : std::as_const(undated)) {
        onSchemeRowWithoutWaiting(db, id, [&](fb::Transaction &tx) {
            fb::Statement update(db, tx,
                                 QStringLiteral("UPDATE NUMERACJE SET ") + column
                                     + QStringLiteral(" = ? WHERE ID_NUMERACJI = ? AND ") + column
                                     + QStringLiteral(" IS NULL"));
            update.bind(0, counted).bind(1, id);
            update.execute();
        });
    }
}

QString Numeration::nextFreeNumber(const DocumentTypes &kind, const QDate &issueDate,
                                   const QString &customerIdent, const QString &taken,
                                   const std::function<bool(const QString &)> &isStored) const
{
    // Far more than two workstations can store between a proposal and its save.
    constexpr int MaxTries = 1000;
    const int takenCounter = counterOf(kind, taken, issueDate, customerIdent);
    if (takenCounter <= 0)
        return QString();
    for (qint64 c = qint64(takenCounter) + 1;
         c <= takenCounter + MaxTries && c <= std::numeric_limits<int>::max(); ++c) {
        const QString candidate = numberWithCounter(kind, issueDate, customerIdent, c);
        // A number cut to the column's width may no longer carry its counter.
        if (counterOf(kind, candidate, issueDate, customerIdent) != c)
            return QString();
        if (isStored(candidate))
            continue;
        getLogging()->debug(QStringLiteral("Numeration::nextFreeNumber number %1 was stored "
                                           "meanwhile, the document takes %2")
                                .arg(taken, candidate));
        return candidate;
    }
    return QString();
}

bool Numeration::countGivenInTransaction(fb::Attachment &db, fb::Transaction &tx,
                                         const DocumentTypes &kind, const QDate &issueDate,
                                         qint64 given)
{
    if (kind.type == 16 || m_id.isEmpty() || given <= 0 || !issueDate.isValid())
        return false;
    const QDate today = currentDate();
    const QDate from = periodStart(issueDate);
    const QDate counting = countingPeriodStart();
    {
        // The month's highest counter follows the number given, in whatever period. A month
        // not kept yet is left to be read from its documents, this one among them.
        const int kept = int(std::min<qint64>(given, std::numeric_limits<int>::max()));
        fb::Statement keep(db, tx,
                           QStringLiteral("UPDATE ") + QString::fromLatin1(NumberingPeriods::Table)
                               + QStringLiteral(" SET NAJWYZSZY = ? WHERE ID_NUMERACJI = ? AND "
                                                "LICZNIK = ? AND MIESIAC = ? AND NAJWYZSZY < ?"));
        keep.bind(0, kept)
            .bind(1, m_id)
            .bind(2, sequenceKey(kind))
            .bind(3, QDate(issueDate.year(), issueDate.month(), 1))
            .bind(4, kept);
        keep.execute();
    }
    // A document of an earlier period was numbered after that period's own documents; the
    // counters of the period the scheme counts in are not its business.
    if (from < counting)
        return false;
    const int counter = counterOfKind(kind);
    const QString column = counterColumn(counter);
    // The day recorded is one of the document's period: today when this workstation's clock is
    // in it, else the document's own date, so a clock behind never takes the day back.
    const QDate inPeriod = periodStart(today) == from ? today : issueDate;
    const int next = int(std::min<qint64>(given + 1, std::numeric_limits<int>::max()));
    QStringList assignments;
    QVariantList values;
    if (from > counting) {
        for (int i = 0; i < CounterCount; ++i) {
            assignments << counterColumn(i) + QStringLiteral(" = ?");
            values << (i == counter ? next : 1);
        }
        m_counters.fill(1);
        getLogging()->debug(QStringLiteral("Numeration::countGivenInTransaction %1 numbers in "
                                           "the period of %2: its counters start again")
                                .arg(m_id, issueDate.toString(Qt::ISODate)));
    } else if (next > m_counters[size_t(counter)]) {
        assignments << column + QStringLiteral(" = ?");
        values << next;
    }
    const QDate day = std::max(m_lastNumberDate.isValid() ? m_lastNumberDate : inPeriod, inPeriod);
    if (day != m_lastNumberDate) {
        assignments << QString::fromLatin1(LastNumberDateColumn) + QStringLiteral(" = ?");
        values << day;
    }
    if (assignments.isEmpty())
        return false;
    fb::Statement update(db, tx,
                         QStringLiteral("UPDATE NUMERACJE SET ")
                             + assignments.join(QStringLiteral(", "))
                             + QStringLiteral(" WHERE ID_NUMERACJI = ?"));
    int p = 0;
    for (const QVariant &value : std::as_const(values))
        update.bind(p++, value);
    update.bind(p, m_id);
    update.execute();
    m_counters[size_t(counter)] = std::max(m_counters[size_t(counter)], next);
    m_lastNumberDate = day;
    return true;
}

bool Numeration::restartsBetween(const QDate &last, const QDate &today) const
{
    if (!last.isValid() || !isEarlierPeriod(last, today))
        return false;
    if (last.year() < today.year())
        return true;
    return m_monthlyReset && m_format.contains(QLatin1String("#M"), Qt::CaseInsensitive);
}

std::optional<Numeration> Numeration::holdInTransaction(fb::Attachment &db, fb::Transaction &tx,
                                                        const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    QString columns;
    for (int i = 0; i < CounterCount; ++i)
        columns += QStringLiteral(", ") + counterColumn(i);
    fb::Statement select(db, tx,
                         QStringLiteral("SELECT FORMAT, NOWY_MIESIAC, WSP_UNIJNE_PODST, ")
                             + QString::fromLatin1(LastNumberDateColumn) + columns
                             + QStringLiteral(" FROM NUMERACJE WHERE ID_NUMERACJI = ? WITH LOCK"));
    select.bind(0, id);
    auto cursor = select.openCursor();
    if (!cursor->fetch())
        return std::nullopt;
    Numeration scheme(id, cursor->value(0).toString().trimmed(), id);
    if (scheme.m_format.isEmpty())
        scheme.m_format = QString::fromLatin1(DefaultFormat);
    scheme.m_monthlyReset = cursor->value(1).toInt() > 0;
    scheme.m_commonEu = cursor->value(2).toInt() > 0;
    const QVariant last = cursor->value(3);
    scheme.m_lastNumberDate = last.isNull() ? QDate() : last.toDate();
    for (int i = 0; i < CounterCount; ++i)
        scheme.m_counters[size_t(i)] = std::max(1, cursor->value(4 + i).toInt());
    cursor->close();
    return scheme;
}

bool Numeration::restartIfNewPeriod(fb::Attachment &db, fb::Transaction &tx,
                                    const QDate &dayNotKnown)
{
    const QDate last = m_lastNumberDate.isValid() ? m_lastNumberDate : dayNotKnown;
    if (!restartsBetween(last, currentDate()))
        return false;
    QStringList assignments;
    for (const QString &column : numerationCounterColumns())
        assignments << column + QStringLiteral(" = 1");
    fb::Statement update(db, tx,
                         QStringLiteral("UPDATE NUMERACJE SET ")
                             + assignments.join(QStringLiteral(", "))
                             + QStringLiteral(" WHERE ID_NUMERACJI = ?"));
    update.bind(0, m_id);
    update.execute();
    m_counters.fill(1);
    getLogging()->debug(QStringLiteral("Numeration::restartIfNewPeriod %1 last numbered on %2, "
                                       "its counters start again")
                            .arg(m_id, last.toString(Qt::ISODate)));
    recordNumberGiven(db, tx);
    return true;
}

void Numeration::recordNumberGiven(fb::Attachment &db, fb::Transaction &tx) const
{
    fb::Statement update(db, tx,
                         QStringLiteral("UPDATE NUMERACJE SET ")
                             + QString::fromLatin1(LastNumberDateColumn)
                             + QStringLiteral(" = ? WHERE ID_NUMERACJI = ?"));
    update.bind(0, currentDate());
    update.bind(1, m_id);
    update.execute();
}

QString Numeration::numberInTransaction(fb::Attachment &db, fb::Transaction &tx,
                                        const DocumentTypes &kind, const QDate &issueDate,
                                        const QString &customerIdent,
                                        const QString &issuerIdent) const
{
    if (kind.type == 16)
        return formatNumber(kind, issueDate, customerIdent);
    const QDate from = periodStart(issueDate);
    const PairReader reader = [&](const QString &sql, const QVariantMap &params, const QString &,
                                  const QString &) {
        QList<QPair<QString, QDate>> rows;
        const fb::NamedSql named = fb::NamedSql::parse(sql);
        fb::Statement select(db, tx, named.sql);
        for (int i = 0; i < named.names.size(); ++i) {
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                if (named.names.at(i).compare(it.key(), Qt::CaseInsensitive) == 0)
                    select.bind(i, it.value());
        }
        auto cursor = select.openCursor();
        while (cursor->fetch()) {
            const QVariant day = cursor->value(1);
            rows.push_back(
                {cursor->value(0).toString().trimmed(),
                 day.typeId() == QMetaType::QDateTime ? day.toDateTime().date() : day.toDate()});
        }
        return rows;
    };
    const PeriodReading period
        = readPeriod(kind, from, nextPeriodStart(from), customerIdent, issuerIdent, reader);
    // The months read from their documents are kept, under the scheme's row this save holds:
    // the next proposal and save of the period read them instead.
    if (!m_id.isEmpty() && !period.read.isEmpty()) {
        fb::Statement keep(db, tx,
                           QStringLiteral("UPDATE OR INSERT INTO ")
                               + QString::fromLatin1(NumberingPeriods::Table)
                               + QStringLiteral(" (ID_NUMERACJI, LICZNIK, MIESIAC, NAJWYZSZY) "
                                                "VALUES (?, ?, ?, ?) MATCHING (ID_NUMERACJI, "
                                                "LICZNIK, MIESIAC)"));
        const QString sequence = sequenceKey(kind);
        for (const auto &[month, highest] : period.read) {
            keep.bind(0, m_id).bind(1, sequence).bind(2, month).bind(3, highest);
            keep.execute();
        }
    }
    // The number is not checked against the stored ones here: the save's own check does it,
    // and passes over a number found stored.
    return numberWithCounter(kind, issueDate, customerIdent,
                             nextCounter(kind, from, period.highest));
}
