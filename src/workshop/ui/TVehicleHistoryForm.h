#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QMenu;
class QAction;
class TCheckBoxTav;
class VehicleGridLink;
namespace Ui {
class TVehicleHistoryForm;
}

// The service history of one vehicle ("Historia Pojazdu"): its operations listed and
// searched, one loaded into the edit area, added, overwritten or deleted.
class TVehicleHistoryForm : public QDialog
{
    Q_OBJECT

public:
    TVehicleHistoryForm(QWidget *owner, const QString &registration);
    ~TVehicleHistoryForm() override;

    QString registration() const { return m_registration; }
    // True while an operation is loaded ("Nadpisz" shown).
    bool isEditMode() const { return m_editMode; }

    // Handlers, under the names of their events.
    void saveOperation();
    void editOperation();
    void btnClearClick();
    void loadOperation();
    void removeOperation();
    void dbgridVehicleHistoryTitleClick(int column);
    void cbDateFilterClick();
    void dateChange();
    void clearSearchBar();
    void edtSearchBarKeyUp();

    void clearFields();
    void clearSearch();
    void refreshList();
    void leaveEditMode();
    void setEditMode(bool on);
    void applyFilter();
    void showOperation(int id);
    void saveFields(const QString &idText);
    // The number of the list's current row; 0 for an empty list.
    int selectedId() const;

private:
    std::unique_ptr<Ui::TVehicleHistoryForm> m_ui;
    TCheckBoxTav *m_dateFilter = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_load = nullptr;
    QAction *m_remove = nullptr;
    VehicleGridLink *m_link = nullptr;
    const QString m_registration;
    bool m_editMode = false;
};

// Opens the history of the vehicle modally; nothing for a blank registration.
void showVehicleHistory(QWidget *owner, const QString &registration);
