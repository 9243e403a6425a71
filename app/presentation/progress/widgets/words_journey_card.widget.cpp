/*
 * Paints a card showing the learned share of a list of roots, as one overall percentage and as
 * five bar segments grouped by root count. The first show starts a load that awaits the root list,
 * the user's progress and, until it has once been answered, the server's count per group. It ends
 * in a recount that turns these into per-group figures, and later progress changes go straight to
 * that recount. The body widget keeps no figures of its own: it reads the card's state, so its
 * reserved height and its painting must follow the same branches. Groups, figures, animation ends
 * and server answers are matched by index alone, which makes the order of the group list
 * significant.
 */
#include "app/presentation/progress/widgets/words_journey_card.widget.h"

#include "app/data/services/roots_online.service.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/presentation/progress/widgets/jewel.widget.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/progress/progress_links.h"
#include "app/presentation/root_index/root_index.open.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The card.
constexpr int kWordsJourneyCardInset = 13;
const QString kWordsJourneyCardTitle = QStringLiteral("رحلتك في كلمات القرآن");
const QString kWordsJourneyCardSubtitle = QStringLiteral("النسبة التي أصبحت تعرف أصلها من كلمات القرآن");
const QString kWordsJourneyCardFailed = QStringLiteral("تعذّر تحميل الجذور");
const QColor kAccentDark = QColor::fromRgba(0xFF3EC7F0);
const QColor kAccentLight = QColor::fromRgba(0xFF0891B8);
// The header.
constexpr int kWordsJourneyCardChipSize = 30;
constexpr double kChipIcon = 16;
constexpr int kWordsJourneyCardChipGap = 9;
constexpr int kWordsJourneyCardHeaderHeight = 44;
constexpr int kTitleLine = 24;
constexpr double kPlaceholderW = 44;
constexpr double kPlaceholderH = 20;
// The bar.
constexpr int kWordsJourneyCardBarGap = 12;
// heightForWidth() truncates this and kLegendLineGap to int, while paintEvent() adds them as they
// are. Fractional values would make the painted content taller than the height reserved for it.
constexpr double kWordsJourneyCardBarHeight = 13;
constexpr double kSegmentGap = 2;
// Opacity of a segment's full-width background, over which the learned part is drawn in the
// gradient.
constexpr double kSegmentTint = 0.14;
constexpr platform::CubicBezier kWordsJourneyCardFillCurve = platform::Curves::easeOutQuart;
// The legend.
constexpr int kLegendGap = 9;
constexpr double kLegendSquare = 7;
constexpr double kLegendEntryGap = 10;
constexpr double kLegendLineGap = 3;
constexpr int kLegendLineHeight = 16;
// The link.
constexpr int kLinkGap = 4;
constexpr int kLinkHeight = 18;
// In the failure state this row takes the place of both the bar and the legend.
constexpr int kRetryHeight = 44;
constexpr int kRetryGap = 8;

const QString kWordsJourneyCardLrm = QStringLiteral("\u200E");
const QString kTag = QStringLiteral("WordsJourneyCard");

// fromRgba() keeps the alpha byte, so each value must carry its leading FF; without it the colour
// would be fully transparent.
QColor jewelColor(QRgb rgb) { return QColor::fromRgba(rgb); }

}  // namespace

// With both bounds set the range is inclusive at both ends, but a lone greaterThan is strict. With
// the groups below, a count of 40 therefore falls in 11 to 40 and 41 in the first group, so each
// positive count matches exactly one group. A count of 0 matches none of them, and a lone
// smallerThan matches nothing.
bool WordsGroup::matches(const RootModel& root) const {
    const qint64 c = root.count;
    if (equal) return c == *equal;
    if (greaterThan && smallerThan) return *greaterThan <= c && c <= *smallerThan;
    if (greaterThan) return c > *greaterThan;
    return false;
}

