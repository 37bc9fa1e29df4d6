/*
 * Lets the user find a purchaser by phrase, then either hands the ident of the current row to a
 * callback or opens that purchaser for editing. SearchResults joins the grid, the phrase edit and
 * the button for more rows: a key release reports typing to it, runNow searches at once, and its
 * searched signal brings the row count to writeStatus. Loading and editing first run a search that
 * is still pending, so they act on rows matching the typed phrase. m_edited remembers a finished
 * edit until btnCloseClick turns it into the dialog result.
 */
#include "TFormFindPurchaser.h"
#include "ui_TFormFindPurchaser.h"

#include "SearchResults.h"
#include "TFormPurchaser.h"

#include <Purchaser.h>
#include <TFormDatabase.h>
#include <TableIndex.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

TFormFindPurchaser::TFormFindPurchaser(QWidget *owner, IConfiguration *configuration,
                                       IPostCodes *postCodes, IIniFile *ini, Callback callback)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormFindPurchaser>())
    , m_configuration(configuration)
    , m_postCodes(postCodes)
    , m_ini(ini)
    , m_callback(std::move(callback))
{
    m_ui->setupUi(this);
    // setupUi has to come first, because the grid, the edit and the button passed here do not
    // exist before it.
    m_results = new SearchResults(
        m_ui->dbgrdResult, m_ui->edtFind, m_ui->btnMore,
        [](const QString &phrase) { return Purchaser::searchList(phrase); }, this);
    connect(m_results, &SearchResults::searched, this, &TFormFindPurchaser::writeStatus);
    m_ui->dbgrdResult->setReadOnlyGrid(true);
    m_ui->edtFind->installEventFilter(this);

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MenuFindPurchaser"));
    QAction *load = menu->addAction(QStringLiteral("Wczytaj"));
    load->setShortcut(QKeySequence(Qt::Key_Insert));
    QAction *edit = menu->addAction(QStringLiteral("Edytuj"));
    edit->setShortcut(QKeySequence(Qt::Key_F4));
    // The actions are added to the dialog as well as to the menu, so Insert and F4 work while the
    // menu is closed.
    addActions({load, edit});
    m_ui->dbgrdResult->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->dbgrdResult, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint &at) {
                menu->popup(m_ui->dbgrdResult->viewport()->mapToGlobal(at));
            });
    connect(load, &QAction::triggered, this, &TFormFindPurchaser::btnLoadClick);
    connect(edit, &QAction::triggered, this, &TFormFindPurchaser::btnEditClick);

    connect(m_ui->btnRefresh, &QToolButton::clicked, this, &TFormFindPurchaser::btnRefreshClick);
    connect(m_ui->btnLoad, &QPushButton::clicked, this, &TFormFindPurchaser::btnLoadClick);
    connect(m_ui->btnEdit, &QPushButton::clicked, this, &TFormFindPurchaser::btnEditClick);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &TFormFindPurchaser::btnCloseClick);
    connect(m_ui->dbgrdResult, &TDBGridTav::editRequested, this, &TFormFindPurchaser::btnEditClick);
}

TFormFindPurchaser::~TFormFindPurchaser() = default;

void TFormFindPurchaser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; reacting to them would wipe the phrase.
    if (!event->spontaneous())
        FormShow();
}

bool TFormFindPurchaser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->edtFind && event->type() == QEvent::KeyRelease)
        edtFindKeyUp();
    return QDialog::eventFilter(watched, event);
}

void TFormFindPurchaser::FormShow()
{
    m_ui->edtFind->clear();
    refreshResults();
}

void TFormFindPurchaser::refreshResults()
{
    // Without a data module or a query the grid stays unattached, yet runNow is still called. The
    // columns are attached only while the grid has no model, so later refreshes just repeat the
    // search.
    Dataset *list = dataModule() ? dataModule()->getQuery(TableIndexes::Kontrahenci) : nullptr;
    if (list && !m_ui->dbgrdResult->model())
        m_results->attach(list,
                          {{QStringLiteral("IDENT"), QStringLiteral("Identyfikator"), 80},
                           {QStringLiteral("NAZWISKO"), QStringLiteral("Imię i nazwisko"), 150},
                           {QStringLiteral("FIRMA"), QStringLiteral("Firma "), 178},
                           {QStringLiteral("NIP"), QStringLiteral("NIP "), 100},
                           {QStringLiteral("MIEJSCOWOSC"), QStringLiteral("Miejscowość"), 100},
                           {QStringLiteral("ULICA"), QStringLiteral("Ulica"), 120},
                           {QStringLiteral("TELEFON"), QStringLiteral("Telefon"), 100}});
    m_results->runNow();
}

void TFormFindPurchaser::flushPendingSearch()
{
    if (m_results->isPending())
        refreshResults();
}

void TFormFindPurchaser::writeStatus(int count)
{
    QString text;
    // A count of 1 gives the singular form, 5 gives "Znaleziono 5 nabywców.", and 0 quotes the
    // phrase that matched nothing.
    if (count == 1)
        text = QStringLiteral("Znaleziono ") + QStringLiteral("1 nabywcę.");
    else if (count > 1)
        text
            = QStringLiteral("Znaleziono ") + QString::number(count) + QStringLiteral(" nabywców.");
    else
        text = QStringLiteral("Brak nabywców z poszukiwaną frazą: \"") + m_ui->edtFind->text()
               + QLatin1Char('"');
    m_ui->StatusBar1->showMessage(text);
    m_ui->StatusBar1->repaint();
}

QString TFormFindPurchaser::statusText() const
{
    return m_ui->StatusBar1->currentMessage();
}

void TFormFindPurchaser::edtFindKeyUp()
{
    m_results->phraseTyped();
}

void TFormFindPurchaser::btnRefreshClick()
{
    m_ui->edtFind->clear();
    refreshResults();
}

void TFormFindPurchaser::btnLoadClick()
{
    if (!m_callback)
        return;
    flushPendingSearch();
    m_callback(m_ui->dbgrdResult->currentFieldText(QStringLiteral("IDENT")));
    // Loading ends with reject, so showFindPurchaserDialog returns false on this path even after
    // an edit.
    reject();
}

void TFormFindPurchaser::btnEditClick()
{
    flushPendingSearch();
    QString ident = m_ui->dbgrdResult->currentFieldText(QStringLiteral("IDENT"));
    if (ident.isEmpty())
        return;
    if (showEditPurchaserDialog(this, m_configuration, m_postCodes, m_ini, ident)) {
        refreshResults();
        m_edited = true;
    }
}

void TFormFindPurchaser::btnCloseClick()
{
    if (m_edited)
        accept();
    else
        reject();
}

bool showFindPurchaserDialog(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                             IIniFile *ini, TFormFindPurchaser::Callback callback)
{
    // exec blocks until the dialog closes and the callback runs inside it, so whatever the
    // callback refers to must live until this function returns.
    TFormFindPurchaser form(owner, configuration, postCodes, ini, std::move(callback));
    return form.exec() == QDialog::Accepted;
}
