/*
 * Shows a rating as one folded pill that opens into a row of level segments. A tap on the folded
 * pill calls unfold(), which starts a timer; a tap on a segment reports its value through onPick_
 * and folds, and the timer folds the capsule when nothing is picked. A pick does not change level_
 * itself, the new level has to come in through setLevel(). rebuild() makes the pill from level_
 * and unfolded_, so both are set before it runs. During the change of form drawn_ holds the size
 * in between, which sizeHint() returns and sizeChanged() announces.
 */
#include "app/presentation/roots/screens/search_details/level_capsule.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/shared/roots/details.style.h"
#include "platform/time/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {
// Folded
constexpr int kSide = 16, kVertical = 10;
constexpr int kDot = 11, kDotGap = 7, kTextGap = 4, kArrow = 15;
constexpr double kGlow = 0.55;
constexpr double kRing = 1.6;
constexpr double kTextSize = 11.5;
constexpr int kTextWeight = 800;
// Unfolded
constexpr int kInner = 4;
// Segments
constexpr double kSegmentText = 10.5;
constexpr int kSegmentVertical = 8;
constexpr double kSegmentShadow = 0.45;
constexpr int kStadium = 999;

// The inside of the folded pill. An empty level means not rated yet and is drawn as a hollow ring
// in place of the filled dot.
class FoldedContent : public QWidget {
public:
    FoldedContent(std::optional<RatingLevel> level, QString text, std::function<void()> onTap, QWidget* parent = nullptr)
        : QWidget(parent), level_(std::move(level)), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        // The dot's room at the start, the right.
        auto* row = cardRow(this, {0, 0, kDot + kDotGap, 0}, kTextGap);
        text_ = new QLabel(std::move(text));
        text_->setObjectName(QStringLiteral("capsule.text"));
        text_->setFont(AppTheme::of(this).textTheme.labelLarge.withSize(kTextSize).withWeight(kTextWeight).font());
        setTextTone(text_, TextTone::onSurface);
        row->addWidget(text_);
        row->addWidget(new AppIcon(QStringLiteral("arrow-up"), kArrow,
                                   [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }));
        setLayoutDirection(Qt::RightToLeft);
        onThemeChanged(this);
    }
    QString text() const { return text_->text(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF dot(width() - kDot, (height() - kDot) / 2.0, kDot, kDot);
        if (level_) {
            // The glow is drawn from the outermost circle inwards, so the layers add up towards
            // the dot: i = 3 reaches out 4.5 at alpha 0.55 / 7.5, about 0.07, and i = 1 reaches
            // out 1.5 at 0.22.
            for (int i = 3; i >= 1; --i) {
                p.setPen(Qt::NoPen);
                p.setBrush(details_style::withAlpha(level_->shade500, kGlow / (i * 2.5)));
                p.drawEllipse(dot.adjusted(-i * 1.5, -i * 1.5, i * 1.5, i * 1.5));
            }
            p.setBrush(level_->shade500);
            p.drawEllipse(dot);
        } else {
            p.setPen(QPen(t.colorScheme.primary, kRing));
            p.setBrush(Qt::NoBrush);
            // Moved in by half the pen's width, so that the stroke stays within the dot's box.
            p.drawEllipse(dot.adjusted(kRing / 2, kRing / 2, -kRing / 2, -kRing / 2));
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onTap_) onTap_();
    }

private:
    std::optional<RatingLevel> level_;
    std::function<void()> onTap_;
    QLabel* text_;
};
}  // namespace

// The first number of an entry is the value that onPick_ reports and setLevel() expects, and the
// order here is the order in which the segments are added.
const QList<RatingLevel>& ratingLevels() {
    static const QList<RatingLevel> levels = {
        {1, QString::fromUtf8("قرأت الجذر"), QColor(0xFF03A9F4), QColor(0xFF0288D1)},
        {2, QString::fromUtf8("فهم بسيط"), QColor(0xFFFFC107), QColor(0xFFFFA000)},
        {3, QString::fromUtf8("فهمت جيداً"), QColor(0xFF4CAF50), QColor(0xFF388E3C)},
    };
    return levels;
}