// Passes the bounds on as they are; the strict or inclusive reading lives in matches(), so a
// change to one side must be carried to the other.
RootsHeatmapSectionModel WordsGroup::toRequestModel() const {
    return RootsHeatmapSectionModel::request(equal, greaterThan, smallerThan, isRange);
}

// The order is shared by the bar, the legend, stats_, from_, to_ and the server request, all of
// which use the index in this list. Reordering is harmless only while the request is built from
// the same list. The ranges must stay free of overlaps, or recount() would count one root in two
// groups.
const QList<WordsGroup>& WordsGroup::all() {
    static const QList<WordsGroup> groups = {
        {QStringLiteral("الأكثر تكرارًا"), {jewelColor(0xFF4363D8), jewelColor(0xFF2C43A8)}, std::nullopt, 40, std::nullopt, false},
        {QStringLiteral("الشائعة"), {jewelColor(0xFF00A8D8), jewelColor(0xFF076A88)}, std::nullopt, 11, 40, true},
        {QStringLiteral("المتوسطة"), {jewelColor(0xFF16A085), jewelColor(0xFF126E63)}, std::nullopt, 6, 10, true},
        {QStringLiteral("النادرة"), {jewelColor(0xFFE0A100), jewelColor(0xFF8F6700)}, std::nullopt, 2, 5, true},
        {QStringLiteral("المنفردة"), {jewelColor(0xFFC4256D), jewelColor(0xFF85164B)}, 1, std::nullopt, std::nullopt, false},
    };
    return groups;
}

// Everything inside the jewel card, painted: the header, the bar, the legend and the link.
class WordsJourneyBody : public QWidget {
public:
    // The height-for-width flag makes the layout ask heightForWidth(), which is needed because the
    // legend wraps onto more lines as the card narrows.
    explicit WordsJourneyBody(WordsJourneyCard* card) : QWidget(card), card_(card) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // No layout manages the button, so it is placed by hand on each resize and before it is shown.
    // It sits at the end side, centred in the retry row that begins 44 + 12 = 56 pixels down. The
    // card's retry_ must exist by the first call, since it is used without a null check.
    void placeRetry() {
        QPushButton* retry = card_->retry_;
        // Its compact look comes with its polish: sized before it, it took the full button height.
        retry->ensurePolished();
        retry->adjustSize();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        retry->move(rtl ? 0 : width() - retry->width(), kWordsJourneyCardHeaderHeight + kWordsJourneyCardBarGap + (kRetryHeight - retry->height()) / 2);
    }
    bool hasHeightForWidth() const override { return true; }
    // Mirrors the steps of y in paintEvent(); a change to one needs the same change in the other.
    // A failure gives 44 + 12 + 44 + 4 + 18 = 122 and loading gives 44 + 12 + 13 + 4 + 18 = 91.
    // Once loaded, a two-line legend adds 9 + 2 * 16 + 3 = 44 to the loading height, making 135.
    int heightForWidth(int w) const override {
        int h = kWordsJourneyCardHeaderHeight + kWordsJourneyCardBarGap;
        if (card_->needsRetry()) return h + kRetryHeight + kLinkGap + kLinkHeight;
        h += int(kWordsJourneyCardBarHeight);
        if (!card_->loading_) {
            const int lines = legendLines(w).size();
            h += kLegendGap + lines * kLegendLineHeight + (lines - 1) * int(kLegendLineGap);
        }
        return h + kLinkGap + kLinkHeight;
    }
    QSize sizeHint() const override { return {360, heightForWidth(std::max(width(), 360))}; }
    QSize minimumSizeHint() const override { return {200, heightForWidth(std::max(width(), 200))}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override { placeRetry(); }

private:
    // The legend's entries broken into lines that fit the width: indexes of groups per line.
    QList<QList<int>> legendLines(int width) const {
        QFontMetricsF fm(legendFont());
        QList<QList<int>> lines{{}};
        double used = 0;
        for (int i = 0; i < WordsGroup::all().size(); ++i) {
            const double w = kLegendSquare + 5 + fm.horizontalAdvance(card_->legendText(i));
            // An entry wider than the whole card still gets a line to itself, because an empty
            // line is never broken. With a width of 200 and entries of 90, two fit (90 + 10 + 90 =
            // 190) and the third starts a new line.
            if (!lines.last().isEmpty() && used + kLegendEntryGap + w > width) {
                lines.append(QList<int>());
                used = 0;
            }
            used += (lines.last().isEmpty() ? 0 : kLegendEntryGap) + w;
            lines.last().append(i);
        }
        return lines;
    }
    QFont legendFont() const { return AppTheme::of(this).textTheme.labelSmall.withWeight(600).font(); }

    WordsJourneyCard* card_;
};

// Draws from the top down with y as the running position. Each horizontal position is computed for
// both layout directions, since the painter does not mirror coordinates by itself.
void WordsJourneyBody::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto start = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const auto end = rtl ? Qt::AlignLeft : Qt::AlignRight;
    const QColor accent = theme.isDark() ? kAccentDark : kAccentLight;
    const Jewel cyan = Jewel::cyan();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();

