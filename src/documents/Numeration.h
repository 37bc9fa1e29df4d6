#pragma once

#include "DocumentTypes.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>

class DataAccessI;
class TavComboBox;
namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// The tables of sales documents with a number of their own: no two of their documents carry
// the same number, whichever issuer issued them (the number identifies the invoice to the
// customer, the tax office and KSeF, and vouchers and corrections name an invoice by it). A
// correction is a sales document of its own number as well: under the number of the invoice it
// corrects, the register would hold two rows of one number.
struct SalesNumberTable
{
    static constexpr int RowsOwnKind = -1;
    static constexpr int CorrectionKind = -2;
    const char *table;
    const char *numberColumn;
    int kind; // the kind named in a refusal, or one of the two above
};
inline constexpr SalesNumberTable SalesNumberTables[] = {
    {"FAKTURY", "NR_FAKTURY", SalesNumberTable::RowsOwnKind},
    {"FAKTURY_EXPO", "NR_FAKTURY", 12},
    {"FAKTURY_ZAGR", "NR_FAKTURY", 31},
    {"FAKTURY_ZAL", "NR_FAKTURY", 6},
    {"INVOICE_ADVANCE", "NR_FAKTURY", 34},
    {"FAKTURY_KORYG", "NR_F_KORYG", SalesNumberTable::CorrectionKind},
};

// A numbering scheme: one row of NUMERACJE with a number pattern (FORMAT) and one counter per
// document kind, the value the next document of that kind will carry.
class Numeration
{
public:
    static constexpr int CounterCount = 17;
    // Counter positions, in the order of the columns.
    enum Counter {
        AktualnyNumer,
        NrFakturyPr,
        NrZak,
        NrFakturyKor,
        NrZlecenia,
        NrParagonu,
        NrFakturyExpo,
        NrFakturyWew,
        NrFakturyZal,
        NrRrFun,
        NrNotyKor,
        NrNk,
        NrKp,
        NrPkpir,
        NrZagraniczna,
        NrUnijna,
        NrKorygujaceRr
    };

    Numeration();
    Numeration(const QString &id, const QString &format, const QString &storedId);
    Numeration(const QString &id, const QString &format, const QString &storedId,
               const std::array<int, CounterCount> &counters, bool monthlyReset,
               bool commonEuNumbering);

    void clear();

    QString getId() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    QString getFormat() const { return m_format; }
    void setFormat(const QString &format) { m_format = format; }
    QString getStoredId() const { return m_storedId; }
    int getCounter(int counter) const { return m_counters.at(size_t(counter)); }
    void setCounter(int counter, int value) { m_counters.at(size_t(counter)) = value; }
    bool getMonthlyReset() const { return m_monthlyReset; }
    void setMonthlyReset(bool on) { m_monthlyReset = on; }
    bool getCommonEuNumbering() const { return m_commonEu; }
    void setCommonEuNumbering(bool on) { m_commonEu = on; }
    // The column of a counter ("AKTUALNY_NUMER" ...).
    static QString counterColumn(int counter);

    // Storage through the data module's NUMERACJE table (messages as the numbering dialogs
    // expect them).
    bool locate(const QString &id, bool showMessage);
    bool load(const QString &id);
    bool save();
    bool insert();
    bool update();
    void post(DataAccessI &cursor);
    // Deletes the scheme after question 6, unless a visible issuer other than the one named
    // uses it (message 80). True when the row was deleted and committed.
    static bool removeScheme(const QString &id, const QString &issuerIdent);
    // False when a visible issuer other than the one named uses the scheme; hidden history
    // rows of issuers do not count.
    static bool isUnusedByOthers(const QString &id, const QString &issuerIdent);

