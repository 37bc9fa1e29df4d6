/*
 * Lets the user pick a folder by volume and tree and writes it into an edit field. The initial
 * folder, a volume choice and a click in the tree all go through setFolder, which moves the tree
 * and writes the path panel; chosenFolder reads that panel, so its text is the one record of the
 * choice.
 */
#include "TFormSelectDirectory.h"

#include "InputDialogs.h"
#include "ui_TFormSelectDirectory.h"

#include <Customcontrolslogic.h>
#include <TEditTav.h>

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStorageInfo>

namespace {

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool canOpen(const QString &folder)
{
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isReadable();
}

} // namespace

TFormSelectDirectory::TFormSelectDirectory(QWidget *owner, const QString &startFolder,
                                           const QString &fallbackFolder)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormSelectDirectory>())
    , m_model(new QFileSystemModel(this))
{
    m_ui->setupUi(this);
    finishFormLoading(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // An empty root makes the model cover the whole file system, so folders on any volume can be
    // shown.
    m_model->setRootPath(QString());
    m_ui->treeFolders->setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_ui->treeFolders->hideColumn(column);
    m_ui->treeFolders->setHeaderHidden(true);
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            m_ui->cbbDrive->addItem(volume.rootPath());
    }
    // The activated signal reports only a choice by the user, not a change made in code.
    connect(m_ui->cbbDrive, &QComboBox::activated, this, &TFormSelectDirectory::cbbDriveChange);
    connect(m_ui->treeFolders, &QTreeView::clicked, this, &TFormSelectDirectory::folderChosen);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    // Tries the start folder, then the fallback, then the home folder, so an empty, deleted or
    // unreadable path is passed over.
    const QString start = canOpen(startFolder) ? startFolder : fallbackFolder;
    setFolder(canOpen(start) ? start : QDir::homePath());
}

TFormSelectDirectory::~TFormSelectDirectory() = default;

QString TFormSelectDirectory::chosenFolder() const
{
    return m_ui->PanelPath->text();
}

void TFormSelectDirectory::setFolder(const QString &folder)
{
    // For "/data/a/../b/" this gives "/data/b", and the panel then shows "/data/b/". The root
    // stays "/", which is why withSlash checks before adding one.
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QModelIndex index = m_model->index(clean);
    if (index.isValid()) {
        m_ui->treeFolders->setCurrentIndex(index);
        m_ui->treeFolders->scrollTo(index);
        m_ui->treeFolders->expand(index);
    }
    m_ui->PanelPath->setText(withSlash(clean));
}

void TFormSelectDirectory::cbbDriveChange()
{
    setFolder(m_ui->cbbDrive->currentText());
}

void TFormSelectDirectory::folderChosen(const QModelIndex &index)
{
    setFolder(m_model->filePath(index));
}

void showSelectDirectoryDialog(QWidget *owner, TEditTav *target, const QString &fallbackFolder)
{
    if (!target)
        return;
    TFormSelectDirectory form(owner, target->text(), fallbackFolder);
    if (form.exec() == QDialog::Accepted)
        target->setText(form.chosenFolder());
}