    // The header: chip, title over subtitle, and the percentage at the end.
    const QRectF chip(rtl ? w - kWordsJourneyCardChipSize : 0, (kWordsJourneyCardHeaderHeight - kWordsJourneyCardChipSize) / 2.0, kWordsJourneyCardChipSize, kWordsJourneyCardChipSize);
    paintSoftShadow(p, chip, 0.3 * kWordsJourneyCardChipSize, withAlpha(cyan.base, 0.35), 3, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(cyan.gradient(chip));
    p.drawRoundedRect(chip, 0.3 * kWordsJourneyCardChipSize, 0.3 * kWordsJourneyCardChipSize);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("map")), Qt::white,
                             QRectF(chip.center().x() - kChipIcon / 2, chip.center().y() - kChipIcon / 2, kChipIcon, kChipIcon));
    p.setFont(theme.textTheme.titleSmall.withWeight(800).font());
    // The left-to-right mark keeps the digits and the percent sign in order within right-to-left
    // text.
    const QString percent = kWordsJourneyCardLrm + card_->percentLabel();
    // The title and subtitle are elided against whatever stands at the end side. While loading,
    // that is the placeholder pill, so a body 334 wide leaves 334 - 30 - 9 - 44 - 8 = 243 for
    // them.
    const double percentW = card_->loading_ ? kPlaceholderW : QFontMetricsF(p.font()).horizontalAdvance(percent) + 2;
    const double textW = w - kWordsJourneyCardChipSize - kWordsJourneyCardChipGap - percentW - 8;
    const QRectF text(rtl ? percentW + 8 : kWordsJourneyCardChipSize + kWordsJourneyCardChipGap, 0, textW, kWordsJourneyCardHeaderHeight);
    p.setPen(theme.colorScheme.onSurface);
    drawCardText(p, QRectF(text.left(), 0, text.width(), kTitleLine), Qt::AlignVCenter | start,
               p.fontMetrics().elidedText(kWordsJourneyCardTitle, Qt::ElideRight, int(textW)), layoutDirection());
    p.setFont(theme.textTheme.labelSmall.font());
    p.setPen(theme.appColors.textMuted);
    drawCardText(p, QRectF(text.left(), kTitleLine, text.width(), kWordsJourneyCardHeaderHeight - kTitleLine), Qt::AlignVCenter | start,
               p.fontMetrics().elidedText(kWordsJourneyCardSubtitle, Qt::ElideRight,
                                          int(textW)), layoutDirection());
    // Translucent colours with alpha in the top byte: white on the dark theme and a grey on the
    // light one, so the card's background shows through.
    const QColor placeholder = theme.isDark() ? QColor::fromRgba(0x14FFFFFF) : QColor::fromRgba(0x2E53564B);
    if (card_->loading_) {
        const QRectF pill(rtl ? 0 : w - kPlaceholderW, (kWordsJourneyCardHeaderHeight - kPlaceholderH) / 2, kPlaceholderW, kPlaceholderH);
        p.setPen(Qt::NoPen);
        p.setBrush(placeholder);
        p.drawRoundedRect(pill, kPlaceholderH / 2, kPlaceholderH / 2);
    } else {
        p.setFont(theme.textTheme.titleSmall.withWeight(800).font());
        p.setPen(accent);
        drawCardText(p, QRectF(0, 0, w, kWordsJourneyCardHeaderHeight), Qt::AlignVCenter | end, percent, layoutDirection());
    }
    double y = kWordsJourneyCardHeaderHeight + kWordsJourneyCardBarGap;

    if (card_->needsRetry()) {
        p.setFont(theme.textTheme.bodySmall.font());
        p.setPen(theme.appColors.textMuted);
        // The text from the start side, up to the button at the end side.
        const double reserve = card_->retry_->width() + kRetryGap;
        // On a body narrower than the button and its gap the text gets zero width rather than a
        // negative one.
        drawCardText(p, QRectF(rtl ? reserve : 0, y, std::max(0.0, w - reserve), kRetryHeight), Qt::AlignVCenter | start,
                     card_->failureText(), layoutDirection());
        y += kRetryHeight;
    } else {
        // The bar: one segment per group, its share of the width by the group's total.
        const QRectF bar(0, y, w, kWordsJourneyCardBarHeight);
        p.setPen(Qt::NoPen);
        if (card_->loading_) {
            p.setBrush(placeholder);
            p.drawRoundedRect(bar, kWordsJourneyCardBarHeight / 2, kWordsJourneyCardBarHeight / 2);
        } else {
            // The clip rounds only the two outer ends of the bar; the edges between segments stay
            // square. It is undone by restore() before the legend is drawn, which would otherwise
            // be cut away.
            QPainterPath clip;
            clip.addRoundedRect(bar, kWordsJourneyCardBarHeight / 2, kWordsJourneyCardBarHeight / 2);
            p.save();
            p.setClipPath(clip);
            double shares = 0;
            // Each group weighs at least 1, so an empty group keeps a thin segment and the divisor
            // cannot be zero. The same minimum must be used for segW below, or the segments would
            // no longer add up to the width.
            for (const WordsGroupStat& s : card_->stats_) shares += std::max(s.total, 1);
            const int n = int(card_->stats_.size());
            // The gaps come off before the width is shared out. For a width of 300 and five groups
            // that leaves 300 - 4 * 2 = 292, and a group holding a quarter of the shares gets 73.
            const double room = w - kSegmentGap * (n - 1);
            double from = 0;
            for (int i = 0; i < n; ++i) {
                const WordsGroup& g = WordsGroup::all()[i];
                const double segW = room * std::max(card_->stats_[i].total, 1) / shares;
                const QRectF seg(rtl ? w - from - segW : from, y, segW, kWordsJourneyCardBarHeight);
                p.fillRect(seg, withAlpha(g.jewel.base, kSegmentTint));
                // Uses the animated fraction, so the segment's own width stays put while only its
                // fill moves.
                const double fillW = segW * card_->shownFraction(i);
                if (fillW > 0) {
                    // The fill grows from the start side of its segment, which is the right edge
                    // in a right-to-left layout.
                    const QRectF fill(rtl ? seg.right() - fillW : seg.left(), y, fillW, kWordsJourneyCardBarHeight);
                    p.fillRect(fill, g.jewel.barGradient(fill));
                }
                from += segW + kSegmentGap;
            }
            p.restore();
        }
        y += kWordsJourneyCardBarHeight;
        if (!card_->loading_) {
            y += kLegendGap;
            p.setFont(legendFont());
            const QFontMetricsF fm(p.font());
            for (const QList<int>& line : legendLines(int(w))) {
                double x = 0;
                for (int i : line) {
                    const QString label = card_->legendText(i);
                    const double entryW = kLegendSquare + 5 + fm.horizontalAdvance(label);
                    const double left = rtl ? w - x - entryW : x;
                    const QRectF square(rtl ? left + entryW - kLegendSquare : left, y + (kLegendLineHeight - kLegendSquare) / 2,
                                        kLegendSquare, kLegendSquare);
                    p.setPen(Qt::NoPen);
                    p.setBrush(WordsGroup::all()[i].jewel.base);
                    p.drawRoundedRect(square, 1.5, 1.5);
                    p.setPen(theme.appColors.textMuted);
                    drawCardText(p, QRectF(rtl ? left : left + kLegendSquare + 5, y, entryW - kLegendSquare - 5, kLegendLineHeight),
                               Qt::AlignVCenter | start, label, layoutDirection());
                    x += entryW + kLegendEntryGap;
                }
                y += kLegendLineHeight + kLegendLineGap;
            }
            // The loop adds a gap after the last line too; removing it matches the (lines - 1)
            // gaps counted in heightForWidth().
            y -= kLegendLineGap;
        }
    }
    y += kLinkGap;
    // "الخريطة الكاملة" with a chevron, at the end side.
    p.setFont(theme.textTheme.labelMedium.withWeight(700).font());
    const QString link = QStringLiteral("الخريطة الكاملة");
    const double linkW = QFontMetricsF(p.font()).horizontalAdvance(link);
    const double chevron = 14;
    const QRectF linkRect(rtl ? chevron + 2 : w - chevron - 2 - linkW, y, linkW, kLinkHeight);
    p.setPen(accent);
    drawCardText(p, linkRect, Qt::AlignVCenter | Qt::AlignHCenter, link, layoutDirection());
    platform::SvgIcon::paint(p, appIconPath(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right")), accent,
                             QRectF(rtl ? 0 : w - chevron, y + (kLinkHeight - chevron) / 2, chevron, chevron));
}

