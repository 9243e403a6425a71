#pragma once
// JSON written in a test as text.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace testing_support {

// The object the text holds; an empty object for text that is not one.
inline QJsonObject jsonObject(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

}  // namespace testing_support
