#pragma once

#include "Customcontrolslogic.h"

#include <QPushButton>

// The push button of every window: caption and hint in the interface language,
// Esc closes the window. Unlike a plain dialog button it is never the default
// button by itself, so Enter in a field does not press it.
class TBitBtnTav : public QPushButton, public TavLoadable
{
    Q_OBJECT
    Q_PROPERTY(bool DisableTranslation READ DisableTranslation WRITE setDisableTranslation)

public:
    explicit TBitBtnTav(QWidget *parent = nullptr);

    bool DisableTranslation() const { return m_disableTranslation; }
    void setDisableTranslation(bool value) { m_disableTranslation = value; }

    // Sets the caption (hint) translated, or as given when translation is off.
    void SetCaption(const QString &text);
    void SetHint(const QString &text);
    // True when the caption is what SetCaption(text) would show.
    bool IsCaptionEqual(const QString &text) const;

protected:
    void translateDesignTexts() override;
    bool hasDesignTexts() const override { return !text().isEmpty() || !toolTip().isEmpty(); }
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString shownText(const QString &text) const;

    bool m_disableTranslation = false;
};