// The body is created first because the button is its child. The per-group lists are filled here
// to the length of the group list, since recount() and the painting index them without checking
// their size.
WordsJourneyCard::WordsJourneyCard(QWidget* parent) : JewelCard(Jewel::cyan(), nullptr, QMargins(kWordsJourneyCardInset, kWordsJourneyCardInset, kWordsJourneyCardInset, kWordsJourneyCardInset), parent) {
    body_ = new WordsJourneyBody(this);
    layout()->addWidget(body_);
    retry_ = new QPushButton(QStringLiteral("إعادة المحاولة"), body_);
    retry_->setProperty("variant", "compactText");
    retry_->hide();
    connect(retry_, &QPushButton::clicked, this, [this] {
        // Setting the flag before the load makes needsRetry() false, so the body drops to its
        // loading height and paints placeholders while the load runs.
        loading_ = true;
        retry_->hide();
        body_->updateGeometry();
        body_->update();
        loadData();
    });
    setWatermark(QStringLiteral("map"));
    setOnTap([] { openHeatmapLink(); });
    // Its texts are painted: the name says the title and, once counted, the share.
    setAccessibleName(kWordsJourneyCardTitle);
    setAccessibleDescription(kWordsJourneyCardSubtitle);
    for (int i = 0; i < WordsGroup::all().size(); ++i) {
        stats_.append(WordsGroupStat{});
        from_.append(0);
        to_.append(0);
    }
    // Without a learning service the card still works: it shows its groups with nothing learned
    // and receives no updates.
    if (auto* learning = platform::Registry::instance().tryFind<LearningService>()) {
        platform::ever(learning->progress, this, [this] {
            // While a load runs, roots_ may still be empty or stale. Nothing is lost by skipping
            // the change, because loadData() ends with its own recount().
            if (loading_) return;
            recount();
        });
        platform::ever(learning->progressFailure, this, [this] {
            if (loading_) return;
            recount();
        });
    }
}

