#pragma once

#include <IBasicReport.h>

#include <QString>

class QIODevice;

// How printout code fills one report template: the fill operations of the document model's
// report interface, with what only the printouts need besides (child bands, preparing and
// showing the pages).
class ReportI : public IReport
{
public:
    virtual void setBandChild(const QString &bandName, const QString &childBandName) = 0;
    virtual bool prepare(bool clearLast) = 0;
    virtual void showPrepared() = 0;
    ~ReportI() override = default;
};
