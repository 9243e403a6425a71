/*
 * Paints the leaf card by hand and drives its three child buttons, with nothing left to a Qt
 * layout. Content comes in through setContent, which stores the root, its tree data and a shared
 * meaning lookup, sets which buttons show, and starts or stops the entrance. The entrance value
 * feeds applyGeometry, which slides the widget from its resting box, while a second value
 * cross-fades the meaning once the lookup finishes. placeChildren, paintEvent and heightForWidth
 * add up the same row constants, so a changed row height must reach all three or buttons and
 * painting drift apart.
 */
#include "app/presentation/roots/widgets/tree/leaf_card.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace app {

namespace {

// The card.
constexpr double kRadius = 22;
constexpr double kSurfaceDark = 0.90, kSurfaceLight = 0.96;
constexpr double kBorderDark = 0.35, kBorderLight = 0.30;
// The drop is also the strip that paintEvent keeps free under the body for the shadow.
constexpr double kShadowOpacity = 0.12, kShadowDrop = 4;
// The collar.
constexpr double kCollarRing = 3, kCollarLetter = 20;
// The content, top to bottom.
constexpr int kTop = 30, kTitleHeight = 38, kTitleGap = 6, kMeaningHeight = 37, kRuleGap = 10, kActionsGap = 6,
              kActionsHeight = 42, kBottom = 12;
// The side margin of the meaning text as well as of the rule.
constexpr int kRuleInset = 24;
constexpr double kRootText = 26, kChipText = 12, kMeaningText = 14;
constexpr double kChipPadX = 10, kChipHeight = 22, kChipGap = 10;
constexpr double kChipDark = 0.22, kChipLight = 0.13;
constexpr double kRuleOpacity = 0.18;
constexpr int kDividerHeight = 20;
// The close button at the start-top corner.
constexpr int kCloseBox = 28, kCloseIcon = 16, kCloseInset = 10;
// A card action.
constexpr double kActionRadius = 10, kActionPadX = 18, kActionPadY = 11, kArrow = 15, kArrowGap = 5, kActionText = 14;

// setPixelSize takes whole pixels, so a fractional size is rounded to the nearest one.
QFont fontOf(const QWidget* w, double px, int weight) {
    QFont f = AppTheme::of(w).font();
    f.setPixelSize(int(std::round(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Replaces the colour's own alpha instead of multiplying it, so a translucent input comes out at
// exactly the given opacity.
QColor alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// At most two lines, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, double width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before the line's length is read, since it decides where the
        // words break and where the next line starts.
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // The second line takes all the remaining text, not just what fits, so that elidedText
            // can tell that something was cut. simplified() turns line breaks in that rest into
            // spaces, which keeps it on one line.
            lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

}  // namespace

// The colour is a function asked at each paint, so the ink follows the theme and the shown root's
// level without a setter.
TreeCardAction::TreeCardAction(QString label, ColorOf colour, bool bold, bool arrow, QWidget* parent)
    : QAbstractButton(parent), colour_(std::move(colour)), bold_(bold), arrow_(arrow) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // Focus by Tab only: a click does not leave the button focused, so the focus tint in
    // paintEvent does not linger after the pointer has gone.
    setFocusPolicy(Qt::TabFocus);
    onThemeChanged(this);
}

// updateGeometry only informs a layout, and LeafCard has none: it must call placeChildren after a
// new label for the button to get its new width.
void TreeCardAction::setLabel(QString label) {
    setText(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

void TreeCardAction::setArrow(bool arrow) {
    arrow_ = arrow;
    updateGeometry();
    update();
}

// The font weight and the arrow's share must match paintEvent, or the label would be clipped or
// off centre. A label 80 wide with an arrow gives 2 * 18 + 80 + 15 + 5 = 136.
QSize TreeCardAction::sizeHint() const {
    const QFontMetricsF m(fontOf(this, kActionText, bold_ ? 800 : 700));
    const double w = kActionPadX * 2 + m.horizontalAdvance(text()) + (arrow_ ? kArrow + kArrowGap : 0);
    return QSize(int(std::ceil(w)), int(std::ceil(kActionPadY * 2 + m.height())));
}

void TreeCardAction::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = colour_();
    if (underMouse() || isDown() || hasFocus()) {
        p.setPen(Qt::NoPen);
        // A press tints twice as strongly as hover or focus.
        p.setBrush(alpha(c, isDown() ? 0.16 : 0.08));
        p.drawRoundedRect(QRectF(rect()), kActionRadius, kActionRadius);
    }
    const QFont f = fontOf(this, kActionText, bold_ ? 800 : 700);
    const QFontMetricsF m(f);
    const double tw = m.horizontalAdvance(text());
    const double total = tw + (arrow_ ? kArrow + kArrowGap : 0);
    // Right to left: the arrow leads at the right, pointing the way the text reads.
    double x = (width() + total) / 2;
    // x is the right edge of what is still to be drawn. In a button 136 wide with a label of 80
    // the group is 100 wide, so x starts at 118: the arrow covers 103 to 118, x drops to 98 and
    // the label covers 18 to 98.
    if (arrow_) {
        const QRectF a(x - kArrow, (height() - kArrow) / 2, kArrow, kArrow);
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("arrow-left")), c, a);
        x -= kArrow + kArrowGap;
    }
    p.setFont(f);
    p.setPen(c);
    drawPageText(p, QRectF(x - tw, 0, tw, height()), Qt::AlignCenter, text(), layoutDirection());
}

LeafCard::LeafCard(QWidget* parent) : QWidget(parent) {
    main_ = new TreeCardAction(QString(), [this] { return accent(); }, true, true, this);
    review_ = new TreeCardAction(QStringLiteral("راجعه"), [this] {
        const ThemeData& t = AppTheme::of(this);
        return t.colorScheme.onSurfaceVariant.isValid() ? t.colorScheme.onSurfaceVariant : t.colorScheme.onSurface;
    }, false, false, this);
    close_ = new IconButton(QStringLiteral("x"), kCloseIcon, kCloseBox, {}, this);
    close_->setToolTip(QStringLiteral("إغلاق"));
    close_->setAccessibleName(QStringLiteral("إغلاق"));
    connect(main_, &QAbstractButton::clicked, this, [this] {
        // The callbacks are public members that may be unset, so each is tested when the click
        // comes.
        if (root_ && onOpen) onOpen(*root_);
    });
    connect(review_, &QAbstractButton::clicked, this, [this] {
        if (root_ && onReview) onReview(*root_);
    });
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (onClose) onClose();
    });
    onThemeChanged(this);
    // Starts empty and hidden. This comes last because setContent uses all three buttons.
    setContent(std::nullopt, std::nullopt, nullptr, true);
}

