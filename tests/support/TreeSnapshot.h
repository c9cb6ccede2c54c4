#pragma once

// What a directory holds, byte for byte, to show that a refused or failed command changed
// nothing.

#include <QByteArray>
#include <QMap>
#include <QString>

// Every file and folder under `directory` (hidden ones too) with a digest of its bytes.
QMap<QString, QByteArray> Snapshot(const QString &directory);
