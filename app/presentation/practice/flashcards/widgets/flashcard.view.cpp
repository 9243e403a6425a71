/*
 * Shows one card of the deck: a gradient header with the prompt above or beside a body that is a
 * spinner, an error or the answer parts. The kind of body is read from the controller's list at
 * each build, and a change in that list causes a rebuild only when the kind differs. A build moves
 * through the stages in buildStage_, either in one go or one step per prepareStep() call. What has
 * been revealed and rated is kept in the view and not in its widgets, so a rebuild restores it.
 * Taps and key presses end in the same reveal and rate methods.
 */
#include "app/presentation/practice/flashcards/widgets/flashcard.view.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/practice/flashcards/flashcards.controller.h"
#include "app/presentation/practice/flashcards/widgets/fc_controls.h"
#include "app/presentation/practice/flashcards/widgets/letter_reveal_section.h"
#include "app/presentation/practice/flashcards/widgets/reveal_section.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/presentation/shared/roots/root_detail_blocks.widget.h"
#include "app/presentation/shared/roots/root_name.widget.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/time/clock.h"
#include "platform/views/page_view.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// The card.
constexpr int kCardRadius = 24;
constexpr double kBorderAlpha = 0.35;
// The header.
constexpr double kPanelFraction = 0.4;
// Bounds for the wide layout's header panel, which takes 40% of the width inside the border: 900
// gives 360, 600 gives 240 and is raised to 300, 1200 gives 480 and is cut to 400.
constexpr int kPanelMin = 300;
constexpr int kPanelMax = 400;
constexpr int kHeaderPadding = 20;
constexpr int kPillRadius = 20;
constexpr int kPromptLine = 52;
constexpr int kStatWidth = 62;
constexpr int kStatGap = 8;
constexpr int kMeaningPills = 6;
constexpr int kDefinitionLinesWide = 8;
constexpr int kDefinitionLinesNarrow = 3;
constexpr int kPanelInset = 48;
// The body.
constexpr int kBodyPadding = 18;
constexpr int kPartGap = 18;
constexpr int kMaxLemmaChips = 12;
constexpr int kChipGap = 8;
constexpr int kAyahTextSize = 20;
constexpr int kDefinitionSize = 15;
constexpr int kDefinitionGap = 12;
// The footer.
constexpr int kRatingGap = 10;
constexpr int kRatingRadius = 12;
// Loading and error.
constexpr int kSpinner = 26;
constexpr int kErrorIcon = 34;

QColor whiteA(double a) { return withAlpha(Qt::white, a); }

// The colour goes into the label's own style sheet, so it stays as given whatever the palette
// around it. The transparent background lets the gradient of the band show through.
QLabel* plain(const QString& text, int size, int weight, QColor color, Qt::Alignment align = Qt::AlignCenter,
              bool wrap = true) {
    auto* l = new QLabel(text);
    QFont f = AppTheme::of(nullptr).font();
    f.setPixelSize(size);
    f.setWeight(fontWeight(weight));
    l->setFont(f);
    l->setAlignment(align);
    l->setWordWrap(wrap);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(cssColor(color)));
    return l;
}

// A pill of white text on translucent white.
class Pill : public QLabel {
public:
    Pill(const QString& text, double fill, double border) : QLabel(text), fill_(fill), border_(border) {
        QFont f = AppTheme::of(nullptr).font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        setFont(f);
        setAlignment(Qt::AlignCenter);
        // These margins are the pill's padding: they count in the label's size and inset its text,
        // while paintEvent fills the whole rectangle.
        setContentsMargins(10, 3, 10, 3);
        setStyleSheet(QStringLiteral("color:#ffffff;background:transparent;"));
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(whiteA(border_), 1));
        p.setBrush(whiteA(fill_));
        // The half pixel puts the 1 px outline on whole pixels and keeps it inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPillRadius, kPillRadius);
        // The painter must be finished before the base class opens its own on the same widget. The
        // base then draws the text over the fill.
        p.end();
        QLabel::paintEvent(e);
    }

private:
    double fill_, border_;
};

// The header band, a gradient from the top right to the bottom left.
class HeaderBand : public QWidget {
public:
    explicit HeaderBand(bool sidePanel) : side_(sidePanel) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topRight(), rect().bottomLeft());
        g.setColorAt(0, FcPalette::kDarkPurple);
        g.setColorAt(0.5, FcPalette::kDeepPurple);
        g.setColorAt(1, FcPalette::kViolet);
        // Rounded where the band meets the card's own corners: the top, or the start side.
        const QRectF r = rect();
        // One less than the card's radius, because the card's layout keeps 1 px free for the
        // border and the band's curve runs just inside it.
        const double k = kCardRadius - 1;
        QPainterPath path;
        path.addRoundedRect(r, k, k);
        // Uniting the rounded shape with a plain rectangle over one half squares the corners of
        // that half. On top of the card it is the lower half; as a side panel it is the half
        // facing the body, which is the left one in a right-to-left layout.
        QPainterPath square;
        if (!side_) square.addRect(r.adjusted(0, r.height() / 2, 0, 0));
        else if (layoutDirection() == Qt::RightToLeft) square.addRect(r.adjusted(0, 0, -r.width() / 2, 0));
        else square.addRect(r.adjusted(r.width() / 2, 0, 0, 0));
        p.fillPath(path.united(square), g);
    }