// The level colour of a learned root, or a theme colour for a bud. It inks the main action, the
// border, the chip, the rule and the collar, so they change together.
QColor LeafCard::accent() const {
    const ThemeData& t = AppTheme::of(this);
    if (treeRoot_) return treeLevelColor(treeLeafLevel(treeRoot_->level), t.isDark());
    return t.colorScheme.tertiary.isValid() ? t.colorScheme.tertiary : t.colorScheme.secondary;
}

void LeafCard::setContent(std::optional<QString> root, std::optional<TreeRoot> treeRoot, std::shared_ptr<TreeMeaning> meaning,
                          bool collarVisible) {
    // Both flags compare with the old root and must be read before root_ is overwritten. Going
    // from one root straight to another is not an opening, so the card then changes in place
    // without sliding.
    const bool opening = !root_ && root;
    const bool changed = root_ != root;
    root_ = std::move(root);
    treeRoot_ = std::move(treeRoot);
    collarVisible_ = collarVisible;
    // Compared by pointer: the same lookup passed again keeps its watch and any fade under way. A
    // new one shows at full opacity at once.
    if (meaning != meaning_) {
        previousMeaning_ = changed ? QString() : meaningText();
        meaning_ = std::move(meaning);
        meaningFade_ = 1;
        watchMeaning();
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, !root_);
    main_->setLabel(isBud() ? QStringLiteral("ابدأ تعلّمه") : QStringLiteral("افتح التفاصيل"));
    main_->setVisible(bool(root_));
    review_->setVisible(root_ && treeRoot_);
    close_->setVisible(bool(root_));
    setVisible(bool(root_));
    if (opening) {
        if (AppTheme::instance().reduceMotion.peek()) {
            entrance_ = 1;
        } else {
            entrance_ = 0;
            // The effect starts at opacity 0 before the tween runs, so the card does not flash
            // fully opaque first. The widget owns the effect, and setting another or null deletes
            // it.
            auto* effect = new QGraphicsOpacityEffect(this);
            effect->setOpacity(0);
            setGraphicsEffect(effect);
            entranceRunner_.run(
                platform::Tween{0, 1, kSlideMs, platform::Curves::linear},
                [this](double v) {
                    entrance_ = v;
                    // The fade ends before the slide: halfway, at 150 ms, opacity is 0.5 * 300 /
                    // 220 = 0.68, and from 220 ms it is held at 1 while the card still moves.
                    if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect()))
                        e->setOpacity(std::min(1.0, v * double(kSlideMs) / double(kFadeMs)));
                    applyGeometry();
                },
                [this] { setGraphicsEffect(nullptr); });
        }
    } else if (!root_) {
        // Emptied in mid-entrance, the card drops the animation and rests at 1, ready for the next
        // opening to start again from 0.
        entranceRunner_.stop();
        setGraphicsEffect(nullptr);
        entrance_ = 1;
    }
    // Needed even when the size stays the same: a new label or a shown or hidden review action
    // shifts the buttons without a resize event.
    placeChildren();
    applyGeometry();
    update();
}

