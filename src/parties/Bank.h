#pragma once

#include "RecordRow.h"

#include <QString>

#include <optional>

class TavComboBox;

// One bank account of table KONTO_BANKOWE (key ID_BANKU), named by issuers (ID_BANK_POD,
// ID_BANK_SEC, ID_BANK_ZAG) and customers (DOMYSLNE_KONTO). Every value reaches the
// database as a bound parameter; a change of ident is written together with every
// referring column in one transaction.
class Bank
{
public:
    Bank() = default;
    Bank(const QString &ident, const QString &name, const QString &number, const QString &swift,
         const QString &address, const QString &storedIdent);

    void assign(const Bank &other);
    void clear();
    // Ident, name, number, SWIFT and address equal; the stored ident is not compared.
    bool equals(const Bank &other) const;

    QString getIdent() const { return m_ident; }
    QString getName() const { return m_name; }
    QString getNumber() const { return m_number; }
    QString getSwift() const { return m_swift; }
    QString getAddress() const { return m_address; }
    QString getStoredIdent() const { return m_storedIdent; }
    void setIdent(const QString &value) { m_ident = value; }
    void setName(const QString &value) { m_name = value; }
    void setNumber(const QString &value) { m_number = value; }
    void setSwift(const QString &value) { m_swift = value; }
    void setAddress(const QString &value) { m_address = value; }

    // "name number" trimmed; empty when both are empty.
    QString getNameAndNumber() const;
    QString getPrintText(bool withSwift) const;

    // Positions table KONTO_BANKOWE on the account (message 61 when asked and missing).
    bool locate(const QString &ident, bool showMessage);
    // The row read is remembered as loaded.
    bool load(const QString &ident, bool showMessage);
    // This record is the account `loaded` showed, edited: an update replaces the stored
    // account only while it still holds what `loaded` read (or last saved).
    void setLoadedFrom(const Bank &loaded) { m_loaded = loaded.m_loaded; }
    // Message 41 for an empty ident; insert or update by the stored ident.
    bool save();
    // Message 64 when the ident is taken.
    bool insert();
    // Message 64 when the new ident is taken, 61 when the account is gone; renames the
    // references with the row. An account loaded (or set loaded) and changed on another
    // workstation since is not written: the user is told so and it gives false.
    bool update();
    // The referring columns of issuers (every row) and customers follow a changed ident.
    // Runs in a transaction of its own; false (logged) when it failed.
    bool renameReferences();
    // Question 6, then refused with message 62 (used by a history issuer row) or 63 (used by
    // another issuer or a customer); otherwise deleted and the object cleared.
    bool remove(const QString &accountIdent, const QString &vendorIdent);
    static bool isUsedByHiddenVendor(const QString &accountIdent);
    static bool isUsedElsewhere(const QString &accountIdent, const QString &vendorIdent);
    // An empty first item, then the account idents in lower-case order.
    static void fillIdentCombo(TavComboBox *combo, const QString &current);

private:
    QString m_ident;
    QString m_name;
    QString m_number;
    QString m_swift;
    QString m_address;
    QString m_storedIdent;
    // The stored row as load() read it or the last update wrote it.
    std::optional<RecordRow> m_loaded;
};