void WordsJourneyCard::showEvent(QShowEvent* e) {
    JewelCard::showEvent(e);
    // Later shows keep the figures already loaded; after the first one, only the retry button
    // starts another load.
    if (started_) return;
    started_ = true;
    loadData();
}

// Callers drop the returned task, and the coroutine carries on without them, so it may outlive the
// card. After each wait, self has to be checked before a member is touched. The services it needs
// are taken into locals beforehand; the shared pointer keeps the learning service alive across the
// waits.
QCoro::Task<> WordsJourneyCard::loadData() {
    if (fetching_) co_return;
    fetching_ = true;
    QPointer<WordsJourneyCard> self(this);
    const bool withIndex = hasRootIndex();
    const RootsOnlineService roots = RootsOnlineService::app();
    std::shared_ptr<LearningService> learning = platform::tryFindShared<LearningService>();
    if (withIndex) {
        auto loading = loadRootIndexRoots();
        co_await std::move(loading);
    }
    if (learning) {
        auto fetching = learning->fetchProgress();
        co_await std::move(fetching);
    }
    if (!self) co_return;
    // A successful answer is kept for the card's lifetime, so a retry does not ask again. After a
    // failure sections_ stays empty: this load falls back to the local counts and the next one
    // repeats the request.
    if (roots.isOpen() && !sections_) {
        QList<RootsHeatmapSectionModel> request;
        for (const WordsGroup& g : WordsGroup::all()) request.append(g.toRequestModel());
        try {
            auto asking = roots.heatmap(request);
            QList<RootsHeatmapSectionModel> answer = co_await std::move(asking);
            if (!self) co_return;
            sections_ = std::move(answer);
        } catch (const std::exception& e) {
            // The exception can arrive after a wait, by which time the card may be gone, so this
            // path needs the check as well.
            if (!self) co_return;
            AppLog::debug(kTag, QStringLiteral("heatmap counts failed"), QString::fromUtf8(e.what()));
        }
    }
    const QList<RootModel>* indexRoots = withIndex ? rootIndexRoots() : nullptr;
    // Without a root index, or without a list from it, roots_ ends up empty, which needsRetry()
    // reports as a failed load.
    roots_ = indexRoots ? *indexRoots : QList<RootModel>();
    fetching_ = false;
    // Must be cleared before recount(): needsRetry() is false while loading, so the retry button
    // would stay hidden and the height would be that of the loading state.
    loading_ = false;
    recount();
}

