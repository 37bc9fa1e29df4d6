/*
 * Declares one configuration class for each of three products. They inherit the constructors of
 * AConfiguration, add no fields and only override questions about names and texts, so code can
 * work through the base class without knowing the product.
 */
#pragma once

#include "AConfiguration.h"

// Product 0: the invoicing program.
class DuzurarodarivAvavovu : public AConfiguration
{
public:
    using AConfiguration::AConfiguration;
    QString getDisplayName() const override;
    QString getShortName() const override;
    QString getSetupFileName() const override;
    QString getWhatsNewText() const override;
    // Overridden by products 0 and 1; product 2 keeps what the base class answers.
    QString getVersionFileAddress() const override;
    QString getIniFileName() const override;
    QString getDataFileName() const override;
    QString getTemporaryDatabaseName() const override;
};

// Product 1: this workshop program.
class ConfigurationGarvanto : public AConfiguration
{
public:
    using AConfiguration::AConfiguration;
    QString getDisplayName() const override;
    QString getShortName() const override;
    QString getSetupFileName() const override;
    QString getWhatsNewText() const override;
    QString getVersionFileAddress() const override;
    QString getIniFileName() const override;
    QString getDataFileName() const override;
    QString getTemporaryDatabaseName() const override;
};

// Product 2: the contracts program.
class VedovudezozuvOzera : public AConfiguration
{
public:
    using AConfiguration::AConfiguration;
    QString getDisplayName() const override;
    // Only this product overrides the second name.
    QString getSecondDisplayName() const override;
    QString getShortName() const override;
    QString getSetupFileName() const override;
    QString getWhatsNewText() const override;
    // Only this product names its own database file; the other two keep the base class's answer.
    QString getDatabaseFileName() const override;
    QString getIniFileName() const override;
    QString getDataFileName() const override;
    QString getTemporaryDatabaseName() const override;
};
