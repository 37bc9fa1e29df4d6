#pragma once

#include <DeclarationEditor.h>

#include <QDialog>

#include <memory>

class DeclarationClass;
class QButtonGroup;
class QLineEdit;
namespace Ui {
class TFormDeclaration;
}

// The declaration editor: shows the declaration the registers gave, lets the user type the
// boxes the registers cannot give and the statements of the form, and writes them back into
// the declaration on OK. The rules themselves are DeclarationEditor's; the window only shows
// them.
class TFormDeclaration : public QDialog
{
    Q_OBJECT
public:
    TFormDeclaration(QWidget *owner, bool olderBoxSet, DeclarationClass &declaration);
    ~TFormDeclaration() override;

    void FormCreate();
    void edtP_39Change() { boxChange(39); }
    void edtP_44Change() { boxChange(44); }
    void edtP_45Change() { boxChange(45); }
    void edtP_46Change() { boxChange(46); }
    void edtP_47Change() { boxChange(47); }
    void edtP_48Change() { boxChange(48); }
    void edtP_49Change() { boxChange(49); }
    void edtP_50Change() { boxChange(50); }
    void edtP_52Change() { boxChange(52); }
    void edtP_54Change() { boxChange(54); }
    void edtP_60Change() { boxChange(60); }
    void edtP_61Change() { boxChange(61); }
    void edtP_62Change() { boxChange(62); }
    void cbP_59Click();
    void btnOkClick();
    void btnAnulujClick();

    // The box of that number (P_10 … P_54, P_60, P_61, P_62, P_68, P_69).
    QLineEdit *box(int number) const;
    const DeclarationEditor &editor() const { return m_editor; }

private:
    void boxChange(int number);

    std::unique_ptr<Ui::TFormDeclaration> m_ui;
    DeclarationClass &declaration;
    bool olderBoxSet;
    DeclarationEditor m_editor;
    QButtonGroup *m_refundTerms = nullptr;
};

// Runs the declaration editor modally over the declaration; true when it was closed with OK
// (the declaration then holds the edited boxes).
bool showFormDeclaration(QWidget *owner, DeclarationClass &declaration, bool olderBoxSet);
