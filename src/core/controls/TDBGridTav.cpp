#include "TDBGridTav.h"

#include "Customcontrolslogic.h"

#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <QuestionCatalogue.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStyle>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Titles of the column last clicked are drawn bold.
class TavGridHeader : public QHeaderView
{
public:
    explicit TavGridHeader(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionsClickable(true);
        // Every list lets its columns be put in the user's order by dragging their titles;
        // the layout files keep that order.
        setSectionsMovable(true);
    }
    int boldSection = -1;
    // True while a mouse button is held on the titles: a section resized then is the
    // user's own width.
    bool userDragging = false;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        userDragging = true;
        QHeaderView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QHeaderView::mouseReleaseEvent(event);
        userDragging = false;
    }
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        painter->save();
        QFont font = painter->font();
        font.setBold(logicalIndex == boldSection);
        painter->setFont(font);
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
    }
};

// One look for every list: white cells, a light-blue bold selection, and only
// red, green, grey and blue kept as text colours besides black.
class TavGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        static const QList<QColor> kept{QColor(255, 0, 0), QColor(0, 128, 0), QColor(128, 128, 128),
                                        QColor(0, 0, 255)};
        const QVariant foreground = index.data(Qt::ForegroundRole);
        QColor text = Qt::black;
        if (foreground.canConvert<QBrush>()) {
            const QColor wanted = foreground.value<QBrush>().color();
            if (kept.contains(wanted))
                text = wanted;
        }
        option->palette.setColor(QPalette::Text, text);
        option->palette.setColor(QPalette::HighlightedText, text);
        if (option->state & QStyle::State_Selected) {
            option->backgroundBrush = QColor(153, 210, 255);
            option->palette.setColor(QPalette::Highlight, QColor(153, 210, 255));
            option->font.setBold(true);
        } else {
            option->backgroundBrush = Qt::white;
        }
    }
};

// A field holding the separator, a quote or a line break is put in quotes with its
// quotes doubled, so the file reads back into the same columns and rows. A text that a
// spreadsheet would run as a formula ("=", "+", "-", "@", a tab or CR first) gets an
// apostrophe in front, inside the quotes, so it is shown as the text it is.
QString csvField(QString text)
{
    static const QRegularExpression special(QStringLiteral("[;\"\r\n]"));
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    const bool formula = !text.isEmpty() && formulaStarts.contains(text.front());
    if (!formula && !text.contains(special))
        return text;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + (formula ? QStringLiteral("'") : QString()) + text + QLatin1Char('"');
}

QString csvText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15)
            .replace(QLatin1Char('.'), QLatin1Char(','));
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Numbers stay numbers: a minus sign here is no formula.
        return value.toString();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return csvField(value.toString());
    }
}

} // namespace

TDBGridTav::TDBGridTav(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalHeader(new TavGridHeader(this));
    setItemDelegate(new TavGridDelegate(this));
    // White cells under blue column titles, through palettes: a style sheet of its own
    // would give every grid a style object that polishes each child widget again, and the
    // main window's some thirty grids would cost a noticeable part of every start. The
    // window colour is white too, as the grid lines and the frame are drawn in shades of
    // it; the titles keep the program's colours otherwise.
    QPalette cellsPalette = palette();
    cellsPalette.setColor(QPalette::Base, Qt::white);
    cellsPalette.setColor(QPalette::Window, Qt::white);
    setPalette(cellsPalette);
    QPalette titlesPalette = QApplication::palette(horizontalHeader());
    titlesPalette.setColor(QPalette::ButtonText, QColor(0x3A, 0x58, 0xB7));
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        titlesPalette.setColor(role, titlesPalette.color(role));
    horizontalHeader()->setPalette(titlesPalette);
    // Rows of one text line, without numbers in the margin: the selected row shows which
    // is current, and the lists number their rows themselves where they need to ("Lp.").
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGridTav::titleClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (static_cast<TavGridHeader *>(horizontalHeader())->userDragging)
            markUserWidth(column);
    });
    connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
            &TDBGridTav::markUserWidth);
}

