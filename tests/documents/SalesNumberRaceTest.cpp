#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"

#include <DataAccess.h>
#include <Numeration.h>
#include <WorkstationRace.h>

#include <QSet>

#include <gtest/gtest.h>

#include <iostream>

// Two workstations save, at the same moment, sales documents of different issuers, schemes and
// kinds under one number: a foreign-language invoice or a correction of issuer V1 on one, a
// domestic invoice of issuer V2 or V3 on the other. V2's scheme writes its numbers as V1's
// foreign-language invoices are numbered ("…/Z"), V3's as V1's corrections ("…/KOR"), so the
// proposals of the two schemes meet as well. Whoever comes second is told exactly what a save
// one after the other is told: a typed number is refused naming the document that carries it, a
// proposal goes on to a free number. No number is ever stored twice.

namespace {

using DocumentPtr = std::unique_ptr<IMainDocument, ReleaseDeleter>;
using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;

constexpr int Rounds = 16;
constexpr int RoundMs = 700;

// What V1's side saves in a round, and the issuer of the other side's domestic invoice.
struct Mode
{
    const char *name;
    bool correction; // V1 saves a correction; a foreign-language invoice otherwise
    bool proposed;   // both sides take their scheme's proposal; both type one number otherwise
    const char *otherIssuer;
};

const Mode Modes[] = {
    {"typed foreign-language invoice", false, false, "V2"},
    {"proposed foreign-language invoice", false, true, "V2"},
    {"typed correction", true, false, "V3"},
    {"proposed correction", true, true, "V3"},
};

const Mode &modeOf(int round)
{
    return Modes[round % std::size(Modes)];
}

QString typedNumber(int round)
{
    return QStringLiteral("R%1/03/2026").arg(round + 1);
}

// The invoice of V1 a correction round corrects, stored before the race.
QString correctedInvoice(int round)
{
    return QStringLiteral("F%1/03/2026").arg(round + 1);
}

QString refusedText()
{
    return QStringLiteral("Dwie faktury sprzedaży nie mogą mieć tego samego numeru. Dokument nie "
                          "został zapisany; zmień jego numer. Ten numer ma już zapisana faktura: ");
}

class SalesNumberStation : public DocumentsDbTest
{
protected:
    // The scheme's proposal for the kind as the issue tab shows it, read afresh.
    static QString proposal(const QString &scheme, const DocumentTypes &kind, const QString &issuer)
    {
        DataAccessI::reopenTable(18);
        Numeration numeration;
        if (!numeration.load(scheme))
            return QString();
        return numeration.numberForDate(kind, QDate(2026, 3, 15), QStringLiteral("K1"), issuer);
    }

    // "SAVED <number stored> <number the save started from>", or "REFUSED" and what the user
    // was told.
    void report(int round, bool saved, const QString &number, const QString &from)
    {
        station.report(round, saved ? QString(QStringLiteral("SAVED ") + number + u' ' + from)
                                    : QString(QStringLiteral("REFUSED ")
                                              + messages.texts().join(u' ').replace(u'\n', u' ')));
    }

    race::Workstation station;
};

// V1's side: each round a foreign-language invoice or a correction of the round's invoice.
TEST_F(SalesNumberStation, DISABLED_SavesV1sForeignInvoiceOrCorrection)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    for (int round = 0; round < Rounds; ++round) {
        const Mode &mode = modeOf(round);
        station.waitForTick(round, -station.roundMs() / 3);
        DocumentPtr document;
        InvoicePtr corrected;
        QString number = typedNumber(round);
        if (mode.correction) {
            corrected.reset(makeInvoice(QString(), 0, {}));
            ASSERT_TRUE(corrected->load(correctedInvoice(round), false));
            DocumentTypes kind(0);
            kind.correctionKind = 1;
            if (mode.proposed)
                number = proposal(QStringLiteral("standard"), kind, QStringLiteral("V1"));
            document.reset(
                makeCorrection(number, corrected.get(), 1, {{"", "Usługa", 1, 90, "23"}}));
        } else {
            if (mode.proposed)
                number
                    = proposal(QStringLiteral("standard"), DocumentTypes(31), QStringLiteral("V1"));
            DocumentItems *items = makeItems(31, {{"", "Service", 1, 100, "23"}});
            DocumentHeader header(false);
            header.setIssueDate(QDate(2026, 3, 15));
            document.reset(new TestForeign(false, number, items, QStringLiteral("V1"),
                                           QStringLiteral("K1"), Signature(), header, 1));
            items->release();
        }
        document->setNumberedByScheme(mode.proposed);
        station.waitForTick(round, race::Workstation::shift(round));
        messages.clear();
        const bool saved = document->save(false);
        report(round, saved, document->getNumber(), number);
    }
}

// The other side: each round a domestic invoice of V2 or V3.
TEST_F(SalesNumberStation, DISABLED_SavesADomesticInvoiceOfAnotherIssuer)
{
    if (!joinRace(station))
        GTEST_SKIP() << "started by a race only";
    for (int round = 0; round < Rounds; ++round) {
        const Mode &mode = modeOf(round);
        const QString issuer = QString::fromLatin1(mode.otherIssuer);
        station.waitForTick(round, -station.roundMs() / 3);
        const QString number
            = mode.proposed ? proposal(issuer, DocumentTypes(0), issuer) : typedNumber(round);
        InvoicePtr invoice(makeInvoice(number, 0, {{"", "Usługa", 1, 100, "23"}}));
        invoice->setVendorIdent(issuer);
        invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
        invoice->setNumberedByScheme(mode.proposed);
        station.waitForTick(round);
        messages.clear();
        const bool saved = invoice->save(false);
        report(round, saved, invoice->getNumber(), number);
    }
}

