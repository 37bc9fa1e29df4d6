#pragma once

#include "TavComboBox.h"

#include <QStringList>

// The filtering selector of the issue window. With Smart set, while it holds the
// focus its items are the stored entries that contain the typed text (letters a
// to z compared without case); when it is left, all entries come back.
class TComboBoxSmart : public TavComboBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList StoredItems READ StoredItems WRITE SetStoredItems)
    Q_PROPERTY(bool Smart READ Smart WRITE setSmart)

public:
    explicit TComboBoxSmart(QWidget *parent = nullptr);

    QStringList StoredItems() const { return m_storedItems; }
    // Copies the list; once the control was entered, the items are filtered anew.
    void SetStoredItems(const QStringList &items);
    bool Smart() const { return m_smart; }
    void setSmart(bool smart) { m_smart = smart; }

    // Rebuilds the items from the stored entries for the typed text.
    virtual void FilterItems();

    void DoEnter() override;
    void DoExit() override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void textEditedByUser() override;

    // Upper-cases the letters a to z only; every other character stays.
    static QString upperLatin(const QString &text);
    // Replaces the items, keeping the typed text, caret and selection.
    void replaceItems(const QStringList &items);

private:
    QStringList m_storedItems;
    bool m_smart = false;
    bool m_filterAttached = false;
};
