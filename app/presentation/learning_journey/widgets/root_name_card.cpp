/*
 * Stacks one root's card from a painted frame, a face widget laid over it, and a badge raised on
 * top while a drag has a hint. The face is built once from the options; later the meaning preview
 * is replaced when the controller's meanings change, and the frame and badge follow the drag. The
 * preview receives a text, a pending state or a failure as plain options and measures by itself
 * how much text fits. Choosing another source runs a coroutine that hands the choice to the
 * controller, not to the card. One flag shared by the whole program keeps a second picker from
 * starting.
 */
#include "app/presentation/learning_journey/widgets/root_name_card.h"

#include "app/data/models/roots/root_search_card.model.h"
#include "app/data/services/source_favorites.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "app/presentation/learning_journey/widgets/journey_pill.h"
#include "app/presentation/shared/journey/journey_tutorial.h"
#include "app/presentation/learning_journey/widgets/meaning_markdown.h"
#include "app/presentation/roots/roots.open.h"
#include "app/presentation/shared/roots/definitions_picker.sheet.h"
#include "app/presentation/shared/roots/divine_attributes_notice.widget.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/shared/roots/root_name.widget.h"
#include "app/presentation/shared/roots/root_stats.widget.h"
#include "platform/accessibility/semantics.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/registry/rx.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The card
constexpr int kCardRadius = 26;
constexpr int kFacePadH = 18;
constexpr int kFacePadTop = 18;
constexpr int kFacePadBottom = 14;
constexpr int kFaceSpacing = 10;
// Compared with the longer axis of the drag, not with its distance: (11, 11) still gives no hint,
// although it is over 15 px long.
constexpr double kHintMin = 12;
constexpr double kTintAlpha = 0.10;
constexpr double kHintBorder = 1.5;
constexpr int kBadgeTop = 12;
constexpr double kNameLetterSpacing = 3;
constexpr int kRootNameCardChipGap = 6;
// The edge hint
constexpr int kEdgeOut = 14;
constexpr double kEdgeAlpha = 0.5;
constexpr int kEdgeIcon = 14;
// The reveal cover
constexpr int kCoverBand = 18;
// The preview
constexpr int kBarHeight = 34;
// How much of a meaning the preview lays out at first: a card shows a few hundred characters,
// and a long meaning laid out whole would cost many times that. More is taken when it fits.
constexpr qsizetype kPreviewBudget = 600;
// Widens the estimate taken from the average character width, so that narrow letters do not leave
// the area short of text.
constexpr double kPreviewSpare = 1.3;
// The skeleton
constexpr double kBoneWidths[] = {1.00, 0.94, 0.98, 0.90, 0.72};
constexpr int kBoneHeight = 12;
constexpr int kBoneGap = 12;
constexpr double kPulseLow = 0.45;
constexpr double kPulseHigh = 0.85;

// True from the moment a picker starts loading until its sheet has closed, not only while the
// sheet is visible.
bool pickerOpen = false;

// The key under which the card looks itself up in the controller's meanings; a result without a
// root gives an empty key.
QString rootNameCardTrimmedRoot(const RootSearchResult& r) { return r.root.value_or(QString()).trimmed(); }

// A reveal cover: the eye pill; filled, it takes all the space and a tap anywhere on it counts.
class RevealCover : public QWidget {
public:
    // The pill gets its own copy of the tap handler, and the cover keeps another for taps that
    // land beside the pill. Unfilled, the cover is as high as the pill and a band of 18 above and
    // below it, and those bands answer taps too.
    RevealCover(QString label, std::function<void()> onTap, bool fill, QWidget* parent = nullptr)
        : QWidget(parent), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("revealCover"));
        setCursor(Qt::PointingHandCursor);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, fill ? 0 : kCoverBand, 0, fill ? 0 : kCoverBand);
        auto* pill = new JourneyPill(std::move(label), QStringLiteral("eye"), true, onTap_);
        pill->setFont(appTextTheme().labelLarge.withWeight(800).font());
        // The size is fixed only after the font is set, because the size hint depends on the font.
        pill->setFixedSize(pill->sizeHint());
        col->addWidget(pill, 0, Qt::AlignCenter);
        setSizePolicy(QSizePolicy::Preferred, fill ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    }