// Rebuilds all figures from roots_, sections_ and the service's current progress, then starts the
// fill animation and brings the button, accessible name and height in line. It can be run
// repeatedly, as nothing is added to earlier results.
void WordsJourneyCard::recount() {
    QHash<QString, LearningLevel> levels;
    auto* learning = platform::Registry::instance().tryFind<LearningService>();
    countUnknown_ = learning && learning->progressFailed();
    // Missing progress leaves the map empty, so each root counts as not learned. If a root occurs
    // twice in the progress, the later entry wins.
    if (learning && learning->progress.peek())
        for (const ProgressLevel& entry : *learning->progress.peek())
            if (entry.root) levels.insert(*entry.root, entry.level);
    const auto isLearned = [&](const RootModel& r) {
        if (!r.root) return false;
        const auto it = levels.constFind(*r.root);
        return it != levels.cend() && isLearnedProgressLevel(*it);
    };
    const QList<WordsGroup>& groups = WordsGroup::all();
    learned_ = 0;
    for (int i = 0; i < groups.size(); ++i) stats_[i] = {};
    QList<int> members(groups.size(), 0);
    for (const RootModel& r : roots_) {
        const bool learned = isLearned(r);
        // Counted outside the group loop, so a learned root that matches no group still enters the
        // overall share.
        if (learned) ++learned_;
        for (int i = 0; i < groups.size(); ++i) {
            if (!groups[i].matches(r)) continue;
            ++members[i];
            if (learned) ++stats_[i].learned;
        }
    }
    for (int i = 0; i < groups.size(); ++i) {
        int server = members[i];
        if (sections_ && i < sections_->size() && (*sections_)[i].rootsCount) server = int(*(*sections_)[i].rootsCount);
        // The server's count may differ from the local list, and the largest figure wins so that
        // learned never exceeds total. With 35 from the server and 40 local members the total is
        // 40; with 50 from the server it is 50.
        stats_[i].total = std::max({server, members[i], stats_[i].learned});
    }
    // The overall share is measured against the local list, not the server's counts, so the group
    // totals in the legend can add up to more than this.
    total_ = int(roots_.size());

    for (int i = 0; i < groups.size(); ++i) {
        // A recount during an animation continues from what is on screen. Going from 0.2 to 0.6
        // and interrupted at fillT_ 0.5, the segment shows 0.4, which becomes the new start. This
        // has to be read before to_ and fillT_ are overwritten.
        from_[i] = shownFraction(i);
        to_[i] = stats_[i].fraction();
    }
    if (AppTheme::instance().reduceMotion.peek()) {
        // A tween still running would go on writing fillT_ and undo the jump to the end state.
        fillRunner_.stop();
        fillT_ = 1;
    } else {
        fillT_ = 0;
        fillRunner_.run(platform::Tween{0, 1, AnimatedFill::kDurationMs, kWordsJourneyCardFillCurve}, [this](double v) {
            fillT_ = v;
            // A repaint is enough for each step, since the fill does not affect the height.
            body_->update();
        });
    }
    if (needsRetry()) {
        body_->placeRetry();
        retry_->show();
        setAccessibleName(kWordsJourneyCardTitle + QStringLiteral("، ") + failureText());
    } else {
        retry_->hide();
        setAccessibleName(kWordsJourneyCardTitle + QStringLiteral("، ") + percentLabel());
    }
    // The height differs between loading, failure and loaded, and new figures can change how the
    // legend wraps.
    body_->updateGeometry();
    body_->update();
}

