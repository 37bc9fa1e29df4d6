#pragma once

#include "ReportI.h"

struct ReportComponent;
class ReportDataset;

#include <memory>

// The wrapper over one template of the report form. It does not own the
// template: what it sets stays on the template for the next printout, which
// therefore sets everything it relies on each time.
class Report : public ReportI
{
public:
    explicit Report(ReportComponent *component);

    // The picture is shown exactly when a stream is given; it is read from the
    // stream's start. A stream that holds no readable picture hides it.
    void setPicture(const QString &name, QIODevice *stream) override;
    void setBackgroundPicture(const QString &pageName, QIODevice *stream) override;
    void setTopMargin(const QString &pageName, int millimetres) override;
    void setDataField(const QString &viewName, const QString &fieldName) override;
    // On a band, the size its objects without a font of their own follow.
    void setFontSize(const QString &name, int points) override;
    void setVisible(const QString &name, bool visible) override;
    // Top := the given top when visible, 0 when hidden.
    void setVisibleAndTop(const QString &name, bool visible, int top) override;
    // Square brackets become round ones (a printed text is never read as a
    // formula). With hide-if-empty the memo shows exactly when the text, trimmed
    // of blanks and control characters, is not empty.
    void setMemoText(const QString &name, const QString &text, bool hideIfEmpty) override;
    void setLeft(const QString &name, int left) override;
    void setWidth(const QString &name, int width) override;
    void setHeight(const QString &name, int height) override;
    void setBandChild(const QString &bandName, const QString &childBandName) override;
    // Inner straight double quotes become „ and ” in turn; a one-line text is
    // then wrapped in straight quotes as a string literal.
    void setStringVariable(const QString &name, const QString &text) override;
    void setCStringVariable(const QString &name, const char *text) override;
    void setDoubleVariable(const QString &name, double value) override;
    void setIntVariable(const QString &name, int value) override;
    void setBoolVariable(const QString &name, bool value) override;
    bool prepare(bool clearLast) override;
    void showPrepared() override;
    ~Report() override;

    // Binds a dataset to the template under its name.
    void bindDataset(std::shared_ptr<ReportDataset> dataset);

    ReportComponent *getFrxReport() const { return m_component; }

private:
    ReportComponent *m_component;
};