protected:
    // Accepting the press makes this widget the one that receives the release; a plain QWidget
    // ignores the press and passes it to its parent, and the release below would not arrive here.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// Draws the grey bars that stand in for lines of text. They start at the reading side: in a
// right-to-left layout 200 wide, the bar with share 0.90 is 180 wide and starts at x = 20.
class SkeletonBars : public QWidget {
public:
    explicit SkeletonBars(QWidget* parent = nullptr) : QWidget(parent) {
        onThemeChanged(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Five bars and the four gaps between them, 5 * 12 + 4 * 12 = 108 high. The counts are written
    // out by hand and have to change together with kBoneWidths.
    QSize sizeHint() const override { return {200, 5 * kBoneHeight + 4 * kBoneGap}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = AppTheme::of(this).colorScheme.onSurface;
        c.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        double y = 0;
        for (double share : kBoneWidths) {
            const double w = width() * share;
            p.drawRoundedRect(QRectF(rtl ? width() - w : 0, y, w, kBoneHeight), kBoneHeight / 2.0, kBoneHeight / 2.0);
            y += kBoneHeight + kBoneGap;
        }
    }
};

// The bottom fade of an overflowing preview: it takes no touches.
class FadeBand : public QWidget {
public:
    explicit FadeBand(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor surface = AppTheme::of(this).colorScheme.surface;
        // Both ends of the gradient are the surface colour and differ only in alpha, so the last
        // lines seem to sink into the card.
        QColor clear = surface;
        clear.setAlphaF(0);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, clear);
        g.setColorAt(1, surface);
        p.fillRect(rect(), g);
    }
};

}  // namespace

// The longer axis decides and a tie counts as horizontal, so (12, 12) hints at the next move. A
// drag of (10, -15) is vertical and upwards and gives revision, (3, 20) gives skip, and (-40, 5)
// gives nothing. The session kind changes the label but not the move.
std::optional<DragHint> dragHintFor(QPointF o, bool revisionSession) {
    const MoveLabels& labels = MoveLabels::of(revisionSession);
    const double ax = std::abs(o.x()), ay = std::abs(o.y());
    const bool horizontal = ax >= ay;
    if ((horizontal ? ax : ay) < kHintMin) return std::nullopt;
    auto hint = [&](SwipeDeckAction m) { return DragHint{moveColor(m), moveIcon(m), labels.of(m), m}; };
    if (horizontal) return o.x() > 0 ? std::optional(hint(SwipeDeckAction::next)) : std::nullopt;
    return o.y() >= 0 ? hint(SwipeDeckAction::skip) : hint(SwipeDeckAction::revision);
}

MeaningSkeleton::MeaningSkeleton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("meaningSkeleton"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 4, 0, 0);
    col->addWidget(new SkeletonPulse(new SkeletonBars, kPulseLow, kPulseHigh, kPulseMs), 1);
}

// --- MeaningPreview ---------------------------------------------------------------------------