private:
    bool side_;
};

// The fixed width gives each pill the same room in the row, however many digits its number has.
QWidget* statPill(qint64 value, const QString& label) {
    auto* w = new QWidget;
    w->setFixedWidth(kStatWidth);
    auto* col = cardColumn(w, {0, 6, 0, 6}, 0);
    col->addWidget(plain(AppUtils::toArabicNumbers(value), 16, 700, Qt::white));
    col->addWidget(plain(label, 11, 500, whiteA(0.7)));
    w->setStyleSheet(QStringLiteral("background:rgba(255,255,255,26);border-radius:14px;"));
    w->setAttribute(Qt::WA_StyledBackground, true);
    return w;
}

QWidget* flow(const QList<QWidget*>& items, Qt::Alignment align = Qt::AlignLeading) {
    auto* box = new QWidget;
    auto* l = new FlowLayout(box, kChipGap, kChipGap, align);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : items) l->addWidget(w);
    return box;
}

// Stands in for a part without data. The part keeps its section, so it is still revealed like the
// others and counts in allRevealed().
QWidget* emptyAnswer(const QString& text) {
    return textLabel(text, appTextTheme().bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
}

// A rating button: filled with its colour when it matches the card's rating.
class RatingButton : public QPushButton {
public:
    RatingButton(const QString& label, const QString& icon, QColor color) : QPushButton(label), color_(color), icon_(icon) {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFlat(true);
    }
    // Changes only the painting. The rating itself lives in the view, and refreshFooter() copies
    // it into buttons it has just made.
    void setFilled(bool on) {
        filled_ = on;
        update();
    }
    bool filled() const { return filled_; }

protected:
    // Paints the whole button without calling the base class, so its look depends on nothing but
    // the colour, filled_, the focus and the label.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(filled_ ? QPen(color_, 1) : QPen(withAlpha(color_, 0.4), 1));
        p.setBrush(filled_ ? color_ : withAlpha(color_, 0.08));
        p.drawRoundedRect(r, kRatingRadius, kRatingRadius);
        if (hasFocus()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(color_, 2));
            p.drawRoundedRect(r.adjusted(-0.5, -0.5, 0.5, 0.5), kRatingRadius, kRatingRadius);
        }
        const QColor ink = filled_ ? QColor(Qt::white) : color_;
        QFont f = font();
        f.setWeight(QFont::Bold);
        p.setFont(f);
        const QFontMetricsF fm(f);
        // Of the 48 px kept back, 24 are the icon and its gap, which leaves at least 12 px free at
        // each side of the group.
        const QString text = fm.elidedText(this->text(), Qt::ElideRight, width() - 48);
        const double tw = fm.horizontalAdvance(text);
        // Icon and text are centred together. A text of 60 px in a width of 200 gives a total of
        // 84 and x0 = 58: from left to right the icon is at 58 and the text at 82, from right to
        // left the text is at 58 and the icon at 124.
        const double total = 18 + 6 + tw;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double x0 = (width() - total) / 2;
        platform::SvgIcon::paint(p, appIconPath(icon_), ink, QRectF(rtl ? x0 + tw + 6 : x0, (height() - 18) / 2.0, 18, 18));
        p.setPen(ink);
        drawPageText(p, QRectF(rtl ? x0 : x0 + 24, 0, tw + 2, height()), Qt::AlignCenter, text, layoutDirection());
    }

private:
    QColor color_;
    QString icon_;
    bool filled_ = false;
};

}  // namespace

QString flashcardPartTitle(FlashcardPart part) {
    switch (part) {
    case FlashcardPart::root: return QStringLiteral("الجذر");
    case FlashcardPart::conjugations: return QStringLiteral("التصريفات");
    case FlashcardPart::ayah: return QStringLiteral("ورودها في القرآن");
    case FlashcardPart::meaning: return QStringLiteral("المعنى");
    }
    // Reached only by a value that none of the cases names.
    return {};
}

// Decides three things at once: the order of the sections in the body, the order in which key
// presses open them, and which parts allRevealed() waits for. Each front leaves out the part that
// its header already gives away: the root for a root front, the meaning otherwise.
QList<FlashcardPart> flashcardRevealOrder(FlashcardFront front) {
    if (front == FlashcardFront::root) return {FlashcardPart::conjugations, FlashcardPart::ayah, FlashcardPart::meaning};
    return {FlashcardPart::root, FlashcardPart::conjugations, FlashcardPart::ayah};
}

