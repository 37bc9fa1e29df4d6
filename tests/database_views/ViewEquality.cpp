#include "ViewEquality.h"

#include "ReferenceViewTexts.h"
#include "ViewsDatabase.h"

#include <FbError.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

QSet<QString> referenceNames()
{
    QSet<QString> names;
    for (const ReferenceView &view : referenceViews())
        names.insert(QString::fromLatin1(view.name));
    return names;
}

// The name of a view with "V_" turned into prefix and "_".
QString renamed(const QString &viewName, QChar prefix)
{
    return QString(prefix) + viewName.mid(1);
}

// The statement with every view name of names renamed; table and column names stay.
QString renamedStatement(const QString &text, const QSet<QString> &names, QChar prefix)
{
    static const QRegularExpression viewName(QStringLiteral("\\bV_[A-Z0-9_]+\\b"));
    QString result;
    qsizetype last = 0;
    auto it = viewName.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += text.mid(last, m.capturedStart() - last);
        result += names.contains(m.captured()) ? renamed(m.captured(), prefix) : m.captured();
        last = m.capturedEnd();
    }
    return result + text.mid(last);
}

QString cell(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("<null>");
    switch (value.typeId()) {
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    default:
        return value.toString();
    }
}

QStringList sortedRows(ViewsDatabase &db, const QString &relation)
{
    QStringList rows;
    for (const QVariantList &row : db.rows(QStringLiteral("SELECT * FROM ") + relation)) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << cell(value);
        // An integer column's precision is catalogue decoration no client reads: Firebird
        // records it for a column taken straight from a table's DDL and fills it in for
        // one that comes through a union or an expression.
        const int type = row.value(1).toInt();
        if ((type == 7 || type == 8) && row.value(4).toInt() == 0)
            cells[5] = QStringLiteral("0");
        rows << cells.join(QStringLiteral(" | "));
    }
    rows.sort();
    return rows;
}

// Name, type, subtype, length, scale, precision and character set of each column, in order.
QStringList columnTypes(ViewsDatabase &db, const QString &relation)
{
    QStringList types;
    for (const QVariantList &row : db.rows(
             QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
                            "COALESCE(F.RDB$FIELD_SUB_TYPE, 0), F.RDB$FIELD_LENGTH, "
                            "COALESCE(F.RDB$FIELD_SCALE, 0), COALESCE(F.RDB$FIELD_PRECISION, 0), "
                            "COALESCE(F.RDB$CHARACTER_SET_ID, 0), "
                            "COALESCE(F.RDB$CHARACTER_LENGTH, 0) "
                            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                            "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                            "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"),
             {relation})) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << cell(value);
        // An integer column's precision is catalogue decoration no client reads: Firebird
        // records it for a column taken straight from a table's DDL and fills it in for
        // one that comes through a union or an expression.
        const int type = row.value(1).toInt();
        if ((type == 7 || type == 8) && row.value(4).toInt() == 0)
            cells[5] = QStringLiteral("0");
        types << cells.join(QLatin1Char(' '));
    }
    return types;
}

// Columns this build's views give after all the columns of their earlier texts: a final
// advance invoice's register reads whether its document is final.
QStringList columnsAddedSinceTheEarlierTexts(const QString &viewName)
{
    if (viewName == QLatin1String("V_REJESTR_FAKTUR_ZAL_DANE"))
        return {QStringLiteral("KONCOWA")};
    return {};
}

// The columns of relation, in order.
QStringList columnNames(ViewsDatabase &db, const QString &relation)
{
    QStringList names;
    for (const QString &type : columnTypes(db, relation))
        names << type.section(QLatin1Char(' '), 0, 0);
    return names;
}

// Amounts whose values the earlier texts gave wrong on purpose, in the rows where the
// condition holds: they are left out of the comparison there (their types are still
// compared), and the tests of hand-computed figures check them.
struct ChangedAmounts
{
    QStringList columns;
    QString condition;
};

