/*
 * Builds the configuration for a product code and separately keeps one process-wide pointer to the
 * configuration in use. Creating one does not install it; that takes a call of
 * setCurrentConfiguration.
 */
#include "ConfigurationFactory.h"
#include "ProductConfigurations.h"

#include <atomic>

namespace {

std::atomic<IConfiguration *> &current()
{
    // Atomic, so threads read a whole pointer, but it keeps nothing alive: the owner must store
    // null or a successor before releasing the object.
    static std::atomic<IConfiguration *> configuration{nullptr};
    return configuration;
}

} // namespace

ReleasePtr<IConfiguration> createConfiguration(int productCode, const QString &version,
                                               const QString &programPath)
{
    switch (productCode) {
    case 0:
        return ReleasePtr<IConfiguration>(
            new DuzurarodarivAvavovu(productCode, version, programPath));
    case 1:
        return ReleasePtr<IConfiguration>(
            new ConfigurationGarvanto(productCode, version, programPath));
    case 2:
        return ReleasePtr<IConfiguration>(
            new VedovudezozuvOzera(productCode, version, programPath));
    default:
        return nullptr;
    }
}

IConfiguration *currentConfiguration()
{
    return current().load();
}

void setCurrentConfiguration(IConfiguration *configuration)
{
    current().store(configuration);
}
