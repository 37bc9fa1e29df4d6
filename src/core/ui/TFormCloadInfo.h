#pragma once

#include <QDialog>
#include <QMap>

#include <memory>

namespace Ui {
class TFormCloadInfo;
}

// The steps for keeping the database backup in a Dropbox or Google Drive folder.
class TFormCloadInfo : public QDialog
{
    Q_OBJECT

public:
    TFormCloadInfo(QWidget *owner, const QString &displayName);
    ~TFormCloadInfo() override;

    // The address (host and path) each link label opens.
    static QString dropboxHome();
    static QString dropboxInstall();
    static QString driveSignup();
    static QString driveJoin();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TFormCloadInfo> m_ui;
    QMap<QObject *, QString> m_links;
};
