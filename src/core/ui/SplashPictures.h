#pragma once

#include <QPixmap>
#include <QSize>

// The splash screen's pictures, drawn rather than stored, at the given size.
QPixmap drawWorkshopSplashPicture(const QSize &size);
QPixmap drawContractsSplashPicture(const QSize &size);
QPixmap drawGeneralSplashPicture(const QSize &size);
