#pragma once

#include <QString>

// Writes the QR picture of a text (black modules on white with a quiet zone) as PNG to the
// path, whole or not at all, mode 0600. Empty on success, else the reason.
QString saveKsefQrPicture(const QString &text, const QString &path);
