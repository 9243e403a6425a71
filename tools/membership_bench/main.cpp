// membership_bench: frame times of the membership screens' two moving parts, each against
// plain references moved the same way in the same run (min, median and max):
//   - the tier carousel at 1000 wide while it moves from the member card to the ambassador's
//     and back (five gem cards, scaled by their distance), against the same five cards side by
//     side in a plain scroll area scrolled through the same positions, against a still picture
//     of that row moved by the same amounts (the floor of any moving content), and against the
//     same cards placed and shrunk by hand at those positions (the cost of shrinking by size);
//   - the badge medal turned by a sideways drag (the coin in perspective with its rim and
//     glare), against the same medal's face picture drawn flat at the same size, and against a
//     flat medal painted afresh every frame.
// The frames are stepped on the virtual clock, 16 ms apart, and each repaint is timed alone.
//   membership_bench [--frames N]

#include "app/data/models/achievements.model.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/membership/widgets/tier_carousel.widget.h"
#include "app/presentation/membership/widgets/tilt_medal.widget.h"
#include "app/presentation/membership/widgets/badge_medal.h"
#include "platform/time/clock.h"
#include "platform/views/page_view.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

struct Frames {
    std::vector<double> ms;
    std::vector<double> positions;  // the pager's page after each step
};

// Repaint times while a pager animates to its last page and back, one frame every 16 ms.
Frames carouselFrames(platform::VirtualClock& clock, QWidget& shown, platform::PageView& pager, int frames) {
    Frames out;
    int target = pager.count() - 1;
    pager.animateToPage(target);
    for (int i = 0; i < frames; ++i) {
        clock.advance(16);
        out.ms.push_back(bench::msOf([&] { shown.repaint(); }));
        out.positions.push_back(pager.position());
        if (!pager.scrolling()) {
            target = target == 0 ? pager.count() - 1 : 0;
            pager.animateToPage(target);
        }
    }
    return out;
}

// The carousel's content without the pager: the five cards of the same size side by side, with
// the room that centres one page, in a plain scroll area as wide as the pager.
QWidget* cardRow(const app::AchievementsSummary& summary, int pageW, int sidePad) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(sidePad, 0, sidePad, 0);
    line->setSpacing(0);
    for (int i = 0; i < 5; ++i) {
        const app::CardStatus status = i == 0 ? app::CardStatus::current : i == 4 ? app::CardStatus::invitation : app::CardStatus::locked;
        auto* card = new app::GemMembershipCard(app::tierAt(i), status, summary.stars(), QStringLiteral("سارة"));
        constexpr int kPad = 5, kTop = 14;
        auto* box = new app::CardShadowBox(
            card, QMargins(kPad, kTop, kPad, app::TierCarousel::kHeight - kTop - app::GemMembershipCard::kHeight));
        box->setFixedSize(pageW, app::TierCarousel::kHeight);
        line->addWidget(box);
    }
    row->setFixedSize(5 * pageW + 2 * sidePad, app::TierCarousel::kHeight);
    return row;
}

// Repaint times of a scroll area taken through the same page positions.
std::vector<double> scrolledFrames(QScrollArea& area, int pageW, const std::vector<double>& positions) {
    std::vector<double> out;
    for (double p : positions) {
        area.horizontalScrollBar()->setValue(int(std::lround(p * pageW)));
        out.push_back(bench::msOf([&] { area.repaint(); }));
    }
    return out;
}

// The same five cards placed by hand, shrunk about their centres by their distance from the
// page in front as the carousel shrinks them: what re-laying the cards out at a new size each
// frame costs, without the pager's own work.
class ResizedRow final : public QWidget {
public:
    ResizedRow(QWidget* row, int pageW, int sidePad) : pageW_(pageW), pad_(sidePad) {
        boxes_ = row->findChildren<app::CardShadowBox*>(Qt::FindDirectChildrenOnly);
        for (QWidget* b : boxes_) {
            b->setParent(this);
            b->setMinimumSize(0, 0);
            b->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            b->show();
        }
        delete row;
    }
    void placeAt(double p) {
        for (int i = 0; i < boxes_.size(); ++i) {
            const double s = 1.0 - 0.07 * std::min(1.0, std::abs(i - p));
            const QRectF page(pad_ + (i - p) * pageW_, 0, pageW_, height());
            const QSizeF size(page.width() * s, page.height() * s);
            boxes_[i]->setGeometry(QRectF(page.center() - QPointF(size.width() / 2, size.height() / 2), size).toRect());
        }
    }

private:
    QList<app::CardShadowBox*> boxes_;
    int pageW_, pad_;
};