MeaningPreview::MeaningPreview(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
    setObjectName(QStringLiteral("meaningPreview"));
    platform::routeKeyPresses(this);
    const ThemeData& t = AppTheme::of(this);
    auto* col = cardColumn(this, {0, 0, 0, 0}, 8);
    // Without a source to pick, the pill opens the reading view like the rest of the preview, and
    // it carries no chevron.
    auto pillTap = o_.onPickSource ? o_.onPickSource : o_.onOpen;
    auto* pill = new JourneyPill(QStringLiteral("✦ ") + o_.sourceLabel, o_.onPickSource ? QStringLiteral("chevron-down") : QString(),
                             false, pillTap);
    pill->setObjectName(QStringLiteral("meaningSourcePill"));
    pill->setFont(t.textTheme.labelMedium.withWeight(700).font());
    // The pill never grows beyond its label but may shrink in a narrow card; its height is
    // protected from shrinking.
    pill->setMaximumWidth(pill->sizeHint().width());
    pill->setMinimumHeight(pill->sizeHint().height());
    pill_ = pill;
    col->addWidget(pill, 0, Qt::AlignLeading);
    if (o_.pending) {
        col->addWidget(new MeaningSkeleton, 1);
    } else if (o_.failure) {
        col->addWidget(LoadErrorState::compact(*o_.failure, o_.onRetry, QStringLiteral("meaningPreviewError")), 1);
    } else {
        area_ = new QWidget;
        area_->setObjectName(QStringLiteral("meaningArea"));
        area_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        area_->setMinimumHeight(40);
        // The view is a child of the area without a layout, because it has to be taller than the
        // area when the text overflows. checkOverflow() places it by hand, and the area clips what
        // hangs over.
        view_ = new MeaningMarkdownView(kMeaningLineHeight, false, area_);
        budget_ = kPreviewBudget;
        view_->setMeaning(meaningMarkdownPrefix(o_.text, budget_));
        fade_ = new FadeBand(area_);
        fade_->hide();
        // The real size is known only once the layout has run, so the fitting waits for the area's
        // events instead of being done here.
        area_->installEventFilter(this);
        col->addWidget(area_, 1);
        auto* bar = new QWidget;
        bar->setObjectName(QStringLiteral("meaningReadOn"));
        bar->setFixedHeight(kBarHeight);
        auto* row = cardRow(bar, {0, 0, 0, 0}, 4);
        row->addStretch(1);
        row->addWidget(new InkText(QStringLiteral("تابع القراءة"), t.textTheme.labelLarge.withWeight(700),
                                   [](const ThemeData& th) { return th.colorScheme.primary; }));
        row->addWidget(new AppIcon(QStringLiteral("chevron-down"), 16, [](const ThemeData& th) { return th.colorScheme.primary; }));
        row->addStretch(1);
        bar->hide();
        bar_ = bar;
        col->addWidget(bar);
    }
    setCursor(!o_.pending && !o_.failure && o_.onOpen ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!o_.pending && !o_.failure && o_.onOpen) {
        // A button that opens the reading view, described by the meaning's text; the source
        // pill inside it stays a control of its own.
        platform::Semantics s = platform::Semantics::button([this] { o_.onOpen(); }, [this] {
            return o_.sourceLabel.isEmpty() ? QStringLiteral("المعنى") : QStringLiteral("المعنى، ") + o_.sourceLabel;
        });
        // Parsing the Markdown and flattening it drops the markup from what is read out. It takes
        // the whole text, not the shortened start that the view holds.
        s.description = [this] {
            QTextDocument doc;
            doc.setMarkdown(o_.text);
            return doc.toPlainText().simplified();
        };
        s.merged = false;
        platform::declareSemantics(this, std::move(s));
        // Reached by Tab and opened by Enter or Space as by a tap.
        setFocusPolicy(Qt::StrongFocus);
    }
}

void MeaningPreview::keyPressEvent(QKeyEvent* e) {
    const bool activate = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
    // Auto-repeat is left out so that holding the key down opens the reading view once and not
    // again for each repeat.
    if (activate && !o_.pending && !o_.failure && o_.onOpen && !e->isAutoRepeat()) {
        platform::runKeyPress(this, [this] { o_.onOpen(); });
        return;
    }
    QWidget::keyPressEvent(e);
}

void MeaningPreview::focusInEvent(QFocusEvent* e) {
    // Only focus gained by Tab, Shift+Tab or a shortcut counts. Focus that comes back with the
    // window has another reason, so the tint does not return with it.
    keyFocus_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
                e->reason() == Qt::ShortcutFocusReason;
    QWidget::focusInEvent(e);
    update();
}

