/*
 * Lets printout code change a report by component name. Report holds no layout itself: the setters
 * edit the model of its ReportComponent, prepare has the component do the preparing, and
 * showPrepared passes it to the preview form. Without a component the calls do nothing, and names
 * of unknown bands or objects are ignored, so a caller may address parts that a template lacks.
 */
#include "Report.h"

#include "ReportComponent.h"
#include "TFormReports.h"

#include <Converter.h>

#include <QIODevice>
#include <QImage>
#include <QImageReader>

namespace {

QImage readPicture(QIODevice *stream)
{
    if (!stream)
        return QImage();
    if (!stream->isOpen() && !stream->open(QIODevice::ReadOnly))
        return QImage();
    // The stream may have been read before, so decoding starts from the beginning. A stream opened
    // here stays open.
    stream->seek(0);
    QImageReader reader(stream);
    return reader.read();
}

} // namespace

Report::Report(ReportComponent *component)
    : m_component(component)
{}

Report::~Report() = default;

void Report::setPicture(const QString &name, QIODevice *stream)
{
    if (!m_component)
        return;
    ReportObject *object = m_component->model.findObject(name);
    if (!object)
        return;
    object->picture = readPicture(stream);
    // The object keeps no link to a dataset column, so the picture given here is its only source;
    // a missing or unreadable one hides the object.
    object->dataSet.clear();
    object->dataField.clear();
    object->visible = stream != nullptr && !object->picture.isNull();
}

void Report::setBackgroundPicture(const QString &pageName, QIODevice *stream)
{
    if (!m_component || !m_component->model.isPageName(pageName))
        return;
    ReportPageSetup &page = m_component->model.page;
    page.background = readPicture(stream);
    page.backgroundVisible = stream != nullptr && !page.background.isNull();
}

void Report::setTopMargin(const QString &pageName, int millimetres)
{
    if (m_component && m_component->model.isPageName(pageName))
        m_component->model.page.topMargin = millimetres;
}

void Report::setDataField(const QString &viewName, const QString &fieldName)
{
    if (!m_component)
        return;
    ReportObject *object = m_component->model.findObject(viewName);
    if (!object)
        return;
    if (object->kind == ReportObjectKind::Memo) {
        // A memo shows its field through an expression of its own dataset.
        QString dataSet = object->dataSet;
        if (dataSet.isEmpty()) {
            // For [Items."NAME"] the mark is found at 6, so mid(1, 5) gives Items, and setting
            // PRICE leaves [Items."PRICE"]. A position of 1 or less, including -1, means no
            // dataset, and the text is kept.
            const int dot = int(object->text.indexOf(QLatin1String(".\"")));
            dataSet = dot > 1 ? object->text.mid(1, dot - 1) : QString();
        }
        object->dataField = fieldName;
        if (!dataSet.isEmpty())
            object->text = u'[' + dataSet + u".\"" + fieldName + u"\"]";
    } else {
        object->dataField = fieldName;
    }
}

void Report::setFontSize(const QString &name, int points)
{
    if (!m_component)
        return;
    ReportTemplateModel &model = m_component->model;
    switch (model.componentKind(name)) {
    case 2: {
        ReportBand *band = model.findBand(name);
        // Works on a copy, so a band without its own font gets one and the shared default stays as
        // it is. componentKind has already found the name, hence no null test.
        ReportFont font = band->font.value_or(model.defaultFont);
        font.pointSize = points;
        band->font = font;
        break;
    }
    case 3: {
        ReportObject *object = model.findObject(name);
        ReportFont font = object->font.value_or(model.defaultFont);
        font.pointSize = points;
        object->font = font;
        break;
    }
    default:
        break;
    }
}

void Report::setVisible(const QString &name, bool visible)
{
    if (!m_component)
        return;
    ReportTemplateModel &model = m_component->model;
    switch (model.componentKind(name)) {
    case 2:
        model.findBand(name)->visible = visible;
        break;
    case 3:
        model.findObject(name)->visible = visible;
        break;
    default:
        break;
    }
}

void Report::setVisibleAndTop(const QString &name, bool visible, int top)
{
    if (!m_component)
        return;
    setVisible(name, visible);
    // Bands only change visibility here. A hidden object is moved to 0, so its former top is lost
    // and must be given again when it is shown.
    if (ReportObject *object = m_component->model.findObject(name))
        object->rect.moveTop(visible ? top : 0);
}

void Report::setMemoText(const QString &name, const QString &text, bool hideIfEmpty)
{
    if (!m_component)
        return;
    ReportObject *object = m_component->model.findObject(name);
    if (!object || object->kind != ReportObjectKind::Memo)
        return;
    // Square brackets mark expressions in a memo, so [A] is stored as (A) and prints as plain
    // text.
    QString shown = replaceAll(text, QStringLiteral("["), QStringLiteral("("));
    shown = replaceAll(shown, QStringLiteral("]"), QStringLiteral(")"));
    object->text = shown;
    // With the flag, visibility is set both ways: filled text also shows a memo that was hidden.
    // Without it, visibility is left alone. The stored text keeps its blanks.
    if (hideIfEmpty) {
        // Every character up to the blank counts as blank, as line breaks do.
        int begin = 0;
        int end = int(shown.size());
        while (begin < end && shown.at(begin).unicode() <= 32)
            ++begin;
        while (end > begin && shown.at(end - 1).unicode() <= 32)
            --end;
        object->visible = end > begin;
    }
}

void Report::setLeft(const QString &name, int left)
{
    if (!m_component)
        return;
    if (ReportObject *object = m_component->model.findObject(name))
        object->rect.moveLeft(left);
}

void Report::setWidth(const QString &name, int width)
{
    if (!m_component)
        return;
    if (ReportObject *object = m_component->model.findObject(name))
        object->rect.setWidth(width);
}

void Report::setHeight(const QString &name, int height)
{
    if (!m_component)
        return;
    ReportTemplateModel &model = m_component->model;
    // A band takes precedence over an object of the same name.
    if (ReportBand *band = model.findBand(name))
        band->height = height;
    else if (ReportObject *object = model.findObject(name))
        object->rect.setHeight(height);
}

void Report::setBandChild(const QString &bandName, const QString &childBandName)
{
    if (!m_component)
        return;
    ReportBand *band = m_component->model.findBand(bandName);
    if (!band)
        return;
    const ReportBand *child = m_component->model.findBand(childBandName);
    // An unknown child name clears the link rather than keeping the old one.
    band->childBand = child ? child->name : QString();
}

void Report::setStringVariable(const QString &name, const QString &text)
{
    // Text is quoted before it is stored, while numbers and flags go in as they are.
    if (m_component)
        m_component->model.setVariable(name, quoteText(text));
}

void Report::setCStringVariable(const QString &name, const char *text)
{
    setStringVariable(name, text ? QString::fromUtf8(text) : QString());
}

void Report::setDoubleVariable(const QString &name, double value)
{
    if (m_component)
        m_component->model.setVariable(name, value);
}

void Report::setIntVariable(const QString &name, int value)
{
    if (m_component)
        m_component->model.setVariable(name, value);
}

void Report::setBoolVariable(const QString &name, bool value)
{
    if (m_component)
        m_component->model.setVariable(name, value);
}

bool Report::prepare(bool clearLast)
{
    // False when there is no component or when it fails to prepare.
    return m_component && m_component->prepare(clearLast);
}

void Report::showPrepared()
{
    if (m_component && FormReports)
        FormReports->showPreview(m_component);
}

void Report::bindDataset(std::shared_ptr<ReportDataset> dataset)
{
    if (m_component)
        m_component->model.bindDataset(std::move(dataset));
}