void TDBGridTav::markUserWidth(int column)
{
    if (!model())
        return;
    const QString field = fieldName(column);
    if (!field.isEmpty())
        m_userWidths.insert(field);
}

bool TDBGridTav::hasUserWidth(const QString &fieldName) const
{
    return m_userWidths.contains(fieldName);
}

void TDBGridTav::updateGeometries()
{
    QTableView::updateGeometries();
    // After the layout, when the row heights are known; once per event loop pass.
    if (m_fetchQueued)
        return;
    m_fetchQueued = true;
    QMetaObject::invokeMethod(this, &TDBGridTav::fetchWhileRoomLeft, Qt::QueuedConnection);
}

void TDBGridTav::fetchWhileRoomLeft()
{
    m_fetchQueued = false;
    QAbstractItemModel *model = this->model();
    if (!model || !isVisible() || !model->canFetchMore(rootIndex()))
        return;
    const int rows = model->rowCount(rootIndex());
    if (rows > 0 && rowViewportPosition(rows - 1) + rowHeight(rows - 1) > viewport()->height())
        return;
    // The rows arriving lay the grid out again, which comes back here until it is full.
    model->fetchMore(rootIndex());
}

void TDBGridTav::titleClicked(int column)
{
    static_cast<TavGridHeader *>(horizontalHeader())->boldSection = column;
    horizontalHeader()->viewport()->update();
}

void TDBGridTav::fitColumnToText(const QString &fieldName, const QString &sample)
{
    fitColumnToTexts(fieldName, QStringList{sample});
}

void TDBGridTav::fitColumnToTexts(const QString &fieldName, const QStringList &samples)
{
    const int column = model() ? fieldColumn(fieldName) : -1;
    // A width the user chose by dragging the title's edge stays.
    if (column < 0 || m_userWidths.contains(fieldName))
        return;
    const int needed = textColumnWidth(samples);
    if (columnWidth(column) < needed)
        setColumnWidth(column, needed);
}

int TDBGridTav::textColumnWidth(const QStringList &samples) const
{
    // The text in the bold of a selected row, with the cell's margins on both sides.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (const QString &sample : samples)
        widest = std::max(widest, metrics.horizontalAdvance(sample));
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return widest + 2 * margin + 6;
}

void TDBGridTav::fitColumnsToValues(const QStringList &fieldNames, int maxWidth)
{
    QAbstractItemModel *list = model();
    if (!list)
        return;
    const auto fitRows = [this, fieldNames, maxWidth, list](int first, int last) {
        if (model() != list)
            return;
        for (const QString &field : fieldNames) {
            const int column = fieldColumn(field);
            if (column < 0 || m_userWidths.contains(field))
                continue;
            QStringList values;
            for (int row = first; row <= last; ++row)
                values << list->index(row, column).data().toString();
            const int needed = std::min(textColumnWidth(values), maxWidth);
            if (columnWidth(column) < needed)
                setColumnWidth(column, needed);
        }
    };
    // Widths only grow, so rows read further need only themselves looked at.
    connect(list, &QAbstractItemModel::rowsInserted, this,
            [fitRows](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid())
                    fitRows(first, last);
            });
    connect(list, &QAbstractItemModel::modelReset, this,
            [fitRows, list] { fitRows(0, list->rowCount() - 1); });
    fitRows(0, list->rowCount() - 1);
}

int TDBGridTav::boldTitleColumn() const
{
    return static_cast<TavGridHeader *>(horizontalHeader())->boldSection;
}

bool TDBGridTav::Delete()
{
    QList<int> rows = selectedRowNumbers();
    if (rows.isEmpty()) {
        showNumberedMessage(37);
        return false;
    }
    if (!confirmSelectedRows(5, int(rows.size())))
        return false;
    // From the bottom up, so the row numbers still to delete stay valid.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        if (!model()->removeRow(row)) {
            showNumberedMessage(38);
            return false;
        }
    }
    Refresh();
    return true;
}

