#pragma once

#include <QString>

// The Ministry's addresses of the three KSeF environments: 0 production, 1 demo, 2 test
// (any other value: production).
namespace KsefAddresses {

QString defaultApiAddress(int environment);
QString defaultQrAddress(int environment);

} // namespace KsefAddresses
