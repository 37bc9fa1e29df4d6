/*
 * Moves the kept part of the filter state between the object's fields and one section of the ini
 * store. Nothing is read or written by itself: the constructor only sets the dates, and the owner
 * calls load and save when it wants them. Both use the same keys, so a key renamed in one must be
 * renamed in the other. Without a store both do nothing and the object works in memory only.
 */
#include "FilterData.h"

#include <IIniFile.h>
#include <Weakmethods.h>

namespace {

const QString kSection = QStringLiteral("Filtruj_0");
constexpr int kDefaultPeriod = 5;

} // namespace

FilterData::FilterData(IIniFile *iniStore)
    : m_iniStore(iniStore)
    , m_dateFrom(currentDate())
    , m_dateTo(currentDate())
{
}

void FilterData::load()
{
    if (!m_iniStore)
        return;
    // Passing the field's present value as the default is what leaves it unchanged when the key is
    // missing.
    m_filterOn = m_iniStore->getBool(kSection, QStringLiteral("checkFiltruj"), m_filterOn);
    // The default here is the constant, not the present value, so without a stored period the
    // result is 5 even if another was set before.
    m_period = m_iniStore->getInt(kSection, QStringLiteral("okres"), kDefaultPeriod);
    // "Inne" means the dates as they were typed, which are not kept.
    if (m_period == 0)
        m_period = kDefaultPeriod;
    m_vendor = m_iniStore->getString(kSection, QStringLiteral("sprzedawca"), m_vendor);
    m_purchaser = m_iniStore->getString(kSection, QStringLiteral("nabywca"), m_purchaser);
    m_currency = m_iniStore->getString(kSection, QStringLiteral("waluta"), m_currency);
    m_transferOnly = m_iniStore->getBool(kSection, QStringLiteral("checkPrzelewowe"), m_transferOnly);
    m_unpaidOnly = m_iniStore->getBool(kSection, QStringLiteral("checkNiezaplacone"), m_unpaidOnly);
    m_overdueOnly = m_iniStore->getBool(kSection, QStringLiteral("checkTerminMinal"), m_overdueOnly);
    m_bySaleDate = m_iniStore->getBool(kSection, QStringLiteral("checkDataSprzedazy"), m_bySaleDate);
    m_finalOnly = m_iniStore->getBool(kSection, QStringLiteral("checkKoncowa"), m_finalOnly);
    m_colouring = m_iniStore->getBool(kSection, QStringLiteral("checkKolor"), m_colouring);
}

void FilterData::save()
{
    if (!m_iniStore)
        return;
    // The period is written as it is, 0 included; load is the one that replaces it.
    m_iniStore->setBool(kSection, QStringLiteral("checkFiltruj"), m_filterOn);
    m_iniStore->setInt(kSection, QStringLiteral("okres"), m_period);
    m_iniStore->setString(kSection, QStringLiteral("sprzedawca"), m_vendor);
    m_iniStore->setString(kSection, QStringLiteral("nabywca"), m_purchaser);
    m_iniStore->setString(kSection, QStringLiteral("waluta"), m_currency);
    m_iniStore->setBool(kSection, QStringLiteral("checkPrzelewowe"), m_transferOnly);
    m_iniStore->setBool(kSection, QStringLiteral("checkNiezaplacone"), m_unpaidOnly);
    m_iniStore->setBool(kSection, QStringLiteral("checkTerminMinal"), m_overdueOnly);
    m_iniStore->setBool(kSection, QStringLiteral("checkDataSprzedazy"), m_bySaleDate);
    m_iniStore->setBool(kSection, QStringLiteral("checkKoncowa"), m_finalOnly);
    m_iniStore->setBool(kSection, QStringLiteral("checkKolor"), m_colouring);
}

ReleasePtr<FilterDataI> createFilterData(IIniFile *iniStore)
{
    // release() deletes the object, so it has to be created with new, as here.
    return ReleasePtr<FilterDataI>(new FilterData(iniStore));
}