bool TDBGridTav::IsClickedOnSpecificColumn(const QString &caption, int x, int y) const
{
    const int column = FindColumnIndexByCaption(caption);
    if (column < 0 || isColumnHidden(column))
        return false;
    const int left = columnViewportPosition(column);
    const int right = left + columnWidth(column);
    const int rows = model()->rowCount();
    const int bottom = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
    return left < x && x < right && 0 <= y && y < bottom;
}

void TDBGridTav::ExportToCSVVisibleColumns()
{
    if (!model())
        return;
    // The user's documents, not wherever the program happened to be started from.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QFileDialog dialog(this, QStringLiteral("Zapisz dane do pliku CSV"), folder,
                       QStringLiteral("Pliki CSV (*.csv)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QStringLiteral("eksport.csv"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().first();
    QString failure;
    if (ExportToCSVVisibleColumns(fileName, &failure)) {
        showMessageBox(mtInformation,
                       QStringLiteral("Dane zostały zapisane do pliku:\n") + fileName);
        return;
    }
    getLogging()->error(QStringLiteral("TDBGridTav::ExportToCSVVisibleColumns ") + fileName
                        + QStringLiteral(": ") + failure);
    showMessageBox(mtInformation, getMessageInformation(73, QString()).second
                                      + QStringLiteral("\n") + fileName
                                      + QStringLiteral(": ") + failure);
}

bool TDBGridTav::ExportToCSVVisibleColumns(const QString &fileName, QString *failure)
{
    if (!model())
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (failure)
            *failure = file.errorString();
        return false;
    }
    // The header and every line carry the same columns: those shown and bound to a field,
    // in the order the user sees them.
    QList<int> columns;
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
        const int column = horizontalHeader()->logicalIndex(visual);
        if (!isColumnHidden(column) && !fieldName(column).isEmpty())
            columns << column;
    }
    QString header;
    for (int column : std::as_const(columns)) {
        // A column without a title on screen (a narrow note column) is named by its tooltip.
        QString caption = model()->headerData(column, Qt::Horizontal).toString().trimmed();
        if (caption.isEmpty())
            caption = model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
        header += csvField(caption) + QLatin1Char(';');
    }
    QByteArray out = header.toUtf8() + "\r\n";
    while (model()->canFetchMore(QModelIndex()))
        model()->fetchMore(QModelIndex());
    for (int row = 0; row < model()->rowCount(); ++row) {
        QString line;
        for (int column : std::as_const(columns)) {
            const QModelIndex index = model()->index(row, column);
            // A value the list shows in words (a flag, a code) goes to the file in those words.
            QVariant value = index.data(ModelRoles::ShownValueRole);
            if (!value.isValid())
                value = index.data(Qt::EditRole);
            line += csvText(value) + QLatin1Char(';');
        }
        out += line.toUtf8() + "\r\n";
    }
    if (file.write(out) != out.size() || !file.commit()) {
        if (failure)
            *failure = file.errorString();
        return false;
    }
    return true;
}

QString TDBGridTav::fieldName(int column) const
{
    const QVariant name = model()->headerData(column, Qt::Horizontal, FieldNameRole);
    return name.isValid() ? name.toString()
                          : model()->headerData(column, Qt::Horizontal).toString();
}

QJsonArray TDBGridTav::columnLayout() const
{
    QJsonArray columns;
    if (!model())
        return columns;
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
        const int column = horizontalHeader()->logicalIndex(visual);
        QJsonObject entry;
        entry.insert(QStringLiteral("field"), fieldName(column));
        entry.insert(QStringLiteral("title"),
                     model()->headerData(column, Qt::Horizontal).toString());
        entry.insert(QStringLiteral("width"), columnWidth(column));
        entry.insert(QStringLiteral("visible"), !isColumnHidden(column));
        // Only a width the user set is marked: the program's own widths may grow with the
        // texts a later version shows, the user's stay as dragged.
        if (m_userWidths.contains(fieldName(column)))
            entry.insert(QStringLiteral("userWidth"), true);
        columns.append(entry);
    }
    return columns;
}

