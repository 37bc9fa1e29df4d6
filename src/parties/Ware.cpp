/*
 * Keeps the goods records of the TOWARY table: finding, loading, saving, deleting and listing
 * them, and moving their stock. A loaded row is held in m_loaded and its key in m_storedIdent;
 * save inserts when that key is empty and otherwise updates, comparing the locked row with the
 * loaded one so that a change made meanwhile is noticed. Lookups by ident or name go through
 * findWare, and writes run inside PartyDatabase transactions, after which the goods list is
 * reopened. The stock switch, default ident, group filter and sort key are module variables shared
 * by all instances. Stock moves for documents run either in the caller's transaction or in one
 * opened here.
 */
#include "Ware.h"

#include "Group.h"
#include "PartyDatabase.h"
#include "PartyLists.h"

#include <DataAccess.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <TComboBoxSmart.h>
#include <TListBoxTav.h>
#include <TavComboBox.h>

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

namespace {

const QString kTable = QStringLiteral("TOWARY");

// While this is off, update leaves the stock columns as stored, document stock moves do nothing
// and limitToStock lets any quantity through.
bool g_stockEnabled = false;
QString g_defaultIdent;
// The starting value counts as no filter in isGroupFilter, the same as an empty name.
QString g_filterGroup = kAllWaresLabel;
// Pasted as it stands after ORDER BY in refreshList, so it must always be valid SQL; setSortColumn
// is what keeps it so.
QString g_sortKey = QStringLiteral("lower(ident)");

void logError(const QString &operation, const QString &message)
{
    if (ILogging *log = getLogging())
        log->error(operation + QLatin1Char(' ') + message);
}

// The ware's row: ident exactly, ident without letter case, then name without letter case.
std::optional<RecordRow> findWare(fb::Attachment &db, fb::Transaction &tx, const QString &ident,
                                  const QString &name)
{
    // The exact match goes first so that, of two idents differing only in case, the one asked for
    // wins. FIRST 1 keeps the looser lookups to a single row. An empty ident skips both ident
    // queries, and with the name empty too no query runs.
    if (!ident.isEmpty()) {
        if (auto row = PartyDatabase::selectRow(
                db, tx, QStringLiteral("SELECT * FROM TOWARY WHERE IDENT = ?"), {ident}))
            return row;
        if (auto row = PartyDatabase::selectRow(
                db, tx,
                QStringLiteral("SELECT FIRST 1 * FROM TOWARY WHERE UPPER(IDENT) = UPPER(?)"),
                {ident}))
            return row;
    }
    if (!name.isEmpty())
        return PartyDatabase::selectRow(
            db, tx, QStringLiteral("SELECT FIRST 1 * FROM TOWARY WHERE UPPER(NAZWA) = UPPER(?)"),
            {name});
    return std::nullopt;
}

// An empty result means either no such ware or a failed read; failed tells the two apart.
std::optional<RecordRow> readWare(const QString &operation, const QString &ident,
                                  const QString &name, bool &failed)
{
    std::optional<RecordRow> row;
    failed = !PartyDatabase::inReadTransaction(
        operation,
        [&](fb::Attachment &db, fb::Transaction &tx) { row = findWare(db, tx, ident, name); });
    return row;
}

// Called after a write has gone through, so an error while reopening the list is logged and
// swallowed: it must not make a finished save look failed. An empty ident reopens the list without
// moving to a row.
void refreshGoodsList(const QString &ident)
{
    try {
        DataAccessI::reopenQuery(TableIndexes::Towary);
        if (!ident.isEmpty())
            Ware::locateInList(ident, false);
    } catch (const std::exception &e) {
        logError(QStringLiteral("Ware::post"), QString::fromUtf8(e.what()));
    }
}

bool isGroupFilter(const QString &groupName)
{
    return !groupName.isEmpty() && groupName != kAllWaresLabel;
}

} // namespace

Ware::Ware() = default;

