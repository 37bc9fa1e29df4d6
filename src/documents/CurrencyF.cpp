/*
 * Builds the printed currency texts: the code in the wanted spelling and a rate line that grows
 * from rate, multiplier and code to the optional table.
 */
#include "CurrencyF.h"

#include <Converter.h>

QString CurrencyF::getCodeText(int mode) const
{
    if (mode == 1 && m_code == QLatin1String("PLN"))
        return QStringLiteral("zł");
    if (mode == 2 && m_code == QStringLiteral("zł"))
        return QStringLiteral("PLN");
    return m_code;
}

QString CurrencyF::rateText(double rate)
{
    // The rate is stored with four decimals, as a table publishes it.
    return formatFixed(rate, 4);
}

QString CurrencyF::getRateLine() const
{
    if (m_code == QLatin1String("PLN"))
        return QString();
    // The rate is quoted for m_multiplier units: 2.65 with multiplier 100 and code HUF gives
    // "2,6500 zł / 100 HUF".
    QString line = rateText(m_rate) + QStringLiteral(" zł / ") + QString::number(m_multiplier)
                   + QLatin1Char(' ') + m_code;
    // Without the flag or a table name, the table date is left out too, even when set.
    if (m_printTable && !m_table.isEmpty()) {
        if (m_table == QLatin1String("ECB"))
            line += QStringLiteral("    ") + m_table;
        else
            line += QStringLiteral("    tabela ") + m_table;
        if (!m_tableDate.isEmpty())
            line += QStringLiteral("   ") + dashesToDots(reverseDashedParts(m_tableDate));
    }
    return line;
}
