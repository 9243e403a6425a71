#pragma once
// The service's sets of link cards ("sliders"), each named by a slug, as the drawers show them.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace app {

struct SliderCard {
    std::optional<qint64> id;
    std::optional<QString> url;
    std::optional<qint64> sliderId;
    std::optional<QString> text;
    std::optional<QString> imageUrl;
    std::optional<QString> description;

    // A card without a non-empty link does not react to taps.
    bool isTappable() const { return url && !url->isEmpty(); }
    bool hasImage() const { return imageUrl && !imageUrl->isEmpty(); }
    bool operator==(const SliderCard&) const = default;

    // Throws ParsingException on a value of the wrong type.
    static SliderCard fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

struct Slider {
    static constexpr const char kMainSlug[] = "main-slider";
    std::optional<qint64> id;
    std::optional<QString> slug;
    QList<SliderCard> cards;  // a null "cards" gives none

    // The slug it is filed under: its own, or "main-slider" without one.
    QString fileSlug() const { return slug ? *slug : QString::fromLatin1(kMainSlug); }
    bool operator==(const Slider&) const = default;

    static Slider fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

}  // namespace app
