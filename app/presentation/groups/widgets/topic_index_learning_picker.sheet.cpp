/*
 * Lets the user choose a topic index, then one of its topics, and hands the topic's title and
 * roots to a callback or to the awaiting caller of the sheet. The browser starts two loads when
 * constructed, for the learned roots and the indexes, and a third when an index is selected.
 * Changes of step, selection or loaded lists go through rebuild, which replaces the whole content
 * from the fields; index counts alone just repaint their rows. Coroutines test a weak copy of
 * alive_ after waiting, before they touch the browser, and a request number drops topic answers
 * that come too late.
 */
#include "app/presentation/groups/widgets/topic_index_learning_picker.sheet.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/infrastructure/widgets/islamic_icon_set.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/groups/widgets/learning_topic.style.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The sheet
constexpr double kSheetRadius = 24;
constexpr int kSheetTopGap = 10;
constexpr int kGrabberWidth = 42, kGrabberHeight = 4;
// The header
constexpr int kPickerHeaderButton = 38, kPickerHeaderIcon = 20;
constexpr int kHeaderFadeMs = 200;
constexpr int kBodySlideMs = 250;
// A share of the browser's width, so the slide grows with the window.
constexpr double kBodySlideFraction = 0.06;
constexpr int kPad = 16;
// The lists
constexpr int kPickerRowGap = 10;
constexpr int kIndexIconBox = 44, kIndexIcon = 21;
constexpr double kIndexIconTint = 0.12, kIndexIconRadius = 12;
constexpr int kIndexRing = 36;
constexpr double kSelectedTint = 0.10;
constexpr double kPickerRowRadius = 16;
constexpr int kRowPad = 12;
constexpr int kLooseGap = 4;
// The type section
constexpr int kSectionMs = 220, kChevronMs = 200;
constexpr double kPillTint = 0.12;
// The topic row
constexpr int kDot = 8;
constexpr int kTopicRing = 36, kTopicRingCompact = 32;
constexpr int kTopicRowHeight = 60, kTopicRowCompactHeight = 50;
// The ring
constexpr double kRingStroke = 3.5, kRingTrack = 0.16, kRingCheck = 0.42, kRingText = 0.24;
// The skeleton
constexpr int kSkeletonRows = 5;
// The notes
constexpr int kNotePad = 24;

// Turns a learned/total pair into a ring. A total of zero gives 0% instead of a division by zero.
// Once learned reaches total, the ring takes the success colour and the check mark replaces the
// percentage. For 3 of 4 in a box 36 wide, progress is 0.75 and the text size 8.64, which
// paintMiniRing rounds to 9 pixels.
void paintCountsRing(QPainter& p, const QRectF& box, const TopicCounts& counts, const QColor& color, const ThemeData& t) {
    const auto [learned, total] = counts;
    const double progress = total >= 1 ? std::clamp(double(learned) / total, 0.0, 1.0) : 0.0;
    const bool complete = total >= 1 && progress >= 1;
    MiniRingLook look;
    look.stroke = kRingStroke;
    look.trackOpacity = kRingTrack;
    look.textSize = box.width() * kRingText;
    look.checkSize = box.width() * kRingCheck;
    paintMiniRing(p, box, progress, complete ? t.appColors.success : color, look, complete);
}

QString countLine(const TopicCounts& c) { return arabicLearnedOfRoots(c.first, c.second); }

// The pressed or hovered tint over a row's box.
void paintPressTint(QPainter& p, const QAbstractButton& row, const QRectF& box, const QColor& color, double radius) {
    if (!row.underMouse() && !row.isDown()) return;
    p.setPen(Qt::NoPen);
    // Pressed is tested here so that it wins over hover, with twice the tint.
    p.setBrush(withAlpha(color, row.isDown() ? 0.10 : 0.05));
    p.drawRoundedRect(box, radius, radius);
}

