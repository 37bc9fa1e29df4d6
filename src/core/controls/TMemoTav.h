#pragma once

#include "TavPlainTextEdit.h"

// The multi-line input field; its whole text can be kept in the ini store.
class TMemoTav : public TavPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString IniBlock READ IniBlock WRITE setIniBlock)
    Q_PROPERTY(QString IniRecord READ IniRecord WRITE setIniRecord)
    Q_PROPERTY(bool IniSupport READ IniSupport WRITE setIniSupport)

public:
    explicit TMemoTav(QWidget *parent = nullptr);
    TAV_INI_ACCESSORS

    void Load(IIniFiler *ini, const QString &section);
    void Save(IIniFiler *ini, const QString &section);

    // Wraps the selection in the tag and its closing tag ("<b>" and "</b>")
    // and selects the wrapped text again.
    void SetTag(const QString &tag);

private:
    TavIniBinding m_ini;
};