class SalesNumberRace : public DocumentsDbTest
{
protected:
    QString read(const QString &sql) { return readOnServer(workstations.login(), sql); }

    race::Race workstations{Rounds, RoundMs};
};

TEST_F(SalesNumberRace, NoNumberIsStoredTwiceAndTheSecondIsToldAsOneAfterTheOther)
{
    // V2 and V3 with schemes of their own, whose domestic numbers look like V1's
    // foreign-language invoices and corrections.
    for (const auto &[scheme, format] :
         {std::pair{"V2", "#N/#MM/#YYYY/Z"}, std::pair{"V3", "#N/#MM/#YYYY/KOR"}}) {
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT, "
                                      "AKTUALNY_NUMER, NRFAKTURYPR, NRFAKTURYKOR, NRFAKTURYEXPO, "
                                      "NRFAKTURYWEW, NRFAKTURYZAL, NRNOTYKOR, NR_NK, NR_RRFUN, "
                                      "NR_KP, NR_ZAK, NR_PKPIR, NRZLECENIA, NR_ZBIORCZEJ, "
                                      "NRPARAGONU, NOWY_MIESIAC, NR_ZAGRANICZNA, NR_UNIJNA, "
                                      "WSP_UNIJNE_PODST, NR_KORYGUJACE_RR) SELECT '%1', '%2', 1, "
                                      "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1 "
                                      "FROM RDB$DATABASE")
                           .arg(QLatin1String(scheme), QLatin1String(format))),
                  QString());
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, NIP, "
                                      "WIDOCZNY) VALUES ('%1', '%1', 'Warsztat %1', "
                                      "'1234563218', 1)")
                           .arg(QLatin1String(scheme))),
                  QString());
    }
    int stored = 0;
    for (int round = 0; round < Rounds; ++round) {
        if (!modeOf(round).correction)
            continue;
        InvoicePtr invoice(makeInvoice(correctedInvoice(round), 0, {{"", "Usługa", 1, 100, "23"}}));
        invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
        ASSERT_TRUE(invoice->save(false)) << messages.texts().join(u'\n').toStdString();
        ++stored;
    }
    moveToServer(workstations);
    if (HasFatalFailure())
        return;
    race::Race::Outcomes outcomes;
    workstations.run(
        QStringLiteral("SalesNumberStation.DISABLED_SavesV1sForeignInvoiceOrCorrection"),
        QStringLiteral("SalesNumberStation.DISABLED_SavesADomesticInvoiceOfAnotherIssuer"),
        outcomes);
    if (HasFatalFailure())
        return;

    QStringList saved;
    bool proposalsMet = false;
    for (int round = 0; round < Rounds; ++round) {
        const Mode &mode = modeOf(round);
        SCOPED_TRACE(std::to_string(round) + " " + mode.name);
        const QStringList lines{outcomes[QStringLiteral("A")].value(round),
                                outcomes[QStringLiteral("B")].value(round)};
        std::cout << "round " << round << " (" << mode.name
                  << "): " << lines.join(QStringLiteral(" / ")).toStdString() << std::endl;
        // What a document of each side is named by in a refusal of the other.
        const QString kinds[] = {mode.correction ? QStringLiteral("faktura korygująca")
                                                 : QStringLiteral("faktura zagraniczna"),
                                 QStringLiteral("faktura")};
        QStringList from;
        for (int side = 0; side < 2; ++side) {
            const QStringList parts = lines[side].split(u' ');
            if (parts.value(0) == QLatin1String("SAVED")) {
                ASSERT_EQ(parts.size(), 3) << lines[side].toStdString();
                saved << parts[1];
                from << parts[2];
                continue;
            }
            // Told as a save after the other's is told: the number and the kind of the
            // document that carries it.
            const QString winner = lines[1 - side].section(u' ', 1, 1);
            EXPECT_EQ(lines[side], QStringLiteral("REFUSED ") + refusedText() + winner
                                       + QStringLiteral(" (") + kinds[1 - side] + u')');
        }
        if (mode.proposed) {
            EXPECT_EQ(from.size(), 2) << "a proposal goes on to a free number";
            if (from.size() == 2 && from[0] == from[1])
                proposalsMet = true;
        } else {
            ASSERT_EQ(from.size(), 1) << "one typed number, one document";
            EXPECT_EQ(saved.last(), typedNumber(round));
        }
    }
    EXPECT_TRUE(proposalsMet) << "the two schemes never proposed one number at once";

    // Every document told saved is stored, each under a number of its own across the tables.
    const QString allNumbers = QStringLiteral(
        "SELECT NR_FAKTURY AS NR FROM FAKTURY UNION ALL SELECT NR_FAKTURY FROM FAKTURY_ZAGR "
        "UNION ALL SELECT NR_F_KORYG FROM FAKTURY_KORYG");
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM (") + allNumbers + u')'),
              QString::number(stored + saved.size()));
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM (SELECT NR FROM (") + allNumbers
                   + QStringLiteral(") GROUP BY NR HAVING COUNT(*) > 1)")),
              QStringLiteral("0"));
    EXPECT_EQ(QSet<QString>(saved.begin(), saved.end()).size(), saved.size())
        << saved.join(u',').toStdString();
}

} // namespace
