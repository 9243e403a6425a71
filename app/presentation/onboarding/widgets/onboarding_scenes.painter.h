#pragma once
// The three onboarding scenes, painted from their animation values: the mushaf card of page 0,
// the orbiting words and the counting statistics of page 1, and the four gate cards of page 2.

#include <QColor>
#include <QPointF>
#include "app/presentation/onboarding/controllers/onboarding.controller.h"

#include <QString>

class QPainter;

namespace app {

struct ThemeData;

// Sizes the screen lays the scenes out with.
inline constexpr double kOrbitBoxSide = 200;
inline constexpr double kGatewayHeight = 184;
inline constexpr double kRootStatsHeight = 40;

// p: the 4.4-second beat, 0..1. centre: the card's centre.
void paintMushafScene(QPainter& painter, QPointF centre, const ThemeData& theme, const QColor& accent, double p,
                      const OnboardingFacts& facts);
// r: the 18-second spin, 0..1. centre: the box's centre.
void paintOrbitScene(QPainter& painter, QPointF centre, const ThemeData& theme, const QColor& accent, double r,
                     const OnboardingFacts& facts);
// c: the count value, 0..1. topCentre: the middle of the row's top edge.
void paintRootStats(QPainter& painter, QPointF topCentre, const ThemeData& theme, const QColor& accent, double c,
                    const OnboardingFacts& facts);
// g: the entry value, 0..1. centre: the middle of the two rows.
void paintGatewayScene(QPainter& painter, QPointF centre, const ThemeData& theme, double g);

struct CountUp {
    static constexpr int kDurationMs = 1750;
    static constexpr int kDelayMs = 650;
    // The number shown at count value c (0 for the first 650 ms, then rising to value).
    static int shownAt(int value, double c);
    // Western digits with "," before every group of three from the right: 1642 -> "1,642".
    static QString format(int value);
};

}  // namespace app
