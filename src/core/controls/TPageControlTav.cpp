/*
 * Translates the tab captions when the widget is polished, stores and restores the active page by
 * its index, and moves between pages with Ctrl key combinations. The key handler first turns the
 * key into a step of 1 or -1, then searches for a usable page in that direction.
 */
#include "TPageControlTav.h"

#include <ILogging.h>
#include <Translation.h>

#include <QEvent>
#include <QKeyEvent>

TPageControlTav::TPageControlTav(QWidget *parent)
    : QTabWidget(parent)
{}

void TPageControlTav::Load(IIniFiler *ini, const QString &section)
{
    if (!m_iniSupport || !ini)
        return;
    const int page = iniGetInt(ini, section, objectName(), 0);
    // With 3 pages a stored 5 is ignored, as is a negative index.
    if (page >= 0 && page < count())
        setCurrentIndex(page);
}

void TPageControlTav::Save(IIniFiler *ini, const QString &section)
{
    if (!m_iniSupport || !ini)
        return;
    iniSetInt(ini, section, objectName(), currentIndex());
}

void TPageControlTav::translateDesignTexts()
{
    for (int i = 0; i < count(); ++i) {
        const QString caption = tabText(i);
        if (caption.isEmpty())
            continue;
        const QString translated = lookupTranslation(caption);
        // An empty result means that no translation was found: the caption stays and is logged.
        if (translated.isEmpty())
            getLogging()->debug(QLatin1String("Brakujace tlumaczenie: '") + caption
                                + QLatin1Char('\''));
        else
            setTabText(i, translated);
    }
}

bool TPageControlTav::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        Loaded();
    return QTabWidget::event(event);
}

void TPageControlTav::keyPressEvent(QKeyEvent *event)
{
    int step = 0;
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        const bool back = event->modifiers().testFlag(Qt::ShiftModifier);
        switch (event->key()) {
        case Qt::Key_Tab:
            step = back ? -1 : 1;
            break;
        // Qt usually reports Shift+Tab as Key_Backtab, so this key means backwards by itself.
        case Qt::Key_Backtab:
            step = -1;
            break;
        case Qt::Key_PageDown:
            step = 1;
            break;
        case Qt::Key_PageUp:
            step = -1;
            break;
        default:
            break;
        }
    }
    if (step == 0 || count() < 2) {
        QTabWidget::keyPressEvent(event);
        return;
    }
    int page = currentIndex();
    // At most count() - 1 steps are made, so the search ends even when no other page is usable.
    for (int pass = 1; pass < count(); ++pass) {
        // Adding count() keeps the sum from going negative: with 3 pages, a step of -1 from page 0
        // gives (0 - 1 + 3) % 3 = 2.
        page = (page + step + count()) % count();
        if (isTabVisible(page) && isTabEnabled(page)) {
            setCurrentIndex(page);
            break;
        }
    }
    event->accept();
}
