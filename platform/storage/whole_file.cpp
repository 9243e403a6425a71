#include "platform/storage/whole_file.h"

#include <QSaveFile>

namespace platform::storage {

bool writeFileWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    auto fail = [&] {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail();
    // The flush is checked on its own: the commit's own flush misses a write cut short.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) return fail();
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace platform::storage