Ware::Ware(const QString &ident, const QString &name, const QString &code, const QString &unit,
           const QString &wareClass, const QString &pkwiu, double stock, double minimum,
           double netPrice, double grossPrice, const QString &vatRate, const QString &description,
           int packageQuantity, const QString &packageContent, const QString &storedIdent,
           bool deleted)
    : m_ident(ident)
    , m_name(name)
    , m_code(code)
    , m_unit(unit)
    , m_class(wareClass)
    , m_pkwiu(pkwiu)
    , m_stock(stock)
    , m_minimum(minimum)
    , m_netPrice(netPrice)
    , m_grossPrice(grossPrice)
    , m_vatRate(vatRate)
    , m_description(description)
    , m_packageQuantity(packageQuantity)
    , m_packageContent(packageContent)
    , m_storedIdent(storedIdent)
    , m_deleted(deleted)
{}

Ware::~Ware() = default;

void Ware::clear()
{
    // Everything else returns to its default, including the stored ident and the loaded row, so a
    // later save treats the record as new. The deleted flag alone is carried over.
    const bool deleted = m_deleted;
    *this = Ware();
    m_deleted = deleted;
}

// Compares the content only: the deleted flag, the stored ident and the loaded row are left out.
// The numbers are compared exactly, so a difference too small to be displayed still counts.
bool Ware::equals(const Ware &o) const
{
    return m_ident == o.m_ident && m_name == o.m_name && m_code == o.m_code && m_unit == o.m_unit
           && m_class == o.m_class && m_pkwiu == o.m_pkwiu && m_stock == o.m_stock
           && m_minimum == o.m_minimum && m_netPrice == o.m_netPrice
           && m_grossPrice == o.m_grossPrice && m_vatRate == o.m_vatRate
           && m_description == o.m_description && m_packageQuantity == o.m_packageQuantity
           && m_packageContent == o.m_packageContent;
}

QString Ware::getNameWithGrossPrice() const
{
    return m_name + QStringLiteral(", ") + formatFixedDot(m_grossPrice, 2);
}

// Fills the fields but not m_loaded; load sets that itself. The columns mirror those in writeRow,
// so a new column belongs in both.
void Ware::readRow(const RecordRow &row)
{
    m_ident = row.text(QStringLiteral("IDENT"));
    // Stays as the key of the stored row while m_ident is edited, which is how update recognises a
    // rename.
    m_storedIdent = m_ident;
    m_name = row.text(QStringLiteral("NAZWA"));
    m_code = row.text(QStringLiteral("KOD"));
    m_unit = row.text(QStringLiteral("JM"));
    m_class = row.text(QStringLiteral("KLASA"));
    m_pkwiu = row.text(QStringLiteral("PKWIU"));
    m_stock = row.number(QStringLiteral("MAGAZYN"));
    m_minimum = row.number(QStringLiteral("MINIMUM"));
    m_netPrice = row.number(QStringLiteral("NETTO"));
    m_grossPrice = row.number(QStringLiteral("BRUTTO"));
    m_vatRate = row.text(QStringLiteral("VAT"));
    m_description = row.text(QStringLiteral("OPIS"));
    m_packageQuantity = row.integer(QStringLiteral("ZESTAW"));
    m_packageContent = row.text(QStringLiteral("IDENT2"));
    m_deleted = row.integer(QStringLiteral("USUNIETY")) != 0;
}

// The columns set here are also the ones update writes and compares with the loaded row, so adding
// one widens the check for changes made meanwhile.
void Ware::writeRow(RecordRow &row) const
{
    row.setText(QStringLiteral("IDENT"), m_ident);
    row.setText(QStringLiteral("NAZWA"), m_name);
    row.setText(QStringLiteral("KOD"), m_code);
    row.setText(QStringLiteral("JM"), m_unit);
    row.setText(QStringLiteral("KLASA"), m_class);
    row.setText(QStringLiteral("PKWIU"), m_pkwiu);
    row.set(QStringLiteral("MAGAZYN"), m_stock);
    row.set(QStringLiteral("MINIMUM"), m_minimum);
    row.set(QStringLiteral("NETTO"), m_netPrice);
    row.set(QStringLiteral("BRUTTO"), m_grossPrice);
    row.setText(QStringLiteral("VAT"), m_vatRate);
    row.setText(QStringLiteral("OPIS"), m_description);
    row.setInteger(QStringLiteral("ZESTAW"), m_packageQuantity);
    row.setText(QStringLiteral("IDENT2"), m_packageContent);
    row.setFlag(QStringLiteral("USUNIETY"), m_deleted);
}

// ---- storage ------------------------------------------------------------------------------