// A row's name over its count line across the span, centred on its middle.
void paintNameOverLine(QPainter& p, const QWidget& row, QRectF span, const QFont& name, const QString& title, const QString& line,
                       int gap) {
    const ThemeData& t = AppTheme::of(&row);
    // The side is settled here from the row's direction, because drawRtlText treats the alignment
    // as absolute and will not mirror it.
    const Qt::Alignment align = Qt::AlignVCenter | (row.layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    const QFont small = t.textTheme.bodySmall.font();
    const int nh = QFontMetrics(name).height(), sh = QFontMetrics(small).height();
    // Centres the two lines and their gap as one block. With heights 20 and 16, a gap of 2 and a
    // centre at 38, the name starts at 19 and the line at 41, ending at 57.
    const double y = span.center().y() - (nh + sh + gap) / 2.0;
    p.setFont(name);
    p.setPen(t.colorScheme.onSurface);
    // The name is cut with an ellipsis to the span's width; the count line below is drawn as it
    // is.
    drawPageText(p, QRectF(span.left(), y, span.width(), nh), align,
                 QFontMetrics(name).elidedText(title, Qt::ElideRight, int(span.width())), row.layoutDirection());
    p.setFont(small);
    p.setPen(t.colorScheme.onSurfaceVariant);
    drawRtlText(p, QRectF(span.left(), y + nh + gap, span.width(), sh), align, line);
}

QLabel* note(const QString& text) {
    auto* label = textLabel(text, appTextTheme().bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
    label->setObjectName(QStringLiteral("pickerNote"));
    label->setContentsMargins(kNotePad, kNotePad, kNotePad, kNotePad);
    return label;
}

// The scroll area takes ownership of content, so the caller keeps only the returned widget.
QScrollArea* scrollOf(QWidget* content) {
    auto* scroll = plainScrollArea();
    scroll->setWidget(content);
    return scroll;
}

// An index row: icon, name, count line and ring. It asks for its counts the first time it is
// painted, so that only rows that come into view ask.
class IndexRow : public PaintedButton {
public:
    // counts is read at each paint and returns nothing while the answer is pending; ask is called
    // once in the row's life. The base class is initialised before the members, so index.name is
    // still intact when it is read, although index is moved right after.
    IndexRow(TopicIndexModel index, int position, std::function<std::optional<TopicCounts>()> counts, std::function<void()> ask,
             bool selected)
        : PaintedButton(index.name), index_(std::move(index)), position_(position), counts_(std::move(counts)), ask_(std::move(ask)), selected_(selected) {
        setObjectName(QStringLiteral("indexRow-%1").arg(index_.id));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(kIndexIconBox + 2 * kRowPad);
        // The spinner stands in for the ring while there are no counts; paintEvent shows, places
        // and hides it.
        spinner_ = new ProgressRing(18, 2, [color = learningTopicColor(position)](const ThemeData&) { return color; }, this);
        spinner_->hide();
    }
    qint64 indexId() const { return index_.id; }
    void refresh() { update(); }

protected:
    void paintEvent(QPaintEvent*) override {
        // The flag is set before the call, so a repaint caused by asking cannot ask again. A
        // rebuilt row starts with a fresh flag, but requestIndexProgress ignores an index it
        // already knows.
        if (!asked_) {
            asked_ = true;
            if (ask_) ask_();
        }
        const ThemeData& t = AppTheme::of(this);
        const QColor color = learningTopicColor(position_);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Read after asking, so counts that the request stores at once are painted in this same
        // pass.
        const std::optional<TopicCounts> counts = counts_();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so that the one-pixel border covers whole pixels and is
        // not cut off by the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(selected_ ? QPen(color, 1.2) : QPen(withAlpha(t.colorScheme.outlineVariant, 0.35), 1));
        p.setBrush(selected_ ? withAlpha(color, kSelectedTint) : t.colorScheme.surface);
        p.drawRoundedRect(box, kPickerRowRadius, kPickerRowRadius);
        paintPressTint(p, *this, box, color, kPickerRowRadius);
        const QRectF inner = box.adjusted(kRowPad, kRowPad, -kRowPad, -kRowPad);
        // The icon sits at the start side and the ring at the end side, so both swap with the
        // layout direction.
        const QRectF icon(rtl ? inner.right() - kIndexIconBox : inner.left(), inner.top(), kIndexIconBox, kIndexIconBox);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color, kIndexIconTint));
        p.drawRoundedRect(icon, kIndexIconRadius, kIndexIconRadius);
        const double io = (kIndexIconBox - kIndexIcon) / 2.0;
        iconForLearningTopic(index_.name, position_).paint(p, icon.adjusted(io, io, -io, -io), color);
        const QRectF ring(rtl ? inner.left() : inner.right() - kIndexRing, inner.center().y() - kIndexRing / 2.0, kIndexRing, kIndexRing);
        spinner_->setVisible(!counts);
        // 9 is half of the 18 given to the spinner, which centres it on the place of the ring.
        if (!counts) spinner_->move(int(ring.center().x() - 9), int(ring.center().y() - 9));
        else paintCountsRing(p, ring, *counts, color, t);
        const double left = rtl ? ring.right() + 10 : icon.right() + 12;
        const double right = rtl ? icon.left() - 12 : ring.left() - 10;
        // Three states: an ellipsis while pending, the count line when the index has roots, and a
        // fixed phrase when its total is zero.
        const QString line = !counts ? QStringLiteral("…") : counts->second > 0 ? countLine(*counts) : QStringLiteral("لا جذور بعد");
        paintNameOverLine(p, *this, QRectF(left, inner.top(), right - left, inner.height()),
                          t.textTheme.titleSmall.withSize(14).withWeight(700).font(), index_.name, line, 2);
    }

private:
    TopicIndexModel index_;
    int position_;
    std::function<std::optional<TopicCounts>()> counts_;
    std::function<void()> ask_;
    bool selected_;
    bool asked_ = false;
    ProgressRing* spinner_;
};