// A still picture of the card row, drawn where the scroll would put it.
class MovedPicture final : public QWidget {
public:
    explicit MovedPicture(QPixmap picture) : picture_(std::move(picture)) {}
    double offset = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(QPointF(-offset, 0), picture_);
    }

private:
    QPixmap picture_;
};

// The flat medal at the coin's size: painted afresh every frame, or its face picture (drawn once,
// oversampled as the coin's face is) drawn smoothly, a fraction of a pixel further each frame.
class FlatMedal final : public QWidget {
public:
    FlatMedal(app::BadgeLook look, bool fromPicture) : look_(std::move(look)), fromPicture_(fromPicture) {}
    double shift = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double s = std::min(width(), height());
        const QRectF box((width() - s) / 2 + shift, (height() - s) / 2, s, s);
        const app::BadgeMedal medal{QColor::fromRgba(look_.color), QColor::fromRgba(look_.darkColor), 2, false, look_.icon, false};
        if (!fromPicture_) return medal.paint(p, box);
        if (picture_.isNull()) picture_ = medal.pixmap(s * 1.25, 1.0);
        p.drawPixmap(box, picture_, QRectF(picture_.rect()));
    }

private:
    app::BadgeLook look_;
    bool fromPicture_;
    QPixmap picture_;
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
    // The same cards, the same page width, the same positions; a plain scroll area moves them.
    const int pagerW = 1000 - 2 * app::TierCarousel::kSideInset;
    const int pageW = int(std::lround(pagerW * app::membershipTierViewportFraction(1000)));
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setWidget(cardRow(summary, pageW, (pagerW - pageW) / 2));
    area.resize(pagerW, app::TierCarousel::kHeight);
    area.show();
    settle();
    MovedPicture picture(area.widget()->grab());
    picture.resize(area.size());
    picture.show();
    ResizedRow resized(cardRow(summary, pageW, (pagerW - pageW) / 2), pageW, (pagerW - pageW) / 2);
    resized.resize(area.size());
    resized.placeAt(0);
    resized.show();
    settle();
    auto resizedFrames = [&](const std::vector<double>& positions) {
        std::vector<double> out;
        for (double p : positions) {
            resized.placeAt(p);
            out.push_back(bench::msOf([&] { resized.repaint(); }));
        }
        return out;
    };
    const Frames warm = carouselFrames(clock, carousel, *carousel.pager(), 20);  // warm-up: fonts, gem pictures
    scrolledFrames(area, pageW, warm.positions);
    resizedFrames(warm.positions);
    const Frames tiers = carouselFrames(clock, carousel, *carousel.pager(), frames);
    const std::vector<double> scrolled = scrolledFrames(area, pageW, tiers.positions);
    const std::vector<double> reshaped = resizedFrames(tiers.positions);
    std::vector<double> moved;
    for (double p : tiers.positions) {
        picture.offset = p * pageW;
        moved.push_back(bench::msOf([&] { picture.repaint(); }));
    }
    bench::reportRatio("carousel frame", tiers.ms, "scrolled cards", scrolled);
    bench::reportRatio("carousel frame", tiers.ms, "moved picture", moved);
    bench::reportRatio("carousel frame", tiers.ms, "resized cards", reshaped);

    // The medal at 250 under a drag that turns it through both faces.
    const app::BadgeLook look = app::badgeLook(QStringLiteral("swaps"));
    app::TiltMedalLook tilt{QColor::fromRgba(look.color), QColor::fromRgba(look.darkColor), 2, false, look.icon,
                            QStringLiteral("التبديل"), false};
    app::TiltMedal medal(tilt);
    medal.resize(int(app::TiltMedal::kDesign), int(app::TiltMedal::kDesign));
    medal.show();
    FlatMedal face(look, true), flat(look, false);
    face.resize(medal.size());
    face.show();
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
    auto still = [&](FlatMedal& m, int n) {
        std::vector<double> out;
        for (int i = 0; i < n; ++i) {
            m.shift = (i % 2) ? 0.5 : 0;
            out.push_back(bench::msOf([&] { m.repaint(); }));
        }
        return out;
    };
    drag(20);
    still(face, 20);
    still(flat, 20);
    const std::vector<double> turning = drag(frames);
    const std::vector<double> faceFrames = still(face, frames);
    const std::vector<double> flatFrames = still(flat, frames);
    bench::reportRatio("medal drag frame", turning, "flat face picture", faceFrames);
    bench::reportRatio("medal drag frame", turning, "flat medal painted", flatFrames);
    return 0;
}
