#pragma once

#include <QString>

class IConfiguration;

// Copies the template and scratch databases the build made beside the program to the
// configuration's working and scratch paths, readable by their owner only. Returns an
// empty text on success; otherwise why not (the build made no templates, or a copy failed).
// `templatesMissing` is set when the build has not made the templates, so a test can skip.
QString installShippedDatabases(IConfiguration *configuration, bool *templatesMissing = nullptr);
