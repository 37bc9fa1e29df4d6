/*
 * Looks up the parts of a report template by name and searches the pages made from it. Names
 * compare without regard to case, and the page, bands and objects share one name space in template
 * order: the first component with a name hides later ones, which findObject, findBand and
 * componentKind all respect. Variables and datasets are separate lists with one entry per name,
 * kept so by setVariable and bindDataset. The page searches return pointers into the pages, or
 * page indexes from 0.
 */
#include "ReportModel.h"

ReportTemplateModel::ReportTemplateModel(const QString &templateName)
    : name(templateName)
{}

ReportObject *ReportTemplateModel::findObject(const QString &objectName)
{
    // The search lives in the const overload; casting const away is allowed because this model is
    // not const.
    return const_cast<ReportObject *>(std::as_const(*this).findObject(objectName));
}

const ReportObject *ReportTemplateModel::findObject(const QString &objectName) const
{
    // Template order: the page comes first, so a page or band of that name hides
    // a later object of the same name.
    if (isPageName(objectName))
        return nullptr;
    for (const ReportBand &band : bands) {
        if (band.name.compare(objectName, Qt::CaseInsensitive) == 0)
            return nullptr;
        for (const ReportObject &object : band.objects) {
            if (object.name.compare(objectName, Qt::CaseInsensitive) == 0)
                return &object;
        }
    }
    return nullptr;
}

ReportBand *ReportTemplateModel::findBand(const QString &bandName)
{
    return const_cast<ReportBand *>(std::as_const(*this).findBand(bandName));
}

const ReportBand *ReportTemplateModel::findBand(const QString &bandName) const
{
    if (isPageName(bandName))
        return nullptr;
    for (const ReportBand &band : bands) {
        if (band.name.compare(bandName, Qt::CaseInsensitive) == 0)
            return &band;
        // Objects of earlier bands are checked on the way, so an object named like a later band
        // hides that band and the search ends with null.
        for (const ReportObject &object : band.objects) {
            if (object.name.compare(bandName, Qt::CaseInsensitive) == 0)
                return nullptr;
        }
    }
    return nullptr;
}

bool ReportTemplateModel::isPageName(const QString &pageName) const
{
    // An empty name never matches, even if the page itself has no name.
    return !pageName.isEmpty() && page.name.compare(pageName, Qt::CaseInsensitive) == 0;
}

// Gives 1 for the page, 2 for a band, 3 for an object and 0 for an unknown name.
int ReportTemplateModel::componentKind(const QString &componentName) const
{
    if (isPageName(componentName))
        return 1;
    if (findBand(componentName))
        return 2;
    if (findObject(componentName))
        return 3;
    return 0;
}

void ReportTemplateModel::setVariable(const QString &variableName, const QVariant &value)
{
    for (ReportVariable &v : m_variables) {
        if (v.name.compare(variableName, Qt::CaseInsensitive) == 0) {
            // The entry keeps the spelling of its first use; just the value changes.
            v.value = value;
            return;
        }
    }
    m_variables.push_back(ReportVariable{variableName, value});
}

QVariant ReportTemplateModel::variable(const QString &variableName) const
{
    for (const ReportVariable &v : m_variables) {
        if (v.name.compare(variableName, Qt::CaseInsensitive) == 0)
            return v.value;
    }
    // An invalid value can also be one that was stored, so hasVariable is needed to tell an
    // unknown name from it.
    return QVariant();
}

bool ReportTemplateModel::hasVariable(const QString &variableName) const
{
    for (const ReportVariable &v : m_variables) {
        if (v.name.compare(variableName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void ReportTemplateModel::bindDataset(std::shared_ptr<ReportDataset> data)
{
    // A null dataset is ignored, which lets the lookups use the entries without checking them.
    if (!data)
        return;
    for (auto &d : m_datasets) {
        if (d->name().compare(data->name(), Qt::CaseInsensitive) == 0) {
            // Binding the same name again replaces the dataset in its place.
            d = std::move(data);
            return;
        }
    }
    m_datasets.push_back(std::move(data));
}

std::shared_ptr<ReportDataset> ReportTemplateModel::dataset(const QString &dataSetName) const
{
    for (const auto &d : m_datasets) {
        if (d->name().compare(dataSetName, Qt::CaseInsensitive) == 0)
            return d;
    }
    return nullptr;
}

// A negative page searches all pages. The pointers hold until the pages or their items change, for
// instance through append.
std::vector<const PlacedItem *> PageModel::itemsNamed(const QString &itemName, int page) const
{
    std::vector<const PlacedItem *> found;
    for (int p = 0; p < pageCount(); ++p) {
        if (page >= 0 && p != page)
            continue;
        for (const PlacedItem &item : pages[size_t(p)].items) {
            if (item.name.compare(itemName, Qt::CaseInsensitive) == 0)
                found.push_back(&item);
        }
    }
    return found;
}

const PlacedItem *PageModel::firstNamed(const QString &itemName, int page) const
{
    const auto found = itemsNamed(itemName, page);
    return found.empty() ? nullptr : found.front();
}

QStringList PageModel::pageTexts(int page) const
{
    QStringList texts;
    // A page out of range gives an empty list.
    if (page < 0 || page >= pageCount())
        return texts;
    for (const PlacedItem &item : pages[size_t(page)].items) {
        // A chart's labels are printed as text as well.
        if (item.kind == PlacedKind::Text || item.kind == PlacedKind::Chart)
            texts << item.plainText;
    }
    return texts;
}

std::vector<int> PageModel::pagesWithText(const QString &text) const
{
    std::vector<int> found;
    for (int p = 0; p < pageCount(); ++p) {
        for (const PlacedItem &item : pages[size_t(p)].items) {
            // The text match is case-sensitive, unlike the name lookups.
            if ((item.kind == PlacedKind::Text || item.kind == PlacedKind::Chart)
                && item.plainText.contains(text)) {
                found.push_back(p);
                // One hit is enough, so a page is listed once.
                break;
            }
        }
    }
    return found;
}

void PageModel::append(const PageModel &other)
{
    // Pages are copied as they are; page numbers already printed on them do not change.
    pages.insert(pages.end(), other.pages.begin(), other.pages.end());
}