// One topic with its dot, name, count line and ring. A loose topic is a bordered card of its own;
// a compact one is lower and sits without a border inside a TypeSection. The counts are fixed at
// construction, so a change in the learned roots shows only after the browser builds new rows.
class TopicRow : public PaintedButton {
public:
    TopicRow(QString title, TopicCounts counts, QColor color, bool compact)
        : PaintedButton(title), counts_(counts), color_(color), compact_(compact) {
        setObjectName(QStringLiteral("topicRow"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(compact ? kTopicRowCompactHeight : kTopicRowHeight);
    }
    TopicCounts counts() const { return counts_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // A compact row leaves the background to the section's card, which is already painted
        // behind it.
        if (!compact_) {
            p.setPen(QPen(withAlpha(t.colorScheme.outlineVariant, 0.35), 1));
            p.setBrush(t.colorScheme.surface);
            p.drawRoundedRect(box, kPickerRowRadius, kPickerRowRadius);
        }
        paintPressTint(p, *this, box, color_, compact_ ? 10 : kPickerRowRadius);
        const int ringSize = compact_ ? kTopicRingCompact : kTopicRing;
        const QRectF inner = box.adjusted(kRowPad + 2, 0, -kRowPad - 2, 0);
        // The dot marks the start side and the ring the end side; the name gets what is left
        // between them, less 10 on either side.
        const QRectF dot(rtl ? inner.right() - kDot : inner.left(), inner.center().y() - kDot / 2.0, kDot, kDot);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(dot);
        const QRectF ring(rtl ? inner.left() : inner.right() - ringSize, inner.center().y() - ringSize / 2.0, ringSize, ringSize);
        paintCountsRing(p, ring, counts_, color_, t);
        const double left = rtl ? ring.right() + 10 : dot.right() + 10;
        const double right = rtl ? dot.left() - 10 : ring.left() - 10;
        paintNameOverLine(p, *this, QRectF(left, inner.top(), right - left, inner.height()), t.textTheme.bodyMedium.withWeight(600).font(),
                          text(), counts_.second > 0 ? countLine(counts_) : QStringLiteral("لا جذور"), 0);
    }

private:
    TopicCounts counts_;
    QColor color_;
    bool compact_;
};

// A type of the index: its header opens and closes the compact rows of its topics.
class TypeSection : public QWidget {
public:
    // Copies what it needs from type, so the model may go away once the constructor returns. The
    // pick callback receives the type and topic names joined by a dash, with the topic's roots.
    TypeSection(const RootTopicTypeModel& type, QColor color, bool open, const QSet<QString>& learned,
                std::function<void(QString, QStringList)> pick)
        : color_(color), open_(open) {
        setObjectName(QStringLiteral("typeSection"));
        auto* col = cardColumn(this, {}, 0);
        header_ = new QAbstractButtonImpl(this);
        // Topics without roots get no row and add nothing to the pill. The pill adds up the list
        // sizes, so topics of 3 and 4 roots show 7.
        int n = 0;
        QList<const RootTopicItemModel*> topics;
        for (const RootTopicItemModel& item : type.topics)
            if (!item.roots.isEmpty()) {
                topics << &item;
                n += int(item.roots.size());
            }
        name_ = type.typeName;
        pill_ = arabicCount(n, nouns::root());
        header_->setFixedHeight(52);
        header_->setCursor(Qt::PointingHandCursor);
        header_->setAccessibleName(name_);
        col->addWidget(header_);
        body_ = new QWidget;
        auto* bc = cardColumn(body_, QMargins(6, 0, 6, 6), 0);
        auto* divider = new QFrame;
        divider->setProperty("role", "divider");
        bc->addWidget(divider);
        for (const RootTopicItemModel* item : topics) {
            const QStringList roots = topicRootsFromItem(*item);
            auto* row = new TopicRow(item->topic, topicCountsOf(roots, learned), color_, true);
            const QString title = type.typeName + QStringLiteral(" - ") + item->topic;
            // Title and roots are captured by value because item points into the model, which this
            // section does not own.
            connect(row, &QAbstractButton::clicked, this, [pick, title, roots] { pick(title, roots); });
            bc->addWidget(row);
        }
        col->addWidget(body_);
        runner_ = new platform::TweenRunner(this);
        chevronRunner_ = new platform::TweenRunner(this);
        // Both animation values start at their end state, so a section that is built open appears
        // open without moving. They must be set before applyOpen, which sizes the body from t_.
        t_ = open_ ? 1 : 0;
        turn_ = t_;
        applyOpen();
        connect(header_, &QAbstractButton::clicked, this, [this] { toggle(); });
        onThemeChanged(this);
    }
    bool isOpen() const { return open_; }
    // open_ flips at once and the animations follow, so isOpen gives the state being moved to.
    // Both tweens start from the current value, so a click halfway through turns the movement
    // round without a jump.
    void toggle() {
        open_ = !open_;
        const double target = open_ ? 1 : 0;
        // Without motion both values jump to the target, and the repaint in applyOpen turns the
        // chevron as well.
        if (reducedMotion()) {
            t_ = turn_ = target;
            applyOpen();
            return;
        }
        // Height and chevron have their own runners because their durations differ. This one
        // relays out the body at each step, while the chevron's only repaints.
        runner_->run(platform::Tween{t_, target, kSectionMs, platform::Curves::easeInOut}, [this](double v) {
            t_ = v;
            applyOpen();
        });
        chevronRunner_->run(platform::Tween{turn_, target, kChevronMs, platform::Curves::easeInOut}, [this](double v) {
            turn_ = v;
            update();
        });
    }
    QAbstractButton* header() const { return header_; }

protected:
    // Paints the card and everything that appears in the header; header_ draws nothing itself and
    // serves for its geometry and clicks. Positions are worked out from the end side inwards:
    // chevron, pill, then the name in the remaining width.
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(withAlpha(t.colorScheme.outlineVariant, 0.35), 1));
        p.setBrush(t.colorScheme.surface);
        p.drawRoundedRect(box, kPickerRowRadius, kPickerRowRadius);
        const QRectF head = QRectF(header_->geometry()).adjusted(kRowPad + 2, 0, -kRowPad - 2, 0);
        const QFont name = t.textTheme.titleSmall.withWeight(700).font();
        const QFont small = t.textTheme.labelSmall.withWeight(700).font();
        const int chevron = 18;
        const QRectF chev(rtl ? head.left() : head.right() - chevron, head.center().y() - chevron / 2.0, chevron, chevron);
        p.save();
        // Moving the origin to the chevron's centre and back makes it turn in place. At turn_ 0.5
        // it stands at 90 degrees, at 1 it points up.
        p.translate(chev.center());
        p.rotate(180 * turn_);
        p.translate(-chev.center());
        OutlineIcon(QStringLiteral("chevron-down")).paint(p, chev, t.colorScheme.onSurfaceVariant);
        p.restore();
        // The 16 leaves 8 on either side of the text, and a radius of half the height makes the
        // ends round.
        const int pw = QFontMetrics(small).horizontalAdvance(pill_) + 16, ph = 22;
        const QRectF pill(rtl ? chev.right() + 8 : chev.left() - 8 - pw, head.center().y() - ph / 2.0, pw, ph);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color_, kPillTint));
        p.drawRoundedRect(pill, ph / 2.0, ph / 2.0);
        p.setFont(small);
        p.setPen(color_);
        drawRtlText(p, pill, Qt::AlignCenter, pill_);
        const double left = rtl ? pill.right() + 8 : head.left();
        const double right = rtl ? head.right() : pill.left() - 8;
        p.setFont(name);
        p.setPen(t.colorScheme.onSurface);
        drawPageText(p, QRectF(left, head.top(), right - left, head.height()), Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                     QFontMetrics(name).elidedText(name_, Qt::ElideRight, int(right - left)), layoutDirection());
    }