// Deleting the old watch object cuts its connection, so a lookup that finishes after the card has
// moved on cannot start a fade here. A finished lookup needs no watch, as meaningText reads its
// value directly.
void LeafCard::watchMeaning() {
    delete meaningWatch_;
    if (!meaning_ || meaning_->isDone()) return;
    auto* watch = new QObject(this);
    meaningWatch_ = watch;
    connect(meaning_.get(), &TreeMeaning::finished, watch, [this] {
        if (AppTheme::instance().reduceMotion.peek()) {
            meaningFade_ = 1;
            update();
            return;
        }
        // The lookup is marked done before it signals, so meaningText already returns the new
        // text. The placeholder it replaces is kept here to fade out against it.
        previousMeaning_ = QStringLiteral("…");
        meaningFade_ = 0;
        meaningRunner_.run(platform::Tween{0, 1, kMeaningFadeMs, platform::Curves::easeInOut}, [this](double v) {
            meaningFade_ = v;
            update();
        });
    });
}

QString LeafCard::chipText() const {
    if (!root_) return {};
    if (!treeRoot_) return QStringLiteral("مقترح لك");
    return treeLevelLabel(treeLeafLevel(treeRoot_->level));
}

// The ellipsis stands for a missing or unfinished lookup. A lookup that finished without a value
// gives a hint instead, worded by whether the root is a bud.
QString LeafCard::meaningText() const {
    if (!root_) return {};
    if (!meaning_ || !meaning_->isDone()) return QStringLiteral("…");
    if (meaning_->value()) return *meaning_->value();
    return isBud() ? QStringLiteral("لم تتعلم هذا الجذر بعد") : QStringLiteral("افتح التفاصيل لقراءة شرح الجذر");
}

QString LeafCard::mainActionText() const { return root_ ? main_->text() : QString(); }
bool LeafCard::hasReviewAction() const { return root_ && treeRoot_; }
QAbstractButton* LeafCard::mainAction() const { return main_; }
QAbstractButton* LeafCard::reviewAction() const { return review_; }
QAbstractButton* LeafCard::closeButton() const { return close_; }

// The width plays no part, since the text rows have fixed heights: 23 + 30 + 38 + 6 + 37 + 10 + 1
// + 6 + 42 + 12 = 205. The first 23 is half the collar, which applyGeometry adds to the box, so a
// box 182 high gives a widget of this height.
int LeafCard::heightForWidth(int) const {
    return int(kCollar / 2) + kTop + kTitleHeight + kTitleGap + kMeaningHeight + kRuleGap + 1 + kActionsGap + kActionsHeight +
           kBottom;
}