DockSegment::DockSegment(RatingLevel level, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), level_(std::move(level)), selected_(selected), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("capsule.segment"));
    setAccessibleName(level_.label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    onThemeChanged(this);
}

QSize DockSegment::sizeHint() const {
    // Measured at the selected weight of 800 though unselected labels are painted at 700, so
    // selecting a segment does not change its size.
    const QFontMetrics fm(AppTheme::of(this).textTheme.labelSmall.withSize(kSegmentText).withWeight(800).font());
    return {fm.horizontalAdvance(level_.label) + 12, fm.height() + 2 * kSegmentVertical};
}

void DockSegment::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bottom gives up more room than the other sides because the shadow is shifted downwards.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -3);
    if (selected_) {
        p.setPen(Qt::NoPen);
        for (int i = 3; i >= 1; --i) {
            p.setBrush(details_style::withAlpha(level_.shade500, kSegmentShadow / (i * 3.0)));
            p.drawRoundedRect(r.translated(0, 2).adjusted(-i, -i + 1, i, i), r.height() / 2 + i, r.height() / 2 + i);
        }
        p.setBrush(level_.shade500);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    const bool amber = level_.level == 2;
    // The amber fill of level 2 is light, so its selected label is dark where the others are
    // white; an unselected label takes its level's darker shade.
    p.setPen(selected_ ? (amber ? QColor::fromRgbF(0, 0, 0, 0.87) : QColor(Qt::white)) : level_.shade700);
    const QFont f = t.textTheme.labelSmall.withSize(kSegmentText).withWeight(selected_ ? 800 : 700).font();
    p.setFont(f);
    drawPageText(p, r, Qt::AlignCenter, QFontMetrics(f).elidedText(level_.label, Qt::ElideRight, int(r.width()) - 8), layoutDirection());
}

void DockSegment::mouseReleaseEvent(QMouseEvent* e) {
    // A press dragged off the segment before the release picks nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && onTap_) onTap_();
}

// ---------------------------------------------------------------------------------------------

