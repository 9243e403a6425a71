#pragma once
// The theme's extra colours, text styles and the learning-path rail accents: the slots that the
// standard colour scheme has no room for.

#include "app/infrastructure/theme/text.style.h"

#include <QColor>

#include <optional>

namespace app {

struct AppColors {
    QColor danger;
    QColor foreground;
    QColor background;
    QColor veil;
    QColor frost;
    QColor sheen;
    QColor success;
    QColor successBorder;
    QColor successSurface;
    QColor primary;
    QColor primaryBorder;
    QColor primarySurface;
    QColor textStrong;
    QColor textMuted;
    QColor textFaint;
    QColor hairline;
    QColor surfaceSoft;

    bool operator==(const AppColors&) const = default;

    static AppColors light();
    static AppColors dark();

    // Replaces the primary family and keeps the other fourteen colours.
    AppColors copyWith(std::optional<QColor> primary = {}, std::optional<QColor> primaryBorder = {},
                       std::optional<QColor> primarySurface = {}) const;
    // Colour by colour; other == nullptr returns this set unchanged.
    AppColors lerp(const AppColors* other, double t) const;
};

struct AppTextStyles {
    TextStyle quranText;
    TextStyle ayahNumber;
    TextStyle ornament;
    TextStyle bookText;

    bool operator==(const AppTextStyles&) const = default;

    // The one set the app builds.
    static AppTextStyles regular();
    AppTextStyles lerp(const AppTextStyles* other, double t) const;
};

struct RailAccent {
    QColor accent;
    QColor accentDeep;
    QColor accentSoft;
    QColor accentBright;
    QColor accentInk;
    QColor paperLight;
    QColor paperDark;

    bool operator==(const RailAccent&) const = default;

    static RailAccent defaults();
    static RailAccent revision();
    RailAccent lerp(const RailAccent* other, double t) const;
};

}  // namespace app
