#pragma once

#include <QString>

class QIODevice;

// How printout code fills one report template: components are found by name
// without regard to letter case (the first in template order wins), and a name
// the template lacks changes nothing.
class ReportI
{
public:
    virtual void setPicture(const QString &name, QIODevice *stream) = 0;
    virtual void setBackgroundPicture(const QString &pageName, QIODevice *stream) = 0;
    virtual void setTopMargin(const QString &pageName, int millimetres) = 0;
    virtual void setDataField(const QString &viewName, const QString &fieldName) = 0;
    virtual void setFontSize(const QString &name, int points) = 0;
    virtual void setVisible(const QString &name, bool visible) = 0;
    virtual void setVisibleAndTop(const QString &name, bool visible, int top) = 0;
    virtual void setMemoText(const QString &name, const QString &text, bool hideIfEmpty) = 0;
    virtual void setLeft(const QString &name, int left) = 0;
    virtual void setWidth(const QString &name, int width) = 0;
    virtual void setHeight(const QString &name, int height) = 0;
    virtual void setBandChild(const QString &bandName, const QString &childBandName) = 0;
    virtual void setStringVariable(const QString &name, const QString &text) = 0;
    virtual void setCStringVariable(const QString &name, const char *text) = 0;
    virtual void setDoubleVariable(const QString &name, double value) = 0;
    virtual void setIntVariable(const QString &name, int value) = 0;
    virtual void setBoolVariable(const QString &name, bool value) = 0;
    virtual bool prepare(bool clearLast) = 0;
    virtual void showPrepared() = 0;
    virtual ~ReportI() = default;
};