void TDBGridTav::applyColumnLayout(const QJsonArray &layout)
{
    if (!model())
        return;
    // Columns are found by field name; the titles stay the list's own, so a layout saved
    // before a title was corrected shows the corrected one.
    int visual = 0;
    for (const QJsonValue &value : layout) {
        const QJsonObject entry = value.toObject();
        const QString field = entry.value(QStringLiteral("field")).toString();
        const int column = fieldColumn(field);
        if (column < 0)
            continue;
        if (entry.value(QStringLiteral("userWidth")).toBool(false))
            m_userWidths.insert(field);
        else
            m_userWidths.remove(field);
        horizontalHeader()->moveSection(horizontalHeader()->visualIndex(column), visual++);
        const int width = entry.value(QStringLiteral("width")).toInt(-1);
        if (width > 0)
            setColumnWidth(column, width);
        setColumnHidden(column, !entry.value(QStringLiteral("visible")).toBool(true));
    }
}

QJsonArray TDBGridTav::readColumnLayout(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isArray() ? document.array() : QJsonArray();
}

bool TDBGridTav::SaveColumnsToFile(const QString &path) const
{
    if (!model())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(columnLayout()).toJson());
    return file.commit();
}

void TDBGridTav::LoadColumnsIfFileExists(const QString &path)
{
    if (!model())
        return;
    const QJsonArray layout = readColumnLayout(path);
    if (layout.isEmpty())
        return;
    applyColumnLayout(layout);
    // A loaded layout shows no bold title.
    titleClicked(-1);
}

void TDBGridTav::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton && index.isValid() && selectionModel()
        && !selectionModel()->isRowSelected(index.row(), QModelIndex())) {
        setCurrentIndex(index);
        selectOnly(index.row());
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

bool TDBGridTav::isReadOnlyGrid() const
{
    return m_readOnly;
}

void TDBGridTav::setReadOnlyGrid(bool readOnly)
{
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
}

void TDBGridTav::selectOnly(int row)
{
    if (!model() || !selectionModel())
        return;
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const int column = qMax(0, currentIndex().column());
    const QModelIndex index = model()->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                 | QItemSelectionModel::Rows);
    scrollTo(index);
}

void TDBGridTav::First()
{
    if (model() && model()->rowCount() > 0)
        selectOnly(0);
}

void TDBGridTav::Next()
{
    if (!model())
        return;
    // Past the rows read so far, the next ones are read first.
    if (currentIndex().row() + 1 >= model()->rowCount() && model()->canFetchMore(QModelIndex()))
        model()->fetchMore(QModelIndex());
    if (model()->rowCount() == 0)
        return;
    selectOnly(qMin(currentIndex().row() + 1, model()->rowCount() - 1));
}

void TDBGridTav::Prior()
{
    if (!model() || model()->rowCount() == 0)
        return;
    selectOnly(qMax(currentIndex().row() - 1, 0));
}

void TDBGridTav::Last()
{
    if (!model())
        return;
    // The last row of the list, not of the rows read so far.
    while (model()->canFetchMore(QModelIndex()))
        model()->fetchMore(QModelIndex());
    if (model()->rowCount() > 0)
        selectOnly(model()->rowCount() - 1);
}

void TDBGridTav::Refresh()
{
    if (!model())
        return;
    const int row = currentIndex().row();
    // A model over a database re-reads its rows through refresh(); any other model has
    // only its cached changes to drop.
    bool refreshed = false;
    if (model()->metaObject()->indexOfMethod("refresh()") >= 0)
        QMetaObject::invokeMethod(model(), "refresh", Qt::DirectConnection,
                                  Q_RETURN_ARG(bool, refreshed));
    if (!refreshed)
        model()->revert();
    selectOnly(qMin(row, model()->rowCount() - 1));
}