bool Ware::locate(const QString &ident, const QString &name, bool showMessage)
{
    // The row is looked up first because the table is positioned by exact ident: a ware found by
    // name or in another letter case is then located under its stored spelling.
    bool failed = false;
    const auto row = readWare(QStringLiteral("Ware::locate"), ident, name, failed);
    const bool found
        = row.has_value()
          && DataAccessI::locateInTable(TableIndexes::Towary, QStringLiteral("IDENT"),
                                        row->text(QStringLiteral("IDENT")), LocateExact);
    if (!found && showMessage)
        showNumberedMessage(112);
    return found;
}

// On any failure the record is cleared, so no values of an earlier ware remain, apart from the
// deleted flag.
bool Ware::load(const QString &ident, const QString &name, bool showMessage)
{
    bool failed = false;
    const auto row = readWare(QStringLiteral("Ware::load"), ident, name, failed);
    // A failed read is reported even when showMessage is false; that switch silences only the
    // message for a ware not found.
    if (failed) {
        showNumberedMessage(94);
        clear();
        return false;
    }
    if (!row) {
        if (showMessage)
            showNumberedMessage(112);
        clear();
        return false;
    }
    readRow(*row);
    // The values as read are the baseline against which update detects changes by others and a
    // stock typed by hand.
    m_loaded = row;
    return true;
}

bool Ware::loadByIdent(const QString &ident, bool showMessage)
{
    return load(ident, QString(), showMessage);
}

bool Ware::save()
{
    // An ident made only of blanks counts as empty.
    if (m_ident.trimmed().isEmpty()) {
        showNumberedMessage(41);
        return false;
    }
    // A text the database cannot hold is refused naming its field, before anything is written.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("IDENT"), QStringLiteral("Identyfikator")},
        {QStringLiteral("NAZWA"), QStringLiteral("Nazwa towaru lub usługi")},
        {QStringLiteral("PKWIU"), QStringLiteral("PKWiU")},
        {QStringLiteral("KLASA"), QStringLiteral("Klasa lub jakość")},
        {QStringLiteral("JM"), QStringLiteral("Miara")},
        {QStringLiteral("OPIS"), QStringLiteral("Opis")},
    };
    // Built only for the check of the texts; insert and update build their own row.
    RecordRow row;
    writeRow(row);
    const QString refusal = PartyDatabase::unstorableText(kTable, row, labels);
    if (!refusal.isEmpty()) {
        logError(QStringLiteral("Ware::save"), refusal);
        showMessageBox(mtWarning, refusal + QStringLiteral(". Towar nie został zapisany."));
        return false;
    }
    // The stored ident is filled by readRow, so a record that was loaded is updated and one never
    // read from the table is inserted.
    return m_storedIdent.isEmpty() ? insert() : update();
}

bool Ware::insert()
{
    bool taken = false;
    const bool ok = PartyDatabase::inTransaction(
        QStringLiteral("Ware::insert"), [&](fb::Attachment &db, fb::Transaction &tx) {
            // The lookup ignores letter case, so AB1 is refused when ab1 exists. The empty name
            // keeps wares with an equal name from blocking the insert.
            if (findWare(db, tx, m_ident.trimmed(), QString())) {
                taken = true;
                return;
            }
            RecordRow row;
            writeRow(row);
            PartyDatabase::insertRow(db, tx, kTable, row);
        });
    // The transaction body returns normally when the ident is taken, so this flag is tested before
    // ok, which speaks only for the transaction.
    if (taken) {
        showNumberedMessage(93);
        return false;
    }
    if (!ok) {
        showSaveFailure(PartyDatabase::lastFailure());
        return false;
    }
    refreshGoodsList(m_ident.trimmed());
    return true;
}

