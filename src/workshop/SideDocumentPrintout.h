#pragma once

#include <QString>

#include <memory>

class Report;

// A report over template n that starts from the template as designed, so nothing a previous
// printout set or hid reaches this one; null when the report form has no such template.
std::unique_ptr<Report> createSideDocumentReport(int templateNumber);
