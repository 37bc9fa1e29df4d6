#pragma once

#include "RecordRow.h"

#include <TableIndex.h>

#include <QString>

#include <memory>
#include <optional>

class DataAccessI;
class TavComboBox;

// Where the groups of one kind live: kind 0 goods (GRUPYT, members in GRUPY_TOWARY), any
// other kind customers (GRUPYK, members in GRUPY_KONTR).
class GroupSettings
{
public:
    GroupSettings(const QString &groupTable, const QString &memberTable,
                  const QString &memberColumn, const QString &allLabel, TableIndex groupIndex,
                  TableIndex memberIndex);
    ~GroupSettings();

    QString groupTable;
    QString memberTable;
    QString memberColumn;
    QString allLabel;
    TableIndex groupIndex;
    TableIndex memberIndex;

    // The first item (when not empty), then the group idents in lower-case order.
    void fillCombo(TavComboBox *combo, const QString &firstItem) const;
    // Question 6, then the membership rows and the group row go (one transaction).
    bool deleteGroup(const QString &ident) const;
};

// A group of customers or goods.
class GroupI
{
public:
    virtual ~GroupI() = default;
    virtual void addMember(const QString &memberIdent) = 0;
    virtual void removeMember(const QString &memberIdent) = 0;
    virtual bool save() = 0;
    virtual bool load(const QString &ident, bool showMessage) = 0;
    // This group is the one `loaded` showed, edited: a save replaces the stored group only
    // while it still holds what `loaded` read (or last saved).
    virtual void setLoadedFrom(const GroupI &loaded) = 0;
    virtual bool equals(const GroupI &other) const = 0;
    virtual QString getIdent() const = 0;
    virtual QString getDescription() const = 0;
    virtual QString getDescription2() const = 0;
};

class Group : public GroupI
{
public:
    Group(const GroupSettings *settings, const QString &ident, const QString &description,
          const QString &storedIdent);

    void addMember(const QString &memberIdent) override;
    void removeMember(const QString &memberIdent) override;
    // Message 41 (no ident), 60 (ident taken or the "all" label).
    bool save() override;
    // Message 59 when asked and missing; the group is then cleared. The row read is
    // remembered as loaded.
    bool load(const QString &ident, bool showMessage) override;
    void setLoadedFrom(const GroupI &loaded) override;
    bool equals(const GroupI &other) const override;
    QString getIdent() const override { return m_ident; }
    QString getDescription() const override { return m_description; }
    QString getDescription2() const override { return m_description; }
    QString getStoredIdent() const { return m_storedIdent; }

    void clear();
    bool insert();
    // The group row and its membership rows follow a changed ident in one transaction.
    // Message 59 when the group is gone; a group loaded (or set loaded) and changed on another
    // workstation since is not written: the user is told so and it gives false.
    bool update();
    void renameMemberships();
    void post(DataAccessI &cursor);

private:
    const GroupSettings *m_settings;
    QString m_ident;
    QString m_description;
    QString m_storedIdent;
    // The stored row as load() read it or the last update wrote it.
    std::optional<RecordRow> m_loaded;
};

std::unique_ptr<GroupI> createEmptyGroup(int kind);
std::unique_ptr<GroupI> createGroup(int kind, const QString &ident, const QString &description,
                                    const QString &storedIdent);
const GroupSettings &groupSettingsOf(int kind);
// False for the "all" label; message 59 when asked and missing. Positions the group table.
bool groupExists(const QString &ident, bool showMessage, const QString &allLabel,
                 TableIndex groupIndex);
void fillGroupCombo(int kind, TavComboBox *combo, bool withAllLabel);
bool deleteGroupOfKind(int kind, const QString &ident);