void MeaningPreview::focusOutEvent(QFocusEvent* e) {
    keyFocus_ = false;
    QWidget::focusOutEvent(e);
    update();
}

void MeaningPreview::paintEvent(QPaintEvent*) {
    if (!keyFocus_ || !hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor tint = AppTheme::of(this).colorScheme.primary;
    tint.setAlphaF(0.06);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

bool MeaningPreview::eventFilter(QObject* watched, QEvent* event) {
    // A resize changes how much fits, and a LayoutRequest reaches the area when the view's own
    // size hint changes. Moving the view inside the area does not resize the area, so this does
    // not feed itself.
    if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) checkOverflow();
    return QWidget::eventFilter(watched, event);
}

// Takes enough of the text to fill the area, then shows the fade and the read-on bar if it
// overflows. The budget only grows, so a card made smaller keeps the text it has already laid out.
// On return, not overflowing means that the view holds the whole text.
void MeaningPreview::checkOverflow() {
    if (!area_ || !view_) return;
    const int w = area_->width();
    // Only the start of a long meaning is laid out: about what the area can show, with room to
    // spare; while that start fits, more of it is taken.
    const QFontMetricsF fm(view_->font());
    // The pixel size is -1 for a font set in points, and then the font's height stands in for it.
    const double px = view_->font().pixelSize() > 0 ? view_->font().pixelSize() : fm.height();
    const double lines = area_->height() / (kMeaningLineHeight * px) + 2;
    // An area 240 high with lines of 24 gives 10 + 2 = 12 lines; at a width of 300 and 6 px a
    // character that is 600 characters, and 780 with the spare, which replaces the first budget of
    // 600. The lower bound of 1.0 keeps the division from failing on a font without a usable
    // width.
    const auto wanted = qsizetype(lines * w / std::max(1.0, fm.averageCharWidth()) * kPreviewSpare);
    if (wanted > budget_ && view_->meaning().size() < o_.text.size()) {
        budget_ = wanted;
        view_->setMeaning(meaningMarkdownPrefix(o_.text, budget_));
    }
    int textH = view_->heightForWidth(w);
    // The estimate can fall short, for instance with many short paragraphs. Doubling, as from 780
    // to 1560, reaches the needed length in few layouts, and the loop ends when the text overflows
    // or nothing is left to add.
    while (textH <= area_->height() && view_->meaning().size() < o_.text.size()) {
        budget_ *= 2;
        view_->setMeaning(meaningMarkdownPrefix(o_.text, budget_));
        textH = view_->heightForWidth(w);
    }
    view_->setGeometry(0, 0, w, textH);
    const bool over = textH > area_->height();
    // Set on each pass, before the early return below, because the fade has to stay at the bottom
    // edge even when the overflow state is unchanged. In an area of only 40 it starts at -16 and
    // its upper part is clipped.
    fade_->setGeometry(0, area_->height() - kFadeHeight, w, kFadeHeight);
    fade_->setVisible(over);
    fade_->raise();
    if (over == overflowing_) return;
    overflowing_ = over;
    // Showing the bar takes height from the area and so triggers another pass, but a smaller area
    // still overflows; hiding it gives height back, and the text still fits. The two states
    // therefore do not flip each other.
    bar_->setVisible(over);
}

void MeaningPreview::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && !o_.pending && o_.onOpen) {
        o_.onOpen();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

// --- RootNameCard -----------------------------------------------------------------------------

RootNameCard::RootNameCard(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
    setObjectName(QStringLiteral("rootNameCard"));
    onThemeChanged(this);
    hint_ = dragHintFor(o_.dragOffset, o_.controller && o_.controller->revisionSession.peek());
    buildFace();
    badge_ = nullptr;
    placeBadge();
    if (o_.controller) {
        for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
                 &o_.controller->meaningsByRoot, &o_.controller->missingMeanings, &o_.controller->meaningSourceNames})
            platform::ever(*rx, this, [this] { rebuildPreview(); });
    }
}

