/*
 * Creates, edits, renames and deletes groups of goods or customers with one set of code. A kind
 * number picks a shared GroupSettings, which names the group table, the membership table and the
 * "all" label, and each Group keeps a pointer to it. save() checks the texts and then lets the
 * stored ident choose between insert() and update(). update() also compares the stored row with
 * the snapshot in m_loaded, so an edit made elsewhere is not overwritten. After a successful
 * transaction the open tables are refreshed.
 */
#include "Group.h"

#include "PartyDatabase.h"
#include "PartyLists.h"
#include "Purchaser.h"
#include "Ware.h"

#include <DataAccess.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <QuestionCatalogue.h>
#include <TavComboBox.h>

#include <Attachment.h>
#include <Transaction.h>

#include <QHash>

namespace {

// Built on the first call and then shared. Every Group made by the factories here keeps a plain
// pointer to such an object, so it has to outlive them; the static storage gives it the lifetime
// of the program.
const GroupSettings &goodsSettings()
{
    static const GroupSettings settings(QStringLiteral("GRUPYT"), QStringLiteral("GRUPY_TOWARY"),
                                        QStringLiteral("ID_TOWARU"), kAllWaresLabel,
                                        TableIndexes::GrupyT, TableIndexes::GrupyTowary);
    return settings;
}

const GroupSettings &customerSettings()
{
    static const GroupSettings settings(QStringLiteral("GRUPYK"), QStringLiteral("GRUPY_KONTR"),
                                        QStringLiteral("ID_KONTRAHENTA"), kAllPurchasersLabel,
                                        TableIndexes::GrupyK, TableIndexes::GrupyKontr);
    return settings;
}

// Only the goods index is tested for; any other index, a membership index included, gives the
// customer group table.
QString tableOfIndex(TableIndex index)
{
    return index == TableIndexes::GrupyT ? QStringLiteral("GRUPYT") : QStringLiteral("GRUPYK");
}

// Called once a transaction has succeeded. A table that cannot be reopened must not make a
// finished write look failed, so each index has its own try block and a failure on the group table
// does not keep the membership table from being reopened.
void refreshTables(const GroupSettings &settings)
{
    for (TableIndex index : {settings.groupIndex, settings.memberIndex}) {
        try {
            DataAccessI::reopenTable(index);
        } catch (...) {
            // Shown again the next time the table is opened.
        }
    }
}

// Runs inside the caller's transaction, so the test for a taken ident and the write that follows
// belong to one unit of work. The table name is joined into the SQL because a parameter can stand
// only for a value; the ident is bound.
bool groupRowExists(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                    const QString &ident)
{
    return PartyDatabase::exists(
        db, tx, QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE IDENT = ?"),
        {ident});
}

} // namespace

GroupSettings::GroupSettings(const QString &groupTable_, const QString &memberTable_,
                             const QString &memberColumn_, const QString &allLabel_,
                             TableIndex groupIndex_, TableIndex memberIndex_)
    : groupTable(groupTable_)
    , memberTable(memberTable_)
    , memberColumn(memberColumn_)
    , allLabel(allLabel_)
    , groupIndex(groupIndex_)
    , memberIndex(memberIndex_)
{}

GroupSettings::~GroupSettings() = default;

void GroupSettings::fillCombo(TavComboBox *combo, const QString &firstItem) const
{
    if (!combo)
        return;
    // Read before clear(), which empties the text; it is handed on below so that the fill knows
    // the earlier choice.
    const QString remembered = combo->currentText();
    combo->clear();
    // Added ahead of the database idents so that it stays at the top of the list.
    if (!firstItem.isEmpty())
        combo->addItem(firstItem);
    combo->FillFromDatabase(groupTable, QStringLiteral("IDENT"), remembered);
}