void LeafCard::setBox(const QRect& box) {
    box_ = box;
    applyGeometry();
}

void LeafCard::applyGeometry() {
    // No box has been set yet, as when the constructor calls setContent.
    if (box_.isEmpty()) return;
    const int half = int(kCollar / 2);
    const double slide = platform::Curves::easeOutCubic.transform(entrance_);
    // The offset is a share of the box height: at entrance 0 a box 182 high starts 55 pixels low.
    // Only the position changes during the slide, so the children need no new placing.
    const int drop = int(std::round((1 - slide) * kSlideFrom * box_.height()));
    setGeometry(QRect(box_.left(), box_.top() - half + drop, box_.width(), box_.height() + half));
}

void LeafCard::resizeEvent(QResizeEvent*) { placeChildren(); }

void LeafCard::placeChildren() {
    const int half = int(kCollar / 2);
    close_->move(width() - kCloseInset - kCloseBox, half + kCloseInset);
    const int actionsTop = half + kTop + kTitleHeight + kTitleGap + kMeaningHeight + kRuleGap + 1 + kActionsGap;
    const QSize m = main_->sizeHint();
    // isVisibleTo ignores whether the card itself is shown, so the review action gets its room
    // even while the card is hidden.
    const QSize r = review_->isVisibleTo(this) ? review_->sizeHint() : QSize(0, 0);
    // One pixel for the divider with 6 on either side, or nothing when the main action stands
    // alone.
    const int gap = r.width() > 0 ? 1 + 2 * 6 : 0;
    const int total = m.width() + gap + r.width();
    // In a card 340 wide with actions of 136 and 80, total is 229 and x starts at 284: the main
    // action covers 148 to 284, and the review action 55 to 135.
    int x = (width() + total) / 2;  // right to left: the main action first, at the right
    main_->setGeometry(x - m.width(), actionsTop + (kActionsHeight - m.height()) / 2, m.width(), m.height());
    x -= m.width() + gap;
    if (r.width() > 0) review_->setGeometry(x - r.width(), actionsTop + (kActionsHeight - r.height()) / 2, r.width(), r.height());
}

