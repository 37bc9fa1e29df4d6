/*
 * Ties QLabel to the TavLoadable hooks: a label with a text or a tooltip has something to
 * translate, and one flag holds translation back.
 */
#pragma once

#include "Customcontrolslogic.h"

#include <QLabel>

// A label whose caption and hint are shown in the interface language.
class TLabelTav : public QLabel, public TavLoadable
{
    Q_OBJECT
    Q_PROPERTY(bool DisableTranslation READ DisableTranslation WRITE setDisableTranslation)

public:
    explicit TLabelTav(QWidget *parent = nullptr);

    bool DisableTranslation() const { return m_disableTranslation; }
    // Set it before the texts are translated, because switching it on later does not bring an
    // untranslated text back.
    void setDisableTranslation(bool value) { m_disableTranslation = value; }

    void SetCaption(const QString &text);

protected:
    void translateDesignTexts() override;
    bool hasDesignTexts() const override { return !text().isEmpty() || !toolTip().isEmpty(); }
    bool event(QEvent *event) override;

private:
    bool m_disableTranslation = false;
};