bool GroupSettings::deleteGroup(const QString &ident) const
{
    if (!askQuestion(6))
        return false;
    // The "all" label is refused here too, as it stands for no row. A group already gone gives
    // false without a message.
    if (!groupExists(ident, false, allLabel, groupIndex))
        return false;
    // Membership rows and group row go together: if the second delete fails, the first does not
    // remain on its own, which would leave a group stripped of its members.
    const bool ok = PartyDatabase::inTransaction(
        QStringLiteral("GroupSettings::deleteGroup"), [&](fb::Attachment &db, fb::Transaction &tx) {
            PartyDatabase::execute(db, tx,
                                   QStringLiteral("DELETE FROM ") + memberTable
                                       + QStringLiteral(" WHERE ID_GRUPY = ?"),
                                   {ident});
            PartyDatabase::execute(db, tx,
                                   QStringLiteral("DELETE FROM ") + groupTable
                                       + QStringLiteral(" WHERE IDENT = ?"),
                                   {ident});
        });
    if (ok)
        refreshTables(*this);
    return ok;
}

// No kind is rejected: 0 gives goods, while 1, 2 or -1 all give customers.
const GroupSettings &groupSettingsOf(int kind)
{
    return kind == 0 ? goodsSettings() : customerSettings();
}

bool groupExists(const QString &ident, bool showMessage, const QString &allLabel,
                 TableIndex groupIndex)
{
    // Tested before the message is considered, so the label gives false silently even when
    // showMessage is true.
    if (ident == allLabel)
        return false;
    // An empty ident counts as missing without a query, but unlike the label it does bring up the
    // message when asked.
    const bool found
        = !ident.isEmpty()
          && PartyDatabase::readExists(QStringLiteral("groupExists"),
                                       QStringLiteral("SELECT 1 FROM ") + tableOfIndex(groupIndex)
                                           + QStringLiteral(" WHERE IDENT = ?"),
                                       {ident});
    if (!found && showMessage)
        showNumberedMessage(59);
    return found;
}

// An empty first item makes fillCombo() add none, so without the label the list holds just the
// database idents.
void fillGroupCombo(int kind, TavComboBox *combo, bool withAllLabel)
{
    const GroupSettings &settings = groupSettingsOf(kind);
    settings.fillCombo(combo, withAllLabel ? settings.allLabel : QString());
}

bool deleteGroupOfKind(int kind, const QString &ident)
{
    return groupSettingsOf(kind).deleteGroup(ident);
}

// The empty stored ident marks the group as new, so save() will insert it.
std::unique_ptr<GroupI> createEmptyGroup(int kind)
{
    return std::make_unique<Group>(&groupSettingsOf(kind), QString(), QString(), QString());
}

// The stored ident is the key the row has now, and ident is the one it should get. With ident "B"
// and storedIdent "A", save() renames A to B; with an empty storedIdent it inserts B.
std::unique_ptr<GroupI> createGroup(int kind, const QString &ident, const QString &description,
                                    const QString &storedIdent)
{
    return std::make_unique<Group>(&groupSettingsOf(kind), ident, description, storedIdent);
}

Group::Group(const GroupSettings *settings, const QString &ident, const QString &description,
             const QString &storedIdent)
    : m_settings(settings)
    , m_ident(ident)
    , m_description(description)
    , m_storedIdent(storedIdent)
{}

// The snapshot goes as well, so a later update() cannot compare against a row that belonged to the
// former content.
void Group::clear()
{
    m_ident.clear();
    m_description.clear();
    m_storedIdent.clear();
    m_loaded.reset();
}

// The label and an empty ident are never looked up; both take the same path as a missing row and
// clear the object. The message is held back for the label alone.
bool Group::load(const QString &ident, bool showMessage)
{
    std::optional<RecordRow> row;
    if (ident != m_settings->allLabel && !ident.isEmpty())
        row = PartyDatabase::readRow(QStringLiteral("Group::load"),
                                     QStringLiteral("SELECT IDENT, OPIS FROM ")
                                         + m_settings->groupTable
                                         + QStringLiteral(" WHERE IDENT = ?"),
                                     {ident});
    if (!row) {
        if (showMessage && ident != m_settings->allLabel)
            showNumberedMessage(59);
        clear();
        return false;
    }
    m_ident = row->text(QStringLiteral("IDENT"));
    m_description = row->text(QStringLiteral("OPIS"));
    // Kept as read, apart from the editable fields, so that update() can tell what the user saw
    // from what the user typed.
    m_loaded = row;
    return true;
}

// Takes over only the snapshot; ident, description and stored ident stay as they are. The cast is
// needed because GroupI does not expose the snapshot, and another implementation of GroupI leaves
// m_loaded unchanged.
void Group::setLoadedFrom(const GroupI &loaded)
{
    if (const auto *group = dynamic_cast<const Group *>(&loaded))
        m_loaded = group->m_loaded;
}