bool RootNameCard::isHidden() const {
    return o_.controller && o_.controller->revisionSession.peek() && !o_.revealed;
}

// The one source of the card's geometry for the face, the badge and the frame. A widget 400 wide
// gives a card of 372 at x = 14, and one 600 wide gives 520 at x = 40. Beside the reading pane a
// height of 700 gives 540 at y = 80; otherwise the card takes the full height.
QRectF RootNameCard::cardRect() const {
    // Room for the edge hint, which stands past the card's right edge, on both sides so that
    // the card stays centred.
    const double w = std::clamp<double>(width() - 2.0 * kEdgeOut, 0, kMaxWidth);
    const double h = o_.meaningInPane ? std::min<double>(height(), kMaxHeightInPane) : height();
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

// Lays out the name, chips, counts, meaning and details button from top to bottom. At most one of
// the two covers appears, since meaningFirst decides which side of a hidden card is covered.
void RootNameCard::buildFace() {
    const ThemeData& t = AppTheme::of(this);
    LearningJourneyController* c = o_.controller;
    const bool revision = c && c->revisionSession.peek();
    face_ = new QWidget(this);
    face_->setObjectName(QStringLiteral("rootNameCardFace"));
    auto* col = cardColumn(face_, {kFacePadH, kFacePadTop, kFacePadH, kFacePadBottom}, kFaceSpacing);
    faceColumn_ = col;
    // Paired with the stretch that stands in for the preview further down, this centres the
    // content vertically. A covered meaning needs neither, because its cover fills the free space.
    if (o_.meaningInPane && !meaningCovered()) col->addStretch(1);

    if (rootCovered()) {
        col->addWidget(new RevealCover(QStringLiteral("اكشف الجذر"), o_.onReveal, false));
    } else {
        RootNameWidget::Options name;
        name.text = o_.root.root;
        name.style = t.textTheme.displaySmall.withWeight(900);
        name.textAlign = Qt::AlignCenter;
        name.balanced = true;
        name.letterSpacing = kNameLetterSpacing;
        name.spacedLetters = o_.root.category == WordCategory::root;
        name.glow = [](const ThemeData& th) {
            QColor g = th.colorScheme.primary;
            g.setAlphaF(0.35);
            return g;
        };
        // The fan may ask for the label after the controller is gone, so it holds a guarded
        // pointer and its own copy of the root, and falls back to an empty label.
        QPointer<LearningJourneyController> weak = c;
        const RootSearchResult root = o_.root;
        name.fan = makeRootActionsFan(this, root, [weak, root] {
            return weak ? weak->meaningSourceLabelFor(root) : QString();
        }, revision);
        auto* nameWidget = new RootNameWidget(name);
        nameWidget->setObjectName(QStringLiteral("rootNameCardName"));
        col->addWidget(nameWidget);
    }

    const bool divine = carriesDivineAttributesNotice(&o_.root);
    // The chips tell the meaning in short and would give it away, so they go when the meaning is
    // covered. When the root is covered instead, they stay.
    if (!meaningCovered() && (!o_.root.semanticMeanings.isEmpty() || divine)) {
        auto* chips = new QWidget;
        chips->setObjectName(QStringLiteral("rootNameCardChips"));
        auto* flow = new FlowLayout(chips, kRootNameCardChipGap, kRootNameCardChipGap, Qt::AlignHCenter);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& m : o_.root.semanticMeanings) flow->addWidget(new RootMeaningGlassChip(m, o_.meaningInPane));
        if (divine) flow->addWidget(new DivineAttributesNoticeChip(o_.meaningInPane));
        col->addWidget(chips);
    }
    col->addWidget(new RootStatsTilesRow(o_.root));

    if (meaningCovered()) {
        col->addWidget(new RevealCover(QStringLiteral("اكشف المعنى"), o_.onReveal, true), 1);
    } else if (o_.meaningInPane) {
        col->addStretch(1);
    } else {
        // Remembers the place of the preview so that each rebuild returns it between the counts
        // and the details button. It stays -1 when the meaning is covered or shown in the pane,
        // and rebuildPreview() then does nothing.
        previewSlot_ = col->count();
        rebuildPreview();
    }

    // Depends on the session alone: a revision card has no such button even when it is face up.
    if (!revision) {
        QPushButton* details = journeyButton(QStringLiteral("تفاصيل أكثر"), QStringLiteral("arrow-left"), "outlined", true);
        details->setObjectName(QStringLiteral("rootNameCardDetails"));
        const RootSearchResult root = o_.root;
        connect(details, &QPushButton::clicked, this, [root] {
            platform::detach(openRootDetails(root.root.value_or(QString()), root.category));
        });
        col->addWidget(details);
    }
}

