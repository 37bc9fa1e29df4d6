#pragma once

#include <QDialog>

#include <memory>

class QFileSystemModel;

namespace Ui {
class TFormSelectDirectory;
}

// Picks a folder: a volume, then a folder on it; the chosen folder is shown
// below, ending with "/".
class TFormSelectDirectory : public QDialog
{
    Q_OBJECT

public:
    TFormSelectDirectory(QWidget *owner, const QString &startFolder, const QString &fallbackFolder);
    ~TFormSelectDirectory() override;

    // The folder shown in the path panel, ending with "/".
    QString chosenFolder() const;
    // Moves the browser to a folder (as a click in the list does).
    void setFolder(const QString &folder);

private:
    void cbbDriveChange();
    void folderChosen(const QModelIndex &index);

    std::unique_ptr<Ui::TFormSelectDirectory> m_ui;
    QFileSystemModel *m_model;
};
