#pragma once

#include <QList>
#include <QString>

// The record list file: a small XML format of the program's own that holds
// Settings.xml and the configurable lists.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <XML>
//     <Record><Type>…</Type><Name>…</Name><Value>1</Value></Record>
//   </XML>
namespace XmlParser {

struct record
{
    QString type;
    QString name; // line breaks are carriage return plus line feed
    bool value = false;
};

using RecordList = QList<record>;

// Reads the file into the list (replacing it). False when no file exists
// (the list is left alone) or when the file cannot be read: then the error is
// logged, the file is renamed aside as "<file>.<time stamp>.bad" for the user
// to inspect, and the list holds what was read before the failure. A file
// whose root is not "XML" reads as an empty list.
bool loadFromFile(const QString &path, RecordList &records);

// Writes the list, replacing the file through a temporary file, so a failed
// write (logged, false) leaves any previous file as it was.
bool saveToFile(const QString &path, const RecordList &records);

} // namespace XmlParser