int TDBGridTav::fieldColumn(const QString &fieldName) const
{
    if (!model())
        return -1;
    for (int c = 0; c < model()->columnCount(); ++c) {
        const QVariant name = model()->headerData(c, Qt::Horizontal, FieldNameRole);
        const QString field
            = name.isValid() ? name.toString() : model()->headerData(c, Qt::Horizontal).toString();
        // Field names are matched as the database matches unquoted names: in any case.
        if (field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void TDBGridTav::Locate(const QString &fieldName, const QString &value)
{
    const int column = fieldColumn(fieldName);
    if (column < 0)
        return;
    for (int r = 0; r < model()->rowCount(); ++r) {
        if (model()->index(r, column).data(Qt::EditRole).toString() == value) {
            selectOnly(r);
            return;
        }
    }
    selectOnly(currentIndex().row());
}

QString TDBGridTav::currentFieldText(const QString &fieldName) const
{
    const int column = fieldColumn(fieldName);
    if (column < 0 || !currentIndex().isValid())
        return QString();
    return model()->index(currentIndex().row(), column).data(Qt::EditRole).toString();
}

bool TDBGridTav::SetSingleValue(const QString &fieldName, const QVariant &value)
{
    if (!model() || model()->rowCount() == 0 || !currentIndex().isValid())
        return true;
    const int column = fieldColumn(fieldName);
    if (column < 0)
        return false;
    // A model that keeps an edited row open (a data set) stores it on submit.
    return model()->setData(model()->index(currentIndex().row(), column), value, Qt::EditRole)
           && model()->submit();
}

QList<int> TDBGridTav::selectedRowNumbers() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    const QModelIndexList selected = selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows << index.row();
    return rows;
}

bool TDBGridTav::SetMultipleValues(const QString &fieldName, int value)
{
    const int column = fieldColumn(fieldName);
    if (column < 0)
        return false;
    bool ok = true;
    for (int row : selectedRowNumbers()) {
        ok = model()->setData(model()->index(row, column), value, Qt::EditRole) && model()->submit()
             && ok;
    }
    return ok;
}

bool TDBGridTav::SetMultipleValues(const QString &fieldName, bool value)
{
    return SetMultipleValues(fieldName, value ? 1 : 0);
}

void TDBGridTav::GetSelectedColumn(const QString &fieldName, QStringList &list) const
{
    const int column = fieldColumn(fieldName);
    if (column < 0)
        return;
    for (int row : selectedRowNumbers())
        list << model()->index(row, column).data(Qt::EditRole).toString();
}

void TDBGridTav::SelectWhere(const QString &fieldName, const QStringList &values)
{
    const int column = fieldColumn(fieldName);
    if (column < 0 || !selectionModel() || values.isEmpty())
        return;
    const QSet<QString> wanted(values.cbegin(), values.cend());
    QItemSelection selection;
    QModelIndex first;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, column);
        if (!wanted.contains(index.data(Qt::EditRole).toString()))
            continue;
        selection.select(index, index);
        if (!first.isValid())
            first = index;
    }
    if (!first.isValid())
        return;
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TDBGridTav::FindColumnIndexByCaption(const QString &caption) const
{
    if (!model())
        return -1;
    for (int c = model()->columnCount() - 1; c >= 0; --c) {
        if (model()->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

void TDBGridTav::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape && selectedRowNumbers().size() <= 1) {
        event->accept();
        closeOwnerForm(this);
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_readOnly) {
        event->accept();
        selectOnly(currentIndex().row());
        Q_EMIT editRequested();
        return;
    }
    // Ctrl+Tab and Ctrl+PgDn (with Shift, Ctrl+PgUp) turn the pages of the tab control around
    // the grid, as everywhere else in the window; the grid does not move its cell on them.
    if (event->modifiers().testFlag(Qt::ControlModifier)
        && (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_PageDown
            || key == Qt::Key_PageUp)) {
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
    // With several rows selected Esc stays with the grid: a dialog must not
    // take it as its cancel key.
    if (key == Qt::Key_Escape)
        event->accept();
}

void TDBGridTav::keyReleaseEvent(QKeyEvent *event)
{
    QTableView::keyReleaseEvent(event);
    if (selectionModel() && currentIndex().isValid())
        selectionModel()->select(currentIndex(),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TDBGridTav::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_readOnly) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    selectOnly(currentIndex().row());
    Q_EMIT editRequested();
}

void TDBGridTav::wheelEvent(QWheelEvent *event)
{
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta < 0)
        Next();
    else if (delta > 0)
        Prior();
}
