#pragma once
// Looks many texts up in one query: each text matches a row's key column or its text column,
// as given or with its root normalised; the first candidate that matches wins.

#include "platform/sql/sqlite.h"

#include <QMap>
#include <QStringList>

namespace app {

QMap<QString, platform::sql::Row> lookupRowsByTexts(platform::sql::Database& db, const QString& table,
                                                    const QString& packageKey, const QString& keyColumn,
                                                    const QString& textColumn, const QStringList& texts);

}  // namespace app
