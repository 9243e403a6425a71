#pragma once
// Writes a file whole or not at all: a temporary file, flushed, renamed over the target. A disk
// that takes only part of the bytes (full, or past a size limit) fails the write and leaves the
// target as it was; QSaveFile alone commits such a cut file when its own flush is not checked.

#include <QByteArray>
#include <QString>

namespace platform::storage {

// True when the target now holds exactly `bytes`; `error` (when given) says why not.
bool writeFileWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// The same, and the file is the user's alone (0600) from its first byte on.
bool writePrivateFileWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Makes the folder (and any missing parent) and leaves it and every folder it made the user's
// alone (0700). False when the folder cannot be made.
bool makePrivateFolder(const QString& path);

}  // namespace platform::storage
