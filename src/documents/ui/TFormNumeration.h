#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class TEditTav;
namespace Ui {
class TFormNumeration;
}

// Shows one numbering scheme with its pattern, an example number and the 17 next numbers;
// adds, edits (the id included) and deletes schemes.
class TFormNumeration : public QDialog
{
    Q_OBJECT
public:
    TFormNumeration(QWidget *owner, const QString &removalIdent, const QString &titleIdent,
                    bool currentPeriod, QString &schemeId);
    ~TFormNumeration() override;

    void showVendorScheme();
    bool loadScheme(const QString &id);
    void refreshExample();
    bool checkFormat(const QString &format);
    bool saveScheme(const QString &id, const QString &format);
    void reloadSchemes(const QString &id);

    void cbbIdentExit();
    void btnOkClick();
    void btnEditNumerationClick();
    void btnAddNumerationClick();
    void btnRemoveNumerationClick();
    void btnCancelClick();

private:
    TEditTav *counterEdit(int counter) const;

    std::unique_ptr<Ui::TFormNumeration> m_ui;
    QString m_removalIdent;
    QString m_titleIdent;
    QString &m_schemeId;
    bool m_changed = false;
};

// True when it closed with OK; `schemeId` (in and out) then names the chosen scheme.
bool showNumerationDialog(QWidget *owner, const QString &removalIdent, const QString &titleIdent,
                          bool currentPeriod, QString &schemeId);
// Lets the issuer editor open this dialog for its numbering scheme.
void installNumerationEditorForVendors();
