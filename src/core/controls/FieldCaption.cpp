#include "FieldCaption.h"

#include <MessageBox.h>

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace {

QString cleanCaption(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('-')))
        text = text.chopped(1).trimmed();
    return text;
}

// The label just before the widget in the row of widgets that holds it ("Miejscowość" of
// "Kod [..] Miejscowość [..]"); null when the widget comes first or follows another field.
QLabel *labelBefore(QLayout *layout, const QWidget *widget)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QLabel *found = labelBefore(item->layout(), widget))
            return found;
        if (item->widget() != widget)
            continue;
        if (qobject_cast<QGridLayout *>(layout))
            return nullptr;
        for (int before = i - 1; before >= 0; --before) {
            QWidget *previous = layout->itemAt(before)->widget();
            if (!previous)
                continue;
            return qobject_cast<QLabel *>(previous);
        }
        return nullptr;
    }
    return nullptr;
}

bool layoutHolds(QLayout *layout, const QWidget *widget)
{
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || layoutHolds(item->layout(), widget))
            return true;
    }
    return false;
}

// The innermost grid of the layout tree that holds the widget, with the cell the widget sits
// in, or the cell of the row of widgets (a field with its button) that holds it.
QGridLayout *gridHolding(QLayout *layout, const QWidget *widget, int *row, int *column)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QGridLayout *found = gridHolding(item->layout(), widget, row, column))
            return found;
        if (item->widget() != widget && !layoutHolds(item->layout(), widget))
            continue;
        auto *grid = qobject_cast<QGridLayout *>(layout);
        if (!grid)
            return nullptr;
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(i, row, column, &rowSpan, &columnSpan);
        return grid;
    }
    return nullptr;
}

} // namespace

QString fieldCaption(const QWidget *control)
{
    if (!control)
        return QString();
    if (!control->accessibleName().isEmpty())
        return cleanCaption(control->accessibleName());
    QWidget *parent = control->parentWidget();
    if (!parent)
        return QString();
    for (QLabel *label : parent->findChildren<QLabel *>())
        if (label->buddy() == control)
            return cleanCaption(label->text());
    if (auto *form = qobject_cast<QFormLayout *>(parent->layout())) {
        if (auto *label
            = qobject_cast<QLabel *>(form->labelForField(const_cast<QWidget *>(control))))
            return cleanCaption(label->text());
    }
    if (QLabel *label = labelBefore(parent->layout(), control))
        return cleanCaption(label->text());
    // The nearest label to its left in its row of a grid.
    int row = -1;
    int column = -1;
    if (QGridLayout *grid = gridHolding(parent->layout(), control, &row, &column)) {
        for (int c = column - 1; c >= 0; --c) {
            QLayoutItem *item = grid->itemAtPosition(row, c);
            if (auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr)
                return cleanCaption(label->text());
        }
    }
    // A box that holds the field alone is titled by it.
    if (auto *box = qobject_cast<QGroupBox *>(parent)) {
        const auto fields = box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        if (fields.size() == 1)
            return cleanCaption(box->title());
    }
    return QString();
}

void showListItemRefusal(const QWidget *control, const QString &typed)
{
    // The family's warning alone named neither the field nor what was wrong with it.
    const QString cause = QStringLiteral("Wprowadzono niepoprawny identyfikator. \"%1\" nie jest "
                                         "pozycją listy; wybierz pozycję z listy.")
                              .arg(typed.trimmed());
    const QString caption = fieldCaption(control);
    showMessageBox(mtWarning, caption.isEmpty()
                                  ? cause
                                  : QStringLiteral("Pole \"%1\": %2").arg(caption, cause));
}