std::vector<ChangedAmounts> amountsChangedSinceTheEarlierTexts(const QString &viewName)
{
    const QString corrections
        = QStringLiteral("NR_FAKTURY IN (SELECT NR_F_KORYG FROM FAKTURY_KORYG)");
    // A correction's total VAT and gross in PLN are the sums of its rates' converted amounts,
    // where the earlier texts converted the totals of the currency.
    if (viewName == QLatin1String("V_REJESTR_FKTR_KOR_SUMN")
        || viewName == QLatin1String("V_REJESTR_FAKTUR_ALL_SUMAN"))
        return {{{QStringLiteral("KWOTA_BRUTTO"), QStringLiteral("KWOTA_VAT")}, corrections}};
    // The statements of sales tell what is left to pay as every other place does, on the row
    // of the document (after its corrections, vouchers and a paid mark set by hand), and a
    // correction's amounts as its register row gives them.
    const QStringList left{QStringLiteral("POZOSTALO"), QStringLiteral("POZOSTALO_WALUTA")};
    const QStringList amounts{QStringLiteral("KWOTA_NETTO"), QStringLiteral("KWOTA_BRUTTO"),
                              QStringLiteral("KWOTA_VAT"),   QStringLiteral("NETTO"),
                              QStringLiteral("BRUTTO"),      QStringLiteral("VAT")};
    if (viewName == QLatin1String("V_ZESTAWIENIE_FAKTUR_VAT")
        || viewName == QLatin1String("V_ZESTAWIENIE_FAKTUR_ZALK"))
        return {{left, QStringLiteral("1 = 1")}};
    if (viewName == QLatin1String("V_ZESTAWIENIE_FKTR_KORYGUJACYCH"))
        return {{left + amounts, QStringLiteral("1 = 1")}};
    if (viewName == QLatin1String("V_ZESTAWIENIE_FAKTUR_ALL"))
        return {{left, QStringLiteral("1 = 1")}, {amounts, corrections}};
    return {};
}

} // namespace