// Interpolates between the two ends by fillT_, which is 0 at the start of an animation and 1 at
// rest. An index out of range gives 0.
double WordsJourneyCard::shownFraction(int group) const {
    if (group < 0 || group >= to_.size()) return 0;
    return from_[group] + (to_[group] - from_[group]) * fillT_;
}

// From 10 up the share is rounded to a whole number, below that it keeps one decimal: 1 of 8 gives
// "13%" and 37 of 1000 gives "3.7%". The choice is made before rounding, so 249 of 2500 (9.96)
// reads "10.0%". An empty total gives "0%", while nothing learned out of some gives "0.0%".
QString WordsJourneyCard::percentLabel(int learned, int total) {
    if (total == 0) return QStringLiteral("0%");
    const double x = double(learned) / total * 100;
    if (x >= 10) return QString::number(std::lround(x)) + QStringLiteral("%");
    return QString::number(x, 'f', 1) + QStringLiteral("%");
}

QString WordsJourneyCard::percentLabel() const {
    return countUnknown_ ? unknownCountText() : percentLabel(learned_, total_);
}

// Missing roots take precedence when the progress has failed too. The text is meaningful only
// while needsRetry() is true.
QString WordsJourneyCard::failureText() const {
    return roots_.isEmpty() ? kWordsJourneyCardFailed : progressLoadFailedText();
}

// The group must be a valid index: stats_.value() tolerates a bad one, but the lookup of the label
// does not. The total stays visible even when the learned count is unknown.
QString WordsJourneyCard::legendText(int group) const {
    const WordsGroupStat& s = stats_.value(group);
    const QString learned = countUnknown_ ? unknownCountText() : QString::number(s.learned);
    return WordsGroup::all()[group].label + QStringLiteral(" ") + kWordsJourneyCardLrm + learned + QStringLiteral("/") +
           QString::number(s.total);
}

}  // namespace app
