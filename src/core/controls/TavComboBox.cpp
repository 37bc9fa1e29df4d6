#include "TavComboBox.h"

#include "ControlsDatabase.h"
#include "TavComboItems.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

TavComboBox::TavComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setModel(new TavComboItems(this));
    // A typed text is never added to the items by Enter.
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, &TavComboBox::itemActivated);
}

void TavComboBox::FillFromDatabase(const QString &sql, const QString &column)
{
    const auto rows = readControlsQuery(sql, {column});
    if (!rows)
        return;
    QStringList values;
    values.reserve(qsizetype(rows->size()));
    for (const QStringList &row : *rows) {
        const QString value = trimControlCharacters(row.value(0));
        if (!value.isEmpty())
            values << value;
    }
    addItems(values);
}

void TavComboBox::FillFromDatabase(const QString &table, const QString &column,
                                   const QString &current)
{
    FillFromDatabase(QLatin1String("SELECT ") + column + QLatin1String(" FROM ") + table
                         + QLatin1String(" ORDER BY LOWER(") + column + QLatin1String(");"),
                     column);
    if (!current.isEmpty())
        setCurrentIndex(findText(current, Qt::MatchFixedString));
    if (currentText().isEmpty() && count() > 0)
        setCurrentIndex(0);
}

void TavComboBox::Load(IIniFiler *ini, const QString &section)
{
    if (!m_ini.support || !ini)
        return;
    const QString old = currentText();
    const QString value = iniGetString(ini, m_ini.section(section), m_ini.key(this), old);
    const int index = findText(value, Qt::MatchFixedString);
    setCurrentIndex(index);
    if (index < 0) {
        bool ok = false;
        int n = value.trimmed().toInt(&ok);
        if (!ok)
            n = 0;
        setCurrentIndex(n <= count() - 1 ? qMax(n, -1) : 0);
        setShownText(old);
    }
    Q_EMIT OnChange();
    DoExit();
}

void TavComboBox::Save(IIniFiler *ini, const QString &section)
{
    if (!m_ini.support || !ini)
        return;
    iniSetString(ini, m_ini.section(section), m_ini.key(this), currentText());
}

void TavComboBox::DoEnter()
{
    setFocusColour(this);
    Q_EMIT OnEnter();
}

void TavComboBox::DoExit()
{
    Q_EMIT OnExit();
    resetFocusColour(this);
}

bool TavComboBox::DroppedDown() const
{
    return view() && view()->isVisible();
}

void TavComboBox::addItems(const QStringList &texts)
{
    auto *items = qobject_cast<TavComboItems *>(model());
    if (items && !rootModelIndex().isValid() && modelColumn() == 0)
        items->insertTexts(count(), texts);
    else
        QComboBox::addItems(texts);
}

QStringList TavComboBox::itemTexts() const
{
    if (auto *items = qobject_cast<TavComboItems *>(model());
        items && !rootModelIndex().isValid() && modelColumn() == 0)
        return items->texts();
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts << itemText(i);
    return texts;
}

void TavComboBox::setShownText(const QString &text)
{
    if (isEditable())
        setEditText(text);
    else
        setCurrentText(text);
}

void TavComboBox::hidePopup()
{
    // Closing the list arms the commit, so a pick with the mouse is taken over.
    m_commitOnSelect = true;
    QComboBox::hidePopup();
}

void TavComboBox::itemActivated(int)
{
    if (m_commitOnSelect) {
        DoExit();
        DoEnter();
    }
    Q_EMIT OnSelect();
    Q_EMIT OnChange();
}

void TavComboBox::watchUserEdits()
{
    // The line edit of an editable box exists only once it was made editable;
    // its textEdited tells the user's typing apart from texts set by code.
    if (lineEdit())
        connect(lineEdit(), &QLineEdit::textEdited, this, &TavComboBox::textEditedByUser,
                Qt::UniqueConnection);
}

void TavComboBox::textEditedByUser()
{
    Q_EMIT OnChange();
}

bool TavComboBox::handleFamilyKey(QKeyEvent *event)
{
    const int key = event->key();
    m_commitOnSelect = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up
                       || key == Qt::Key_Down;
    switch (key) {
    case Qt::Key_Escape:
        event->accept();
        if (DroppedDown())
            QComboBox::hidePopup();
        else
            closeOwnerForm(this);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        DoExit();
        DoEnter();
        return true;
    default:
        return false;
    }
}

void TavComboBox::keyPressEvent(QKeyEvent *event)
{
    if (handleFamilyKey(event))
        return;
    watchUserEdits();
    QComboBox::keyPressEvent(event);
}

void TavComboBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    watchUserEdits();
    if (m_focus.entering(event))
        DoEnter();
}

void TavComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // Opening the list can hand the focus to the list itself, with a reason that is not the
    // popup's (when the box was given the focus while its window was not active): that is
    // still the user choosing in this box, not leaving it.
    const QWidget *next = QApplication::focusWidget();
    if (next && view() && next->window() == view()->window())
        return;
    if (m_focus.leaving(event))
        DoExit();
}