bool Ware::update()
{
    const QString ident = m_ident.trimmed();
    PartyDatabase::EditOutcome outcome;
    std::optional<RecordRow> written;
    // The loaded row serves as a baseline only if it belongs to the row being updated; without
    // one, nothing is compared and the stock counts as typed. For the tolerance below, a loaded
    // 2.33333 shown as 2.3333 differs by 0.00003 and counts as untouched, while 2.3334 differs by
    // 0.00007 and counts as typed.
    const bool loadedHere = m_loaded && m_loaded->text(QStringLiteral("IDENT")) == m_storedIdent;
    // The window shows the stock to four decimals: a stock read back as shown is the loaded
    // one, not a stock typed by hand.
    const bool stockTyped
        = !loadedHere || qAbs(m_stock - m_loaded->number(QStringLiteral("MAGAZYN"))) >= 0.00005;
    outcome.ok = PartyDatabase::inTransaction(
        QStringLiteral("Ware::update"), [&](fb::Attachment &db, fb::Transaction &tx) {
            // Checked only on a rename, since an unchanged ident would find the ware's own row.
            if (ident != m_storedIdent && findWare(db, tx, ident, QString())) {
                outcome.taken = true;
                return;
            }
            const auto found = findWare(db, tx, m_storedIdent, QString());
            // Locked, the row cannot change between the comparison and the write.
            const auto stored
                = found ? PartyDatabase::selectRowForUpdate(db, tx, kTable, QStringLiteral("IDENT"),
                                                            found->value(QStringLiteral("IDENT")))
                        : std::nullopt;
            // The row was deleted since it was loaded, or between the lookup and the lock.
            if (!stored) {
                outcome.missing = true;
                return;
            }
            RecordRow row;
            writeRow(row);
            // With stock keeping off the editor knows nothing of the stock: what is stored
            // stays.
            if (!g_stockEnabled) {
                // Removing a column from the row takes it out of both the write and the comparison
                // below.
                row.remove(QStringLiteral("MAGAZYN"));
                row.remove(QStringLiteral("MINIMUM"));
            } else if (!stockTyped) {
                // Sales and returns move the stock at any time: a stock left as loaded is
                // neither written nor compared, so a sale meanwhile is kept and does not make
                // the edit fail. A stock typed by hand is compared with the loaded one: a
                // count typed over a stock that moved since would be a figure nobody counted.
                row.remove(QStringLiteral("MAGAZYN"));
            }
            // Only the columns still in the row are compared. Say the loaded stock is 10 and a
            // sale makes it 8: an edit of the price alone goes through and 8 stays, but a typed 12
            // is refused because the stored 8 no longer equals the loaded 10.
            if (loadedHere
                && !PartyDatabase::holdsLoadedValues(*stored, *m_loaded, row.columns())) {
                outcome.changed = true;
                return;
            }
            // Taken from the locked row, so the update and the references below use the spelling
            // that is really in the table.
            const QString storedIdent = stored->text(QStringLiteral("IDENT"));
            PartyDatabase::updateRow(db, tx, kTable, row, QStringLiteral("IDENT"), storedIdent);
            // Runs in the same transaction as the rename, so a failure cannot leave groups or
            // packages pointing at an ident that is gone.
            if (ident != storedIdent) {
                // Group members and package contents follow the new ident.
                PartyDatabase::execute(
                    db, tx,
                    QStringLiteral("UPDATE GRUPY_TOWARY SET ID_TOWARU = ? WHERE ID_TOWARU = ?"),
                    {ident, storedIdent});
                PartyDatabase::execute(
                    db, tx,
                    QStringLiteral("UPDATE TOWARY SET IDENT2 = ? WHERE IDENT2 = ? AND IDENT <> ?"),
                    {ident, storedIdent, ident});
            }
            // Read back inside the transaction, so the new baseline holds the values as the
            // database stored them and not as they were sent.
            written = PartyDatabase::selectRow(
                db, tx, QStringLiteral("SELECT * FROM TOWARY WHERE IDENT = ?"), {ident});
        });
    if (!PartyDatabase::reportEdit(
            QStringLiteral("Ware::update"), outcome, 93, 112,
            PartyDatabase::changedMeanwhileText(QStringLiteral("Towar"), m_storedIdent),
            PartyDatabase::deletedMeanwhileText(QStringLiteral("Towar"), m_storedIdent)))
        return false;
    // Saved again, this record replaces what it wrote now.
    m_loaded = written;
    // Without this the next save would look for the row under its old ident.
    m_storedIdent = ident;
    refreshGoodsList(ident);
    return true;
}

// Writes through the given cursor instead of a transaction of its own, and makes neither the check
// for a taken ident nor the comparison with the loaded row that insert and update make.
void Ware::post(DataAccessI &cursor)
{
    RecordRow row;
    writeRow(row);
    for (const QString &column : row.columns()) {
        const QVariant value = row.value(column);
        // The type held in the variant picks the setter; whatever is neither text nor double goes
        // in as an integer.
        if (value.typeId() == QMetaType::QString)
            cursor.setString(column, value.toString(), true, true);
        else if (value.typeId() == QMetaType::Double)
            cursor.setDouble(column, value.toDouble());
        else
            cursor.setInt(column, value.toInt());
    }
    cursor.post();
    refreshGoodsList(m_ident.trimmed());
}