private:
    // A button that paints nothing, so the header drawn by the section behind it stays visible
    // while clicks and the accessible name still work.
    class QAbstractButtonImpl : public QAbstractButton {
    public:
        using QAbstractButton::QAbstractButton;

    protected:
        void paintEvent(QPaintEvent*) override {}
    };
    // Brings the body in line with t_, during the animation and at rest. The height limit is a
    // share of the natural height: a hint of 200 at t_ 0.25 gives 50. At 0 the body is hidden
    // altogether, so its rows cannot be reached while the section is closed.
    void applyOpen() {
        const int full = body_->sizeHint().height();
        body_->setMaximumHeight(int(std::lround(full * t_)));
        body_->setVisible(t_ > 0);
        // The effect is looked up each time and not stored, because setGraphicsEffect(nullptr)
        // deletes it and a kept pointer would dangle. It exists only between the two ends, so a
        // resting body is painted directly.
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(body_->graphicsEffect());
        if (t_ > 0 && t_ < 1) {
            if (!fade) {
                fade = new QGraphicsOpacityEffect(body_);
                body_->setGraphicsEffect(fade);
            }
            fade->setOpacity(t_);
        } else if (fade) {
            body_->setGraphicsEffect(nullptr);
        }
        // Tells the surrounding layout that the section's height has changed, so that what follows
        // it moves along.
        updateGeometry();
        update();
    }
    QColor color_;
    bool open_;
    // t_ runs from 0 closed to 1 open and drives the body's height and opacity; turn_ covers the
    // same range and turns the chevron by up to 180 degrees.
    double t_ = 0, turn_ = 0;
    QString name_, pill_;
    QAbstractButton* header_;
    QWidget* body_;
    platform::TweenRunner* runner_;
    platform::TweenRunner* chevronRunner_;
};

// Placeholder rows shown while indexes or topics load. They reuse the icon box, padding and ring
// size of IndexRow, so the real index rows land in nearly the same places.
QWidget* skeletonList() {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("pickerSkeleton"));
    auto* col = cardColumn(list, QMargins(kPad, 0, kPad, 0), kPickerRowGap);
    for (int i = 0; i < kSkeletonRows; ++i) {
        auto* row = new QWidget;
        auto* h = cardRow(row, QMargins(kRowPad, kRowPad, kRowPad, kRowPad), 12);
        h->addWidget(new SkeletonBone(kIndexIconBox, kIndexIconBox, kIndexIconRadius));
        auto* bars = new QVBoxLayout;
        bars->setSpacing(8);
        bars->addWidget(new SkeletonBone(120, 13, 6));
        bars->addWidget(new SkeletonBone(80, 10, 5));
        h->addLayout(bars);
        // Pushes the ring's placeholder to the end side, as in a real row.
        h->addStretch(1);
        h->addWidget(new SkeletonBone(kIndexRing, kIndexRing, kIndexRing / 2.0));
        col->addWidget(row);
    }
    col->addStretch(1);
    return list;
}

}  // namespace

// Gives the item's roots trimmed and in order, leaving out missing and blank ones. Duplicates stay
// in the list; topicCountsOf removes them when counting.
QStringList topicRootsFromItem(const RootTopicItemModel& item) {
    QStringList out;
    for (const RootModel& r : item.roots) {
        const QString t = r.root.value_or(QString()).trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// Counts distinct trimmed roots, so "a", " a" and "b" with "a" learned give 1 of 2. The learned
// set must hold trimmed text for the lookup to match, which is how loadLearnedRoots fills it.
TopicCounts topicCountsOf(const QStringList& roots, const QSet<QString>& learned) {
    QSet<QString> distinct;
    for (const QString& r : roots)
        if (!r.trimmed().isEmpty()) distinct.insert(r.trimmed());
    int done = 0;
    for (const QString& r : distinct)
        if (learned.contains(r)) ++done;
    return {done, int(distinct.size())};
}

// --- TopicIndexBrowser -------------------------------------------------------------------------

TopicIndexBrowser::TopicIndexBrowser(std::function<void(TopicLearningPickResult)> onPick, TopicIndexBrowserLayout layout,
                                     std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), onPick_(std::move(onPick)), layout_(layout), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("topicIndexBrowser"));
    setLayoutDirection(Qt::RightToLeft);
    root_ = cardColumn(this, {0, 0, 0, 0}, 0);
    // root_ has to exist by now, since rebuild adds the content to it. Building before the loads
    // start means there is content to show while they wait, and that a load finishing at once
    // replaces it.
    rebuild();
    platform::detach(loadLearnedRoots());
    platform::detach(loadIndexes());
}

// Dropping alive_ expires the weak copies held by suspended coroutines, so on resuming they return
// before using the destroyed browser.
TopicIndexBrowser::~TopicIndexBrowser() { alive_.reset(); }

// An index never asked for and one still being fetched both give nothing; only an answered one
// gives counts.
std::optional<TopicCounts> TopicIndexBrowser::indexCounts(qint64 indexId) const { return indexProgress_.value(indexId, std::nullopt); }

// Fills learned_ with the trimmed roots of the user's progress. The service is asked to fetch only
// if it holds no progress yet; without a service learned_ is left as it was.
QCoro::Task<> TopicIndexBrowser::loadLearnedRoots() {
    // Taken before the first wait, because this may no longer be valid after it. The local copy
    // lives on in the coroutine.
    std::weak_ptr<bool> alive = alive_;
    auto learning = platform::tryFindShared<LearningService>();
    if (!learning) co_return;
    if (!learning->progress.peek()) {
        auto fetching = learning->fetchProgress();
        co_await std::move(fetching);
        if (alive.expired()) co_return;
    }
    const std::optional<QList<ProgressLevel>> progress = learning->progress.peek();
    QSet<QString> out;
    if (progress)
        for (const ProgressLevel& p : *progress) {
            const QString r = p.root.value_or(QString()).trimmed();
            if (!r.isEmpty()) out.insert(r);
        }
    learned_ = out;
    // Topic rows took their counts from learned_ when they were built, so topics already on screen
    // have to be built again.
    if (topics_) rebuild();
}

