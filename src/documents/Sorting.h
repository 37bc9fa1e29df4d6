#pragma once

#include "FilterData.h"
#include "FilterPreferences.h"

#include <ReleaseDeleter.h>

#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>
#include <utility>

class Dataset;
class IIniFile;

// The holder of the shared filter state and of one query builder per document list; it
// re-runs a list's query with the statement of its builder.
class ISorting
{
public:
    virtual void release() = 0;
    virtual void loadFilterData() = 0;
    virtual void saveFilterData() = 0;
    // Replaces the query's statement by the list's and opens it; the query stands on its
    // first row. False when the server refused the statement: the query then holds the rows
    // of its previous statement again and error tells the server's reason.
    virtual bool refresh(int list, Dataset *query, QString *error = nullptr) = 0;
    // The filter conditions of the list; empty for the notes and for no list.
    virtual SqlFragment getListWhereClause(int list) = 0;
    // The builder of lists 0 to 11, null for any other.
    virtual IFilterPreferences *getPreferences(int list) = 0;
    virtual FilterDataI *getFilterData() = 0;
    virtual ~ISorting() = default;
};

class Sorting : public ISorting
{
public:
    explicit Sorting(IIniFile *iniStore);

    void release() override { delete this; }
    void loadFilterData() override;
    void saveFilterData() override;
    bool refresh(int list, Dataset *query, QString *error = nullptr) override;
    SqlFragment getListWhereClause(int list) override;
    IFilterPreferences *getPreferences(int list) override;
    FilterDataI *getFilterData() override { return m_filterData.get(); }

    // How the correcting notes' list is reloaded (their own service); without one the
    // notes' query is read again as it stands.
    void setCorrectingNotesReload(std::function<void()> reload) { m_notesReload = std::move(reload); }

private:
    ReleasePtr<FilterDataI> m_filterData;
    std::array<ReleasePtr<IFilterPreferences>, 12> m_preferences;
    // The statement and values each list's query was last opened with.
    std::array<QString, 12> m_lastSql;
    std::array<QVariantMap, 12> m_lastParams;
    std::function<void()> m_notesReload;
};

// The holder with its filter state (over the ini store, borrowed) and the twelve builders.
ReleasePtr<ISorting> createSorting(IIniFile *iniStore);
