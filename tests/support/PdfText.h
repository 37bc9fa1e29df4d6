#pragma once

#include <QString>

// The text of a PDF file as `pdftotext -layout` gives it, columns kept on their lines;
// empty when the tool is missing or the file cannot be read.
QString pdfText(const QString &file);
