/*
 * Joins QGroupBox with the TavLoadable hooks, so that a title or tooltip counts as design text to
 * translate, with one flag to turn that off.
 */
#pragma once

#include "Customcontrolslogic.h"

#include <QGroupBox>

// A group box whose caption and hint are shown in the interface language.
class TGroupBoxTav : public QGroupBox, public TavLoadable
{
    Q_OBJECT
    Q_PROPERTY(bool DisableTranslation READ DisableTranslation WRITE setDisableTranslation)

public:
    explicit TGroupBoxTav(QWidget *parent = nullptr);

    bool DisableTranslation() const { return m_disableTranslation; }
    // Changes no text already shown: the flag is read when SetCaption or translateDesignTexts
    // runs.
    void setDisableTranslation(bool value) { m_disableTranslation = value; }

    void SetCaption(const QString &text);

protected:
    void translateDesignTexts() override;
    bool hasDesignTexts() const override { return !title().isEmpty() || !toolTip().isEmpty(); }
    bool event(QEvent *event) override;

private:
    bool m_disableTranslation = false;
};
