#pragma once

class IUpgradeContext;

// The reporting views belong to the schema version, but a later build of the same version
// may write better texts for them (same names, columns and rows). A database already at
// that version gets them through these two functions, run by the upgrade when it has no
// version step to run.

// True when the database holds some of the reporting views and at least one of them is
// missing or was created from a text other than the one this build writes for the
// database's keys as they are now (a key dropped after the views were made calls for the
// other texts), or when a procedure over the views is missing or of another text. A database
// without any of them is not this function's business (the upgrade's full cycle creates
// them). False also when the stored texts cannot be read (logged by the context): the
// views then stay as they are.
bool reportViewsNeedRenewal(IUpgradeContext &db);

// Drops every view, makes the report indexes the new texts read through and creates the
// views again, as the upgrade does after its steps, then reconnects. True when every view
// was created.
bool renewReportViews(IUpgradeContext &db);