// One entry for each character that is not white space, so a root stored with spaces between its
// letters gives the same list as one stored without. A missing root gives an empty list.
QStringList flashcardRootLetters(const RootSearchResult& details) {
    QStringList out;
    const QString text = details.root.value_or(QString());
    for (const QChar c : text)
        if (!QString(c).trimmed().isEmpty()) out << QString(c);
    return out;
}

// Has a value only for a root of two to four letters, which is then revealed letter by letter; a
// word of another category, or a root of five letters, gets an ordinary section. buildReadyBody()
// and revealNext() both ask here, so that the section shown and the key presses agree.
std::optional<QStringList> flashcardSpelledLetters(const RootSearchResult& details) {
    const QStringList letters = flashcardRootLetters(details);
    if (details.category != WordCategory::root || letters.size() < 2 || letters.size() > 4) return std::nullopt;
    return letters;
}

// Starts the loading and registers for keys, but makes no content yet. Controller and keys may
// both be null; without a controller card() is null and the body stays at loading.
FlashcardView::FlashcardView(int index, FlashcardsController* controller, FlashcardConfig config,
                             std::function<void()> onNext, FlashcardKeys* keys, QWidget* parent)
    : RoleSurface({kCardRadius, RoleSurface::surface, [](const ThemeData&) { return withAlpha(FcPalette::kAccent, kBorderAlpha); }},
                  parent),
      index_(index), controller_(controller), config_(std::move(config)), onNext_(std::move(onNext)),
      keys_(keys) {
    setObjectName(QStringLiteral("flashcardView"));
    // The margin of 1 px keeps the content off the border. It is also why the width calculations
    // below subtract 2.
    cardColumn(this, {1, 1, 1, 1}, 0);
    if (controller_) {
        // A change to the list during this call need not be heard: nothing is built yet, and the
        // first build reads the list as it then stands.
        controller_->ensureLoaded(index_);
        connect(&controller_->cards, &platform::RxBase::changed, this, [this] {
            // The signal tells of any change in the list, so the kind of body is compared first.
            // When another card finishes loading, this one keeps its widgets and its scroll
            // position.
            if (built_ && bodyOf(card()) != body_) rebuild();
        });
    }
    if (keys_) keys_->registerView(index_, this);
    // Built at its first size: a card built before it knows whether it is wide would be built twice.
}

// Notes when the look last changed and announces it. A reveal calls this before it updates its
// widgets, so a slot run directly by the signal still finds the old state.
void FlashcardView::touch() {
    changedAtMs_ = platform::Clock::current().elapsedMs();
    emit lookChanged();
}

FlashcardView::~FlashcardView() {
    dropUnfinishedBuild();
    // The registry must still exist at this point. Without this call the deck's keys could reach a
    // view that is gone.
    if (keys_) keys_->unregisterView(index_, this);
}

// Looked up afresh at each use. The pointer leads into the controller's list, so it holds only
// until that list changes and must not be stored. Null when there is no controller or the index
// lies outside the list.
const Flashcard* FlashcardView::card() const {
    if (!controller_) return nullptr;
    const QList<Flashcard>& list = controller_->cards.peek();
    return index_ >= 0 && index_ < list.size() ? &list.at(index_) : nullptr;
}

// A card that is absent or not loaded counts as loading, and a loaded one without details counts
// as an error even if it is not marked as failed. So ready guarantees that the details exist, and
// buildAnswer() relies on that when it dereferences them.
FlashcardView::Body FlashcardView::bodyOf(const Flashcard* c) const {
    if (!c || !c->loaded) return Body::loading;
    if (c->failed || !c->details) return Body::error;
    return Body::ready;
}

void FlashcardView::resizeEvent(QResizeEvent*) {
    const bool wide = width() - 2 >= kWideFrom;
    // The header is made for one of the two layouts, so crossing the limit needs a new build, as
    // does the first size. A change within the wide layout only adjusts the panel's width.
    if (wide != wide_ || !built_) {
        wide_ = wide;
        rebuild();
    } else if (wide_ && header_) {
        header_->setFixedWidth(std::clamp(int(kPanelFraction * (width() - 2)), kPanelMin, kPanelMax));
    }
}

// A card prepared in part while hidden is finished before it shows.
void FlashcardView::showEvent(QShowEvent*) {
    // Runs whatever stages remain, or the entire build if none was begun. For a finished card the
    // first call returns true and nothing happens.
    while (!prepareStep()) {
    }
}

// Does one piece of work and returns true when the card is complete. From nothing it takes four
// calls: the first begins the build, the next two return false, and the fourth lays the content in
// and returns true.
bool FlashcardView::prepareStep() {
    if (!built_) {
        // Read here as well as in resizeEvent, because Qt holds back the resize event of a hidden
        // widget until it is shown.
        wide_ = width() - 2 >= kWideFrom;
        beginBuild();
        return false;
    }
    return buildStage_ == BuildStage::done || continueBuild();
}