bool Group::save()
{
    if (m_ident.trimmed().isEmpty()) {
        showNumberedMessage(41);
        return false;
    }
    // A text the database cannot hold is refused naming its field, before anything is written.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("IDENT"), QStringLiteral("Identyfikator")},
        {QStringLiteral("OPIS"), QStringLiteral("Opis")},
    };
    // Holds the same two columns that insert() and update() write, so the check covers what will
    // be sent. A column added there belongs here and in the labels too.
    RecordRow row;
    row.setText(QStringLiteral("IDENT"), m_ident);
    row.setText(QStringLiteral("OPIS"), m_description);
    const QString refusal = PartyDatabase::unstorableText(m_settings->groupTable, row, labels);
    if (!refusal.isEmpty()) {
        if (ILogging *log = getLogging())
            log->error(QStringLiteral("Group::save ") + refusal);
        showMessageBox(mtWarning, refusal + QStringLiteral(". Grupa nie została zapisana."));
        return false;
    }
    // An empty stored ident means the group has no row yet.
    return m_storedIdent.isEmpty() ? insert() : update();
}

bool Group::insert()
{
    const QString ident = m_ident.trimmed();
    // The label is treated as a taken ident, and the transaction is then not started at all.
    bool taken = ident == m_settings->allLabel;
    const bool ok
        = !taken
          && PartyDatabase::inTransaction(
              QStringLiteral("Group::insert"), [&](fb::Attachment &db, fb::Transaction &tx) {
                  if (groupRowExists(db, tx, m_settings->groupTable, ident)) {
                      // Leaving the lambda early writes nothing but is not an error, so the
                      // transaction may still report success. That is why taken is tested before
                      // ok further down.
                      taken = true;
                      return;
                  }
                  RecordRow row;
                  row.setText(QStringLiteral("IDENT"), m_ident);
                  row.setText(QStringLiteral("OPIS"), m_description);
                  PartyDatabase::insertRow(db, tx, m_settings->groupTable, row);
              });
    if (taken) {
        showNumberedMessage(60);
        return false;
    }
    if (!ok) {
        showSaveFailure(PartyDatabase::lastFailure());
        return false;
    }
    refreshTables(*m_settings);
    return true;
}

// Renaming "A" to "B" runs so: B must be free, row A is locked and compared with the snapshot, A
// is rewritten as B, memberships move from A to B, and the row is read back under B. Any early
// return leaves a flag in outcome that tells reportEdit() what to say.
bool Group::update()
{
    const QString ident = m_ident.trimmed();
    PartyDatabase::EditOutcome outcome;
    outcome.taken = ident == m_settings->allLabel;
    std::optional<RecordRow> written;
    // The snapshot counts only if it belongs to the row being updated. Without one, or with one of
    // another ident, the comparison below is skipped and the row is written unconditionally.
    const bool loadedHere = m_loaded && m_loaded->text(QStringLiteral("IDENT")) == m_storedIdent;
    outcome.ok
        = !outcome.taken
          && PartyDatabase::inTransaction(
              QStringLiteral("Group::update"), [&](fb::Attachment &db, fb::Transaction &tx) {
                  // An unchanged ident is not checked, since the group would find its own row and
                  // be refused.
                  if (ident != m_storedIdent
                      && groupRowExists(db, tx, m_settings->groupTable, ident)) {
                      outcome.taken = true;
                      return;
                  }
                  // Locked, the row cannot change between the comparison and the write.
                  const auto stored = PartyDatabase::selectRowForUpdate(
                      db, tx, m_settings->groupTable, QStringLiteral("IDENT"), m_storedIdent);
                  if (!stored) {
                      outcome.missing = true;
                      return;
                  }
                  RecordRow row;
                  row.setText(QStringLiteral("IDENT"), m_ident);
                  row.setText(QStringLiteral("OPIS"), m_description);
                  // Only the columns about to be written are compared, so a change in some other
                  // column does not block the save.
                  if (loadedHere
                      && !PartyDatabase::holdsLoadedValues(*stored, *m_loaded, row.columns())) {
                      outcome.changed = true;
                      return;
                  }
                  // Addressed by the old ident, which the row still has until this statement.
                  PartyDatabase::updateRow(db, tx, m_settings->groupTable, row,
                                           QStringLiteral("IDENT"), m_storedIdent);
                  if (ident != m_storedIdent)
                      PartyDatabase::execute(db, tx,
                                             QStringLiteral("UPDATE ") + m_settings->memberTable
                                                 + QStringLiteral(" SET ID_GRUPY = ? "
                                                                  "WHERE ID_GRUPY = ?"),
                                             {ident, m_storedIdent});
                  // Read back under the new ident in the same transaction, so the next comparison
                  // uses the values as the database holds them, not as they were sent.
                  written = PartyDatabase::selectRow(db, tx,
                                                     QStringLiteral("SELECT IDENT, OPIS FROM ")
                                                         + m_settings->groupTable
                                                         + QStringLiteral(" WHERE IDENT = ?"),
                                                     {ident});
              });
    if (!PartyDatabase::reportEdit(
            QStringLiteral("Group::update"), outcome, 60, 59,
            PartyDatabase::changedMeanwhileText(QStringLiteral("Grupa"), m_storedIdent,
                                                PartyDatabase::Gender::Feminine),
            PartyDatabase::deletedMeanwhileText(QStringLiteral("Grupa"), m_storedIdent,
                                                PartyDatabase::Gender::Feminine)))
        return false;
    // Taken over only after success; a failed update keeps the old snapshot and stored ident, so
    // the user can correct the entry and save again. After A became B, the next save looks for B.
    m_loaded = written;
    m_storedIdent = ident;
    refreshTables(*m_settings);
    return true;
}