// Gathers the state of the meaning from the controller and swaps in a new preview. Called once
// while the face is built and again on changes of the observed meanings.
void RootNameCard::rebuildPreview() {
    if (previewSlot_ < 0 || !o_.controller) return;
    LearningJourneyController* c = o_.controller;
    const bool key = c->meaningsByRoot.peek().contains(rootNameCardTrimmedRoot(o_.root));
    MeaningPreview::Options po;
    po.text = c->meaningTextFor(o_.root);
    po.sourceLabel = c->meaningSourceLabelFor(o_.root);
    po.pending = c->isMeaningPendingFor(o_.root);
    po.failure = c->meaningFailureFor(o_.root);
    {
        QPointer<LearningJourneyController> weak = c;
        const RootSearchResult root = o_.root;
        po.onRetry = [weak, root] {
            if (weak) weak->retryMeaning(root);
        };
    }
    // While the root is covered, neither reading nor picking a source is offered, which leaves the
    // source pill without an action.
    if (!rootCovered()) po.onOpen = o_.onOpenReading;
    if (!rootCovered() && o_.root.category == WordCategory::root) {
        QPointer<QWidget> self = this;
        QPointer<LearningJourneyController> weak = c;
        const RootSearchResult root = o_.root;
        po.onPickSource = [self, weak, root] {
            // The card is the picker's context, not the preview: the preview is replaced on a
            // rebuild, and the picker gives up when its context has gone.
            if (self && weak) openMeaningSourcePicker(self, weak, root);
        };
    }
    // Rebuilt afresh on every change of the meanings: a new text, its source, or its arrival.
    // Later: a retry rebuilds it from inside its error state.
    if (preview_) {
        faceColumn_->removeWidget(preview_);
        // Out of the layout but still a child of the face, the old preview would stay visible at
        // its last place until the deferred deletion.
        preview_->hide();
        preview_->deleteLater();
    }
    previewKey_ = key;
    auto* preview = new MeaningPreview(po);
    preview_ = preview;
    faceColumn_->insertWidget(previewSlot_, preview, 1);
}

// Does work only when the hint itself changes. Dragging right from 5 to 11 px returns false,
// reaching 12 returns true, and going on to 200 returns false again, so most moves cost no repaint
// here.
bool RootNameCard::setDragOffset(QPointF offset) {
    o_.dragOffset = offset;
    const std::optional<DragHint> next = dragHintFor(offset, o_.controller && o_.controller->revisionSession.peek());
    if (next == hint_) return false;
    hint_ = next;
    placeBadge();
    update();
    return true;
}