bool FlashcardView::eventFilter(QObject* watched, QEvent* event) {
    // A click on the card leaves the focus in its scroll area, which would take the paging keys
    // for itself: they pass on to the deck, which turns the card.
    if (event->type() == QEvent::KeyPress && qobject_cast<QScrollArea*>(watched) &&
        platform::pageStepForKey(static_cast<QKeyEvent*>(event)->key(), layoutDirection()) != 0) {
        // Returning true keeps the key from the scroll area, and leaving the event ignored makes
        // Qt offer it to the parent widgets next. Both are needed for the key to reach the deck.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The parts of a build that was not put together are held by nothing but the card.
void FlashcardView::dropUnfinishedBuild() {
    // In the other stages there is nothing loose to free: either no build was begun, or the
    // content already belongs to the card's layout and goes with the card.
    if (buildStage_ != BuildStage::parts && buildStage_ != BuildStage::scroll && buildStage_ != BuildStage::attach) return;
    delete pendingBody_;
    delete pendingScroll_;
    // In the attach stage the header already sits inside content_. Deleted first, it takes itself
    // out of its parent, so deleting content_ afterwards does not free it twice.
    delete header_;
    delete content_;
    pendingBody_ = nullptr;
    pendingScroll_ = nullptr;
    header_ = nullptr;
    content_ = nullptr;
    buildStage_ = BuildStage::none;
}

// Goes through all the stages within one call, so that a change of layout or of body kind never
// leaves a half-built card on screen.
void FlashcardView::rebuild() {
    beginBuild();
    while (!continueBuild()) {
    }
}

// In four steps, each of a few ms: the parts, the answer in its scroll area, the whole put
// together, then laid into the card; a card made ahead takes one step a frame.
void FlashcardView::beginBuild() {
    // Has to come before the check of content_ below. Once the loose parts are gone, a content_
    // that is still set is one that was attached to the card.
    dropUnfinishedBuild();
    // Set at the start of the build and not at its end, so that the next prepareStep() continues
    // instead of starting over, and a change in the list can already replace a card in progress.
    built_ = true;
    const Flashcard* c = card();
    body_ = bodyOf(c);
    if (content_) {
        // Hidden at once so that old and new content do not show together, but deleted later,
        // because the rebuild may have been started by a button inside the old content whose click
        // is still being handled.
        content_->hide();
        content_->deleteLater();
    }
    // These lead into the old content. buildReadyBody() sets them again; for a spinner or an error
    // they stay empty, which reveal() and refreshFooter() allow for.
    sections_.clear();
    letterSection_ = nullptr;
    footer_ = nullptr;
    footerLayout_ = nullptr;
    content_ = new QWidget;
    // Clipped to the card's rounded corners.
    content_->setObjectName(QStringLiteral("flashcardContent"));
    // Takes the place of a card that is not in the list, so that the header can be built without a
    // null check.
    const Flashcard empty;
    const Flashcard& shown = c ? *c : empty;
    header_ = buildHeader(shown);
    // An alias, so whatever the branches below assign is held in pendingBody_, where
    // dropUnfinishedBuild() can find it.
    QWidget*& body = pendingBody_;
    body = nullptr;
    if (body_ == Body::ready) {
        body = buildReadyBody(shown);
    } else if (body_ == Body::loading) {
        body = new QWidget;
        auto* l = new QVBoxLayout(body);
        auto* ring = new BusyRing(kSpinner, 2.4, [](const ThemeData&) { return FcPalette::kAccent; });
        l->addStretch(1);
        l->addWidget(ring, 0, Qt::AlignCenter);
        l->addStretch(1);
    } else {
        body = new QWidget;
        auto* l = new QVBoxLayout(body);
        l->setSpacing(10);
        l->addStretch(1);
        if (c && c->failure) {
            // The look-up could not answer: its cause and a retry, not "no details".
            LoadErrorState::Options eo;
            const int at = index_;
            // A guarded pointer becomes null when the controller is destroyed, and a late retry
            // then does nothing.
            QPointer<FlashcardsController> controller(controller_);
            eo.retry = [controller, at] {
                if (controller) controller->retryCard(at);
            };
            eo.compact = true;
            auto* error = new LoadErrorState(*c->failure, std::move(eo));
            error->setObjectName(QStringLiteral("flashcardLoadError"));
            l->addWidget(error);
        } else {
            l->addWidget(new AppIcon(QStringLiteral("cloud-off"), kErrorIcon, [](const ThemeData& t) { return t.appColors.textMuted; }),
                         0, Qt::AlignCenter);
            l->addWidget(textLabel(QStringLiteral("تعذّر تحميل تفاصيل هذا الجذر"), appTextTheme().bodyMedium,
                                   TextTone::onSurfaceVariant, Qt::AlignCenter));
        }
        // Offered for both kinds of error, so a card that cannot be shown does not hold up the
        // deck. It uses the same callback as a rating but records none.
        auto* next = new QPushButton(QStringLiteral("التالي"));
        next->setObjectName(QStringLiteral("flashcardErrorNext"));
        next->setProperty("variant", "text");
        next->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("arrow-left")), FcPalette::kDeepPurple));
        connect(next, &QPushButton::clicked, this, [this] {
            if (onNext_) onNext_();
        });
        l->addWidget(next, 0, Qt::AlignCenter);
        l->addStretch(1);
    }
    buildStage_ = BuildStage::parts;
}