// Also answers true when the ware cannot be loaded, so remove keeps a ware whose use could not be
// checked.
bool Ware::isUsedInPackage(const QString &ident)
{
    Ware ware;
    if (!ware.loadByIdent(ident, false))
        return true;
    // A ware that is itself a package, with a quantity of 2 or more, is not looked up as the
    // content of another.
    if (ware.getPackageQuantity() >= 2)
        return false;
    return PartyDatabase::readExists(QStringLiteral("Ware::isUsedInPackage"),
                                     QStringLiteral("SELECT 1 FROM TOWARY WHERE IDENT2 = ? AND "
                                                    "ZESTAW > 1"),
                                     {ident});
}

bool Ware::remove(const QStringList &idents)
{
    // Each ident is deleted in its own transaction, so a false return part way leaves the earlier
    // deletions in place.
    for (const QString &ident : idents) {
        if (!PartyDatabase::readExists(QStringLiteral("Ware::remove"),
                                       QStringLiteral("SELECT 1 FROM TOWARY WHERE IDENT = ?"),
                                       {ident}))
            return false;
        // A ware that packages contain is reported and skipped while the rest go on, so a true
        // result does not mean that every ident was deleted.
        if (isUsedInPackage(ident)) {
            showNumberedMessage(95);
            continue;
        }
        const bool ok = PartyDatabase::inTransaction(
            QStringLiteral("Ware::remove"), [&](fb::Attachment &db, fb::Transaction &tx) {
                PartyDatabase::execute(db, tx, QStringLiteral("DELETE FROM TOWARY WHERE IDENT = ?"),
                                       {ident});
            });
        if (!ok) {
            showNumberedMessage(38);
            return false;
        }
    }
    refreshGoodsList(QString());
    return true;
}

void Ware::addToGroups(const QString &groupName)
{
    std::unique_ptr<GroupI> group = createEmptyGroup(0);
    // An ordinary ware joins the named group. A package ignores groupName and joins each group its
    // content belongs to.
    if (m_packageQuantity < 2) {
        if (groupName != kAllWaresLabel && group->load(groupName, true))
            group->addMember(m_ident.trimmed());
        return;
    }
    const QStringList groups = PartyDatabase::readTexts(
        QStringLiteral("Ware::addToGroups"),
        QStringLiteral("SELECT DISTINCT ID_GRUPY FROM GRUPY_TOWARY WHERE ID_TOWARU = ?"),
        {m_packageContent});
    for (const QString &name : groups)
        if (group->load(name, true))
            group->addMember(m_ident.trimmed());
}

// ---- module state and lists -------------------------------------------------------------

bool Ware::isStockEnabled()
{
    return g_stockEnabled;
}

void Ware::setStockEnabled(bool enabled)
{
    g_stockEnabled = enabled;
}

void Ware::setDefaultIdent(const QString &ident)
{
    g_defaultIdent = ident;
}

QString Ware::getDefaultIdent()
{
    return g_defaultIdent;
}

QString Ware::getFilterGroup()
{
    return g_filterGroup;
}

void Ware::setFilterGroup(const QString &groupName)
{
    g_filterGroup = groupName;
}

void Ware::setSortColumn(const QString &column)
{
    // Only the list's own columns reach the statement text.
    static const QStringList columns{
        QStringLiteral("IDENT"),    QStringLiteral("NAZWA"),   QStringLiteral("MAGAZYN"),
        QStringLiteral("JM"),       QStringLiteral("NETTO"),   QStringLiteral("VAT"),
        QStringLiteral("BRUTTO"),   QStringLiteral("KLASA"),   QStringLiteral("PKWIU"),
        QStringLiteral("OPIS"),     QStringLiteral("MINIMUM"), QStringLiteral("NOTATKA"),
        QStringLiteral("USUNIETY"), QStringLiteral("KOD")};
    // For example, NAZWA gives lower(NAZWA), kod gives KOD and an unknown column falls back to
    // NOTATKA. VAT is text, so its length goes first: 8 then comes before 23, while a plain text
    // order would put 23 first.
    if (column == QLatin1String("NAZWA") || column == QLatin1String("OPIS"))
        g_sortKey = QStringLiteral("lower(") + column + QLatin1Char(')');
    else if (column == QLatin1String("VAT"))
        g_sortKey = QStringLiteral("char_length(VAT), VAT");
    else if (column.isEmpty() || !columns.contains(column.toUpper()))
        g_sortKey = QStringLiteral("NOTATKA");
    else
        g_sortKey = column.toUpper();
}

