// membership_bench: frame times of the membership screens' two moving parts, each against a
// plain reference moved the same way in the same run (min, median and max):
//   - the tier carousel at 1000 wide while it moves from the member card to the ambassador's
//     (five gem cards, scaled by their distance), against a pager of five plain labels;
//   - the badge medal turned by a sideways drag (the coin in perspective with its rim and
//     glare), against a widget that draws the flat medal picture at the same size.
// The frames are stepped on the virtual clock, 16 ms apart, and each repaint is timed alone.
//   membership_bench [--frames N]

#include "app/data/models/achievements.model.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/membership/widgets/tier_carousel.widget.h"
#include "app/presentation/membership/widgets/tilt_medal.widget.h"
#include "app/presentation/roots/widgets/membership/badge_medal.h"
#include "platform/time/clock.h"
#include "platform/views/page_view.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Repaint times while a pager animates to its last page and back, one frame every 16 ms.
std::vector<double> carouselFrames(platform::VirtualClock& clock, QWidget& shown, platform::PageView& pager, int frames) {
    std::vector<double> out;
    int target = pager.count() - 1;
    pager.animateToPage(target);
    for (int i = 0; i < frames; ++i) {
        clock.advance(16);
        out.push_back(bench::msOf([&] { shown.repaint(); }));
        if (!pager.scrolling()) {
            target = target == 0 ? pager.count() - 1 : 0;
            pager.animateToPage(target);
        }
    }
    return out;
}

// The flat medal drawn at the coin's size: what a still picture of the badge costs.
class FlatMedal final : public QWidget {
public:
    explicit FlatMedal(app::BadgeLook look) : look_(std::move(look)) {}
    double shift = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = std::min(width(), height());
        app::BadgeMedal{QColor::fromRgba(look_.color), QColor::fromRgba(look_.darkColor), 2, false, look_.icon, false}.paint(
            p, QRectF((width() - s) / 2 + shift, (height() - s) / 2, s, s));
    }

private:
    app::BadgeLook look_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int frames = 240;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--frames")) frames = std::max(10, std::atoi(argv[i + 1]));
    app::AppTheme::loadFonts();
    app::AppTheme::instance().install();
    platform::VirtualClock clock;
    platform::ScopedClock useClock(clock);

    // The carousel on a learner with some stars, right to left as in the app.
    const app::AchievementsSummary summary = app::AchievementsSummary::of({}, {}, {}, {}, std::nullopt);
    app::TierCarousel carousel(summary, QStringLiteral("سارة"));
    carousel.setLayoutDirection(Qt::RightToLeft);
    carousel.resize(1000, app::TierCarousel::kHeight);
    carousel.show();
    settle();
    platform::PageView plain;
    plain.setLayoutDirection(Qt::RightToLeft);
    plain.setViewportFraction(app::membershipTierViewportFraction(1000));
    plain.setNeighbourShrink(0.07);
    plain.setAnimationMs(app::TierCarousel::kStepMs);
    for (int i = 0; i < 5; ++i) plain.addPage(new QLabel(app::MembershipLevels::title(app::tierAt(i))));
    plain.resize(1000 - 112, app::TierCarousel::kHeight);
    plain.show();
    settle();
    carouselFrames(clock, carousel, *carousel.pager(), 20);  // warm-up: fonts, gem pictures
    carouselFrames(clock, plain, plain, 20);
    const std::vector<double> tiers = carouselFrames(clock, carousel, *carousel.pager(), frames);
    const std::vector<double> labels = carouselFrames(clock, plain, plain, frames);
    bench::reportRatio("carousel frame", tiers, "plain pager", labels);

    // The medal at 250 under a drag that turns it through both faces.
    const app::BadgeLook look = app::badgeLook(QStringLiteral("swaps"));
    app::TiltMedalLook tilt{QColor::fromRgba(look.color), QColor::fromRgba(look.darkColor), 2, false, look.icon,
                            QStringLiteral("التبديل"), false};
    app::TiltMedal medal(tilt);
    medal.resize(int(app::TiltMedal::kDesign), int(app::TiltMedal::kDesign));
    medal.show();
    FlatMedal flat(look);
    flat.resize(medal.size());
    flat.show();
    settle();
    auto drag = [&](int n) {
        std::vector<double> out;
        medal.dragStart();
        for (int i = 0; i < n; ++i) {
            medal.dragBy((i / 60) % 2 ? -6 : 6);
            clock.advance(16);
            out.push_back(bench::msOf([&] { medal.repaint(); }));
        }
        medal.dragEnd(0);
        return out;
    };
    auto still = [&](int n) {
        std::vector<double> out;
        for (int i = 0; i < n; ++i) {
            flat.shift = (i % 2) ? 0.5 : 0;
            out.push_back(bench::msOf([&] { flat.repaint(); }));
        }
        return out;
    };
    drag(20);
    still(20);
    const std::vector<double> turning = drag(frames);
    const std::vector<double> flatFrames = still(frames);
    bench::reportRatio("medal drag frame", turning, "flat medal", flatFrames);
    return 0;
}