// Performs at most one stage and returns true when none is left. The checks are not in the order
// of the stages, which run parts, scroll, attach, done; buildStage_ alone decides which one a call
// performs.
bool FlashcardView::continueBuild() {
    if (buildStage_ == BuildStage::parts) {
        QWidget* body = pendingBody_;
        // Cleared because the scroll area takes over the body in this step. If the pointer were
        // kept, dropUnfinishedBuild() would delete the body twice.
        pendingBody_ = nullptr;
        auto* scroll = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded, .clearViewport = false});
        // The sheet before the content: set after, it would polish the whole answer again.
        scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
        scroll->setWidget(body);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->installEventFilter(this);
        scroll->viewport()->setAutoFillBackground(false);
        // Must come after setWidget, which turns this property on for the widget it is given; the
        // body would then cover the card's surface with its own background.
        body->setAutoFillBackground(false);
        pendingScroll_ = scroll;
        buildStage_ = BuildStage::scroll;
        return false;
    }
    if (buildStage_ == BuildStage::attach) {
        // Up to this point content_ has no parent and is not on screen. From here on the card owns
        // it.
        layout()->addWidget(content_);
        content_->show();
        buildStage_ = BuildStage::done;
        return true;
    }
    // Nothing was begun or everything is done, so the loops that call this can end.
    if (buildStage_ != BuildStage::scroll) return true;
    QScrollArea* scroll = pendingScroll_;
    pendingScroll_ = nullptr;
    if (wide_) {
        auto* row = cardRow(content_, {0, 0, 0, 0}, 0);
        header_->setFixedWidth(std::clamp(int(kPanelFraction * (width() - 2)), kPanelMin, kPanelMax));
        auto* headScroll = plainScrollArea();
        headScroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
        headScroll->setWidget(header_);
        headScroll->installEventFilter(this);
        // setFixedWidth above has also set the header's maximum width, so the scroll area gets
        // exactly the width of the panel.
        headScroll->setFixedWidth(header_->maximumWidth());
        // Fills the height of the panel, so that the stretches above and below the prompt can
        // centre it. On a very low card the value stops at 0, and a header taller than the panel
        // scrolls.
        header_->setMinimumHeight(std::max(0, height() - kPanelInset));
        // The header panel sits at the start side: the layout's direction places it.
        row->addWidget(headScroll);
        row->addWidget(scroll, 1);
        // From now on header_ names the scroll area, which owns the band, so resizeEvent sets the
        // width of the panel itself.
        header_ = headScroll;
    } else {
        auto* col = cardColumn(content_, {0, 0, 0, 0}, 0);
        col->addWidget(header_);
        col->addWidget(scroll, 1);
    }
    buildStage_ = BuildStage::attach;
    return false;
}

