/*
 * Paints an invitation card for a competition and runs it in a looping pager beside the practice
 * card. Even pages carry the competition, or its load error when there is none, and odd pages
 * carry practice; when hasSlides() is false a single practice card stands there without pager or
 * dots. The setters store new state and call rebuild(), which replaces the child widgets and lays
 * them out through resizeEvent. Pointer events on a slide pass through eventFilter to slideMouse,
 * which lets the pager follow a drag while a plain tap still reaches the slide.
 */
#include "app/presentation/tools/widgets/featured_learning_carousel.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/shared/competition/competition.style.h"
#include "app/presentation/shared/practice/practice_cards.h"
#include "platform/views/page_view.h"
#include "platform/views/svg_icon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {

// The competition card
constexpr double kCardRadius = 16;
constexpr double kBandHeight = 8;
const QColor kAmber(0xFF, 0xB3, 0x00);
const QColor kBlue(0x43, 0x63, 0xD8);
constexpr double kSeal = 64;
constexpr double kTrophyWatermark = 120;
constexpr double kRuleLength = 44;
constexpr double kInviteSize = 11;
const QString kTag = QStringLiteral("مسابقة");
const QString kInvite = QStringLiteral("تعلم المجموعة التي ترغب في المشاركة بها");

// The certificate's paper, so that the invitation looks like the certificate it leads to.
struct Paper {
    QColor groundFrom, groundTo, border, frame, ink, faintInk, foil, watermark;
};
// Gathers the certificate colours for this widget; paintEvent asks for them on each paint, so none
// are kept between paints.
Paper paperOf(const QWidget* w) {
    const CertPaper c = CertPaper::of(w);
    return {c.groundFrom(), c.groundTo(), c.border(), c.frame(), c.ink(), c.inkFaint(), c.foil(), c.watermark()};
}

QFont uiFont(double size, int weight) {
    QFont f = appTextTheme().bodyMedium.withSize(size).withWeight(weight).font();
    // The cast drops any fraction, so a size of 10.5 would be set as 10 pixels.
    f.setPixelSize(int(size));
    return f;
}

}  // namespace

LearningCompetitionCard::LearningCompetitionCard(CompetitionModel competition, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), competition_(std::move(competition)), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("learningCompetitionCard"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The texts are painted rather than held in labels, so the accessible name is what gives a
    // screen reader the tag and the competition's name.
    setAccessibleName(kTag + QLatin1Char(' ') + competition_.name);
    // Colours are read while painting, so a repaint is all that a theme change needs.
    onThemeChanged(this, [this] { update(); });
}

void LearningCompetitionCard::click() {
    if (onTap_) onTap_();
}

void LearningCompetitionCard::mouseReleaseEvent(QMouseEvent* e) {
    // A release outside the card is no tap. The carousel relies on this when it ends a drag by
    // sending a release at (-1, -1).
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) click();
}

void LearningCompetitionCard::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) return click();
    // Other keys go to the base class, which ignores them so that they can travel on to the parent
    // widgets.
    QWidget::keyPressEvent(e);
}

void LearningCompetitionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Paper paper = paperOf(this);
    const bool rtl = isRightToLeft();
    // The margins keep the drawing inside the widget: one pixel all round takes the outer half of
    // the 2-wide focus border, and the two extra at the bottom take the shadow, which is the same
    // shape moved down by 2.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -3);
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    p.fillPath(shape.translated(0, 2), withAlpha(Qt::black, 0.06));
    QLinearGradient ground(card.topRight(), card.bottomLeft());
    ground.setColorAt(0, paper.groundFrom);
    ground.setColorAt(1, paper.groundTo);
    p.fillPath(shape, ground);
    // The clip holds the next two drawings to the rounded shape. The 120-pixel trophy hangs 30
    // pixels past the end side and 36 below the bottom edge, and would otherwise spill over the
    // card.
    p.save();
    p.setClipPath(shape);
    // The trophy, set into the bottom corner on the end side.
    const QRectF mark(rtl ? card.left() - kTrophyWatermark * 0.25 : card.right() - kTrophyWatermark * 0.75,
                      card.bottom() - kTrophyWatermark * 0.7, kTrophyWatermark, kTrophyWatermark);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("trophy")), paper.watermark, mark);
    // The certificate's three-colour band across the top.
    CertArt::paintTriBar(p, QRectF(card.left(), card.top(), card.width(), kBandHeight), kCardRadius, layoutDirection());
    // The clip must be gone before the border is drawn, or the outer half of its stroke would be
    // cut away.
    p.restore();
    // The inner frame with its diamonds.
    const QRectF frame = card.adjusted(10, kBandHeight + 8, -10, -10);
    p.setPen(QPen(paper.frame, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 8, 8);
    // Corners are named by reading direction, so the two amber diamonds stay on the start-top to
    // end-bottom diagonal and the blue ones on the other when the layout is mirrored.
    const QPointF topStart = rtl ? frame.topRight() : frame.topLeft();
    const QPointF topEnd = rtl ? frame.topLeft() : frame.topRight();
    const QPointF bottomStart = rtl ? frame.bottomRight() : frame.bottomLeft();
    const QPointF bottomEnd = rtl ? frame.bottomLeft() : frame.bottomRight();
    CertArt::paintDiamond(p, topStart, kAmber);
    CertArt::paintDiamond(p, bottomEnd, kAmber);
    CertArt::paintDiamond(p, topEnd, kBlue);
    CertArt::paintDiamond(p, bottomStart, kBlue);
    // The row: the seal, the texts, the chevron.
    const QRectF inner = frame.adjusted(14, 10, -14, -10);
    const QRectF seal(rtl ? inner.right() - kSeal : inner.left(), inner.center().y() - kSeal / 2, kSeal, kSeal);
    CertArt::paintSeal(p, seal);
    const QRectF trophy(seal.center() - QPointF(14, 14), QSizeF(28, 28));
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("trophy")), Qt::white, trophy);
    const double chevronW = 16;
    const QRectF chevron(rtl ? inner.left() : inner.right() - chevronW, inner.center().y() - 8, chevronW, 16);
    platform::SvgIcon::paint(p, appIconPath(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right")), withAlpha(paper.foil, 0.9),
                             chevron);
    const double textStart = rtl ? seal.left() - 12 : seal.right() + 12;
    const double textEnd = rtl ? chevron.right() + 8 : chevron.left() - 8;
    // Right to left, the text starts at the larger x, hence the min and abs. With inner running
    // from 0 to 300, the seal begins at 236 and the chevron ends at 16, so the text goes from 224
    // back to 24: a box at 24, 200 wide.
    const QRectF texts(std::min(textStart, textEnd), inner.top(), std::abs(textStart - textEnd), inner.height());
    // Absolute: with a right-to-left text direction a plain AlignRight would be mirrored to the left.
    const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    QTextOption o(start | Qt::AlignVCenter);
    o.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Each text has a single line of fixed height; what doesn't fit is elided before drawing, not
    // wrapped.
    o.setWrapMode(QTextOption::NoWrap);
    // The tag.
    const QFont tagFont = [] {
        QFont f = uiFont(11, 800);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        return f;
    }();
    // The letter spacing is part of the font measured here, so the pill grows with it; the 16
    // leaves 8 pixels on each side of the word.
    const double tagW = QFontMetricsF(tagFont).horizontalAdvance(kTag) + 16;
    // Tag 22, name 24, rule 2 and invitation 16, with three gaps of 6, make 82, so the block
    // begins 41 above the centre. The steps added to y below must match these terms, or the block
    // is no longer centred.
    const double blockH = 22 + 6 + 24 + 6 + 2 + 6 + 16;
    double y = texts.center().y() - blockH / 2;
    const QRectF tag(rtl ? texts.right() - tagW : texts.left(), y, tagW, 22);
    p.setPen(QPen(paper.foil, 0.8));
    p.setBrush(withAlpha(kAmber, 0.16));
    p.drawRoundedRect(tag, 11, 11);
    p.setFont(tagFont);
    p.setPen(paper.foil);
    drawPageText(p, tag, Qt::AlignCenter, kTag, layoutDirection());
    y += 22 + 6;
    const QFont nameFont = uiFont(appTextTheme().titleMedium.size, 800);
    p.setFont(nameFont);
    p.setPen(paper.ink);
    drawPageText(p, QRectF(texts.left(), y, texts.width(), 24), QFontMetricsF(nameFont).elidedText(competition_.name, Qt::ElideRight, texts.width()), o, layoutDirection());
    y += 24 + 6;
    // The rule is placed by its left end, so right to left it begins 44 pixels before the text's
    // right edge.
    const QRectF rule(rtl ? texts.right() - kRuleLength : texts.left(), y, kRuleLength, 2);
    CertArt::paintRule(p, rule.topLeft(), kRuleLength);
    y += 2 + 6;
    const QFont inviteFont = uiFont(kInviteSize, 500);
    p.setFont(inviteFont);
    p.setPen(paper.faintInk);
    drawPageText(p, QRectF(texts.left(), y, texts.width(), 16), QFontMetricsF(inviteFont).elidedText(kInvite, Qt::ElideRight, texts.width()), o, layoutDirection());
    // The border last, over the band.
    p.setPen(QPen(hasFocus() ? kAmber : paper.border, hasFocus() ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

FeaturedLearningCarousel::FeaturedLearningCarousel(std::function<void()> onCompetition, std::function<void()> onPractice, QWidget* parent)
    : QWidget(parent), onCompetition_(std::move(onCompetition)), onPractice_(std::move(onPractice)) {
    setObjectName(QStringLiteral("featuredLearningCarousel"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::NoFocus);
    rebuild();
}

void FeaturedLearningCarousel::setCompetition(std::optional<CompetitionModel> competition) {
    // An equal competition must not rebuild: that would throw away the pager and put the reader
    // back on the starting page.
    if (competition == competition_) return;
    competition_ = std::move(competition);
    rebuild();
    updateGeometry();
}

void FeaturedLearningCarousel::setCompetitionFailure(std::optional<Failure> failure, std::function<void()> retry) {
    // The callback is stored before the comparison, so the same failure reported again still
    // brings its newest retry. The error slide reads it when pressed and needs no rebuild for
    // that.
    retry_ = std::move(retry);
    if (failure == failure_) return;
    // The failure is kept even while a competition hides it; if the competition is later cleared,
    // the rebuild then shows the error.
    failure_ = std::move(failure);
    if (competition_) return;  // the competition's own slide stays
    rebuild();
    updateGeometry();
}

QWidget* FeaturedLearningCarousel::slide(int index, QWidget* parent) {
    // The competition wins over a failure, and an even page with neither falls through to the
    // practice card. The slides' callbacks read the carousel's members when tapped, so they use
    // what is set at that moment.
    if (index % 2 == 0 && competition_)
        return new LearningCompetitionCard(*competition_, [this] {
            if (onCompetition_) onCompetition_();
        }, parent);
    if (index % 2 == 0 && failure_) {
        LoadErrorState* error = LoadErrorState::compact(*failure_, [this] {
            if (retry_) retry_();
        }, QStringLiteral("carousel.competitionFailed"), QStringLiteral("تعذّر تحميل المسابقة"));
        error->setParent(parent);
        return error;
    }
    return new PracticeEntryCard([this] {
        if (onPractice_) onPractice_();
    }, parent);
}

void FeaturedLearningCarousel::rebuild() {
    // The old children go at once, and their pointers then read as null. The layout and key
    // handling test those pointers to tell which of the two forms is on show.
    delete pager_.data();
    delete dots_.data();
    delete practice_.data();
    if (!hasSlides()) {
        practice_ = new PracticeEntryCard([this] {
            if (onPractice_) onPractice_();
        }, this);
        // A child added to a parent that is already visible stays hidden until it is shown.
        practice_->show();
    } else {
        pager_ = new platform::PageView(this);
        pager_->setLayoutDirection(Qt::RightToLeft);
        pager_->setAnimationMs(kDotTapMs);
        // The pager starts halfway through its pages, which leaves room to swipe either way. The
        // parity of that starting page decides which slide is seen first.
        pager_->setItemBuilder(kLoopPages, [this](int i) {
            // Each page is the slide under the cap, centred in the full-width page.
            auto* page = new QWidget;
            auto* s = slide(i, page);
            s->setObjectName(i % 2 == 0 ? QStringLiteral("carousel.competition") : QStringLiteral("carousel.practice"));
            // Both filters are needed: the one on the slide catches pointer events, the one on the
            // page catches the resizes that place the slide.
            s->installEventFilter(this);
            page->installEventFilter(this);
            // This property links a page to its slide. eventFilter uses it to find the slide to
            // place, and to recognise a slide as the widget its parent's property names.
            page->setProperty("slideWidget", QVariant::fromValue<QObject*>(s));
            return page;
        }, kLoopPages / 2);
        pager_->show();
        dots_ = new platform::PageIndicator(this);
        dots_->setLayoutDirection(Qt::RightToLeft);
        dots_->setCount(2);
        dots_->setAnimation(kDotsMs);
        const ThemeData& t = AppTheme::of(this);
        dots_->setColors(t.colorScheme.primary, withAlpha(QColor(0x64, 0x74, 0x8B), 0.35));
        dots_->installEventFilter(this);
        dots_->setCursor(Qt::PointingHandCursor);
        dots_->show();
        connect(pager_, &platform::PageView::pageChanged, this, [this](int page) {
            if (dots_) dots_->setCurrent(std::clamp(page % 2, 0, 1));
        });
    }
    // The new children have no geometry yet. The handler doesn't read its event, so a null one
    // will do.
    resizeEvent(nullptr);
}

int FeaturedLearningCarousel::currentSlide() const { return pager_ ? pager_->currentPage() % 2 : 0; }

// The other slide is always one page on: from page 7, which is slide 1, asking for slide 0 moves
// to page 8, and 8 % 2 is 0. Without a pager nothing moves.
void FeaturedLearningCarousel::showSlide(int slide) {
    if (!pager_ || slide == currentSlide()) return;
    // The nearer page of that slide: the next one forward.
    pager_->animateToPage(pager_->currentPage() + 1);
}

// The height doesn't depend on the width but does on hasSlides(), as the dots need their own
// strip; this is why the setters call updateGeometry() after a rebuild.
int FeaturedLearningCarousel::heightForWidth(int) const {
    return hasSlides() ? kHeight + kDotsGap + kDotsHeight + kBottomGap : kHeight + kBottomGap;
}

QSize FeaturedLearningCarousel::sizeHint() const { return {kMaxWidth, heightForWidth(kMaxWidth)}; }

QRect FeaturedLearningCarousel::slotRect() const {
    // The floor at 0 keeps the width from going negative when the widget is narrower than its two
    // side insets. eventFilter repeats this sum for a slide in its page, so the two must change
    // together.
    const int w = std::min(kMaxWidth, std::max(0, width() - 2 * kSideInset));
    return QRect((width() - w) / 2, 0, w, kHeight);
}

void FeaturedLearningCarousel::resizeEvent(QResizeEvent*) {
    if (practice_) practice_->setGeometry(slotRect());
    if (pager_) {
        pager_->setGeometry(0, 0, width(), kHeight);
        // Places the slides of the current page and its two neighbours by calling the filter with
        // a null event, which it takes as a request to lay out. Pages not built yet are skipped.
        for (int i = std::max(0, pager_->currentPage() - 1); i <= pager_->currentPage() + 1; ++i)
            if (QWidget* page = pager_->page(i)) eventFilter(page, nullptr);
    }
    if (dots_) dots_->setGeometry(0, kHeight + kDotsGap, width(), kDotsHeight);
}

// A slide takes its own press (for its pressed look) and would take the release as a tap: the
// pager sees the pointer through here instead, and a drag ends on the slide as no tap.
bool FeaturedLearningCarousel::slideMouse(QWidget* slide, QMouseEvent* e) {
    // Only the left button can drag. With the right button, or any other button held, the event
    // goes to the slide untouched.
    if (!pager_ || e->button() == Qt::RightButton || (e->buttons() & ~Qt::LeftButton)) return false;
    // The event's position is relative to the slide, so the pager gets a copy with the position in
    // its own coordinates.
    const QPointF at = pager_->mapFromGlobal(e->globalPosition());
    QMouseEvent copy(e->type(), at, e->globalPosition(), e->button(), e->buttons(), e->modifiers());
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        slideDragged_ = false;
        slidePress_ = e->globalPosition();
        QApplication::sendEvent(pager_, &copy);
        // Returning false lets the slide have the press as well, since it isn't known yet whether
        // this will be a tap or a drag.
        return false;
    case QEvent::MouseMove:
        if (!(e->buttons() & Qt::LeftButton)) return false;
        // Once set, the mark stays until the release, so dragging back to the start is still no
        // tap. With a drag distance of 10, a move of 6 across and 4 down is enough.
        if ((e->globalPosition() - slidePress_).manhattanLength() >= QApplication::startDragDistance()) slideDragged_ = true;
        QApplication::sendEvent(pager_, &copy);
        return true;
    case QEvent::MouseButtonRelease: {
        if (e->button() != Qt::LeftButton) return false;
        QApplication::sendEvent(pager_, &copy);
        // The pager has had its release in either case; without a drag the slide gets it too and
        // takes it as a tap.
        if (!slideDragged_) return false;
        slideDragged_ = false;
        // Let go outside the slide: it drops its pressed look and opens nothing.
        const QPointF outside(-1, -1);
        QMouseEvent away(QEvent::MouseButtonRelease, outside, slide->mapToGlobal(outside), e->button(), e->buttons(), e->modifiers());
        // The slide's own filter sees this sent release too. Without the flag it would come back
        // here and reach the pager as a second release.
        releasingAway_ = true;
        QApplication::sendEvent(slide, &away);
        releasingAway_ = false;
        return true;
    }
    default: return false;
    }
}

bool FeaturedLearningCarousel::eventFilter(QObject* watched, QEvent* event) {
    if (event && !releasingAway_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                                     event->type() == QEvent::MouseButtonRelease)) {
        auto* w = qobject_cast<QWidget*>(watched);
        // A slide carries no such property itself, but its parent page does and names it; a page
        // or the dots fail this test and go on to the cases below.
        if (w && w != dots_ && w->property("slideWidget").isNull() && w->parentWidget() &&
            w->parentWidget()->property("slideWidget").value<QObject*>() == w)
            return slideMouse(w, static_cast<QMouseEvent*>(event));
    }
    // The event first: the dots' own events while they are destroyed must not read them by type.
    if (event && event->type() == QEvent::MouseButtonRelease && watched == dots_) {
        auto* e = static_cast<QMouseEvent*>(event);
        // Two dots about the middle: in right-to-left order the first stands on the right.
        const bool rightHalf = e->position().x() >= dots_->width() / 2.0;
        // Left to right the halves swap: a tap at x 200 on a strip 300 wide is in the right half
        // and gives slide 1, while right to left it gives slide 0.
        const int slide = (rightHalf == (dots_->layoutDirection() == Qt::RightToLeft)) ? 0 : 1;
        showSlide(slide);
        return true;
    }
    auto* page = qobject_cast<QWidget*>(watched);
    if (page && (!event || event->type() == QEvent::Resize)) {
        if (auto* s = qobject_cast<QWidget*>(page->property("slideWidget").value<QObject*>())) {
            // Width is measured on the page, not the carousel, and the height is held to the
            // page's so that the slide never sticks out below it.
            const int w = std::min(kMaxWidth, std::max(0, page->width() - 2 * kSideInset));
            s->setGeometry((page->width() - w) / 2, 0, w, std::min(kHeight, page->height()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FeaturedLearningCarousel::keyPressEvent(QKeyEvent* e) {
    // Plain arrows turn the page by the step the layout direction gives, and are used up even when
    // that step is 0. Arrows with a modifier go on to the base class.
    if (pager_ && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) && e->modifiers() == Qt::NoModifier) {
        const int step = platform::pageStepForKey(e->key(), layoutDirection());
        if (step) pager_->animateToPage(pager_->currentPage() + step);
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace app