QString rowsKeptByTheEarlierTexts(const QString &viewName)
{
    // The earlier texts took a final advance invoice's VAT from its header and its nets from
    // its lines, which did not add up to the amount it carries; an advance of FAKTURY_ZAL
    // scaled each amount by the share paid, which did not add up to the advance either, and
    // the corrections of advance and final invoices neither built on one another nor gave an
    // advance's own change. Now an advance shares what was paid over its rates by gross, a
    // final invoice carries its order less its advances and those corrections chain (each
    // checked against hand-computed figures by its own test). Advance lines without a header
    // now share nothing (0) where the earlier texts gave no amount (NULL).
    static const QStringList changed{QStringLiteral("V_REJESTR_FAKTUR_ZAL_SUMAN"),
                                     QStringLiteral("V_REG_ADVANCE_KSEF"),
                                     QStringLiteral("V_REG_ADVANCE_FINAL"),
                                     QStringLiteral("V_REG_ADVANCE_FINAL_JPK"),
                                     QStringLiteral("V_REJESTR_FKTR_KOR_SUMN"),
                                     QStringLiteral("V_REJESTR_FKTR_KOR_SUMN_JPK"),
                                     QStringLiteral("V_REJESTR_FAKTUR_ALL_SUMAN"),
                                     QStringLiteral("V_JPK_FA"),
                                     QStringLiteral("V_E_INVOICES")};
    // The statements of sales now cover what the register declares: every advance invoice
    // and every export invoice with its register amounts, and the corrections of advance and
    // final invoices with the document they correct (each checked by its own test).
    static const QStringList statements{QStringLiteral("V_ZESTAWIENIE_FAKTUR_ZALK"),
                                        QStringLiteral("V_ZESTAWIENIE_FKTR_KORYGUJACYCH"),
                                        QStringLiteral("V_ZESTAWIENIE_FAKTUR_ALL")};
    // A purchase is now declared at the later of its delivery and its invoice's date, or at
    // its tax point where the buyer owes the tax; an RR invoice with the fund deduction (type
    // 33) at the product's value, and so are the older RR invoices kept with the sales ones
    // (types 5 and 9); a purchase correction's change at the purchase's rate. The
    // ledger books a correction at its own date, its change at the corrected document's rate
    // (each checked by its own test).
    if (viewName == QLatin1String("V_ZESTAWIENIE_FAKTUR_ZAK"))
        return QStringLiteral("(DATA_WYST IS NULL OR DATA_WYST <= DATA_SP) AND ZDARZENIE IS NULL "
                              "AND TYPE IS DISTINCT FROM 33 AND TYPE IS DISTINCT FROM 5 AND "
                              "TYPE IS DISTINCT FROM 9 AND NR_FAKTURY NOT IN (SELECT "
                              "NR_F_KORYG FROM FAKTURY_KORYG_RR WHERE NR_F_KORYG IS NOT NULL)");
    // The purchase register's gross of an RR invoice with the fund deduction is the product's
    // value and its tax, as its rates.
    const QString fundGross
        = QStringLiteral("IDENT NOT IN (SELECT NR_FAKTURY FROM ZAKUPOWE WHERE RODZAJ = 33)");
    // An RR correction (of either kind of RR purchase) is listed under its own number with
    // the change of its lines, and every correction of a purchase that has several counts
    // from the one before it.
    const QString ownAndChained = QStringLiteral(
        "IDENT NOT IN (SELECT NR_FAKTURY FROM ZAKUPOWE WHERE RODZAJ = 32) AND IDENT NOT IN "
        "(SELECT NR_FAKTURY FROM FAKTURY_KORYG_RR WHERE NR_FAKTURY IS NOT NULL GROUP BY "
        "NR_FAKTURY HAVING COUNT(*) > 1) AND ");
    if (viewName == QLatin1String("V_REJESTR_FAKTUR_ZAK_SUMA"))
        return fundGross;
    // So is that of its corrections, their change.
    if (viewName == QLatin1String("V_REJESTR_FKTR_ZAK_KOR_SUM"))
        return QStringLiteral("IDENT NOT IN (SELECT K.NR_FAKTURY FROM FAKTURY_KORYG_RR K JOIN "
                              "ZAKUPOWE Z ON Z.NR_FAKTURY = K.NR_FAKTURY WHERE K.KURS IS DISTINCT "
                              "FROM Z.KURS) AND ")
               + ownAndChained + fundGross;
    // The purchase register now holds the older RR invoices and their corrections too.
    if (viewName == QLatin1String("V_REJESTR_FAKTUR_ZAK_ALL"))
        return QStringLiteral("IDENT NOT IN (SELECT K.NR_FAKTURY FROM FAKTURY_KORYG_RR K JOIN "
                              "ZAKUPOWE Z ON Z.NR_FAKTURY = K.NR_FAKTURY WHERE K.KURS IS DISTINCT "
                              "FROM Z.KURS) AND IDENT NOT IN (SELECT NR_FAKTURY FROM FAKTURY "
                              "WHERE RODZAJ IN (5, 9)) AND IDENT NOT IN (SELECT K.NR_F_KORYG FROM "
                              "FAKTURY_KORYG K JOIN FAKTURY F ON F.NR_FAKTURY = K.NR_FAKTURY "
                              "WHERE F.RODZAJ IN (5, 9) AND K.NR_F_KORYG IS NOT NULL) AND ")
               + ownAndChained + fundGross;
    // The older RR invoice with the fund deduction (type 9) is listed and booked at the
    // product's value; the ledger books foreign-language and export invoices too.
    const QString legacyFund
        = QStringLiteral("NR_FAKTURY NOT IN (SELECT NR_FAKTURY FROM FAKTURY WHERE RODZAJ = 9)");
    if (viewName == QLatin1String("V_ZESTAWIENIE_FAKTUR_VAT"))
        return legacyFund;
    if (viewName == QLatin1String("V_PKPIR"))
        return QStringLiteral("NR_FAKTURY NOT IN (SELECT NR_F_KORYG FROM FAKTURY_KORYG WHERE "
                              "NR_F_KORYG IS NOT NULL) AND NR_FAKTURY NOT IN (SELECT NR_F_KORYG "
                              "FROM FAKTURY_KORYG_RR WHERE NR_F_KORYG IS NOT NULL) AND NR_FAKTURY "
                              "NOT IN (SELECT ZAMOWIENIE FROM FAKTURY_KORYG_RR WHERE ZAMOWIENIE "
                              "IS NOT NULL) AND NR_FAKTURY NOT IN (SELECT NR_FAKTURY FROM "
                              "ZAKUPOWE WHERE RODZAJ = 33) AND NR_FAKTURY NOT IN (SELECT "
                              "ZAMOWIENIE FROM ZAKUPOWE WHERE RODZAJ = 33 AND ZAMOWIENIE IS NOT "
                              "NULL) AND NR_FAKTURY NOT IN (SELECT NR_FAKTURY FROM FAKTURY_ZAGR) "
                              "AND NR_FAKTURY NOT IN (SELECT NR_FAKTURY FROM FAKTURY_EXPO) AND ")
               + legacyFund;
    if (statements.contains(viewName))
        return QStringLiteral("NR_FAKTURY NOT IN (SELECT NR_FAKTURY FROM FAKTURY_ZAL) AND "
                              "NR_FAKTURY NOT IN (SELECT NR_FAKTURY FROM INVOICE_ADVANCE) AND "
                              "NR_FAKTURY NOT IN (SELECT NR_FAKTURY FROM FAKTURY_EXPO) AND "
                              "NR_FAKTURY NOT IN (SELECT NR_F_KORYG FROM FAKTURY_KORYG WHERE "
                              "RODZAJ_KOR IN ('ZAL', 'ZAL_KSEF', 'T')) AND ")
               + legacyFund;
    if (!changed.contains(viewName))
        return QString();
    // JPK_FA lists neither the older RR invoices nor their corrections: they are purchases.
    if (viewName == QLatin1String("V_JPK_FA"))
        return QStringLiteral("NR_FAKTURY NOT IN (SELECT NR_FAKTURY FROM FAKTURY WHERE RODZAJ IN "
                              "(5, 9)) AND NR_FAKTURY NOT IN (SELECT K.NR_F_KORYG FROM "
                              "FAKTURY_KORYG K JOIN FAKTURY F ON F.NR_FAKTURY = K.NR_FAKTURY "
                              "WHERE F.RODZAJ IN (5, 9) AND K.NR_F_KORYG IS NOT NULL) AND ")
               + rowsKeptByTheEarlierTexts(QStringLiteral("V_REG_ADVANCE_KSEF"));
    return QStringLiteral("NR_FAKTURY NOT IN (SELECT NR_FAKTURY FROM FAKTURY_ZAL) AND NR_FAKTURY "
                          "NOT IN (SELECT NR_FAKTURY FROM WYST_POZYCJE_ZAL) AND NR_FAKTURY "
                          "NOT IN (SELECT NR_FAKTURY FROM INVOICE_ADVANCE WHERE KONCOWA = 1) AND "
                          "NR_FAKTURY NOT IN (SELECT NR_F_KORYG FROM FAKTURY_KORYG WHERE "
                          "RODZAJ_KOR IN ('ZAL', 'ZAL_KSEF'))");
}