// Moves membership rows only, in a transaction of its own. update() already does this for a
// changed ident and then sets the stored ident, so a call after it normally finds both equal and
// returns.
void Group::renameMemberships()
{
    const QString ident = m_ident.trimmed();
    if (ident == m_storedIdent)
        return;
    PartyDatabase::inTransaction(
        QStringLiteral("Group::renameMemberships"), [&](fb::Attachment &db, fb::Transaction &tx) {
            PartyDatabase::execute(db, tx,
                                   QStringLiteral("UPDATE ") + m_settings->memberTable
                                       + QStringLiteral(" SET ID_GRUPY = ? "
                                                        "WHERE ID_GRUPY = ?"),
                                   {ident, m_storedIdent});
        });
}

// Writes through the caller's cursor instead of a transaction here. The checks of save(), the
// membership rows and the snapshot play no part.
void Group::post(DataAccessI &cursor)
{
    cursor.setString(QStringLiteral("IDENT"), m_ident, true, true);
    cursor.setString(QStringLiteral("OPIS"), m_description, true, true);
    cursor.post();
}

// Membership is a row pairing the member with the current ident, not the stored one, so a rename
// has to be saved before members are added under the new ident.
void Group::addMember(const QString &memberIdent)
{
    const bool ok = PartyDatabase::inTransaction(
        QStringLiteral("Group::addMember"), [&](fb::Attachment &db, fb::Transaction &tx) {
            RecordRow row;
            row.setText(m_settings->memberColumn, memberIdent);
            row.setText(QStringLiteral("ID_GRUPY"), m_ident);
            PartyDatabase::insertRow(db, tx, m_settings->memberTable, row);
        });
    if (ok)
        refreshTables(*m_settings);
}

// Both columns are matched, so the member keeps its place in other groups. As in addMember(), the
// current ident is used.
void Group::removeMember(const QString &memberIdent)
{
    const bool ok = PartyDatabase::inTransaction(
        QStringLiteral("Group::removeMember"), [&](fb::Attachment &db, fb::Transaction &tx) {
            PartyDatabase::execute(db, tx,
                                   QStringLiteral("DELETE FROM ") + m_settings->memberTable
                                       + QStringLiteral(" WHERE ") + m_settings->memberColumn
                                       + QStringLiteral(" = ? AND ID_GRUPY = ?"),
                                   {memberIdent, m_ident});
        });
    if (ok)
        refreshTables(*m_settings);
}

// Compares through the interface, so any GroupI will do; stored ident and snapshot are left out,
// as they are not what the user edits.
bool Group::equals(const GroupI &other) const
{
    return getIdent() == other.getIdent() && getDescription() == other.getDescription();
}