void LeafCard::paintEvent(QPaintEvent*) {
    if (!root_) return;
    const ThemeData& theme = AppTheme::of(this);
    const bool dark = theme.isDark();
    const QColor accentColour = accent();
    const int half = int(kCollar / 2);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixels put the one-pixel border on whole pixels. The body starts half a collar
    // down, leaving the strip above it clear for the collar.
    const QRectF body(0.5, half + 0.5, width() - 1, height() - half - kShadowDrop - 1);

    // A soft shadow below.
    p.setPen(Qt::NoPen);
    // From the widest and faintest to the tightest and darkest: opacities 0.02, 0.03 and 0.06, so
    // the shadow deepens towards the card. It must be painted before the body, which covers its
    // middle.
    for (int i = 3; i >= 1; --i) {
        p.setBrush(alpha(Qt::black, kShadowOpacity / (i * 2)));
        p.drawRoundedRect(body.translated(0, i * kShadowDrop / 3).adjusted(-i, -i / 2.0, i, i / 2.0), kRadius + i, kRadius + i);
    }
    p.setBrush(alpha(theme.colorScheme.surface, dark ? kSurfaceDark : kSurfaceLight));
    p.setPen(QPen(alpha(accentColour, dark ? kBorderDark : kBorderLight), 1));
    p.drawRoundedRect(body, kRadius, kRadius);

    // The root and its chip, centred; right to left the root leads.
    const QFont rootFont = fontOf(this, kRootText, 800);
    const QFont chipFont = fontOf(this, kChipText, 700);
    const QFontMetricsF rm(rootFont), cm(chipFont);
    const QString chip = chipText();
    const double rw = rm.horizontalAdvance(*root_), chipW = cm.horizontalAdvance(chip) + kChipPadX * 2;
    const double titleTop = half + kTop;
    // The right edge of the centred pair of root and chip; it moves left as each is drawn.
    double x = (width() + rw + kChipGap + chipW) / 2;
    p.setFont(rootFont);
    p.setPen(theme.colorScheme.onSurface);
    drawPageText(p, QRectF(x - rw, titleTop, rw, kTitleHeight), Qt::AlignCenter, *root_, layoutDirection());
    x -= rw + kChipGap;
    const QRectF pill(x - chipW, titleTop + (kTitleHeight - kChipHeight) / 2, chipW, kChipHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(accentColour, dark ? kChipDark : kChipLight));
    p.drawRoundedRect(pill, kChipHeight / 2, kChipHeight / 2);
    p.setFont(chipFont);
    p.setPen(accentColour);
    drawPageText(p, pill, Qt::AlignCenter, chip, layoutDirection());

    // The meaning, two lines at most, cross-fading when its text arrives.
    const QFont meaningFont = fontOf(this, kMeaningText, 500);
    const QRectF meaningBox(kRuleInset, titleTop + kTitleHeight + kTitleGap, width() - 2 * kRuleInset, kMeaningHeight);
    const QColor muted = theme.colorScheme.onSurfaceVariant;
    auto drawMeaning = [&](const QString& text, double opacity) {
        if (text.isEmpty() || opacity <= 0) return;
        const QStringList lines = twoLines(text, meaningFont, meaningBox.width());
        const double lh = QFontMetricsF(meaningFont).height();
        double y = meaningBox.top() + (meaningBox.height() - lh * lines.size()) / 2;
        p.setFont(meaningFont);
        p.setPen(alpha(muted, opacity));
        for (const QString& line : lines) {
            drawPageText(p, QRectF(meaningBox.left(), y, meaningBox.width(), lh), Qt::AlignCenter, line, layoutDirection());
            y += lh;
        }
    };
    // The two opacities add up to 1. At rest the fade is 1, so the old text gets 0 and is skipped.
    drawMeaning(previousMeaning_, 1 - meaningFade_);
    drawMeaning(meaningText(), meaningFade_);

    // The rule, and the thin divider between the two actions.
    const double ruleY = meaningBox.bottom() + kRuleGap;
    p.setPen(QPen(alpha(accentColour, kRuleOpacity), 1));
    p.drawLine(QPointF(kRuleInset, ruleY), QPointF(width() - kRuleInset, ruleY));
    if (review_->isVisible()) {
        // QRect::right() is the last pixel inside, hence the added half. With the main action's
        // left at 148 and the review's right at 134, dx is 141.5, the middle of the gap.
        const double dx = (main_->geometry().left() + review_->geometry().right()) / 2.0 + 0.5;
        const double cy = main_->geometry().center().y();
        p.setPen(QPen(alpha(muted, 0.35), 1));
        p.drawLine(QPointF(dx, cy - kDividerHeight / 2.0), QPointF(dx, cy + kDividerHeight / 2.0));
    }

    // The collar over the top edge.
    if (collarVisible_) {
        const QPointF c(width() / 2.0, half);
        p.setPen(Qt::NoPen);
        p.setBrush(accentColour);
        p.drawEllipse(c, kCollar / 2, kCollar / 2);
        p.setPen(QPen(theme.colorScheme.surface, kCollarRing));
        p.setBrush(Qt::NoBrush);
        // The stroke is centred on its path, so the radius is cut by half the ring: it covers 20
        // to 23 and ends flush with the disc.
        p.drawEllipse(c, kCollar / 2 - kCollarRing / 2, kCollar / 2 - kCollarRing / 2);
        p.setPen(Qt::white);
        p.setFont(fontOf(this, kCollarLetter, 800));
        // The first grapheme, not the first code unit, so a letter keeps its combining marks. An
        // empty root has no boundary (-1), and left(1) then gives an empty string.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, *root_);
        const qsizetype next = finder.toNextBoundary();
        drawPageText(p, QRectF(c.x() - kCollar / 2, c.y() - kCollar / 2, kCollar, kCollar), Qt::AlignCenter,
                     root_->left(next > 0 ? next : 1), layoutDirection());
    }
}

}  // namespace app
