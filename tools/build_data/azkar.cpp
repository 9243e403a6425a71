// The azkar asset: the source's items with only the three keys the app reads, in source order.
#include "tools/build_data/builders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace tools {

namespace {

// Cuts a JSON array of objects down to three keys per object and writes it in compact form.
// buildAzkar parses the source, checks and copies the items in one pass, and writes only after the
// last item has passed, so a bad item throws here and leaves the earlier output file as it was.
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

}  // namespace

void buildAzkar(const QString& sourceJson, const QString& outPath) {
  QFile file(sourceJson);
  if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read %1").arg(sourceJson));
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) fail(QStringLiteral("%1: not a JSON array").arg(sourceJson));
  const QJsonArray items = doc.array();
  // An empty array parses without error, so it needs its own refusal.
  if (items.isEmpty()) fail(QStringLiteral("%1: no items").arg(sourceJson));
  QJsonArray out;
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (!items[i].isObject()) fail(QStringLiteral("item %1 is not an object").arg(i));
    const QJsonObject item = items[i].toObject();
    const QJsonValue category = item.value(QStringLiteral("category"));
    const QJsonValue dhikr = item.value(QStringLiteral("dhikr"));
    // The app refuses any other type for these two; refuse it here first.
    if (!category.isString() || category.toString().trimmed().isEmpty()) fail(QStringLiteral("item %1 has no category").arg(i));
    if (!dhikr.isString() || dhikr.toString().trimmed().isEmpty()) fail(QStringLiteral("item %1 has no text").arg(i));
    QJsonObject kept{{QStringLiteral("category"), category}, {QStringLiteral("dhikr"), dhikr}};
    // A missing count gives an Undefined value, and inserting Undefined into a QJsonObject removes
    // the key, so the output item then has no count rather than a null one.
    kept.insert(QStringLiteral("count"), item.value(QStringLiteral("count")));
    out.append(kept);
  }
  writeAtomically(outPath, QJsonDocument(out).toJson(QJsonDocument::Compact));
}

}  // namespace tools