// Makes the badge anew for the current hint, or leaves none. It runs on a resize as well, because
// its position comes from cardRect().
void RootNameCard::placeBadge() {
    delete badge_;
    badge_ = nullptr;
    if (!hint_) return;
    badge_ = new GestureHintBadge(hint_->color, hint_->label, hint_->icon, this);
    const QRectF card = cardRect();
    const QSize s = badge_->sizeHint();
    // The pill sits inside the badge's shadow room (12 on each side): its top lies 12 below the card's.
    badge_->setGeometry(int(card.center().x() - s.width() / 2.0), int(card.top() + kBadgeTop - 12), s.width(), s.height());
    // A child added to a parent that is already visible stays hidden until it is shown.
    badge_->show();
    badge_->raise();
}

void RootNameCard::resizeEvent(QResizeEvent*) {
    // The card has no layout of its own, so the face is fitted to the card's rectangle here.
    if (face_) face_->setGeometry(cardRect().toRect());
    placeBadge();
}

void RootNameCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const bool revision = o_.controller && o_.controller->revisionSession.peek();
    const qreal dpr = devicePixelRatioF();
    // The frame (surface, tint, border, edge hint) changes only with the card's size, the screen,
    // the colours and the hint; a deck repaints and pictures a card far more often than that.
    const QString key = QStringLiteral("%1x%2@%3|%4|%5|%6|%7|%8")
                            .arg(width())
                            .arg(height())
                            .arg(dpr)
                            .arg(t.colorScheme.surface.rgba())
                            .arg(t.colorScheme.outlineVariant.rgba())
                            .arg(hint_ ? hint_->color.rgba() : 0)
                            .arg(revision)
                            .arg(t.textTheme.labelMedium.size);
    // The key has to name whatever paintFrame() depends on: an input added there but not here
    // would leave an old picture on screen.
    if (key != frameKey_ || frame_.isNull()) {
        // The pixmap is sized in device pixels, so 400 x 600 at a ratio of 2 becomes 800 x 1200;
        // with the ratio set before painting, paintFrame() still works in widget coordinates.
        QPixmap frame(size() * dpr);
        frame.setDevicePixelRatio(dpr);
        frame.fill(Qt::transparent);
        QPainter fp(&frame);
        paintFrame(fp, t, revision);
        frame_ = std::move(frame);
        frameKey_ = key;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, frame_);
}

void RootNameCard::paintFrame(QPainter& p, const ThemeData& t, bool revision) const {
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 so that the border stays within cardRect(): a pen of 1.5 reaches 0.75 outside the
    // line it follows.
    const QRectF card = cardRect().adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(t.colorScheme.surface);
    p.drawRoundedRect(card, kCardRadius, kCardRadius);
    if (hint_) {
        QColor tint = hint_->color;
        tint.setAlphaF(kTintAlpha);
        p.setBrush(tint);
        p.drawRoundedRect(card, kCardRadius, kCardRadius);
        p.setPen(QPen(hint_->color, kHintBorder));
    } else {
        p.setPen(QPen(t.colorScheme.outlineVariant, 1));
    }
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card, kCardRadius, kCardRadius);

    // The edge hint: along the right edge, reading upwards, half transparent.
    const QString label = revision ? QStringLiteral("أتذكّره") : QStringLiteral("تعلمت");
    const QFont font = t.textTheme.labelMedium.withWeight(700).font();
    const QFontMetrics fm(font);
    const double length = fm.horizontalAdvance(label) + kEdgeIcon + 4;
    const double thickness = std::max<double>(fm.height(), kEdgeIcon);
    p.save();
    p.setOpacity(kEdgeAlpha);
    // Puts the outer side of the band 14 past the inset card edge. In a widget 400 wide that edge
    // is at 385 and the band ends at 399, just inside the widget; a band 16 thick overlaps the
    // card by 2.
    p.translate(card.right() + kEdgeOut - thickness / 2, card.center().y());
    // After this turn the local x axis points up, so the left end of the band is its lower end:
    // the check mark stands at the bottom and the label runs upwards from it.
    p.rotate(-90);
    const QColor green = moveColor(SwipeDeckAction::next);
    const QRectF band(-length / 2, -thickness / 2, length, thickness);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("check")), green,
                             QRectF(band.left(), -kEdgeIcon / 2.0, kEdgeIcon, kEdgeIcon));
    p.setFont(font);
    p.setPen(green);
    drawPageText(p, band.adjusted(kEdgeIcon + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, label, layoutDirection());
    p.restore();
}

