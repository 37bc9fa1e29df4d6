/*
 * Searches the goods catalogue and adds the chosen wares to a document through the callbacks of
 * WareItemsTarget, without knowing the document itself. Typing is reported to SearchResults, which
 * also runs the immediate searches and returns the row count through its searched signal for the
 * status bar. The dialog stays open after loading, so several batches can be added in one visit.
 * Loading and editing both flush a waiting search before they read the grid. A successful edit
 * sets m_edited, which makes btnCloseClick accept instead of reject.
 */
#include "TFormFindWare.h"
#include "ui_TFormFindWare.h"

#include "SearchResults.h"

#include <MessageCatalogue.h>
#include <TFormDatabase.h>
#include <TableIndex.h>
#include <Ware.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

TFormFindWare::TFormFindWare(QWidget *owner, const WareDialogServices &services,
                             WareItemsTarget target)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormFindWare>())
    , m_services(services)
    , m_target(std::move(target))
{
    m_ui->setupUi(this);
    setMinimumSize(510, 320);
    m_results = new SearchResults(
        m_ui->dbgrdResult, m_ui->edtFind, m_ui->btnMore,
        [](const QString &phrase) { return Ware::searchList(phrase); }, this);
    connect(m_results, &SearchResults::searched, this, &TFormFindWare::writeStatus);
    m_ui->dbgrdResult->setReadOnlyGrid(true);
    // Lets several rows be chosen with Ctrl or Shift; btnLoadClick then takes the whole selection.
    m_ui->dbgrdResult->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ui->edtFind->installEventFilter(this);

    auto *menu = new QMenu(this);
    QAction *load = menu->addAction(QStringLiteral("Wczytaj"));
    load->setShortcut(QKeySequence(Qt::Key_Insert));
    QAction *edit = menu->addAction(QStringLiteral("Edytuj"));
    edit->setShortcut(QKeySequence(Qt::Key_F4));
    addActions({load, edit});
    m_ui->dbgrdResult->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->dbgrdResult, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint &at) {
                // A scroll area reports this position in viewport coordinates, so the viewport,
                // not the grid, has to map it to the screen.
                menu->popup(m_ui->dbgrdResult->viewport()->mapToGlobal(at));
            });
    connect(load, &QAction::triggered, this, &TFormFindWare::btnLoadClick);
    connect(edit, &QAction::triggered, this, &TFormFindWare::btnEditClick);

    connect(m_ui->btnRefresh, &QToolButton::clicked, this, &TFormFindWare::btnRefreshClick);
    connect(m_ui->btnLoad, &QPushButton::clicked, this, &TFormFindWare::btnLoadClick);
    connect(m_ui->btnEdit, &QPushButton::clicked, this, &TFormFindWare::btnEditClick);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &TFormFindWare::btnCloseClick);
    connect(m_ui->dbgrdResult, &TDBGridTav::editRequested, this, &TFormFindWare::btnEditClick);
}

// Defined here, where Ui::TFormFindWare is a complete type; unique_ptr cannot delete a type that
// is only declared, as in the header.
TFormFindWare::~TFormFindWare() = default;

void TFormFindWare::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

bool TFormFindWare::eventFilter(QObject *watched, QEvent *event)
{
    // On release the edit already holds the new character. The event is only observed and still
    // goes on to the base class.
    if (watched == m_ui->edtFind && event->type() == QEvent::KeyRelease)
        edtFindKeyUp();
    return QDialog::eventFilter(watched, event);
}

void TFormFindWare::FormShow()
{
    m_ui->edtFind->clear();
    m_ui->StatusBar1->clearMessage();
    refreshResults();
}

void TFormFindWare::refreshResults()
{
    Dataset *list = dataModule() ? dataModule()->getQuery(TableIndexes::Towary) : nullptr;
    // The columns are set up only while the grid has no model; later calls go straight to runNow
    // and keep the attached dataset.
    if (list && !m_ui->dbgrdResult->model())
        m_results->attach(list, {{QStringLiteral("IDENT"), QStringLiteral("Identyfikator"), 140},
                                 {QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), 200},
                                 {QStringLiteral("JM"), QStringLiteral("Miara"), 80},
                                 {QStringLiteral("NETTO"), QStringLiteral("Netto "), 65, true},
                                 {QStringLiteral("VAT"), QStringLiteral("VAT [%]"), 55, true},
                                 {QStringLiteral("BRUTTO"), QStringLiteral("Brutto "), 65, true},
                                 {QStringLiteral("PKWIU"), QStringLiteral("PKWiU"), 80},
                                 {QStringLiteral("OPIS"), QStringLiteral("Opis"), 250}});
    m_results->runNow();
}

void TFormFindWare::flushPendingSearch()
{
    if (m_results->isPending())
        refreshResults();
}

void TFormFindWare::writeStatus(int count)
{
    QString text;
    if (count == 1)
        text = QStringLiteral("Znaleziono ") + QStringLiteral("1 towar.");
    else if (count > 1)
        text = QStringLiteral("Znaleziono ") + QString::number(count) + QStringLiteral(" towarów.");
    else
        text = QStringLiteral("Brak towarów z poszukiwaną frazą: \"") + m_ui->edtFind->text()
               + QLatin1Char('"');
    m_ui->StatusBar1->showMessage(text);
    // Paints the text at once instead of waiting for the next pass of the event loop.
    m_ui->StatusBar1->repaint();
}

QString TFormFindWare::statusText() const
{
    return m_ui->StatusBar1->currentMessage();
}

void TFormFindWare::edtFindKeyUp()
{
    m_results->phraseTyped();
}

void TFormFindWare::btnRefreshClick()
{
    m_ui->edtFind->clear();
    refreshResults();
}

void TFormFindWare::btnLoadClick()
{
    flushPendingSearch();
    // An empty std::function must not be called, so an unset itemsEditable is tested first and
    // counts as permission. When it answers false, message 55 is shown and nothing is added.
    if (m_target.itemsEditable && !m_target.itemsEditable()) {
        showNumberedMessage(55);
        return;
    }
    if (!m_target.addWare)
        return;
    QStringList idents;
    // With two or more rows selected, the idents of the selection are loaded; otherwise the
    // current row counts, so a ware can be loaded without selecting it. Three selected rows give
    // at most three addWare calls, as empty idents are skipped below.
    if (m_ui->dbgrdResult->selectedRowNumbers().size() > 1)
        m_ui->dbgrdResult->GetSelectedColumn(QStringLiteral("IDENT"), idents);
    else
        idents << m_ui->dbgrdResult->currentFieldText(QStringLiteral("IDENT"));
    for (const QString &ident : idents) {
        if (!ident.isEmpty())
            m_target.addWare(ident);
    }
    m_ui->edtFind->clear();
}

void TFormFindWare::btnEditClick()
{
    flushPendingSearch();
    QString ident = m_ui->dbgrdResult->currentFieldText(QStringLiteral("IDENT"));
    if (ident.isEmpty())
        return;
    // The document's net or gross basis is passed on to the ware editor. A cancelled edit leaves
    // both the rows and m_edited as they were.
    if (showEditWareDialog(this, m_services, m_target.calculationBasis, ident)) {
        refreshResults();
        m_edited = true;
    }
}

void TFormFindWare::btnCloseClick()
{
    if (m_edited)
        accept();
    else
        reject();
}

bool showFindWareDialog(QWidget *owner, const WareDialogServices &services, WareItemsTarget target)
{
    TFormFindWare form(owner, services, std::move(target));
    return form.exec() == QDialog::Accepted;
}
