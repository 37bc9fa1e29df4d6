#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class IConfiguration;
class IIniFile;
class IPostCodes;
class SearchResults;
namespace Ui {
class TFormFindPurchaser;
}

// Finds a customer by a phrase while a document is issued; takes it over or edits it.
class TFormFindPurchaser : public QDialog
{
    Q_OBJECT
public:
    using Callback = std::function<void(const QString &ident)>;

    TFormFindPurchaser(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                       IIniFile *ini, Callback callback);
    ~TFormFindPurchaser() override;

    // Runs the search for the phrase now and writes the status text.
    void refreshResults();
    // The search scheduled by typing, if one waits, runs now (tests and Enter use it).
    void flushPendingSearch();
    QString statusText() const;

    void FormShow();
    void edtFindKeyUp();
    void btnRefreshClick();
    void btnLoadClick();
    void btnEditClick();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeStatus(int count);

    std::unique_ptr<Ui::TFormFindPurchaser> m_ui;
    IConfiguration *m_configuration;
    IPostCodes *m_postCodes;
    IIniFile *m_ini;
    Callback m_callback;
    SearchResults *m_results;
    bool m_edited = false;
};

// True when it closed with "Anuluj" after at least one customer was edited.
bool showFindPurchaserDialog(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                             IIniFile *ini, TFormFindPurchaser::Callback callback);