// Ends in one of three ways: a list, a stored failure, or an empty list without a failure when
// there is no service. indexList shows these as rows, an error with a retry, and a plain note.
QCoro::Task<> TopicIndexBrowser::loadIndexes() {
    std::weak_ptr<bool> alive = alive_;
    auto service = platform::tryFindShared<RootIndexService>();
    QList<TopicIndexModel> list;
    if (service) {
        auto fetching = service->fetchTopicIndexes();
        Result<QList<TopicIndexModel>> result = co_await std::move(fetching);
        if (alive.expired()) co_return;
        if (result) list = *result;
        else indexesFailure_ = result.error();
    }
    indexes_ = list;
    // Set after a failure too; otherwise the placeholder rows would never give way to the error.
    indexesLoaded_ = true;
    rebuild();
}

// Clears the failure and the loaded flag first, so that rebuild shows the placeholder rows again.
// The load starts last, so its own rebuild always comes after this one.
void TopicIndexBrowser::retryIndexes() {
    indexesFailure_.reset();
    indexesLoaded_ = false;
    rebuild();
    platform::detach(loadIndexes());
}

QWidget* TopicIndexBrowser::loadError(const Failure& failure, std::function<void()> retry) {
    LoadErrorState::Options o;
    o.compact = true;
    o.retry = std::move(retry);
    return new LoadErrorState(failure, std::move(o));
}

// Fetches an index once and stores its counts. The map entry is also the request marker: no entry
// means not asked, an empty one means under way, a filled one means answered. A failed fetch or a
// missing service is stored as 0 of 0, which ends the row's spinner.
void TopicIndexBrowser::requestIndexProgress(qint64 indexId) {
    if (indexProgress_.contains(indexId)) return;
    indexProgress_.insert(indexId, std::nullopt);
    ++countRequests_;
    auto service = platform::tryFindShared<RootIndexService>();
    // The lambda captures nothing and takes all it needs as parameters. A coroutine keeps its
    // parameters in its own frame, while captures would vanish with the lambda object when this
    // method returns.
    auto run = [](std::weak_ptr<bool> alive, TopicIndexBrowser* self, std::shared_ptr<RootIndexService> service,
                  qint64 id) -> QCoro::Task<> {
        TopicCounts counts{0, 0};
        if (service) {
            auto fetching = service->fetchRootTopicsByIndex(id);
            Result<RootTopicsByIndexModel> result = co_await std::move(fetching);
            if (alive.expired()) co_return;
            if (result) {
                // A set over typed and loose topics, so a root found in several topics counts
                // once: {a, b} and {b, c} with b learned give 1 of 3.
                QSet<QString> all;
                for (const RootTopicTypeModel& type : result->types)
                    for (const RootTopicItemModel& item : type.topics)
                        for (const QString& r : topicRootsFromItem(item)) all.insert(r);
                for (const RootTopicItemModel& item : result->topicItems)
                    for (const QString& r : topicRootsFromItem(item)) all.insert(r);
                int done = 0;
                for (const QString& r : all)
                    if (self->learned_.contains(r)) ++done;
                counts = {done, int(all.size())};
            }
        }
        if (alive.expired()) co_return;
        self->indexProgress_.insert(id, counts);
        // A repaint is enough, since the rows read their counts through a callback; a rebuild
        // would also lose the scroll position.
        self->refreshIndexRows();
    };
    platform::detach(run(alive_, this, service, indexId));
}

// Finds the rows by the name prefix that IndexRow sets in its constructor, so the two must change
// together.
void TopicIndexBrowser::refreshIndexRows() {
    for (QAbstractButton* row : findChildren<QAbstractButton*>())
        if (row->objectName().startsWith(QLatin1String("indexRow-"))) row->update();
}

// Opens an index: it shows placeholders at once and starts the load. The old topics and failure
// are cleared before rebuild so that nothing of the previous index appears under the new name.
// Selecting the current index again is how a failed load is retried.
void TopicIndexBrowser::selectIndex(const TopicIndexModel& index, int position) {
    selected_ = index;
    selectedPosition_ = position;
    step_ = 1;
    topicsLoading_ = true;
    topics_.reset();
    topicsFailure_.reset();
    // Raising the number makes older loads still under way out of date; loadTopics compares it
    // when an answer arrives.
    const quint64 request = ++topicsRequest_;
    rebuild();
    platform::detach(loadTopics(index, request));
}

// index is taken by value because the coroutine can outlast the object that the caller's reference
// points to.
QCoro::Task<> TopicIndexBrowser::loadTopics(TopicIndexModel index, quint64 request) {
    std::weak_ptr<bool> alive = alive_;
    auto service = platform::tryFindShared<RootIndexService>();
    std::optional<RootTopicsByIndexModel> topics;
    if (service) {
        auto fetching = service->fetchRootTopicsByIndex(index.id);
        Result<RootTopicsByIndexModel> result = co_await std::move(fetching);
        if (alive.expired()) co_return;
        if (result) topics = *result;
        // A late answer for an index chosen earlier is dropped below, its failure too.
        else if (request == topicsRequest_) topicsFailure_ = result.error();
    }
    // A late answer for an index chosen earlier is dropped: the topics shown are the selected one's.
    if (request != topicsRequest_) co_return;
    // On failure topics is empty here and topicsFailure_ is set, the pair that makes topicsList
    // show the error.
    topics_ = topics;
    topicsLoading_ = false;
    rebuild();
}

// Goes from the topics to the index list, or from the index list out through onClose_ if there is
// one.
void TopicIndexBrowser::goBack() {
    if (step_ == 1) {
        step_ = 0;
        selected_.reset();
        topics_.reset();
        topicsLoading_ = false;
        // Outdates a load still under way, so its answer cannot store topics after the user has
        // left them.
        ++topicsRequest_;
        rebuild();
        return;
    }
    if (onClose_) onClose_();
}

// Trims the roots and drops blank ones. If none remain, onPick_ is not called and the browser
// stays as it is.
void TopicIndexBrowser::pickTopic(const QString& title, const QStringList& roots) {
    QStringList kept;
    for (const QString& r : roots)
        if (!r.trimmed().isEmpty()) kept << r.trimmed();
    if (kept.isEmpty() || !onPick_) return;
    onPick_(TopicLearningPickResult{title, kept});
}

