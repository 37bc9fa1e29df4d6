#pragma once

#include <FieldDef.h>

#include <QList>
#include <QString>

#include <vector>

// One data set of the data module with persistent fields, and its field list.
struct PersistentFieldList
{
    const char *component;
    const char *notation;
};

const std::vector<PersistentFieldList> &persistentFieldLists();

// The field definitions of a field list in the registry's notation.
QList<FieldDef> parsePersistentFields(const QString &notation);
// The notation of one data set's list, empty when it has none.
QString persistentFieldNotation(const char *component);
