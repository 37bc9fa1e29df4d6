#include "TPageControlTav.h"

#include <ILogging.h>
#include <Translation.h>

#include <QEvent>

TPageControlTav::TPageControlTav(QWidget *parent)
    : QTabWidget(parent)
{}

void TPageControlTav::Load(IIniFiler *ini, const QString &section)
{
    if (!m_iniSupport || !ini)
        return;
    const int page = iniGetInt(ini, section, objectName(), 0);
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