    // The counter that serves a kind.
    int counterOfKind(const DocumentTypes &kind) const;
    // The number a document of the kind dated on the date gets from the kind's current
    // counter, cut to the 25 characters of the number columns.
    QString formatNumber(const DocumentTypes &kind, const QDate &date,
                         const QString &customerIdent) const;
    // The same number before the cut: longer than 25 characters when the cut loses part of it.
    QString formatNumberUncut(const DocumentTypes &kind, const QDate &date,
                              const QString &customerIdent) const;
    // The number the save gives a document of the kind dated on the date: one above the
    // highest number of the kind stored in the date's period, and no lower than the scheme's
    // counter when the scheme counts in that period (see nextCounter).
    QString numberForDate(const DocumentTypes &kind, const QDate &issueDate,
                          const QString &customerIdent, const QString &issuerIdent) const;
    // The SELECT (with its bound values: the issuers and the period's first and next first
    // day) that lists the stored numbers of the kind dated from `from` to before `to`, with
    // their dates, of the issuers given: those numbered by this scheme and the one asking
    // (cash-in vouchers: every issuer's, their numbers being the key of one table).
    QString periodNumbersSql(const DocumentTypes &kind, const QDate &from, const QDate &to,
                             const QStringList &issuers, QVariantMap &params) const;
    // The table holding documents of the kind, its number column and its date column.
    struct NumberStore
    {
        QString table;
        QString numberColumn;
        QString dateColumn;
    };
    static NumberStore numberStoreOf(const DocumentTypes &kind);
    // The SELECTs (each with the parameter :NR) that find a stored document carrying a
    // number a document of the kind may not take: its own table's, and for a sales document
    // every sales table's, since sales documents of all kinds share one set of numbers. The
    // save's check of a new number looks in the same tables.
    static QStringList storedNumberSelects(const DocumentTypes &kind);
    // The name under which the highest counters of the kind's sequence are kept for each
    // month: the scheme's counter in the kind's table.
    QString sequenceKey(const DocumentTypes &kind) const;
    // The first day of the period a document dated on the date is numbered in: its month when
    // the scheme starts again every month (monthly reset and a month in the format), else its
    // year.
    QDate periodStart(const QDate &date) const;
    // The first day of the period after the one that starts at `from`.
    QDate nextPeriodStart(const QDate &from) const;
    // The first day of the period the counters count in: that of the day the scheme last gave
    // a number, today's when that day is not known.
    QDate countingPeriodStart() const;
    // The counter a stored number of the kind dated on the date carries: the run of digits
    // that formats back into the number; -1 when the number is not one of this format.
    int counterOf(const DocumentTypes &kind, const QString &number, const QDate &date,
                  const QString &customerIdent) const;
    // The next number of the kind the scheme gives in the period that starts at `from`, after
    // the highest counter stored there: its counter when it counts in that period (the period
    // of the day it last gave a number, today's when that day is not known), else 1.
    qint64 nextCounter(const DocumentTypes &kind, const QDate &from, int highestStored) const;
    // Texts as wide as this scheme's numbers of the kinds get in the year: the kind's number,
    // ending included, dated in each month (a day of two digits), at the kind's counter or
    // at SampleCounter when that is lower; a goods-issue note's number ends with the customer
    // identifier given. Each is cut to the 25 characters of the number columns.
    QStringList widestNumbers(const QList<DocumentTypes> &kinds, int year,
                              const QString &customerIdent) const;
    // Every stored scheme (the default scheme when none is stored or they cannot be read).
    static QList<Numeration> storedSchemes();
    // widestNumbers of each of the schemes.
    static QStringList widestNumbersOf(const QList<Numeration> &schemes,
                                       const QList<DocumentTypes> &kinds, int year,
                                       const QString &customerIdent);
    // The lowest counter the samples are made with: three digits hold a month's documents
    // of a workshop; a scheme counting beyond it is measured at its own counter.
    static constexpr int SampleCounter = 999;
    // The counter read back out of a stored number at the position of "#N" in the format.
    static int parseCounter(const QString &number, const QString &format);
    // Why numbers of the format cannot be numbered on: their counter cannot be read back out
    // of a number (no counter, two counters, or a number the column's width cuts), so the
    // next number could not follow the stored ones. Empty for a format that numbers on.
    static QString unreadableCounterText(const QString &format);
    bool isCurrentPeriod(const QDate &date) const;

    // Adds 1 to the kind's counter in the stored row (goods-issue notes are not counted).
    void countIssuedDocument(const DocumentTypes &kind);
    void countIssuedIfCurrentPeriod(const DocumentTypes &kind, const QDate &issueDate);
    // Steps counters back after deletions, for every stored scheme.
    static void rewindCounters(const QList<DocumentTypes> &kinds);
    // The same inside the deleting transaction, so that the numbers it has just freed count
    // as unused and a failure later in it takes the rewind back too: every scheme's counter
    // of each kind steps back while the number below it is not used by a stored document of
    // this year. Only a counter that steps back is written, and only while it still holds
    // what was read: a scheme whose counters stay as they are is neither written nor locked,
    // so a save numbering by it elsewhere does not hold the deletion up. A written scheme row
    // stays locked until the transaction ends. Throws fb::Error.
    static void rewindCounters(fb::Attachment &db, fb::Transaction &tx,
                               const QList<DocumentTypes> &kinds);
    // The first number after `taken` (a number of the kind on the date) that isStored denies;
    // empty when `taken` carries no counter of the format or no free number was found.
    QString nextFreeNumber(const DocumentTypes &kind, const QDate &issueDate,
                           const QString &customerIdent, const QString &taken,
                           const std::function<bool(const QString &)> &isStored) const;
    // Moves the held scheme past the counter `given` of a new document of the kind dated on
    // the date: in the period the scheme counts in, the kind's counter to the one after it
    // (never back); in a later period, every counter starts again (the kind's after it) and
    // the day of the last number moves into that period. A document of an earlier period, on
    // whatever workstation's clock, leaves the scheme as it is. Inside the save's transaction
    // with the row held. Throws fb::Error. True when the row was written.
    bool countGivenInTransaction(fb::Attachment &db, fb::Transaction &tx, const DocumentTypes &kind,
                                 const QDate &issueDate, qint64 given);

