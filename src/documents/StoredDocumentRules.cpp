#include "StoredDocumentRules.h"

#include "MainDocument.h"

#include <Statement.h>
#include <Transaction.h>

bool isKnownToKsef(const QString &status, const QString &ksefNumber)
{
    if (!ksefNumber.trimmed().isEmpty())
        return true;
    const QString s = status.trimmed();
    return s == QStringLiteral("Wysłano") || s == QStringLiteral("Oczekuje")
           || s == QStringLiteral("Przetwarzanie") || s == QStringLiteral("Przyjęto");
}

bool isKnownToKsef(const DocumentRow &row)
{
    if (!row.has(QStringLiteral("STATUS_KSEF")))
        return false;
    return isKnownToKsef(row.text(QStringLiteral("STATUS_KSEF")),
                         row.text(QStringLiteral("NUMER_KSEF")));
}

bool lockStoredDocument(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                        const QString &keyColumn, const QString &number)
{
    fb::Statement lock(db, tx,
                       QStringLiteral("SELECT ") + keyColumn + QStringLiteral(" FROM ") + table
                           + QStringLiteral(" WHERE ") + keyColumn
                           + QStringLiteral(" = ? WITH LOCK"));
    lock.bind(0, number);
    auto cursor = lock.openCursor();
    const bool found = cursor->fetch();
    cursor->close();
    return found;
}

bool recomputeVoucherPayments(fb::Attachment &db, fb::Transaction &tx, const QString &invoice)
{
    fb::Statement update(db, tx,
                         QStringLiteral("UPDATE FAKTURY SET WPLACONO_KP = MINVALUE(COALESCE(("
                                        "SELECT SUM(KWOTA) FROM KP WHERE FAKTURA = ?), 0), "
                                        "COALESCE(POZOSTALO, 0)) WHERE NR_FAKTURY = ?"));
    update.bind(0, invoice);
    update.bind(1, invoice);
    return update.execute() > 0;
}

QString ksefKnownReplaceText(const QString &number, const QString &status)
{
    const QString shown
        = status.trimmed().isEmpty() ? QStringLiteral("Przyjęto") : status.trimmed();
    return QStringLiteral("Dokument \"%1\" jest znany KSeF (status \"%2\"). Takiego dokumentu nie "
                          "można zastąpić ani zmienić, można go tylko skorygować. Dokument nie "
                          "został zapisany.")
        .arg(number.trimmed(), shown);
}

QString deletedMeanwhileText(const QString &number)
{
    return QStringLiteral("Dokument \"%1\" został w tym czasie usunięty (lub przenumerowany) na "
                          "innym stanowisku. Dokument nie został zapisany.")
        .arg(number.trimmed());
}

QString changedMeanwhileText(const QString &number)
{
    return QStringLiteral("Dokument \"%1\" został w tym czasie zmieniony na innym stanowisku. "
                          "Dokument nie został zapisany; wczytaj go ponownie i wprowadź zmiany.")
        .arg(number.trimmed());
}

QString namedDocumentDeletedText(const QString &number)
{
    return QStringLiteral("Dokument \"%1\" został w tym czasie usunięty. Dokument nie został "
                          "zapisany.")
        .arg(number.trimmed());
}
