#pragma once

#include "TFormEnvelope.h"

#include <QDialog>
#include <QString>

#include <memory>

class IIniFile;

namespace Ui {
class TFormEnvelopeF;
}

// "Drukowanie kopert": printer, envelope format and options, and either the parties (one
// issuer and one customer, or every customer of a group) or a list of sender and receiver
// pairs handed over by the documents tab. The options are kept in ini section "Koperty".
class TFormEnvelopeF : public QDialog
{
    Q_OBJECT

public:
    TFormEnvelopeF(QWidget *owner, IIniFile *iniFile);
    ~TFormEnvelopeF() override;

    // Shows the parties panel with the issuer, the group and the customer chosen.
    void setParties(const QString &vendorIdent, const QString &purchaserIdent,
                    const QString &groupName);
    // Takes over the list; the parties panel stays hidden.
    void setEnvelopeList(Envelope::PersonsList list);

    void cbbGrupyExit();
    void btnPodgladSmallClick() { output(0); }
    void btnDrukujSmallClick() { output(1); }
    // Mode 0 preview, 1 print.
    void output(int mode);

protected:
    void done(int result) override;

private:
    void outputList(int mode);
    void outputChosenParties(int mode);
    void readOptions(Envelope::Data &job) const;

    std::unique_ptr<Ui::TFormEnvelopeF> m_ui;
    IIniFile *m_iniFile;
    Envelope::PersonsList m_list;
    bool m_saved = false;
};

// The dialog over the parties; shown modally and freed.
void showEnvelopeDialog(QWidget *owner, IIniFile *iniFile, const QString &vendorIdent,
                        const QString &purchaserIdent, const QString &groupName);
// The dialog over a list of pairs, which it takes over.
void showEnvelopeListDialog(QWidget *owner, IIniFile *iniFile, Envelope::PersonsList list);