    // The day the scheme last gave a number or had its counters set; invalid when not known.
    QDate getLastNumberDate() const { return m_lastNumberDate; }
    void setLastNumberDate(const QDate &date) { m_lastNumberDate = date; }
    // Whether counters that last counted on `last` start again at 1 by `today`: at a new year
    // every scheme, at a new month a scheme with monthly reset whose format holds the month
    // token (as the start's restart does). A day not known starts nothing again.
    bool restartsBetween(const QDate &last, const QDate &today) const;

    // The scheme's row read inside a save's transaction and held until the transaction ends,
    // so new documents of one scheme are numbered one at a time; nothing when the scheme is
    // not stored. Throws fb::Error.
    static std::optional<Numeration> holdInTransaction(fb::Attachment &db, fb::Transaction &tx,
                                                       const QString &id);
    // Starts every counter again at 1 when the scheme last gave a number in an earlier period
    // than today's, and records today (the start's restart, under the scheme's lock). A save
    // numbers by its document's period instead (countGivenInTransaction), so a restart on a
    // wrong clock changes no number a save gives. A scheme whose day is not known is judged
    // by dayNotKnown; an invalid one restarts nothing. True when the counters started again.
    // Throws fb::Error.
    bool restartIfNewPeriod(fb::Attachment &db, fb::Transaction &tx,
                            const QDate &dayNotKnown = QDate());
    // Records today as the day of the scheme's last number. Throws fb::Error.
    void recordNumberGiven(fb::Attachment &db, fb::Transaction &tx) const;
    // The number a document of the kind gets from the scheme now, as numberForDate tells it,
    // read through the save's transaction, which holds the scheme's row: the months of the
    // period whose highest counters were not kept yet are read from their documents and kept
    // now. Throws fb::Error.
    QString numberInTransaction(fb::Attachment &db, fb::Transaction &tx, const DocumentTypes &kind,
                                const QDate &issueDate, const QString &customerIdent,
                                const QString &issuerIdent) const;

private:
    // Whether the scheme starts again every month (else every year).
    bool restartsMonthly() const;
    // Runs a SELECT of two columns (by the names given) with named parameters and gives its
    // rows as a text and a day.
    using PairReader = std::function<QList<QPair<QString, QDate>>(
        const QString &sql, const QVariantMap &params, const QString &text, const QString &day)>;
    // The highest counter of the kind's sequence in the period from `from` to before `to`:
    // the months kept in the table of periods, and the months not kept yet read from their
    // documents (those months and their highest counters in `read`).
    struct PeriodReading
    {
        int highest = 0;
        QList<QPair<QDate, int>> read;
    };
    // Keeps the months of the period of a document of the kind dated on the date that are not
    // kept yet, read from their documents under the scheme's row, in a transaction of its own
    // that waits for no save. Failures are logged and passed over.
    void keepPeriod(const DocumentTypes &kind, const QDate &issueDate,
                    const QString &customerIdent, const QString &issuerIdent) const;
    PeriodReading readPeriod(const DocumentTypes &kind, const QDate &from, const QDate &to,
                             const QString &customerIdent, const QString &issuerIdent,
                             const PairReader &reader) const;
    // The number of the kind on the date after the period's highest counter, passed on while
    // isStored says another document carries it.
    QString nextNumberAfter(const DocumentTypes &kind, const QDate &issueDate,
                            const QString &customerIdent, int highestStored,
                            const std::function<bool(const QString &)> &isStored) const;
    // The number of the kind on the date under the counter.
    QString numberWithCounter(const DocumentTypes &kind, const QDate &date,
                              const QString &customerIdent, qint64 counter) const;

    QString m_id;
    QString m_format;
    QString m_storedId;
    std::array<int, CounterCount> m_counters;
    bool m_monthlyReset = true;
    bool m_commonEu = false;
    QDate m_lastNumberDate;
};

// Fills a combo with the scheme ids and selects its former text again; when that is gone,
// "standard" when that scheme exists, else the first id.
void fillNumerationCombo(TavComboBox *combo);
// True when a stored document of the kind carries the number in the current year; EU invoices
// are told apart from the others unless the scheme numbers them together.
bool isNumberUsed(const DocumentTypes &kind, const QString &number, bool commonEu = false);
// The same question inside a running transaction; throws fb::Error.
bool isNumberUsed(fb::Attachment &db, fb::Transaction &tx, const DocumentTypes &kind,
                  const QString &number, bool commonEu);
// Restarts, at a start, the counters of every scheme that last gave a number in an earlier
// period, by the same rule as a save (restartIfNewPeriod); a scheme whose day is not known is
// judged by the date of the previous run. A scheme a save on another workstation holds is
// left to that save.
void resetCountersOnNewPeriod(const QDate &previousRun);
