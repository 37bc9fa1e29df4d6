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
    // A typed rate is read to six decimals; a table's has four, its trailing zeros included.
    QString text = formatFixed(rate, 6);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    while (comma >= 0 && text.size() > comma + 5 && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

QString CurrencyF::getRateLine() const
{
    if (m_code == QLatin1String("PLN"))
        return QString();
    QString line = rateText(m_rate) + QStringLiteral(" zł / ") + QString::number(m_multiplier)
                   + QLatin1Char(' ') + m_code;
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