LevelCapsule::LevelCapsule(std::optional<int> level, std::function<void(int)> onPick, QWidget* parent)
    : QWidget(parent), level_(level), onPick_(std::move(onPick)) {
    setObjectName(QStringLiteral("levelCapsule"));
    setLayoutDirection(Qt::RightToLeft);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

LevelCapsule::~LevelCapsule() { cancelTimer(); }

// A timer_ of 0 means that none is pending, so this can be called at any time and more than once.
void LevelCapsule::cancelTimer() {
    if (timer_) platform::Clock::current().cancel(timer_);
    timer_ = 0;
}

// An unchanged level returns early and leaves an unfolded capsule open with its timer running.
void LevelCapsule::setLevel(std::optional<int> level) {
    if (level == level_) return;
    level_ = level;
    // A new level while unfolded folds the capsule.
    if (unfolded_) {
        cancelTimer();
        unfolded_ = false;
    }
    rebuild();
}

void LevelCapsule::unfold() {
    unfolded_ = true;
    cancelTimer();
    timer_ = platform::Clock::current().singleShot(kFoldAfterMs, this, [this] {
        // Cleared first because this timer has already fired; fold() would otherwise cancel a
        // spent id.
        timer_ = 0;
        if (unfolded_) fold();
    });
    rebuild();
}

void LevelCapsule::fold() {
    cancelTimer();
    if (!unfolded_) return;
    unfolded_ = false;
    rebuild();
}

// No level, or a number that is not in ratingLevels(), gives the invitation to rate.
QString LevelCapsule::foldedText() const {
    for (const RatingLevel& l : ratingLevels())
        if (level_ == l.level) return QString::fromUtf8("التقييم: ") + l.label;
    return QString::fromUtf8("قيّم فهمك");
}

QList<DockSegment*> LevelCapsule::segments() const {
    return unfoldedPill_ ? unfoldedPill_->findChildren<DockSegment*>() : QList<DockSegment*>{};
}

QWidget* LevelCapsule::pill() const { return unfolded_ ? static_cast<QWidget*>(unfoldedPill_) : folded_; }

QSize LevelCapsule::targetSize() const {
    QWidget* p = pill();
    if (!p) return {};
    QSize s = p->sizeHint();
    s.setWidth(std::max(s.width(), p->minimumWidth()));  // the unfolded pill's fixed width
    return s;
}

QSize LevelCapsule::sizeHint() const { return drawn_ ? drawn_->toSize() : targetSize(); }

void LevelCapsule::rebuild() {
    // The size drawn so far is where the change of form starts.
    std::optional<QSizeF> before = drawn_;
    // drawn_ is set only while a change of form is running; at rest the old pill's own size is the
    // start. The call from the constructor finds neither, so the first form appears without
    // animation.
    if (!before) {
        if (QWidget* old = folded_ ? static_cast<QWidget*>(folded_) : unfoldedPill_) {
            QSize s = old->sizeHint();
            s.setWidth(std::max(s.width(), old->minimumWidth()));
            before = QSizeF(s);
        }
    }
    // rebuild() can be called from a tap inside the old pill, so that pill must live until the
    // event has been handled.
    if (folded_) folded_->deleteLater();
    if (unfoldedPill_) unfoldedPill_->deleteLater();
    folded_ = nullptr;
    unfoldedPill_ = nullptr;
    std::optional<RatingLevel> current;
    for (const RatingLevel& l : ratingLevels())
        if (level_ == l.level) current = l;
    const ThemeData& t = AppTheme::of(this);
    if (!unfolded_) {
        GlassPill::Style s;
        s.radius = kStadium;
        s.padding = QMargins(kSide, kVertical, kSide, kVertical);
        s.borderColor = current ? current->shade500 : t.colorScheme.primary;
        folded_ = new GlassPill(new FoldedContent(current, foldedText(), [this] { unfold(); }), s);
        folded_->setObjectName(QStringLiteral("capsule.folded"));
        layout()->addWidget(folded_);
    } else {
        GlassPill::Style s;
        s.radius = kStadium;
        s.padding = QMargins(kInner, kInner, kInner, kInner);
        s.borderColor = t.colorScheme.primary;
        auto* row = new QWidget;
        auto* h = cardRow(row, {0, 0, 0, 0}, 0);
        for (const RatingLevel& l : ratingLevels()) {
            const int value = l.level;
            h->addWidget(new DockSegment(l, level_ == l.level, [this, value] {
                // The receiver may call setLevel() at once, which already folds and rebuilds; the
                // fold() after it then finds unfolded_ false and returns.
                if (onPick_) onPick_(value);
                fold();
            }), 1);
        }
        unfoldedPill_ = new GlassPill(row, s);
        unfoldedPill_->setObjectName(QStringLiteral("capsule.unfolded"));
        // The side shadows are added on top, so that kUnfoldedWidth is what remains between them.
        unfoldedPill_->setFixedWidth(kUnfoldedWidth + unfoldedPill_->shadowMargins().left() + unfoldedPill_->shadowMargins().right());
        layout()->addWidget(unfoldedPill_);
    }
    const QSizeF target = targetSize();
    // With no earlier size, no difference or reduced motion the new size holds at once; clearing
    // drawn_ makes sizeHint() return the target.
    if (!before || *before == target || AppTheme::instance().reduceMotion.peek()) {
        resize_.stop();
        drawn_.reset();
    } else {
        // The start is kept apart from drawn_, which each step overwrites. As it may be the size
        // of an interrupted run, folding halfway through goes on from there without a jump.
        from_ = *before;
        drawn_ = *before;
        resize_.run(platform::Tween{0, 1, kResizeMs, platform::Curves::easeOutCubic},
                    [this, target](double t) {
                        // From a width of 120 to 300, an eased value of 0.5 gives 120 + 180 * 0.5
                        // = 210.
                        drawn_ = QSizeF(from_->width() + (target.width() - from_->width()) * t,
                                        from_->height() + (target.height() - from_->height()) * t);
                        updateGeometry();
                        emit sizeChanged();
                    },
                    [this] {
                        // From here on the size follows the pill's own hint again and no longer
                        // the target fixed at the start.
                        drawn_.reset();
                        updateGeometry();
                        emit sizeChanged();
                    });
    }
    updateGeometry();
    emit sizeChanged();
}

}  // namespace app
