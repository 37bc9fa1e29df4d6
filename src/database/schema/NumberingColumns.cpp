#include "NumberingColumns.h"

const QStringList &saveKeyTables()
{
    static const QStringList tables
        = {QStringLiteral("FAKTURY"),          QStringLiteral("ZAKUPOWE"),
           QStringLiteral("INVOICE_ADVANCE"),  QStringLiteral("FAKTURY_ZAL"),
           QStringLiteral("FAKTURY_PROFORMA"), QStringLiteral("FAKTURY_EXPO"),
           QStringLiteral("FAKTURY_ZAGR"),     QStringLiteral("FAKTURY_KORYG"),
           QStringLiteral("FAKTURY_KORYG_RR"), QStringLiteral("ZLECENIA"),
           QStringLiteral("ZBIORCZE")};
    return tables;
}
