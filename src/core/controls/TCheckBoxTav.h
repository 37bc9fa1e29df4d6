#pragma once

#include "Customcontrolslogic.h"

#include <QCheckBox>

// A check box: caption and hint in the interface language, its state kept in
// the ini store, Enter toggles it, Esc closes the window. OnClick is raised by
// every change of the state, by the user or by code.
class TCheckBoxTav : public QCheckBox, public TavLoadable
{
    Q_OBJECT
    Q_PROPERTY(QString IniBlock READ IniBlock WRITE setIniBlock)
    Q_PROPERTY(QString IniRecord READ IniRecord WRITE setIniRecord)
    Q_PROPERTY(bool IniSupport READ IniSupport WRITE setIniSupport)
    Q_PROPERTY(bool DisableTranslation READ DisableTranslation WRITE setDisableTranslation)

public:
    explicit TCheckBoxTav(QWidget *parent = nullptr);
    TAV_INI_ACCESSORS

    bool DisableTranslation() const { return m_disableTranslation; }
    void setDisableTranslation(bool value) { m_disableTranslation = value; }

    void SetCaption(const QString &text);

    // Restores the state, then raises OnClick once more, so the window reacts
    // as to a user's click even when the state stayed.
    void Load(IIniFiler *ini, const QString &section);
    void Save(IIniFiler *ini, const QString &section);

Q_SIGNALS:
    void OnClick();

protected:
    void translateDesignTexts() override;
    bool hasDesignTexts() const override { return !text().isEmpty() || !toolTip().isEmpty(); }
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TavIniBinding m_ini;
    bool m_disableTranslation = false;
};