// Uses wide_ and body_ as they stand at the start of the build, so both must be set beforehand. A
// change of either one calls for a new header.
QWidget* FlashcardView::buildHeader(const Flashcard& c) {
    auto* band = new HeaderBand(wide_);
    band->setObjectName(QStringLiteral("flashcardHeader"));
    auto* col = cardColumn(band, {kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding}, 12);
    if (wide_) col->addStretch(1);
    // Details count only for a ready card. The conditional yields a temporary copy, which this
    // reference keeps alive until the end of the function.
    const std::optional<RootSearchResult>& d = body_ == Body::ready ? c.details : std::nullopt;

    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    const int total = controller_ ? controller_->total() : 0;
    // The index counts from zero and the pill from one: index 4 in a deck of 20 reads as 5 / 20.
    auto* counter = new Pill(QStringLiteral("بطاقة ") + AppUtils::toArabicNumbers(index_ + 1) + QStringLiteral(" / ") +
                                 AppUtils::toArabicNumbers(total),
                             0.12, 0.20);
    counter->setObjectName(QStringLiteral("flashcardCounterPill"));
    pills->addWidget(counter);
    pills->addStretch(1);
    if (d && d->level) pills->addWidget(new Pill(QStringLiteral("المستوى ") + AppUtils::toArabicNumbers(*d->level), 0.12, 0.20));
    col->addLayout(pills);

    if (!d) {
        QLabel* key = plain(c.root, 30, 700, Qt::white);
        // Keeps the height of the prompt line even when the text is empty, as it is for a card not
        // found in the list.
        key->setMinimumHeight(kPromptLine);
        col->addWidget(key);
    } else if (config_.front == FlashcardFront::root) {
        RootNameWidget::Options o;
        o.text = d->root;
        o.style = appTextTheme().headlineLarge.withWeight(800).withSize(34);
        o.letterSpacing = 4;
        o.spacedLetters = d->category == WordCategory::root;
        o.color = [](const ThemeData&) { return QColor(Qt::white); };
        col->addWidget(new RootNameWidget(o));
        // Each count is optional: a missing one leaves out its pill, and if none is there the row
        // is not added at all.
        QList<std::pair<qint64, QString>> stats;
        if (d->occurrencesCount) stats.append({*d->occurrencesCount, QStringLiteral("تكرار")});
        if (d->uniqueAyahsCount) stats.append({*d->uniqueAyahsCount, QStringLiteral("آية")});
        if (d->uniqueFormsCount) stats.append({*d->uniqueFormsCount, QStringLiteral("تصريف")});
        if (!stats.isEmpty()) {
            auto* row = new QHBoxLayout;
            row->setSpacing(kStatGap);
            row->addStretch(1);
            for (const auto& [v, label] : stats) row->addWidget(statPill(v, label));
            row->addStretch(1);
            col->addLayout(row);
        }
    } else {
        const QStringList meanings = d->semanticMeanings;
        const QString definition = d->lisan.value_or(QString()).trimmed();
        // The prompt is the first of these that exists: the meanings, six pills at most, then the
        // trimmed definition, then a plain invitation to reveal.
        if (!meanings.isEmpty()) {
            QList<QWidget*> chips;
            for (const QString& m : meanings.mid(0, kMeaningPills)) {
                auto* pill = new Pill(m, 0.16, 0.24);
                pill->setWordWrap(true);
                chips << pill;
            }
            col->addWidget(flow(chips, Qt::AlignHCenter));
        } else if (!definition.isEmpty()) {
            QLabel* def = plain(definition, 15, 400, Qt::white);
            const int lines = wide_ ? kDefinitionLinesWide : kDefinitionLinesNarrow;
            // The text is limited in two ways. The height allows one and a half line spacings per
            // line: 20 px and three lines give 90 px. elidedText measures the text as a single
            // line, so its budget is the width times the number of lines less 40: 400 * 8 - 40 =
            // 3160 px when wide, 560 * 3 - 40 = 1640 px when narrow.
            def->setMaximumHeight(int(def->fontMetrics().lineSpacing() * 1.5 * lines));
            def->setText(def->fontMetrics().elidedText(definition, Qt::ElideRight,
                                                       std::max(1, (wide_ ? kPanelMax : 560) * lines - 40)));
            col->addWidget(def);
        } else {
            col->addWidget(plain(wide_ ? QStringLiteral("اكشف الأقسام بجانبه") : QStringLiteral("اكشف بالأسفل"), 16, 600, Qt::white));
        }
    }
    QString hint;
    if (config_.front == FlashcardFront::root)
        hint = wide_ ? QStringLiteral("تذكّر ثم اكشف الأقسام بجانبه") : QStringLiteral("تذكّر ثم اكشف بالأسفل");
    else
        hint = wide_ ? QStringLiteral("خمّن الجذر ثم اكشف الأقسام بجانبه") : QStringLiteral("خمّن الجذر ثم اكشف بالأسفل");
    col->addWidget(plain(hint, 12, 500, whiteA(0.7)));
    if (wide_) col->addStretch(1);
    return band;
}

