#pragma once

#include "Customcontrolslogic.h"

#include <QTabWidget>

// The tabbed page control: tab captions in the interface language, the active
// page kept in the ini store (key: the control's objectName).
class TPageControlTav : public QTabWidget, public TavLoadable
{
    Q_OBJECT
    Q_PROPERTY(bool IniSupport READ IniSupport WRITE setIniSupport)

public:
    explicit TPageControlTav(QWidget *parent = nullptr);

    bool IniSupport() const { return m_iniSupport; }
    void setIniSupport(bool value) { m_iniSupport = value; }

    // Opens the stored page (page 0 when none is stored); an index that names no
    // page leaves the active page as it is.
    void Load(IIniFiler *ini, const QString &section);
    void Save(IIniFiler *ini, const QString &section);

protected:
    void translateDesignTexts() override;
    bool hasDesignTexts() const override
    {
        for (int i = 0; i < count(); ++i) {
            if (!tabText(i).isEmpty())
                return true;
        }
        return false;
    }
    bool event(QEvent *event) override;
    // Ctrl+Tab and Ctrl+PgDn go to the next page whose tab is shown and enabled, Ctrl+Shift+Tab
    // and Ctrl+PgUp to the previous one, round the end; hidden pages are passed over.
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_iniSupport = false;
};
