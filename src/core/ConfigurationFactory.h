#pragma once

#include "IConfiguration.h"
#include "ReleaseDeleter.h"

// The configuration of product 0, 1 or 2; null for any other code.
ReleasePtr<IConfiguration> createConfiguration(int productCode, const QString &version,
                                               const QString &programPath);

// The configuration of the running program (not owned by the caller); null
// until the application object has installed it.
IConfiguration *currentConfiguration();
// Called by the application object when it has built (or dropped) its configuration.
void setCurrentConfiguration(IConfiguration *configuration);