// The card must have its details, which holds because only buildReadyBody() calls this. The answer
// is made along with its section, still hidden or not, so a later reveal has nothing to look up.
QWidget* FlashcardView::buildAnswer(FlashcardPart part, const Flashcard& c) {
    const RootSearchResult& d = *c.details;
    switch (part) {
    case FlashcardPart::root: {
        RootNameWidget::Options o;
        o.text = d.root;
        o.style = appTextTheme().headlineMedium.withWeight(700);
        o.letterSpacing = 4;
        o.spacedLetters = d.category == WordCategory::root;
        o.color = [](const ThemeData& t) { return t.colorScheme.primary; };
        return new RootNameWidget(o);
    }
    case FlashcardPart::conjugations: {
        QList<QWidget*> chips;
        for (const MorphologicalForm& f : d.formList) {
            AppChip::Options o;
            o.label = f.root;
            o.count = AppUtils::toArabicNumbers(f.count);
            o.large = true;
            chips << new AppChip(o);
        }
        // Without recorded forms the lemmas take their place, nouns before verbs and twelve at
        // most: 10 nouns and 5 verbs give the 10 nouns and the first 2 verbs. These chips carry no
        // count.
        if (chips.isEmpty()) {
            const QStringList lemmas = (d.nounLemmas + d.verbLemmas).mid(0, kMaxLemmaChips);
            for (const QString& l : lemmas) {
                AppChip::Options o;
                o.label = l;
                o.large = true;
                chips << new AppChip(o);
            }
        }
        if (chips.isEmpty()) return emptyAnswer(QStringLiteral("لا توجد تصريفات مسجّلة"));
        return flow(chips);
    }
    case FlashcardPart::ayah: {
        if (!c.ayah) return emptyAnswer(QStringLiteral("لا تتوفر آية لهذا الجذر"));
        AyahCardSettings s;
        s.ayah = *c.ayah;
        s.highlightColor = FcPalette::kDeepPurple;
        s.showBorder = true;
        s.fontSize = kAyahTextSize;
        s.sourceTag = QStringLiteral("flashcards");
        return new AyahCard(s);
    }
    case FlashcardPart::meaning: {
        // Trimmed first, so that a definition of nothing but spaces counts as missing.
        const QString definition = d.lisan.value_or(QString()).trimmed();
        if (d.semanticMeanings.isEmpty() && definition.isEmpty()) return emptyAnswer(QStringLiteral("لا يوجد معنى مسجّل لهذا الجذر"));
        auto* box = new QWidget;
        auto* col = cardColumn(box, {0, 0, 0, 0}, kDefinitionGap);
        if (!d.semanticMeanings.isEmpty()) {
            QList<QWidget*> chips;
            for (const QString& m : d.semanticMeanings) {
                AppChip::Options o;
                o.label = m;
                chips << new AppChip(o);
            }
            col->addWidget(flow(chips));
        }
        if (!definition.isEmpty()) col->addWidget(new RootDetailInfoBlock(definition, kDefinitionSize));
        return box;
    }
    }
    // A value that no case names still gets a widget, so the caller need not test for null.
    return emptyAnswer(QString());
}

// Sets up each section from revealed_ and letters_, and the footer from rating_, so a card rebuilt
// after a change of width looks as far along as before.
QWidget* FlashcardView::buildReadyBody(const Flashcard& c) {
    auto* body = new QWidget;
    auto* col = cardColumn(body, {kBodyPadding, kBodyPadding, kBodyPadding, kBodyPadding}, kPartGap);
    for (FlashcardPart part : flashcardRevealOrder(config_.front)) {
        if (part == FlashcardPart::root) {
            if (const auto letters = flashcardSpelledLetters(*c.details)) {
                const int n = int(letters->size());
                // Not entered in sections_: its progress is a number of letters and not a yes or
                // no, and it is updated through letterSection_. The letter count is captured by
                // value because the list ends with this block.
                letterSection_ = new LetterRevealSection(flashcardPartTitle(part), *letters, letters_,
                                                         [this, n] { revealNextLetter(n); }, FcPalette::kAccent);
                col->addWidget(letterSection_);
                continue;
            }
        }
        auto* section = new RevealSection(flashcardPartTitle(part), revealed_.contains(int(part)),
                                          [this, part] { reveal(part); }, buildAnswer(part, c), FcPalette::kAccent);
        sections_.insert(int(part), section);
        col->addWidget(section);
    }
    footer_ = new QWidget;
    footer_->setObjectName(QStringLiteral("flashcardFooter"));
    footerLayout_ = new QVBoxLayout(footer_);
    footerLayout_->setContentsMargins(0, 0, 0, 0);
    col->addWidget(footer_);
    col->addStretch(1);
    // Needs footerLayout_, so it comes after the layout is made.
    refreshFooter();
    return body;
}

// Clears the footer and fills it again for the present state: the button that reveals everything
// while a part is hidden, the rating row afterwards.
void FlashcardView::refreshFooter() {
    // A loading or failed card has no footer.
    if (!footerLayout_) return;
    while (QLayoutItem* it = footerLayout_->takeAt(0)) {
        // takeAt hands over the layout item but not the widget in it, so each is freed separately.
        // The widget goes later because this often runs inside the click of one of these very
        // buttons.
        if (QWidget* w = it->widget()) w->deleteLater();
        else if (QLayout* l = it->layout()) clearLayout(l, DroppedWidgets::leftShown);
        delete it;
    }
    // Rating is offered only after the whole answer has been seen. rateFromKeys() applies the same
    // rule to the keyboard.
    if (!allRevealed()) {
        auto* all = new QPushButton(QStringLiteral("اكشف الكل"));
        all->setObjectName(QStringLiteral("flashcardRevealAll"));
        all->setProperty("variant", "text");
        all->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("eye")), FcPalette::kDeepPurple));
        all->setStyleSheet(QStringLiteral("color:%1;").arg(cssColor(FcPalette::kDeepPurple)));
        connect(all, &QPushButton::clicked, this, [this] { revealAll(); });
        footerLayout_->addWidget(all, 0, Qt::AlignHCenter);
        return;
    }
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:%1;").arg(cssColor(AppTheme::of(this).appColors.hairline)));
    footerLayout_->addWidget(divider);
    footerLayout_->addSpacing(12);
    footerLayout_->addWidget(textLabel(QStringLiteral("كيف كان تذكّرك؟"), appTextTheme().bodyMedium, TextTone::onSurfaceVariant,
                                       Qt::AlignCenter));
    footerLayout_->addSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(kRatingGap);
    auto* yes = new RatingButton(QStringLiteral("أتذكّره"), QStringLiteral("check"), FcPalette::kRemembered);
    yes->setObjectName(QStringLiteral("flashcardRemembered"));
    // The buttons are new each time, so the earlier choice has to be put back from rating_.
    yes->setFilled(rating_ == Rating::remembered);
    auto* again = new RatingButton(QStringLiteral("أحتاج مراجعة"), QStringLiteral("rotate-ccw"), FcPalette::kDeepPurple);
    again->setObjectName(QStringLiteral("flashcardNeedsReview"));
    again->setFilled(rating_ == Rating::review);
    connect(yes, &QPushButton::clicked, this, [this] { rate(true); });
    connect(again, &QPushButton::clicked, this, [this] { rate(false); });
    row->addWidget(yes);
    row->addWidget(again);
    footerLayout_->addLayout(row);
}