void TopicIndexBrowser::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool side = layout_ == TopicIndexBrowserLayout::columns && width() >= kColumnsFrom;
    // Rebuilds only when the width crosses the limit between the two layouts, not on each resize.
    // sideBySide_ holds the layout that rebuild last used.
    if (side != sideBySide_) rebuild();
}

// Picks the first index when the wide layout has none selected. It is called from rebuild, and
// selectIndex rebuilds as well, so the choice waits for the event loop instead of nesting one
// rebuild in another.
void TopicIndexBrowser::queueAutoSelect() {
    if (autoSelectQueued_ || selected_ || indexes_.isEmpty()) return;
    // Not cleared afterwards, so the automatic choice is queued once at most for a browser.
    autoSelectQueued_ = true;
    QPointer<TopicIndexBrowser> self(this);
    QTimer::singleShot(0, this, [self] {
        // Checked again because the user may have chosen an index, or the list may have changed,
        // before the timer fired.
        if (!self || self->selected_ || self->indexes_.isEmpty()) return;
        self->selectIndex(self->indexes_.first(), 0);
    });
}

// Replaces the content with one built from the current fields. Scroll positions and sections
// opened by hand are not carried over, so call it for changes of state and not for mere repaints.
void TopicIndexBrowser::rebuild() {
    sideBySide_ = layout_ == TopicIndexBrowserLayout::columns && width() >= kColumnsFrom;
    if (content_) {
        root_->removeWidget(content_);
        // Deletion is put off because rebuild can be reached from a click on a widget inside this
        // content, whose handler is still running and may still refer to its captured index. Until
        // then the old content is hidden so that it does not show beside the new one.
        content_->hide();
        content_->deleteLater();
    }
    QWidget* content = sideBySide_ ? buildColumns() : buildSteps();
    content_ = content;
    root_->addWidget(content, 1);
    if (sideBySide_) queueAutoSelect();
}

// The cases are tested in order: still loading, failed with nothing to show, empty, then the rows.
// selectable is true in the column layout, where the list stays visible and the chosen row has to
// stand out.
QWidget* TopicIndexBrowser::indexList(bool selectable) {
    if (!indexesLoaded_) return skeletonList();
    QPointer<TopicIndexBrowser> self(this);
    if (indexes_.isEmpty() && indexesFailure_)
        return loadError(*indexesFailure_, [self] {
            if (self) self->retryIndexes();
        });
    if (indexes_.isEmpty()) return note(QStringLiteral("لا توجد فهارس مواضيع"));
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("pickerIndexList"));
    auto* col = cardColumn(list, QMargins(kPad, 4, kPad, kPad), kPickerRowGap);
    for (int p = 0; p < indexes_.size(); ++p) {
        // Copied because the click handler keeps it, while indexes_ can be replaced by a later
        // load.
        const TopicIndexModel index = indexes_.at(p);
        const bool selected = selectable && selected_ && selected_->id == index.id;
        auto* row = new IndexRow(
            index, p, [this, id = index.id] { return indexCounts(id); }, [this, id = index.id] { requestIndexProgress(id); }, selected);
        connect(row, &QAbstractButton::clicked, this, [this, index, p] {
            // A click on the index whose topics are already open does nothing, which spares a
            // reload. After goBack nothing is selected, so the same index can be opened again.
            if (!selected_ || selected_->id != index.id || step_ != 1) selectIndex(index, p);
        });
        col->addWidget(row);
    }
    col->addStretch(1);
    return scrollOf(list);
}

// Shows the selected index's topics: typed ones in sections, loose ones as cards below. A failed
// load gives an error whose retry selects the same index again, and no topics without a failure
// gives a blank widget. Types and topics without roots are left out, and if that leaves nothing a
// note says so.
QWidget* TopicIndexBrowser::topicsList() {
    if (selected_ && !topics_ && topicsFailure_) {
        QPointer<TopicIndexBrowser> self(this);
        return loadError(*topicsFailure_, [self] {
            if (self && self->selected_) self->selectIndex(*self->selected_, self->selectedPosition_);
        });
    }
    if (!selected_ || !topics_) return new QWidget;
    // These pointers lead into topics_ and are used only within this call; the widgets built from
    // them copy what they keep.
    QList<const RootTopicTypeModel*> sections;
    for (const RootTopicTypeModel& type : topics_->types)
        if (std::any_of(type.topics.begin(), type.topics.end(), [](const RootTopicItemModel& i) { return !i.roots.isEmpty(); }))
            sections << &type;
    QList<const RootTopicItemModel*> loose;
    for (const RootTopicItemModel& item : topics_->topicItems)
        if (!item.roots.isEmpty()) loose << &item;
    if (sections.isEmpty() && loose.isEmpty()) return note(QStringLiteral("لا توجد مواضيع في هذا الفهرس"));
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("pickerTopicsList"));
    auto* col = cardColumn(list, QMargins(kPad, 4, kPad, kPad), kPickerRowGap);
    const int p = selectedPosition_;
    QPointer<TopicIndexBrowser> self(this);
    auto pick = [self](QString title, QStringList roots) {
        if (self) self->pickTopic(title, roots);
    };
    // Colours run on from the index's own position: at position 4, three sections take colours 4,
    // 5 and 0. The first section starts open.
    for (int i = 0; i < sections.size(); ++i)
        col->addWidget(new TypeSection(*sections.at(i), learningTopicColor(p + i), i == 0, learned_, pick));
    if (!sections.isEmpty() && !loose.isEmpty()) col->addSpacing(kLooseGap);
    // Loose topics start again from the index's own colour and do not continue after the sections.
    for (int j = 0; j < loose.size(); ++j) {
        const QStringList roots = topicRootsFromItem(*loose.at(j));
        auto* row = new TopicRow(loose.at(j)->topic, topicCountsOf(roots, learned_), learningTopicColor(p + j), false);
        const QString title = loose.at(j)->topic;
        connect(row, &QAbstractButton::clicked, this, [pick, title, roots] { pick(title, roots); });
        col->addWidget(row);
    }
    col->addStretch(1);
    return scrollOf(list);
}