// Compares every view of names with its twin under prefix. With earlierTexts, a twin that
// cannot be read for a conversion error is passed over.
static void expectSameRows(ViewsDatabase &db, const QStringList &names, QChar prefix,
                           bool earlierTexts)
{
    for (const QString &name : names) {
        const std::string view = name.toStdString();
        const QString twin = renamed(name, prefix);
        QStringList types = columnTypes(db, name);
        QString currentRelation = name;
        QString twinRelation = twin;
        if (earlierTexts) {
            // Columns added since are compared by their own tests; the others stay as they
            // were, in their order, with the added ones after them.
            const QStringList added = columnsAddedSinceTheEarlierTexts(name);
            const QStringList columns = columnNames(db, name);
            if (!added.isEmpty()) {
                EXPECT_EQ(columns.mid(columns.size() - added.size()), added) << view;
                types = types.mid(0, types.size() - added.size());
                currentRelation
                    = QStringLiteral("(SELECT ")
                      + columns.mid(0, columns.size() - added.size()).join(QStringLiteral(", "))
                      + QStringLiteral(" FROM ") + name + QStringLiteral(") T");
            }
            const std::vector<ChangedAmounts> changed = amountsChangedSinceTheEarlierTexts(name);
            if (!changed.empty()) {
                QStringList selected;
                for (const QString &column : columns.mid(0, columns.size() - added.size())) {
                    QString value = column;
                    for (const ChangedAmounts &c : changed) {
                        if (c.columns.contains(column))
                            value = QStringLiteral("IIF(") + c.condition
                                    + QStringLiteral(", NULL, ") + value + QStringLiteral(")");
                    }
                    selected << value + QStringLiteral(" AS ") + column;
                }
                auto masked = [&selected](const QString &relation) -> QString {
                    return QStringLiteral("(SELECT ") + selected.join(QStringLiteral(", "))
                           + QStringLiteral(" FROM ") + relation + QStringLiteral(") T");
                };
                currentRelation = masked(name);
                twinRelation = masked(twin);
            }
            const QString kept = rowsKeptByTheEarlierTexts(name);
            if (!kept.isEmpty()) {
                currentRelation += QStringLiteral(" WHERE ") + kept;
                twinRelation += QStringLiteral(" WHERE ") + kept;
            }
        }
        EXPECT_EQ(types.join(QStringLiteral(", ")).toStdString(),
                  columnTypes(db, twin).join(QStringLiteral(", ")).toStdString())
            << view;
        const QStringList current = sortedRows(db, currentRelation);
        QStringList reference;
        try {
            reference = sortedRows(db, twinRelation);
        } catch (const fb::Error &e) {
            // The earlier text of the item views failed the whole read on a rate text that
            // is not a number; the current one reads it (checked by its own test).
            if (!earlierTexts || !e.message().contains(QStringLiteral("conversion error")))
                throw;
            continue;
        }
        if (current == reference)
            continue;
        QStringList onlyCurrent;
        QStringList onlyReference;
        std::set_difference(current.begin(), current.end(), reference.begin(), reference.end(),
                            std::back_inserter(onlyCurrent));
        std::set_difference(reference.begin(), reference.end(), current.begin(), current.end(),
                            std::back_inserter(onlyReference));
        ADD_FAILURE() << view << ": " << current.size() << " rows, " << twin.toStdString() << " "
                      << reference.size() << "\n  only now: "
                      << onlyCurrent.mid(0, 3).join(QStringLiteral("\n    ")).toStdString()
                      << "\n  only in the twin: "
                      << onlyReference.mid(0, 3).join(QStringLiteral("\n    ")).toStdString();
    }
}