QString Ware::getSortClause()
{
    return g_sortKey;
}

namespace {

// Wares marked as deleted are left out in all three cases. onlyOrdinary takes precedence, and the
// group name is then ignored.
QStringList wareIdents(const QString &groupName, bool onlyOrdinary)
{
    if (onlyOrdinary)
        return PartyLists::readColumn(QStringLiteral("Ware::fillIdentCombo"),
                                      QStringLiteral("SELECT IDENT FROM Towary WHERE USUNIETY = 0 "
                                                     "AND ZESTAW = 1 ORDER BY LOWER(Ident)"));
    if (!isGroupFilter(groupName))
        return PartyLists::readColumn(QStringLiteral("Ware::fillIdentCombo"),
                                      QStringLiteral("SELECT IDENT FROM Towary WHERE USUNIETY = 0 "
                                                     "ORDER BY LOWER(Ident)"));
    return PartyLists::readColumn(
        QStringLiteral("Ware::fillIdentCombo"),
        QStringLiteral("SELECT id_towaru as IDENT FROM grupy_towary INNER JOIN towary ON "
                       "grupy_towary.id_towaru = towary.Ident WHERE grupy_towary.id_grupy = ? AND "
                       "USUNIETY = 0 ORDER BY LOWER(towary.Ident)"),
        {groupName});
}

void fillWareCombo(QComboBox *combo, const QString &groupName, bool onlyOrdinary)
{
    // Read before clear, which would lose the text.
    const QString remembered = combo->currentText();
    combo->clear();
    combo->addItem(QString());
    combo->addItems(wareIdents(groupName, onlyOrdinary));
    // The default ident steps in only when the combo was empty; a text already there is kept. If
    // the wanted ident is not in the new list, findText gives -1 and nothing is selected.
    const QString wanted
        = !remembered.isEmpty() || g_defaultIdent.isEmpty() ? remembered : g_defaultIdent;
    combo->setCurrentIndex(combo->findText(wanted));
}

} // namespace

void Ware::fillIdentCombo(TavComboBox *combo, const QString &groupName, bool onlyOrdinary)
{
    if (combo)
        fillWareCombo(combo, groupName, onlyOrdinary);
}

void Ware::fillSmartCombo(TComboBoxSmart *combo, const QString &groupName, bool onlyOrdinary)
{
    if (combo)
        fillWareCombo(combo, groupName, onlyOrdinary);
}

void Ware::chooseDefaultIn(QComboBox *combo)
{
    // A default ident missing from the combo clears the selection, since findText then gives -1.
    if (combo)
        combo->setCurrentIndex(combo->findText(g_defaultIdent));
}

void Ware::fillIdentList(TListBoxTav *list, const QString &groupName)
{
    if (!list)
        return;
    list->clear();
    list->addItems(wareIdents(groupName, false));
}

bool Ware::locateInList(const QString &ident, bool prefixMatch)
{
    // Moves within the open goods query, whereas locate positions the table.
    return DataAccessI::locateInQuery(TableIndexes::Towary, QStringLiteral("IDENT"), ident,
                                      prefixMatch ? LocatePartial : LocateExact);
}

SqlFragment Ware::buildSearchCondition(const QString &text)
{
    // The empty fragment means no condition; refreshList tests for it before adding WHERE.
    if (text.isEmpty())
        return {};
    return PartyLists::containsAny({{QStringLiteral("Ident"), text},
                                    {QStringLiteral("Nazwa"), text},
                                    {QStringLiteral("PKWIU"), text},
                                    {QStringLiteral("Opis"), text},
                                    {QStringLiteral("Kod"), text}},
                                   hasNonAsciiChars(text));
}

