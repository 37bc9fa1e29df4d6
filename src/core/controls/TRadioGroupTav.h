#pragma once

#include "Customcontrolslogic.h"

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

// A group of radio items: caption and hint in the interface language (the items
// are not translated), the chosen item kept in the ini store, Enter commits
// (leave step, then enter step), Esc closes the window.
class TRadioGroupTav : public QGroupBox, public TavLoadable
{
    Q_OBJECT
    Q_PROPERTY(QString IniBlock READ IniBlock WRITE setIniBlock)
    Q_PROPERTY(QString IniRecord READ IniRecord WRITE setIniRecord)
    Q_PROPERTY(bool IniSupport READ IniSupport WRITE setIniSupport)
    Q_PROPERTY(QStringList Items READ Items WRITE setItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE setItemIndex)

public:
    explicit TRadioGroupTav(QWidget *parent = nullptr);
    TAV_INI_ACCESSORS

    QStringList Items() const { return m_items; }
    void setItems(const QStringList &items);
    // The chosen item, -1 for none.
    int ItemIndex() const;
    void setItemIndex(int index);
    QRadioButton *button(int index) const;

    // Restores the chosen item, then raises OnClick as a user's choice would.
    void Load(IIniFiler *ini, const QString &section);
    void Save(IIniFiler *ini, const QString &section);

    virtual void DoEnter();
    virtual void DoExit();

Q_SIGNALS:
    void OnClick();
    void OnEnter();
    void OnExit();

protected:
    void translateDesignTexts() override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void focusMoved(QWidget *old, QWidget *now);

    TavIniBinding m_ini;
    QStringList m_items;
    QButtonGroup *m_group;
    QVBoxLayout *m_layout;
    // The item chosen while there were no items yet.
    int m_pendingIndex = -1;
};