// --- The source picker ------------------------------------------------------------------------

bool isMeaningSourcePickerOpen() { return pickerOpen; }

// Loads the definitions, settles which one is marked, then shows the sheet and waits for it. A
// failed load or an empty list ends with a short message and no sheet. The root is taken by value
// because it has to outlive the waits.
QCoro::Task<> openMeaningSourcePicker(QWidget* contextWidget, LearningJourneyController* controllerPtr, RootSearchResult root) {
    if (pickerOpen) co_return;
    // Set before the first wait, so a second tap during loading is turned away too. The guard
    // clears it on each way out, early returns included.
    pickerOpen = true;
    struct Guard {
        ~Guard() { pickerOpen = false; }
    } guard;
    QPointer<QWidget> context = contextWidget;
    QPointer<LearningJourneyController> controller = controllerPtr;
    if (!controller) co_return;
    QCoro::Task<Result<QList<RootDefinitionModel>>> loading = controller->definitionsForPicker(root);
    const Result<QList<RootDefinitionModel>> fetched = co_await std::move(loading);
    // The card or the controller may have been destroyed during the load; the guarded pointers are
    // null then, and the picker ends silently.
    if (!context || !controller) co_return;
    if (!fetched) {
        GetSnackbars::shortSnackbar(fetched.error().userMessage());
        co_return;
    }
    const QList<RootDefinitionModel>& definitions = *fetched;
    if (definitions.isEmpty()) {
        GetSnackbars::shortSnackbar(QStringLiteral("لا تتوفر مراجع لهذا الجذر حالياً"));
        co_return;
    }
    std::optional<RootDefinitionModel> selected;
    // The source the card shows now is marked first. If there is none, or it is not among the
    // loaded definitions, the choice falls to the preferred one and finally to the first in the
    // list, which exists because an empty list has already returned.
    if (const std::optional<QString> slug = controller->meaningSlugFor(root))
        for (const RootDefinitionModel& d : definitions)
            if (d.source.slug == *slug) {
                selected = d;
                break;
            }
    if (!selected) {
        selected = preferredRootDefinition(definitions, SourceFavoritesService::app().getDefault());
    }
    DefinitionsPickerSheet::Options o;
    o.definitions = definitions;
    o.selected = selected.value_or(definitions.first());
    // The handlers are made before the sheet exists, so they share this slot, which the builder
    // fills in later. The inner guarded pointer turns null if the sheet is gone before a choice
    // arrives.
    auto sheet = std::make_shared<QPointer<QWidget>>();
    o.onSelected = [sheet, controller, root](const RootDefinitionModel& d) {
        if (controller) controller->applyMeaningSelection(root, d);
        if (*sheet) closeAppSheet(*sheet);
    };
    // Changing the default source refreshes the meanings but leaves the sheet open; only choosing
    // a definition closes it from here.
    o.onDefaultChanged = [controller](std::optional<QString>) {
        if (controller) controller->refreshMeaningsForDefaultChange();
    };
    AppSheetOptions so = AppSheetOptions::selfDrawn(AppSheetPresentation::bottom, 0.45);
    std::function<QWidget*()> build = [o, sheet] {
        auto* w = new DefinitionsPickerSheet(o);
        *sheet = w;
        return w;
    };
    QCoro::Task<QVariant> showing = showAppSheet(build, so);
    // Waiting for the sheet keeps the guard alive, and with it the flag, until the sheet has
    // closed.
    co_await std::move(showing);
}

}  // namespace app