namespace {

// Gives -1 when no cursor could be opened, which keeps a failure apart from an empty list with 0
// rows.
int openGoods(const QString &sql, const QVariantMap &params)
{
    auto cursor = DataAccessI::openQueryAccess(TableIndexes::Towary, sql, false, params);
    return cursor ? cursor->count() : -1;
}

} // namespace

int Ware::refreshList(const QString &text)
{
    const QString base = QStringLiteral("SELECT IDENT,NAZWA,MAGAZYN,JM,NETTO,VAT,BRUTTO,KLASA,"
                                        "PKWIU,OPIS,MINIMUM,NOTATKA,USUNIETY,KOD FROM TOWARY");
    QVariantMap params;
    QString sql = base;
    // The join has to come before the WHERE clause added below. The group name travels as a
    // parameter and not as statement text.
    if (isGroupFilter(g_filterGroup)) {
        sql += QStringLiteral(" INNER JOIN Grupy_Towary ON Grupy_Towary.id_grupy = :GRUPA AND "
                              "Towary.ident=Grupy_Towary.id_towaru ");
        params.insert(QStringLiteral("GRUPA"), g_filterGroup);
    }
    const SqlFragment condition = buildSearchCondition(text);
    if (!condition.text.isEmpty())
        sql += QStringLiteral(" WHERE ") + PartyLists::toNamedParameters(condition, params);
    sql += QStringLiteral(" ORDER BY ") + g_sortKey;
    // If the statement with filter and sort cannot be opened, the plain list without either is
    // tried. The result is still -1 when that fails too.
    int count = openGoods(sql, params);
    if (count < 0)
        count = openGoods(base, {});
    return count;
}

int Ware::searchList(const QString &text)
{
    QString sql = QStringLiteral("SELECT IDENT,NAZWA,JM,NETTO,VAT,BRUTTO,PKWIU,OPIS,KLASA,MAGAZYN,"
                                 "MINIMUM,NOTATKA,USUNIETY,KOD FROM Towary");
    QVariantMap params;
    // The parentheses keep USUNIETY = 0 in force for the whole search condition, however its parts
    // are joined. An empty text lists all wares, the deleted ones included, in no set order.
    if (!text.isEmpty())
        sql += QStringLiteral(" WHERE USUNIETY = 0 AND (")
               + PartyLists::toNamedParameters(buildSearchCondition(text), params)
               + QStringLiteral(") ORDER BY lower(ident)");
    return qMax(0, openGoods(sql, params));
}

// ---- stock ----------------------------------------------------------------------------------

double Ware::limitToStock(double quantity) const
{
    // With a stock of 3, asking for 5 shows message 98 and gives 3; with a stock of 0 it shows
    // message 97 and gives 0. The zero case is tested first, because the comparison below would
    // catch it too and show the other message.
    if (!g_stockEnabled || !isTracked())
        return quantity;
    if (m_stock == 0.0 && quantity != 0.0) {
        showNumberedMessage(97, m_name);
        return 0.0;
    }
    if (quantity > m_stock) {
        showNumberedMessage(98, formatFixed(m_stock, 2));
        return m_stock;
    }
    return quantity;
}

void Ware::changeStock(double quantity, int direction)
{
    // Direction 0 adds and 1 takes away; any other value leaves the stock alone. Only this object
    // changes, not the table. A stock of 2 less 5 would be -3, so message 96 appears and 0 is
    // kept.
    if (direction == 0)
        m_stock += quantity;
    else if (direction == 1)
        m_stock -= quantity;
    if (m_stock < 0.0) {
        showNumberedMessage(96);
        m_stock = 0.0;
    }
}

