#include "ReportViews.h"

#include "CorrectionChain.h"
#include "ViewBuilders.h"

// The views read by the JPK_FA writer and the FA(3) e-invoice writer.

namespace {

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

QStringList jpkDocumentRow()
{
    return QStringList{QStringLiteral("DATA_WYST"),
                       QStringLiteral("DATA_SPRZEDAZY"),
                       QStringLiteral("NR_FAKTURY"),
                       QStringLiteral("ID_SPRZEDAWCY"),
                       QStringLiteral("ID_KONTRAHENTA"),
                       QStringLiteral("KWOTA_NETTO_STAWKA_23"),
                       QStringLiteral("KWOTA_VAT_STAWKA_23"),
                       QStringLiteral("KWOTA_NETTO_STAWKA_8"),
                       QStringLiteral("KWOTA_VAT_STAWKA_8"),
                       QStringLiteral("KWOTA_NETTO_STAWKA_5"),
                       QStringLiteral("KWOTA_VAT_STAWKA_5"),
                       QStringLiteral("KWOTA_NETTO_ZWOLNIENIE"),
                       QStringLiteral("KWOTA_NETTO_NIEDOTYCZY"),
                       QStringLiteral("KWOTA_NETTO_STAWKA_0"),
                       QStringLiteral("KWOTA_BRUTTO"),
                       QStringLiteral("WALUTA"),
                       QStringLiteral("KWOTA_VAT_STAWKA_23_C"),
                       QStringLiteral("KWOTA_VAT_STAWKA_8_C"),
                       QStringLiteral("KWOTA_VAT_STAWKA_5_C")};
}

QStringList positionRow()
{
    return QStringList{
        QStringLiteral("NR_FAKTURY"), QStringLiteral("LP"),         QStringLiteral("NAZWA_TOWARU"),
        QStringLiteral("MIARA"),      QStringLiteral("ILOSC"),      QStringLiteral("NET_UNIT"),
        QStringLiteral("NET"),        QStringLiteral("STAWKA_VAT"), QStringLiteral("GROSS_UNIT"),
        QStringLiteral("GROSS"),      QStringLiteral("TYP")};
}

// Columns 1 to 19 of the JPK and e-invoice document rows: the register row REJ in the
// document currency and the VAT of 23, 8 and 5 per cent in PLN from its twin REJ_C.
void addRegisterAndPlnVat(QStringList &l)
{
    ViewSql::addJpkRegisterColumns(l);
    l << QStringLiteral(" REJ_C.KWOTA_VAT_STAWKA_23,")
      << QStringLiteral(" REJ_C.KWOTA_VAT_STAWKA_8,")
      << QStringLiteral(" REJ_C.KWOTA_VAT_STAWKA_5,");
}

// The same columns for a sales invoice of FAKTURY FKT with its number keyed: the PLN VAT
// per rate is the row's own VAT at the header's rate, cast as the PLN register casts it,
// which is the value the PLN register row holds, without reading that row a second time.
void addRegisterAndOwnPlnVat(QStringList &l)
{
    ViewSql::addJpkRegisterColumns(l);
    for (const char *column : {"KWOTA_VAT_STAWKA_23", "KWOTA_VAT_STAWKA_8", "KWOTA_VAT_STAWKA_5"})
        l << convertedAmount(QStringLiteral("REJ.") + QString::fromLatin1(column), true)
                 + QStringLiteral(",");
}

// "CREATE VIEW" lines end with the column list; these give the alias and column list of a
// derived table read under the same names.
QString derivedColumns(const QString &alias, const QStringList &columns)
{
    return QStringLiteral(" ) ") + alias + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
           + QStringLiteral(")");
}

// A line of quantity 0 has no unit price: the division gives NULL instead of failing every
// read of the view.
const QString kGrossPerUnit = QStringLiteral("WP.BRUTTO / NULLIF(WP.ILOSC, 0)");
const QString kNetUnitToGross = QStringLiteral("WP.NETTO_JEDN/100 * (100 + ")
                                + rateNumber(QStringLiteral("WP.VAT")) + QStringLiteral(")");

// The columns of V_E_INVOICES and of its reading procedure, in order.
QStringList eInvoiceColumns()
{
    QStringList columns = jpkDocumentRow();
    for (const char *column : {"ID_ODBIORCY",
                               "TYP",
                               "DATA_SP",
                               "SPLIT_PAYMENT",
                               "RODZAJ_FAKTURY",
                               "TYP_ZWOLNIENIA",
                               "PODSTAWA_ZWOLNIENIA",
                               "PRZYCZYNA_KOREKTY",
                               "NR_KORYG",
                               "DATA_KORYG",
                               "KURS",
                               "MIEJSCE_WYST",
                               "KURS_DATA",
                               "KURSZ",
                               "UWAGI",
                               "DODATKOWYTEKST",
                               "ZAMOWIENIE",
                               "NR_KSEF_FA_KORYGOWANEJ",
                               "DATA_PL",
                               "TERMIN_PL",
                               "FORMA_PL",
                               "ZAPLACONA",
                               "WPLACONO",
                               "POZOSTALO",
                               "KURS2",
                               "KURSZ2",
                               "KURS_DATA2",
                               "SUB_TYPE_OF_CORRECTION",
                               "ID_KONTRAHENTA2"})
        columns << QString::fromLatin1(column);
    return columns;
}

// The columns of V_E_INVOICES_ITEMS and of its reading procedure, in order.
QStringList eInvoiceItemColumns()
{
    return positionRow()
           + QStringList{QStringLiteral("PKWIU"), QStringLiteral("GTU"),
                         QStringLiteral("PREVIOUS_STATE")};
}

// A selectable procedure that returns the rows of one document of an e-invoice view, each
// output typed as the view's column, in the order of orderBy (columns of the view, empty for
// the order the view gives them). The server compiles a procedure once and keeps it, where a
// statement over the view itself is compiled at every read, which costs far more than the
// read: the writer of one e-invoice then reads its document without that cost.
QString documentRowsProcedure(const QString &procedure, const QString &view,
                              const QStringList &columns, const QString &orderBy = QString())
{
    QStringList outputs;
    QStringList selected;
    QStringList targets;
    for (const QString &column : columns) {
        outputs << QStringLiteral("  ") + column + QStringLiteral(" TYPE OF COLUMN ") + view
                       + QLatin1Char('.') + column;
        selected << QStringLiteral("V.") + column;
        targets << QLatin1Char(':') + column;
    }
    QStringList l;
    l << QStringLiteral("CREATE OR ALTER PROCEDURE ") + procedure
             + QStringLiteral(" (NR TYPE OF COLUMN ") + view + QStringLiteral(".NR_FAKTURY)");
    l << QStringLiteral("RETURNS (");
    l << outputs.join(QStringLiteral(",\n")) + QStringLiteral(")");
    l << QStringLiteral("AS");
    l << QStringLiteral("BEGIN");
    l << QStringLiteral("  FOR SELECT ") + selected.join(QStringLiteral(", "));
    l << QStringLiteral("  FROM ") + view + QStringLiteral(" V WHERE V.NR_FAKTURY = :NR");
    if (!orderBy.isEmpty())
        l << QStringLiteral("  ORDER BY ") + orderBy;
    l << QStringLiteral("  INTO ") + targets.join(QStringLiteral(", "));
    l << QStringLiteral("  DO SUSPEND;");
    l << QStringLiteral("END");
    return joined(l);
}

// The lines of the corrected document itself, taken back by its first correction (one whose
// chain has no earlier correction).
QString firstCorrectionLines(const QString &previous, const char *kind, const char *correctedTable,
                             const char *itemTable)
{
    return QStringLiteral(" FROM ") + QString::fromLatin1(itemTable) + QStringLiteral(" WP JOIN ")
           + QString::fromLatin1(correctedTable)
           + QStringLiteral(" F ON F.NR_FAKTURY = WP.NR_FAKTURY JOIN FAKTURY_KORYG FK ON "
                            "FK.NR_FAKTURY = F.NR_FAKTURY WHERE FK.RODZAJ_KOR = '")
           + QString::fromLatin1(kind) + QStringLiteral("' AND ") + previous
           + QStringLiteral(" IS NULL");
}

// A correction's own lines: the state after it.
QString ownCorrectionLines(const char *kind, const char *correctedTable)
{
    return QStringLiteral(" FROM WYST_POZYCJE_KORYG WP JOIN FAKTURY_KORYG FK ON FK.NR_F_KORYG = "
                          "WP.NR_F_KORYG LEFT JOIN ")
           + QString::fromLatin1(correctedTable)
           + QStringLiteral(" F ON FK.NR_FAKTURY = F.NR_FAKTURY WHERE FK.RODZAJ_KOR = '")
           + QString::fromLatin1(kind) + QLatin1Char('\'');
}

// The FROM clause of the lines of the state before a sales invoice's correction FK that is not
// its first: the lines of the previous correction PK (previous names it for FK), with the
// corrected invoice F for its type.
QString previousCorrectionLines(const QString &previous, const char *kind = "F",
                                const char *correctedTable = "FAKTURY")
{
    return QStringLiteral(" FROM WYST_POZYCJE_KORYG WP JOIN FAKTURY_KORYG PK ON PK.NR_F_KORYG = "
                          "WP.NR_F_KORYG JOIN FAKTURY_KORYG FK ON FK.NR_FAKTURY = PK.NR_FAKTURY "
                          "AND FK.RODZAJ_KOR = '")
           + QString::fromLatin1(kind) + QStringLiteral("' AND PK.NR_F_KORYG = ") + previous
           + QStringLiteral(" LEFT JOIN ") + QString::fromLatin1(correctedTable)
           + QStringLiteral(" F ON FK.NR_FAKTURY = F.NR_FAKTURY");
}

} // namespace