// Goes by the parts of this front and not by the size of the set. A root shown in part, letter by
// letter, does not count until its last letter calls reveal().
bool FlashcardView::allRevealed() const {
    for (FlashcardPart p : flashcardRevealOrder(config_.front))
        if (!revealed_.contains(int(p))) return false;
    return true;
}

void FlashcardView::reveal(FlashcardPart part) {
    // A repeated reveal ends here, before touch(), so it does not announce a change that did not
    // happen.
    if (revealed_.contains(int(part))) return;
    touch();
    const bool wasAll = allRevealed();
    revealed_.insert(int(part));
    // Null for a root spelled by letters, which has no entry in sections_; it is then only
    // recorded as revealed.
    if (RevealSection* s = sections_.value(int(part))) s->setRevealed(true);
    // Only the reveal that completes the set swaps the footer. Earlier ones leave the existing
    // button, and any focus on it, in place.
    if (allRevealed() != wasAll) refreshFooter();
}

// Used by taps on the letter section and by key presses alike. For a root of three letters
// letters_ goes 1, 2, 3, and the third call also marks the part as revealed, which may bring up
// the rating row.
void FlashcardView::revealNextLetter(int total) {
    touch();
    fcHaptic(HapticImpact::selectionClick);
    letters_ = std::clamp(letters_ + 1, 0, total);
    if (letterSection_) letterSection_->setRevealedCount(letters_);
    if (letters_ >= total) {
        reveal(FlashcardPart::root);
        fcHaptic(HapticImpact::light);
    }
}

void FlashcardView::revealAll() {
    fcHaptic(HapticImpact::selectionClick);
    // Every letter shows, whatever the root's length.
    letters_ = 1 << 20;
    // Set directly, because reveal() below does not reach the letter section.
    if (letterSection_) letterSection_->setRevealedCount(letters_);
    for (FlashcardPart p : flashcardRevealOrder(config_.front)) reveal(p);
}

// Opens the first hidden part in reveal order and returns true if the press was used. A root of
// three letters takes three presses, so with the two parts after it the card uses five, and the
// sixth returns false.
bool FlashcardView::revealNext() {
    const Flashcard* c = card();
    if (!c || !c->loaded) return true;  // swallowed while the card loads
    // A failed card has nothing to open, so the press is left to the caller.
    if (c->failed || !c->details) return false;
    for (FlashcardPart p : flashcardRevealOrder(config_.front)) {
        if (revealed_.contains(int(p))) continue;
        if (p == FlashcardPart::root) {
            if (const auto letters = flashcardSpelledLetters(*c->details)) {
                revealNextLetter(int(letters->size()));
                return true;
            }
        }
        fcHaptic(HapticImpact::selectionClick);
        reveal(p);
        return true;
    }
    return false;
}

bool FlashcardView::rateFromKeys(bool remembered) {
    const Flashcard* c = card();
    // The same condition under which the footer offers its rating buttons, so a key cannot rate an
    // answer that is still partly hidden.
    if (!c || !c->loaded || !c->details || c->failed || !allRevealed()) return false;
    rate(remembered);
    return true;
}

// A later rating replaces the earlier one in rating_. Without a card nothing is recorded and the
// deck does not move on.
void FlashcardView::rate(bool remembered) {
    const Flashcard* c = card();
    if (!c) return;
    rating_ = remembered ? Rating::remembered : Rating::review;
    touch();
    refreshFooter();
    // c still leads into the controller's list here, so nothing run before this line, slots of
    // lookChanged included, may change that list.
    if (controller_) controller_->rate(c->root, remembered);
    fcHaptic(HapticImpact::light);
    // Comes last, when the rating is already stored and shown, since it hands control to the owner
    // of the callback.
    if (onNext_) onNext_();
}

}  // namespace app
