#pragma once
// Typed reads of row values: NULL gives none, a value of the wrong type throws OfflineTypeError.

#include "app/infrastructure/errors/offline_errors.h"

#include <QVariantMap>

#include <cmath>
#include <optional>

// Runs a job on the worker and returns its result. The job is named before the co_await:
// g++ 12 may destroy a lambda temporary of a co_await expression twice.
#define OFFLINE_RUN_ON(worker, ...)                 \
    do {                                            \
        auto offlineJob_ = (__VA_ARGS__);           \
        auto offlineRun_ = (worker).run(std::move(offlineJob_)); \
        co_return co_await std::move(offlineRun_);  \
    } while (false)

namespace app::offline_columns {

inline bool isNull(const QVariantMap& row, const QString& column) {
    auto it = row.constFind(column);
    return it == row.constEnd() || !it->isValid() || it->isNull();
}

inline std::optional<qint64> intCol(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) return std::nullopt;
    const QVariant v = row.value(column);
    if (v.typeId() == QMetaType::LongLong) return v.toLongLong();
    if (v.typeId() == QMetaType::Double) return static_cast<qint64>(std::trunc(v.toDouble()));
    throw OfflineTypeError(QStringLiteral("column %1 is not a number").arg(column));
}

inline std::optional<double> numberCol(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) return std::nullopt;
    const QVariant v = row.value(column);
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double) return v.toDouble();
    throw OfflineTypeError(QStringLiteral("column %1 is not a number").arg(column));
}

inline std::optional<QString> textCol(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) return std::nullopt;
    const QVariant v = row.value(column);
    if (v.typeId() == QMetaType::QString) return v.toString();
    throw OfflineTypeError(QStringLiteral("column %1 is not a text").arg(column));
}

inline QString placeholders(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

}  // namespace app::offline_columns