// Builds the title row of the step layout. Step 1 has a back button; step 0 has a close button
// only if there is an onClose_ to call.
QWidget* TopicIndexBrowser::stepHeader() {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("pickerHeader"));
    auto* row = cardRow(header, QMargins(kPad, 4, kPad, 12), 12);
    if (step_ == 1 || onClose_) {
        auto* button = new QToolButton;
        button->setObjectName(step_ == 1 ? QStringLiteral("pickerBack") : QStringLiteral("pickerClose"));
        button->setAccessibleName(step_ == 1 ? QStringLiteral("رجوع") : QStringLiteral("إغلاق"));
        button->setFixedSize(kPickerHeaderButton, kPickerHeaderButton);
        button->setIconSize(QSize(kPickerHeaderIcon, kPickerHeaderIcon));
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("variant", "pickerSquare");
        // Back points to the start: right in a right-to-left layout.
        const QString icon = step_ == 1 ? QStringLiteral("arrow-right") : QStringLiteral("x");
        // Run once now and again when the theme changes, because the icon and the style sheet hold
        // fixed colours that would otherwise stay those of the old theme.
        auto tint = [button, icon] {
            const ThemeData& t = AppTheme::of(button);
            button->setIcon(OutlineIcon(icon).icon(kPickerHeaderIcon, t.colorScheme.onSurface));
            button->setStyleSheet(QStringLiteral("QToolButton{border:1px solid %1;border-radius:12px;background:transparent;}")
                                      .arg(cssColor(withAlpha(t.colorScheme.outlineVariant, 0.6))));
        };
        tint();
        onThemeChanged(button, tint);
        // One handler serves both buttons, since goBack decides by step_ whether to go back or
        // close.
        connect(button, &QToolButton::clicked, this, [this] { goBack(); });
        row->addWidget(button);
    }
    auto* texts = new QWidget;
    auto* tc = cardColumn(texts, {}, 2);
    const QString title = step_ == 0 ? QStringLiteral("كل المجموعات")
                                     : (selected_ && !selected_->name.isEmpty() ? selected_->name : QStringLiteral("اختر الموضوع"));
    const QString hint = step_ == 0 ? QStringLiteral("اختر فهرسًا ثم موضوعًا لتبدأ التعلّم") : QStringLiteral("اختر موضوعًا لتبدأ التعلّم");
    auto* t = textLabel(title, appTextTheme().titleMedium.withWeight(700), TextTone::onSurface, Qt::AlignLeading, false);
    t->setObjectName(QStringLiteral("pickerTitle"));
    // Index names are data, so they are shown literally even if they look like markup.
    t->setTextFormat(Qt::PlainText);
    t->setMinimumWidth(0);
    // The width the text would like is ignored, so a long name cannot force the header to grow
    // wider.
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tc->addWidget(t);
    auto* h = textLabel(hint, appTextTheme().bodySmall, TextTone::onSurfaceVariant, Qt::AlignLeading, false);
    h->setObjectName(QStringLiteral("pickerHint"));
    tc->addWidget(h);
    row->addWidget(texts, 1);
    // lastStep_ still holds the step shown before, because buildSteps updates it after this call.
    // The texts fade in only on a change of step, not on the first build or when loaded data
    // arrives.
    if (lastStep_ != step_ && lastStep_ >= 0 && !reducedMotion()) {
        auto* fade = new QGraphicsOpacityEffect(texts);
        fade->setOpacity(0);
        texts->setGraphicsEffect(fade);
        auto* runner = new platform::TweenRunner(texts);
        QPointer<QWidget> guard(texts);
        runner->run(platform::Tween{0, 1, kHeaderFadeMs, platform::Curves::easeInOut}, [fade](double v) { fade->setOpacity(v); },
                    [guard] {
                        if (guard) guard->setGraphicsEffect(nullptr);
                    });
    }
    return header;
}

// Builds the narrow layout, one step at a time under its header. stepHeader has to run before
// lastStep_ is updated below, or it would never see a change of step.
QWidget* TopicIndexBrowser::buildSteps() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("pickerSteps"));
    auto* col = cardColumn(view, {}, 0);
    col->addWidget(stepHeader());
    QWidget* body = step_ == 0 ? indexList(false) : (topicsLoading_ ? skeletonList() : topicsList());
    col->addWidget(body, 1);
    // A new body (the other step, or the topics of another index) slides in from the end side.
    const std::optional<qint64> bodyIndex = step_ == 1 && selected_ ? std::optional<qint64>(selected_->id) : std::nullopt;
    // The index id is compared as well as the step, so topics that replace their own placeholder
    // rows appear in place, without a second slide.
    const bool changed = lastStep_ >= 0 && (lastStep_ != step_ || lastBodyIndex_ != bodyIndex);
    lastStep_ = step_;
    lastBodyIndex_ = bodyIndex;
    if (changed && !reducedMotion()) {
        auto* fade = new QGraphicsOpacityEffect(body);
        fade->setOpacity(0);
        body->setGraphicsEffect(fade);
        auto* runner = new platform::TweenRunner(body);
        QPointer<QWidget> guard(body);
        // The margin starts at this value and shrinks to 0: at a width of 400 it begins at 24 and
        // is 12 when v is 0.5.
        const double shift = kBodySlideFraction * std::max(1, width());
        runner->run(
            platform::Tween{0, 1, kBodySlideMs, platform::Curves::easeOutCubic},
            [guard, fade, shift](double v) {
                if (!guard) return;
                fade->setOpacity(v);
                // From the end side: the left in a right-to-left layout, so the content is pushed left.
                guard->setContentsMargins(0, 0, int(std::lround(shift * (1 - v))), 0);
            },
            [guard] {
                if (guard) guard->setGraphicsEffect(nullptr);
            });
    }
    return view;
}