namespace ViewSql {

void addJpkRegisterColumns(QStringList &lines)
{
    for (const char *column : {"DATA_WYST", "DATA_SPRZEDAZY", "NR_FAKTURY", "ID_SPRZEDAWCY",
                               "IDENT_KONTRAHENTA", "KWOTA_NETTO_STAWKA_23", "KWOTA_VAT_STAWKA_23",
                               "KWOTA_NETTO_STAWKA_8", "KWOTA_VAT_STAWKA_8", "KWOTA_NETTO_STAWKA_5",
                               "KWOTA_VAT_STAWKA_5", "KWOTA_NETTO_ZWOLNIENIE",
                               "KWOTA_NETTO_NIEDOTYCZY", "KWOTA_NETTO_STAWKA_0", "KWOTA_BRUTTO"}) {
        lines << QStringLiteral(" REJ.") + QString::fromLatin1(column) + QStringLiteral(",");
    }
    lines << QStringLiteral(" FKT.WALUTA,");
}

void addItemColumns(QStringList &lines)
{
    lines << QStringLiteral(" WP.LP,") << QStringLiteral(" WP.NAZWA,") << QStringLiteral(" WP.JM,")
          << QStringLiteral(" WP.ILOSC,");
}

QString createJpkFaView(ViewTexts texts)
{
    struct Branch
    {
        const char *typ, *split, *rodzaj, *typZw, *podstawaZw, *przyczyna, *nrKoryg, *dataKoryg,
            *ksefPattern, *rej, *rejC, *header, *join;
    };
    const char *plainJoin = " LEFT JOIN %1 FKT ON REJ.NR_FAKTURY = FKT.NR_FAKTURY";
    // An older RR invoice (type 5 or 9) is kept with the sales invoices, but the firm issues
    // it as the buyer from a farmer: neither it nor its correction is a sales invoice of the
    // file. Both register rows carry the invoice's kind, so they are left out as they are
    // read, without a search per row.
    const char *salesJoin = " LEFT JOIN %1 FKT ON REJ.NR_FAKTURY = FKT.NR_FAKTURY\n"
                            " WHERE REJ.RODZAJ IS DISTINCT FROM 5 AND REJ.RODZAJ IS DISTINCT FROM 9";
    // The final invoice of an advance chain (art. 106f ust. 3) is a "VAT" invoice, an advance
    // invoice "ZAL", as the schema's kinds say; the pattern mark tells both apart from sales.
    const char *kAdvanceKind = " CASE WHEN FKT.KONCOWA = 1 THEN 'VAT' ELSE 'ZAL' END,";
    const Branch branches[] = {
        {" FKT.ITYP,", " FKT.SPLIT_PAYMENT,", " 'VAT',", " FKT.TYP_ZWOLNIENIA,",
         " FKT.PODSTAWA_ZWOLNIENIA,", " '',", " '',", " '',", " NULL",
         "V_REJESTR_FAKTUR_VAT_SUMAN_JPK", "V_REJESTR_FAKTUR_VAT_SUMAN", "FAKTURY", salesJoin},
        {"12,", " '0',", " 'VAT',", " '',", " '',", " '',", " '',", " '',", " NULL",
         "V_REJESTR_FAKTUR_EXP_SUMA_JPK", "V_REJESTR_FAKTUR_EXP_SUMA", "FAKTURY_EXPO", plainJoin},
        {"254,", " '0',", " 'KOREKTA',", " FKT.TYP_ZWOLNIENIA,", " FKT.PODSTAWA_ZWOLNIENIA,",
         " FKT.PRZYCZ_KOR,", " FKT.NR_FAKTURY,", " FKT.DATA_WYST,", " NULL",
         "V_REJESTR_FKTR_KOR_SUMN_JPK", "V_REJESTR_FKTR_KOR_SUMN", "FAKTURY_KORYG",
         " LEFT JOIN %1 FKT ON REJ.NR_FAKTURY = FKT.NR_F_KORYG\n"
         " WHERE (FKT.RODZAJ_KOR = 'F' OR FKT.RODZAJ_KOR = 'ZAL' OR FKT.RODZAJ_KOR = 'ZAL_KSEF')"
         " AND REJ.RODZAJ IS DISTINCT FROM 5 AND REJ.RODZAJ IS DISTINCT FROM 9"},
        {" FKT.ITYP,", " FKT.SPLIT_PAYMENT,", kAdvanceKind, " FKT.TYP_ZWOLNIENIA,",
         " FKT.PODSTAWA_ZWOLNIENIA,", " '',", " '',", " '',", " 0", "V_REG_ADVANCE_FINAL_JPK",
         "V_REG_ADVANCE_FINAL", "INVOICE_ADVANCE", plainJoin},
        {" FKT.ITYP,", " FKT.SPLIT_PAYMENT,", kAdvanceKind, " FKT.TYP_ZWOLNIENIA,",
         " FKT.PODSTAWA_ZWOLNIENIA,", " '',", " '',", " '',", " 1", "V_REG_ADVANCE_KSEF",
         "V_REJESTR_FAKTUR_ZAL_SUMAN", "FAKTURY_ZAL", plainJoin},
        // A foreign-language invoice is a plain "VAT" invoice of the issuer's own.
        {"0,", " '0',", " 'VAT',", " '',", " '',", " '',", " '',", " '',", " NULL",
         "V_REJESTR_FAKTUR_ZAGR_SUMA_JPK", "V_REJESTR_FAKTUR_ZAGR_SUMA", "FAKTURY_ZAGR", plainJoin},
    };

    const QStringList columns = jpkDocumentRow()
                                + QStringList{QStringLiteral("TYP"),
                                              QStringLiteral("DATA_SP"),
                                              QStringLiteral("SPLIT_PAYMENT"),
                                              QStringLiteral("RODZAJ_FAKTURY"),
                                              QStringLiteral("TYP_ZWOLNIENIA"),
                                              QStringLiteral("PODSTAWA_ZWOLNIENIA"),
                                              QStringLiteral("PRZYCZYNA_KOREKTY"),
                                              QStringLiteral("NR_KORYG"),
                                              QStringLiteral("DATA_KORYG"),
                                              QStringLiteral("IS_KSEF_PATTERN")};
    QStringList l;
    l << createViewLine(QStringLiteral("V_JPK_FA"), columns);

    if (texts == ViewTexts::Keyed) {
        // One branch from " SELECT" to its last FROM or WHERE line; the sales branch takes
        // its PLN VAT from its own row.
        auto branch = [](const Branch &b, bool ownPlnVat) {
            QStringList lines{QStringLiteral(" SELECT")};
            if (ownPlnVat)
                addRegisterAndOwnPlnVat(lines);
            else
                addRegisterAndPlnVat(lines);
            for (const char *line :
                 {b.typ, " FKT.DATA_SP,", b.split, b.rodzaj, b.typZw, b.podstawaZw, b.przyczyna,
                  b.nrKoryg, b.dataKoryg, b.ksefPattern})
                lines << QString::fromLatin1(line);
            lines << QStringLiteral(" FROM ") + QString::fromLatin1(b.rej) + QStringLiteral(" REJ");
            if (!ownPlnVat) {
                lines << QStringLiteral(" LEFT JOIN ") + QString::fromLatin1(b.rejC)
                             + QStringLiteral(" REJ_C ON REJ.NR_FAKTURY = REJ_C.NR_FAKTURY");
            }
            lines << QString::fromLatin1(b.join).arg(QString::fromLatin1(b.header));
            return lines;
        };
        // With FAKTURY and FAKTURY_ZAL keyed by number, the sales rows and the FAKTURY_ZAL
        // rows hold no repeats, and neither can equal a row of another branch (the sales
        // rows have no pattern mark, only the FAKTURY_ZAL rows have one of 1): both join
        // without the removal of repeats. The other
        // branches keep it among themselves, and an export row equal to a sales row is
        // left out, as the union would.
        const QStringList sales = branch(branches[0], true);
        l << QStringLiteral(" AS");
        l << sales;
        l << QStringLiteral(" UNION ALL");
        l << branch(branches[4], false);
        l << QStringLiteral(" UNION ALL");
        l << QStringLiteral(" SELECT * FROM (");
        for (int i : {1, 2, 3, 5}) {
            if (i != 1)
                l << QStringLiteral(" UNION");
            l << branch(branches[i], false);
        }
        l << derivedColumns(QStringLiteral("R"), columns);
        l << notAmongRowsOf(QStringLiteral("(") + sales.join(QLatin1Char('\n'))
                                + derivedColumns(QStringLiteral("S"), columns),
                            columns,
                            {QStringLiteral("SPLIT_PAYMENT"), QStringLiteral("TYP_ZWOLNIENIA")});
        return joined(l);
    }

    bool first = true;
    for (const Branch &b : branches) {
        if (!first)
            l << QStringLiteral(" UNION") << QStringLiteral(" SELECT");
        else
            l << QStringLiteral(" AS SELECT");
        first = false;
        addRegisterAndPlnVat(l);
        for (const char *line : {b.typ, " FKT.DATA_SP,", b.split, b.rodzaj, b.typZw, b.podstawaZw,
                                 b.przyczyna, b.nrKoryg, b.dataKoryg, b.ksefPattern})
            l << QString::fromLatin1(line);
        l << QStringLiteral(" FROM ") + QString::fromLatin1(b.rej) + QStringLiteral(" REJ");
        l << QStringLiteral(" LEFT JOIN ") + QString::fromLatin1(b.rejC)
                 + QStringLiteral(" REJ_C ON REJ.NR_FAKTURY = REJ_C.NR_FAKTURY");
        l << QString::fromLatin1(b.join).arg(QString::fromLatin1(b.header));
    }
    return joined(l);
}

QString createJpkFaPositionsView()
{
    struct Branch
    {
        const char *number;
        bool negate;
        const char *header; // the header whose LICZOD decides the gross unit price
        QString source;
        const char *typ = nullptr; // the lines' type when the header F has no ITYP
        QString factor = QString(); // the amounts' factor, when not 1 (besides the sign)
    };
    // An earlier advance in another currency than its final invoice's comes off in złoty at its
    // own rate (brought back at the final invoice's rate), as the register takes it off.
    const QString advanceInFinalCurrency
        = QStringLiteral(" * (CASE WHEN ") + currencyCode(QStringLiteral("F.WALUTA"))
          + QStringLiteral(" = ") + currencyCode(QStringLiteral("FK.WALUTA"))
          + QStringLiteral(" THEN 1 ELSE F.KURS / COALESCE(NULLIF(FK.KURS, 0), 1) END)");
    const QString previous = CorrectionChain::previousCorrectionNumber(QStringLiteral("FK"));
    // A correction branch keeps only rows whose correction header exists (its WHERE tests
    // the header): inner joins give the same rows and let the engine start from one
    // document's key instead of reading every item line.
    const Branch branches[] = {
        {" WP.NR_FAKTURY,", false, "F",
         " FROM WYST_POZYCJE WP LEFT JOIN FAKTURY F ON F.NR_FAKTURY = WP.NR_FAKTURY"},
        {" WP.NR_FAKTURY,", false, nullptr, " FROM WYST_POZYCJE_EXPO WP"},
        {" WP.NR_FAKTURY,", false, "F",
         " FROM WYST_POZYCJE_ZAGR WP JOIN FAKTURY_ZAGR F ON F.NR_FAKTURY = WP.NR_FAKTURY", " 0"},
        {" FK.NR_F_KORYG,", true, "FK",
         firstCorrectionLines(previous, "F", "FAKTURY", "WYST_POZYCJE")},
        {" FK.NR_F_KORYG,", true, "PK", previousCorrectionLines(previous)},
        {" WP.NR_F_KORYG,", false, "FK", ownCorrectionLines("F", "FAKTURY")},
        {" FK.NR_FAKTURY,", true, "F",
         " FROM INVOICE_ADVANCE_ITEMS WP RIGHT JOIN INVOICE_ADVANCE F ON F.NR_FAKTURY = "
         "WP.NR_FAKTURY"
         " RIGHT JOIN INVOICE_ADVANCE FK ON FK.NR_GLOWNY = F.NR_GLOWNY"
         " WHERE FK.KONCOWA = 1 AND F.KONCOWA = 0",
         nullptr, advanceInFinalCurrency},
        {" FK.NR_F_KORYG,", true, "FK",
         firstCorrectionLines(previous, "ZAL", "INVOICE_ADVANCE", "INVOICE_ADVANCE_ITEMS")},
        {" FK.NR_F_KORYG,", true, "PK",
         previousCorrectionLines(previous, "ZAL", "INVOICE_ADVANCE")},
        {" WP.NR_F_KORYG,", false, "FK", ownCorrectionLines("ZAL", "INVOICE_ADVANCE")},
        {" F.NR_FAKTURY,", false, "F",
         " FROM WYST_POZYCJE_ZAL WP RIGHT JOIN FAKTURY_ZAL F ON F.NR_FAKTURY = WP.NR_FAKTURY"
         " WHERE F.KONCOWA = 1"},
        {" FK.NR_F_KORYG,", true, "FK",
         firstCorrectionLines(previous, "ZAL_KSEF", "FAKTURY_ZAL", "WYST_POZYCJE_ZAL")},
        {" FK.NR_F_KORYG,", true, "PK",
         previousCorrectionLines(previous, "ZAL_KSEF", "FAKTURY_ZAL")},
        {" WP.NR_F_KORYG,", false, "FK", ownCorrectionLines("ZAL_KSEF", "FAKTURY_ZAL")},
    };

    QStringList l;
    l << createViewLine(QStringLiteral("V_JPK_FA_POSITIONS"), positionRow());
    bool first = true;
    for (const Branch &b : branches) {
        if (!first)
            l << QStringLiteral(" UNION") << QStringLiteral(" SELECT");
        else
            l << QStringLiteral(" AS SELECT");
        first = false;
        // The lines of a corrected state (and of the earlier advances of a final invoice)
        // are reported with their signs turned.
        const QString sign = b.negate ? QStringLiteral(" * (-1)") : QString();
        // A converted amount is rounded to the grosz, as its register row gives it.
        const auto amount = [&b, &sign](const QString &formula) -> QString {
            if (b.factor.isEmpty())
                return formula + sign;
            return QStringLiteral(" CAST((") + formula + sign + b.factor
                   + QStringLiteral(") AS NUMERIC(18,2))");
        };
        l << QString::fromLatin1(b.number);
        addItemColumns(l);
        l << amount(QStringLiteral(" WP.NETTO_JEDN")) + QStringLiteral(",");
        l << amount(QStringLiteral(" WP.NETTO")) + QStringLiteral(",");
        l << QStringLiteral(" WP.VAT,");
        if (b.header) {
            const QString h = QString::fromLatin1(b.header);
            l << QStringLiteral(" CASE WHEN WP.BRUTTO = WP.NETTO");
            l << QStringLiteral(" THEN") + amount(QStringLiteral(" WP.NETTO_JEDN"));
            l << QStringLiteral(" WHEN ") + h + QStringLiteral(".LICZOD = 'brutto'");
            l << QStringLiteral(" THEN ") + amount(kGrossPerUnit);
            l << QStringLiteral(" ELSE ") + amount(kNetUnitToGross);
            l << QStringLiteral(" END,");
        } else {
            addCaseWhen(l, QStringLiteral("WP.BRUTTO = WP.NETTO"), QStringLiteral("WP.NETTO_JEDN"),
                        kGrossPerUnit, true);
        }
        l << amount(QStringLiteral(" WP.BRUTTO")) + QStringLiteral(",");
        l << (b.typ ? QString::fromLatin1(b.typ)
                    : (b.header ? QStringLiteral(" F.ITYP") : QStringLiteral(" '12'")));
        l << b.source;
    }
    return joined(l);
}

QString createJpkFaAdvancePositionsView()
{
    QStringList l;
    l << createViewLine(QStringLiteral("V_JPK_FA_POSITIONS_ZAL"), positionRow());
    const char *sources[] = {
        " FROM INVOICE_ADVANCE_ITEMS WP LEFT JOIN INVOICE_ADVANCE F ON F.NR_FAKTURY = "
        "WP.NR_FAKTURY",
        " FROM WYST_POZYCJE_ZAL WP LEFT JOIN FAKTURY_ZAL F ON F.NR_FAKTURY = WP.NR_FAKTURY",
    };
    bool first = true;
    for (const char *source : sources) {
        if (!first)
            l << QStringLiteral(" UNION") << QStringLiteral(" SELECT");
        else
            l << QStringLiteral(" AS SELECT");
        first = false;
        l << QStringLiteral(" WP.NR_FAKTURY,");
        addItemColumns(l);
        l << QStringLiteral(" WP.NETTO_JEDN,") << QStringLiteral(" WP.NETTO,")
          << QStringLiteral(" WP.VAT,");
        l << QStringLiteral(" CASE WHEN WP.BRUTTO = WP.NETTO")
          << QStringLiteral(" THEN WP.NETTO_JEDN") << QStringLiteral(" WHEN F.LICZOD = 'brutto'")
          << QStringLiteral(" THEN ") + kGrossPerUnit << QStringLiteral(" ELSE ") + kNetUnitToGross
          << QStringLiteral(" END,");
        l << QStringLiteral(" WP.BRUTTO,") << QStringLiteral(" F.ITYP");
        l << QString::fromLatin1(source);
    }
    return joined(l);
}

QString createInvoiceAdvanceAllView()
{
    QStringList l;
    l << createViewLine(QStringLiteral("V_INVOICE_ADVANCE_ALL"),
                        QStringList{QStringLiteral("NR_FAKTURY"), QStringLiteral("BRUTTO"),
                                    QStringLiteral("KONCOWA")});
    l << QStringLiteral(" AS SELECT");
    l << QStringLiteral(" IA.NR_FAKTURY,") << QStringLiteral(" IA.BRUTTO,")
      << QStringLiteral(" IA.KONCOWA");
    l << QStringLiteral(" FROM INVOICE_ADVANCE IA");
    l << QStringLiteral(" UNION") << QStringLiteral(" SELECT");
    l << QStringLiteral(" IA.NR_FAKTURY,") << QStringLiteral(" IA.BRUTTO,")
      << QStringLiteral(" IA.KONCOWA");
    l << QStringLiteral(" FROM FAKTURY_ZAL IA");
    return joined(l);
}

QString createEInvoicesView(ViewTexts texts)
{
    const QStringList columns = eInvoiceColumns();

    const QStringList currencyAndTexts{
        QStringLiteral(" FKT.KURS,"),      QStringLiteral(" FKT.MIEJSCE_WYST,"),
        QStringLiteral(" FKT.KURS_DATA,"), QStringLiteral(" FKT.KURSZ,"),
        QStringLiteral(" FKT.UWAGI,"),     QStringLiteral(" FKT.DODATKOWYTEKST,"),
        QStringLiteral(" FKT.ZAMOWIENIE,")};
    const QStringList paymentState{QStringLiteral(" FKT.ZAPLACONA,"),
                                   QStringLiteral(" FKT.WPLACONO,"),
                                   QStringLiteral(" FKT.POZOSTALO,")};

    const bool keyed = texts == ViewTexts::Keyed;
    QStringList l;
    l << createViewLine(QStringLiteral("V_E_INVOICES"), columns);

    // Sales invoices. With FAKTURY and FAKTURY_ZAL keyed by number, the sales rows and the
    // FAKTURY_ZAL rows hold no repeats, and no row of one branch can equal a row of another
    // (the kind column is 'VAT' for sales, 'KOR' or 'KOR_ROZ' for corrections, 'ZAL' or
    // 'ROZ' for FAKTURY_ZAL): the branches join without the removal of repeats, which only
    // the corrections keep among themselves.
    l << QStringLiteral(" AS SELECT");
    if (keyed)
        addRegisterAndOwnPlnVat(l);
    else
        addRegisterAndPlnVat(l);
    l << QStringLiteral(" FKT.ID_ODBIORCY,") << QStringLiteral(" FKT.ITYP,")
      << QStringLiteral(" FKT.DATA_SP,") << QStringLiteral(" FKT.SPLIT_PAYMENT,")
      << QStringLiteral(" 'VAT',") << QStringLiteral(" FKT.TYP_ZWOLNIENIA,")
      << QStringLiteral(" FKT.PODSTAWA_ZWOLNIENIA,") << QStringLiteral(" '',")
      << QStringLiteral(" '',") << QStringLiteral(" '',");
    l << currencyAndTexts;
    l << QStringLiteral(" '',") << QStringLiteral(" FKT.DATA_PL,")
      << QStringLiteral(" FKT.TERMIN_PL,") << QStringLiteral(" FKT.FORMA_PL,");
    l << paymentState;
    l << QStringLiteral(" '',") << QStringLiteral(" '',") << QStringLiteral(" '',")
      << QStringLiteral(" 0,") << QStringLiteral(" FKT.ID_KONTRAHENTA2");
    l << QStringLiteral(" FROM V_REJESTR_FAKTUR_VAT_SUMAN_JPK REJ");
    if (!keyed) {
        l << QStringLiteral(
            " LEFT JOIN V_REJESTR_FAKTUR_VAT_SUMAN REJ_C ON REJ.NR_FAKTURY = REJ_C.NR_FAKTURY");
    }
    l << QStringLiteral(" LEFT JOIN FAKTURY FKT ON REJ.NR_FAKTURY = FKT.NR_FAKTURY");

    // Advance invoices of FAKTURY_ZAL, first of the branches without repeats when keyed.
    auto advanceBranch = [&]() {
        addRegisterAndPlnVat(l);
        l << QStringLiteral(" FKT.ID_ODBIORCY,") << QStringLiteral(" FKT.ITYP,")
          << QStringLiteral(" FKT.DATA_SP,") << QStringLiteral(" FKT.SPLIT_PAYMENT,");
        l << QStringLiteral(" CASE FKT.KONCOWA") << QStringLiteral(" WHEN 1 THEN 'ROZ'")
          << QStringLiteral(" ELSE 'ZAL'") << QStringLiteral(" END,");
        l << QStringLiteral(" FKT.TYP_ZWOLNIENIA,") << QStringLiteral(" FKT.PODSTAWA_ZWOLNIENIA,")
          << QStringLiteral(" '',") << QStringLiteral(" '',") << QStringLiteral(" '',");
        l << currencyAndTexts;
        l << QStringLiteral(" '',") << QStringLiteral(" FKT.DATA_PL,")
          << QStringLiteral(" FKT.TERMIN_PL,") << QStringLiteral(" FKT.FORMA_PL,");
        l << paymentState;
        l << QStringLiteral(" '',") << QStringLiteral(" '',") << QStringLiteral(" '',")
          << QStringLiteral(" 0,") << QStringLiteral(" FKT.ID_KONTRAHENTA2");
        l << QStringLiteral(" FROM V_REG_ADVANCE_KSEF REJ");
        l << QStringLiteral(
            " LEFT JOIN V_REJESTR_FAKTUR_ZAL_SUMAN REJ_C ON REJ.NR_FAKTURY = REJ_C.NR_FAKTURY");
        l << QStringLiteral(" LEFT JOIN FAKTURY_ZAL FKT ON REJ.NR_FAKTURY = FKT.NR_FAKTURY");
    };
    if (keyed) {
        l << QStringLiteral(" UNION ALL") << QStringLiteral(" SELECT");
        advanceBranch();
    }

    // Corrections of sales invoices and of FAKTURY_ZAL advance invoices.
    if (keyed)
        l << QStringLiteral(" UNION ALL") << QStringLiteral(" SELECT DISTINCT");
    else
        l << QStringLiteral(" UNION") << QStringLiteral(" SELECT");
    addRegisterAndPlnVat(l);
    l << QStringLiteral(" FKT.ID_ODBIORCY,") << QStringLiteral("254,")
      << QStringLiteral(" FKT.DATA_SP,") << QStringLiteral(" '0',");
    l << QStringLiteral(" CASE FKT.RODZAJ_KOR") << QStringLiteral(" WHEN 'ZAL_KSEF' THEN 'KOR_ROZ'")
      << QStringLiteral(" ELSE 'KOR'") << QStringLiteral(" END,");
    l << QStringLiteral(" FKT.TYP_ZWOLNIENIA,") << QStringLiteral(" FKT.PODSTAWA_ZWOLNIENIA,")
      << QStringLiteral(" FKT.PRZYCZ_KOR,") << QStringLiteral(" FKT.NR_FAKTURY,");
    l << QStringLiteral(" CASE")
      << QStringLiteral(" WHEN FKTO.DATA_WYST IS NOT NULL THEN FKTO.DATA_WYST")
      << QStringLiteral(" ELSE FKZ.DATA_WYST") << QStringLiteral(" END,");
    l << currencyAndTexts;
    l << QStringLiteral(" FKT.NR_KSEF_FA_KORYGOWANEJ,") << QStringLiteral(" FKT.DATA_PL,")
      << QStringLiteral(" '',") << QStringLiteral(" FKT.FORMA_PL,");
    l << QStringLiteral(" '',") << QStringLiteral(" '',") << QStringLiteral(" '',");
    // The rate, table and day of the corrected document, at which the change is converted.
    for (const char *column : {"KURS", "KURSZ", "KURS_DATA"}) {
        const QString name = QString::fromLatin1(column);
        l << QStringLiteral(" CASE WHEN FKT.RODZAJ_KOR = 'ZAL_KSEF' THEN FKZ.") + name
                 + QStringLiteral(" ELSE FKTO.") + name + QStringLiteral(" END,");
    }
    l << QStringLiteral(" FKT.SUB_TYPE_OF_CORRECTION,") << QStringLiteral(" FKT.ID_KONTRAHENTA2");
    l << QStringLiteral(" FROM V_REJESTR_FKTR_KOR_SUMN_JPK REJ");
    l << QStringLiteral(
        " LEFT JOIN V_REJESTR_FKTR_KOR_SUMN REJ_C ON REJ.NR_FAKTURY = REJ_C.NR_FAKTURY");
    l << QStringLiteral(" LEFT JOIN FAKTURY_KORYG FKT ON REJ.NR_FAKTURY = FKT.NR_F_KORYG");
    l << QStringLiteral(" LEFT JOIN FAKTURY FKTO ON FKT.NR_FAKTURY = FKTO.NR_FAKTURY");
    l << QStringLiteral(" LEFT JOIN FAKTURY_ZAL FKZ ON FKT.NR_FAKTURY = FKZ.NR_FAKTURY");
    l << QStringLiteral(" WHERE FKT.RODZAJ_KOR = 'F' OR FKT.RODZAJ_KOR = 'ZAL_KSEF'");

    if (!keyed) {
        l << QStringLiteral(" UNION") << QStringLiteral(" SELECT");
        advanceBranch();
    }
    return joined(l);
}

QString createEInvoiceItemsView()
{
    struct Branch
    {
        const char *number;
        bool derivedNetUnit;
        const char *header;
        const char *previousState;
        QString source;
    };
    const QString previous = CorrectionChain::previousCorrectionNumber(QStringLiteral("FK"));
    const QString previousLines = previousCorrectionLines(previous);
    // A correction branch keeps only rows whose correction header exists (its WHERE tests
    // the header): inner joins give the same rows and let the engine start from one
    // document's key instead of reading every item line.
    const Branch branches[] = {
        {" WP.NR_FAKTURY,", false, "F", " '0'",
         " FROM WYST_POZYCJE WP LEFT JOIN FAKTURY F ON F.NR_FAKTURY = WP.NR_FAKTURY"},
        {" FK.NR_F_KORYG,", false, "FK", " '1'",
         QStringLiteral(" FROM WYST_POZYCJE WP JOIN FAKTURY F ON F.NR_FAKTURY = WP.NR_FAKTURY"
                        " JOIN FAKTURY_KORYG FK ON FK.NR_FAKTURY = F.NR_FAKTURY WHERE "
                        "FK.RODZAJ_KOR = 'F' AND ")
             + previous + QStringLiteral(" IS NULL")},
        {" FK.NR_F_KORYG,", true, "PK", " '1'", previousLines},
        {" WP.NR_F_KORYG,", true, "FK", " '0'",
         " FROM WYST_POZYCJE_KORYG WP JOIN FAKTURY_KORYG FK ON FK.NR_F_KORYG = WP.NR_F_KORYG"
         " LEFT JOIN FAKTURY F ON FK.NR_FAKTURY = F.NR_FAKTURY WHERE FK.RODZAJ_KOR = 'F'"},
        {" F.NR_FAKTURY,", false, "F", " '0'",
         " FROM WYST_POZYCJE_ZAL WP RIGHT JOIN FAKTURY_ZAL F ON F.NR_FAKTURY = WP.NR_FAKTURY"},
        {" FK.NR_F_KORYG,", false, "FK", " '1'",
         QStringLiteral(" FROM WYST_POZYCJE_ZAL WP JOIN FAKTURY_ZAL F ON F.NR_FAKTURY = "
                        "WP.NR_FAKTURY"
                        " JOIN FAKTURY_KORYG FK ON FK.NR_FAKTURY = F.NR_FAKTURY WHERE "
                        "FK.RODZAJ_KOR = 'ZAL_KSEF' AND ")
             + previous + QStringLiteral(" IS NULL")},
        {" FK.NR_F_KORYG,", true, "PK", " '1'",
         previousCorrectionLines(previous, "ZAL_KSEF", "FAKTURY_ZAL")},
        {" WP.NR_F_KORYG,", true, "FK", " '0'",
         " FROM WYST_POZYCJE_KORYG WP JOIN FAKTURY_KORYG FK ON FK.NR_F_KORYG = WP.NR_F_KORYG"
         " LEFT JOIN FAKTURY_ZAL F ON FK.NR_FAKTURY = F.NR_FAKTURY WHERE FK.RODZAJ_KOR = "
         "'ZAL_KSEF'"},
    };

    QStringList l;
    l << createViewLine(QStringLiteral("V_E_INVOICES_ITEMS"), eInvoiceItemColumns());
    bool first = true;
    for (const Branch &b : branches) {
        if (!first)
            l << QStringLiteral(" UNION") << QStringLiteral(" SELECT");
        else
            l << QStringLiteral(" AS SELECT");
        first = false;
        l << QString::fromLatin1(b.number);
        addItemColumns(l);
        if (b.derivedNetUnit) {
            // A correction line may hold only its gross unit price; the net one is derived
            // from it, rate codes without a percentage counting as 0. A rate of -100 would
            // make the divisor 0: the price is then NULL.
            l << QStringLiteral(" CASE WHEN WP.NETTO_JEDN <> 0 THEN WP.NETTO_JEDN")
              << QStringLiteral(" WHEN WP.BRUTTO_JEDN = WP.NETTO_JEDN THEN WP.NETTO_JEDN")
              << QStringLiteral(" ELSE (WP.BRUTTO_JEDN * 100) / NULLIF(100 + ")
                     + rateNumber(QStringLiteral("WP.VAT")) + QStringLiteral(", 0)")
              << QStringLiteral(" END,");
        } else {
            l << QStringLiteral(" WP.NETTO_JEDN,");
        }
        l << QStringLiteral(" WP.NETTO,") << QStringLiteral(" WP.VAT,");
        l << QStringLiteral(" CASE WHEN WP.BRUTTO_JEDN <> 0")
          << QStringLiteral(" THEN WP.BRUTTO_JEDN") << QStringLiteral(" WHEN WP.BRUTTO = WP.NETTO")
          << QStringLiteral(" THEN WP.NETTO_JEDN")
          << QStringLiteral(" WHEN ") + QString::fromLatin1(b.header)
                 + QStringLiteral(".LICZOD = 'brutto'")
          << QStringLiteral(" THEN ") + kGrossPerUnit << QStringLiteral(" ELSE ") + kNetUnitToGross
          << QStringLiteral(" END,");
        l << QStringLiteral(" WP.BRUTTO,") << QStringLiteral(" F.ITYP,")
          << QStringLiteral(" WP.PKWIU,") << QStringLiteral(" WP.CODE,")
          << QString::fromLatin1(b.previousState);
        l << b.source;
    }
    return joined(l);
}

QString createEInvoiceProcedure()
{
    return documentRowsProcedure(QStringLiteral("P_E_INVOICE"), QStringLiteral("V_E_INVOICES"),
                                 eInvoiceColumns());
}

QString createEInvoiceItemsProcedure()
{
    // The union of the view has no order of its own. A correction's readers pair the state
    // before and after of each line: the rows come by line, the state before first.
    return documentRowsProcedure(QStringLiteral("P_E_INVOICE_ITEMS"),
                                 QStringLiteral("V_E_INVOICES_ITEMS"), eInvoiceItemColumns(),
                                 QStringLiteral("V.LP, V.PREVIOUS_STATE DESC"));
}

} // namespace ViewSql