namespace {

// The stock moves of one document inside the caller's transaction; true when some stock
// would have gone below zero (and was set to zero).
bool moveStock(fb::Attachment &db, fb::Transaction &tx, const std::vector<StockItem> &items,
               int direction)
{
    bool belowZero = false;
    // The three statements are created once and bound anew for each item.
    fb::Statement byIdent(db, tx,
                          QStringLiteral("SELECT IDENT, MINIMUM FROM TOWARY WHERE IDENT = ?"));
    // The stock moves by the quantity against the stored value, not to a value computed from
    // an earlier read: two documents saved at once on two workstations then both move it.
    fb::Statement move(db, tx,
                       QStringLiteral("UPDATE TOWARY SET MAGAZYN = COALESCE(MAGAZYN, 0) + ? WHERE IDENT = ?"));
    fb::Statement clamp(
        db, tx, QStringLiteral("UPDATE TOWARY SET MAGAZYN = 0 WHERE IDENT = ? AND MAGAZYN < 0"));
    for (const StockItem &item : items) {
        QString ident;
        // A minimum of -1 marks a ware whose stock is not moved; the test further down skips it.
        double minimum = -1.0;
        bool found = false;
        if (!item.ident.isEmpty()) {
            byIdent.bind(0, item.ident);
            auto cursor = byIdent.openCursor();
            if (cursor->fetch()) {
                found = true;
                ident = cursor->value(0).toString();
                // A minimum left null counts as 0, so such a ware does have its stock moved.
                minimum = cursor->isNull(1) ? 0.0 : cursor->value(1).toDouble();
                cursor->close();
            }
        }
        // The exact ident failed or was empty, so the looser lookup by letter case and name is
        // tried. An item that matches nothing is skipped and the rest of the document goes on.
        if (!found) {
            const auto row = findWare(db, tx, item.ident, item.name);
            if (!row)
                continue;
            // The updates compare IDENT exactly, so they need the stored spelling and not the one
            // in the item.
            ident = row->text(QStringLiteral("IDENT"));
            minimum = row->number(QStringLiteral("MINIMUM"));
        }
        if (minimum == -1.0)
            continue;
        double change = 0.0;
        if (direction == 0)
            change = item.quantity;
        else if (direction == 1)
            change = -item.quantity;
        // With 3 in stock and 5 going out, the change is -5 and the stock becomes -2; the clamp
        // then sets it to 0, and its count of one changed row sets belowZero.
        move.bind(0, change).bind(1, ident);
        move.execute();
        clamp.bind(0, ident);
        if (clamp.execute() > 0)
            belowZero = true;
    }
    return belowZero;
}

} // namespace

void Ware::updateStockForItems(fb::Attachment &db, fb::Transaction &tx,
                               const std::vector<StockItem> &items, int direction)
{
    // The caller owns the transaction: if it is rolled back the stock moves go with it, and
    // reopening the goods list is left to the caller.
    if (!g_stockEnabled)
        return;
    if (moveStock(db, tx, items, direction))
        showNumberedMessage(96);
}

void Ware::applyStockChange(fb::Attachment &db, fb::Transaction &tx,
                            const std::vector<StockItem> &correctedItems,
                            const std::vector<StockItem> &newItems)
{
    // The old quantities go back before the new ones come off, because the clamp at zero makes the
    // order matter. With stock 0, an old 5 and a new 3, this gives 5 and then 2; the other way
    // round, the 3 would be clamped to 0 and the result would be 5.
    updateStockForItems(db, tx, correctedItems, 0);
    updateStockForItems(db, tx, newItems, 1);
}

bool Ware::updateStockForItems(const std::vector<StockItem> &items, int direction)
{
    // With stock keeping off there is nothing to do, which counts as success.
    if (!g_stockEnabled)
        return true;
    bool belowZero = false;
    const bool ok = PartyDatabase::inTransaction(
        QStringLiteral("Ware::updateStockForItems"), [&](fb::Attachment &db, fb::Transaction &tx) {
            belowZero = moveStock(db, tx, items, direction);
        });
    // Shown only once the transaction has succeeded, since after a failure no stock was set to
    // zero.
    if (belowZero && ok)
        showNumberedMessage(96);
    if (ok)
        refreshGoodsList(QString());
    return ok;
}

bool Ware::applyStockChange(const std::vector<StockItem> &correctedItems,
                            const std::vector<StockItem> &newItems)
{
    if (!g_stockEnabled)
        return true;
    bool belowZero = false;
    // Both moves share one transaction, so a failure in the second also undoes the return of the
    // old quantities.
    const bool ok = PartyDatabase::inTransaction(
        QStringLiteral("Ware::applyStockChange"), [&](fb::Attachment &db, fb::Transaction &tx) {
            belowZero = moveStock(db, tx, correctedItems, 0);
            // The call stands to the left of the || on purpose: were belowZero tested first, a
            // true value would skip the second move altogether.
            belowZero = moveStock(db, tx, newItems, 1) || belowZero;
        });
    if (belowZero && ok)
        showNumberedMessage(96);
    if (ok)
        refreshGoodsList(QString());
    return ok;
}