// Builds the wide layout, with the index list at a fixed width and the selected index's topics in
// the rest. There is no back button here, because both lists are visible together.
QWidget* TopicIndexBrowser::buildColumns() {
    // Recorded so that stepHeader sees no change of step when the window narrows and the step
    // layout takes over.
    lastStep_ = step_;
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("pickerColumns"));
    auto* row = cardRow(view, QMargins(0, 8, 0, 0), 0);
    auto* indexes = new QWidget;
    indexes->setFixedWidth(kIndexColumnWidth);
    auto* ic = cardColumn(indexes, {});
    ic->addWidget(indexList(true));
    row->addWidget(indexes);
    auto* divider = new QWidget;
    divider->setObjectName(QStringLiteral("pickerDivider"));
    divider->setFixedWidth(1);
    // The line is simply the widget's background, filled from the palette's Window colour, so a
    // new theme needs a new palette.
    divider->setAutoFillBackground(true);
    auto paintDivider = [divider] {
        QPalette pal = divider->palette();
        pal.setColor(QPalette::Window, withAlpha(AppTheme::of(divider).colorScheme.onSurface, 0.08));
        divider->setPalette(pal);
    };
    paintDivider();
    onThemeChanged(divider, paintDivider);
    row->addWidget(divider);
    auto* topics = new QWidget;
    auto* tc = cardColumn(topics, {}, 0);
    if (!selected_ && indexesLoaded_ && indexes_.isEmpty()) {
        // No index to choose from (none, or the list failed and says so beside): no invitation.
        tc->addStretch(1);
    } else if (!selected_) {
        tc->addWidget(note(QStringLiteral("اختر فهرسًا لعرض مواضيعه")), 1);
    } else {
        auto* header = new QWidget;
        auto* hc = cardColumn(header, QMargins(kPad, 4, kPad, 12), 2);
        auto* name = textLabel(selected_->name, appTextTheme().titleMedium.withWeight(700), TextTone::onSurface, Qt::AlignLeading, false);
        name->setObjectName(QStringLiteral("pickerTitle"));
        name->setTextFormat(Qt::PlainText);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        hc->addWidget(name);
        hc->addWidget(textLabel(QStringLiteral("اختر موضوعًا لتبدأ التعلّم"), appTextTheme().bodySmall, TextTone::onSurfaceVariant,
                                Qt::AlignLeading, false));
        tc->addWidget(header);
        // The same choice as in buildSteps; topicsList also covers a failed load, so the title
        // stays above the error.
        tc->addWidget(topicsLoading_ ? skeletonList() : topicsList(), 1);
    }
    row->addWidget(topics, 1);
    return view;
}

// --- TopicIndexLearningPickerSheet ---------------------------------------------------------------

TopicIndexLearningPickerSheet::TopicIndexLearningPickerSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("topicIndexLearningPickerSheet"));
    setLayoutDirection(Qt::RightToLeft);
    // The corners outside the rounded shape drawn in paintEvent stay see-through, so what lies
    // behind the sheet shows there.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* col = cardColumn(this, QMargins(0, kSheetTopGap, 0, 0), 10);
    // This widget only reserves the space; the sheet finds it by name in paintEvent and draws the
    // handle there.
    auto* grabber = new QWidget;
    grabber->setObjectName(QStringLiteral("pickerGrabber"));
    grabber->setFixedSize(kGrabberWidth, kGrabberHeight);
    col->addWidget(grabber, 0, Qt::AlignHCenter);
    QPointer<TopicIndexLearningPickerSheet> self(this);
    // Uses the step layout at any width. A pick closes the sheet with the result in a QVariant,
    // and closing from the index list passes an empty QVariant, meaning no choice. The guarded
    // pointer covers a callback that comes after the sheet is gone.
    browser_ = new TopicIndexBrowser(
        [self](TopicLearningPickResult pick) {
            if (self) closeAppSheet(self, QVariant::fromValue(pick));
        },
        TopicIndexBrowserLayout::steps,
        [self] {
            if (self) closeAppSheet(self, QVariant());
        });
    col->addWidget(browser_, 1);
    onThemeChanged(this);
}

// The height is a share of the window's height and does not depend on the content, so the sheet
// keeps its size while lists load and change.
QSize TopicIndexLearningPickerSheet::sizeHint() const {
    const QWidget* top = window();
    const int h = top ? top->height() : 800;
    return {480, int(h * kMaxHeightFactor)};
}

// Fills a shape that is rounded at the top and square at the bottom, then draws the handle over
// it.
void TopicIndexLearningPickerSheet::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath shape;
    shape.moveTo(r.bottomLeft());
    shape.lineTo(r.left(), r.top() + kSheetRadius);
    // The corner is the control point, so the curve leaves the side 24 below it and meets the top
    // edge 24 along.
    shape.quadTo(r.topLeft(), QPointF(r.left() + kSheetRadius, r.top()));
    shape.lineTo(r.right() - kSheetRadius, r.top());
    shape.quadTo(r.topRight(), QPointF(r.right(), r.top() + kSheetRadius));
    shape.lineTo(r.bottomRight());
    shape.closeSubpath();
    p.fillPath(shape, t.colorScheme.surface);
    if (auto* grabber = findChild<QWidget*>(QStringLiteral("pickerGrabber"))) {
        // Mapped into the sheet's coordinates, in which the painter works. A radius of half the
        // height, 2 for a height of 4, rounds the ends fully.
        const QRectF g(grabber->mapTo(this, QPoint(0, 0)), grabber->size());
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(t.colorScheme.onSurfaceVariant, 0.45));
        p.drawRoundedRect(g, g.height() / 2, g.height() / 2);
    }
}

// Opens the sheet and waits for it to close. The result is empty when the sheet closes without a
// pick.
QCoro::Task<std::optional<TopicLearningPickResult>> showTopicIndexLearningPicker() {
    AppSheetOptions options = AppSheetOptions::selfDrawn(AppSheetPresentation::bottom);
    // The same radius that paintEvent uses for the top corners, so the two must be changed
    // together.
    options.shapeRadius = kSheetRadius;
    auto asking = askInSheet<TopicLearningPickResult>([] { return new TopicIndexLearningPickerSheet; }, options);
    co_return co_await std::move(asking);
}

}  // namespace app