QString referenceName(const QString &viewName)
{
    return renamed(viewName, QLatin1Char('W'));
}

void createReferenceViews(ViewsDatabase &db)
{
    // All in one transaction, as the view cycle does: one commit instead of 45.
    const QSet<QString> names = referenceNames();
    QString message;
    for (const ReferenceView &view : referenceViews())
        ASSERT_TRUE(db.execute(
            renamedStatement(QString::fromUtf8(view.statement), names, QLatin1Char('W')), message))
            << view.name << ": " << message.toStdString();
    ASSERT_TRUE(db.reconnect(message)) << message.toStdString();
}

void expectSameAsReferenceViews(ViewsDatabase &db)
{
    QStringList names;
    for (const ReferenceView &view : referenceViews())
        names << QString::fromLatin1(view.name);
    expectSameRows(db, names, QLatin1Char('W'), true);
}

void createRenamedViews(ViewsDatabase &db, ViewTexts texts, QChar prefix)
{
    QSet<QString> names;
    for (const ReportViewDefinition &view : reportViews())
        names.insert(view.name);
    QString message;
    for (const ReportViewDefinition &view : reportViews())
        ASSERT_TRUE(db.execute(renamedStatement(view.statement(texts), names, prefix), message))
            << view.name.toStdString() << ": " << message.toStdString();
    ASSERT_TRUE(db.reconnect(message)) << message.toStdString();
}

void expectSameAsRenamedViews(ViewsDatabase &db, QChar prefix)
{
    QStringList names;
    for (const ReportViewDefinition &view : reportViews())
        names << view.name;
    expectSameRows(db, names, prefix, false);
}
