/*
 * Shows the learnt roots as a zoomable tree page with a searchable header, a leaf card, zoom
 * buttons and a footer. The page's state sits in its own fields: handlers change them and call
 * rebuild, which passes the values to the child widgets, lays them out and places the flying leaf.
 * A new canvas size found during layout leads to a deferred onView, which rebuilds again if the
 * zoom or visible part changed. Keys reach one handler from both the page and the search field,
 * and Escape steps back through the open card, the search and the page itself.
 */
#include "app/presentation/roots/screens/roots_tree.screen.h"

#include "app/infrastructure/layout/physical_keys.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/roots/widgets/tree/leaf_card.widget.h"
#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"
#include "app/presentation/roots/widgets/tree/tree_controls.widget.h"
#include "platform/navigation/nav.h"
#include "platform/views/curves.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>

#include <cmath>

namespace app {

namespace {

// The sky behind the tree (its colours carry no meaning), light then dark.
constexpr QRgb kSkyTopLight = 0xFFE6F1FF, kSkyBottomLight = 0xFFF6FAF2;
constexpr QRgb kSkyTopDark = 0xFF111C27, kSkyBottomDark = 0xFF15201A;
constexpr QRgb kGlowLight = 0x66FFF4CC, kGlowDark = 0x2A9FC3FF;
// A share of the page's longer side, not pixels.
constexpr double kGlowRadius = 0.7;
// The header.
constexpr int kHeaderHeight = 64, kHeaderPadX = 12, kHeaderPadY = 8;
constexpr double kTitleSize = 20, kSubtitleSize = 12.5;
constexpr int kSearchHeight = 46, kSearchRadius = 23, kSearchIcon = 20;
constexpr double kFieldText = 15;
// The zoom controls, at the start side near the bottom.
constexpr int kControlsInset = 16, kControlsGap = 10, kControlsBottom = 12;
// The card slot.
constexpr int kCardTop = 72, kCardBottom = 14, kCardSide = 16;
// Pages narrower than kCardWideFrom get a card across the full width. On wider ones, a leaf lower
// than kCardLowerShare of the height sends the card to the top.
constexpr double kCardMaxWidth = 420, kCardWideFrom = 600, kCardLowerShare = 0.55;
// Before the first layout the flying leaf is sized for the home tree's usual box.
constexpr double kFallbackViewW = 382, kFallbackViewH = 232;

// Pixel sizes in QFont are whole numbers, so fractions are rounded: the subtitle's 12.5 becomes
// 13.
QFont fontOf(const QWidget* w, double px, int weight) {
    QFont f = AppTheme::of(w).font();
    f.setPixelSize(int(std::round(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Falls back to the secondary colour when the theme sets no tertiary one.
QColor accentOf(const ThemeData& t) {
    return t.colorScheme.tertiary.isValid() ? t.colorScheme.tertiary : t.colorScheme.secondary;
}

// The header's search field: fully rounded, its border muted, or the accent while no leaf matched.
class TreeSearchBox : public QWidget {
public:
    // The alert is a callback read at each paint, so the box holds no copy of the no-match state;
    // whoever changes that state must call update() on the box.
    TreeSearchBox(std::function<bool()> alert, QWidget* parent) : QWidget(parent), alert_(std::move(alert)) {
        setFixedHeight(kSearchHeight);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = t.colorScheme.surface;
        fill.setAlphaF(0.92f);
        const QColor border = alert_() ? accentOf(t) : t.colorScheme.outlineVariant;
        p.setPen(QPen(border, alert_() ? 1.6 : 1));
        p.setBrush(fill);
        // The half-pixel inset centres a 1 pixel border on whole pixels, so it stays sharp and is
        // not cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSearchRadius, kSearchRadius);
    }

private:
    std::function<bool()> alert_;
};

}  // namespace

// Places the card near its leaf on wide pages; null means the full-width card at the bottom. In a
// page of 800 by 900 with the leaf at (700, 600), the width is 420, the wanted left of 490 is held
// to 364 to keep the 16 side margin, and the card goes to the top because 600 is past 495, which
// leaves the leaf uncovered. The anchor and the size must both be in page coordinates.
std::optional<LeafCardSlot> leafCardAnchor(std::optional<QPointF> anchor, QSizeF size) {
    if (!anchor || size.width() <= 0 || size.height() <= 0 || size.width() < kCardWideFrom) return std::nullopt;
    LeafCardSlot slot;
    slot.width = std::min(size.width() - 2 * kCardSide, kCardMaxWidth);
    slot.left = std::clamp(anchor->x() - slot.width / 2, double(kCardSide), std::max(size.width() - slot.width - kCardSide, double(kCardSide)));
    slot.atTop = anchor->y() > kCardLowerShare * size.height();
    return slot;
}

// Drops white space anywhere in the text, the Arabic vowel marks U+064B to U+0652 and the tatweel
// U+0640, so "ك ت ب" and "كَتَبَ" both become "كتب". Letter forms such as the hamza carriers are
// left as typed. Text made only of dropped characters gives an empty string.
QString normalizeTreeQuery(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace()) continue;
        const ushort u = c.unicode();
        if ((u >= 0x064B && u <= 0x0652) || u == 0x0640) continue;
        out += c;
    }
    return out;
}

// Removes Markdown signs wherever they stand, not just in pairs, so "**كتاب** " becomes "كتاب".
// Text with nothing else in it, such as "_ #", gives null, which lets a caller tell "no meaning"
// from a blank one.
std::optional<QString> cleanTreeMeaning(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != '*' && c != '_' && c != '#' && c != '`' && c != '~') out += c;
    out = out.trimmed();
    if (out.isEmpty()) return std::nullopt;
    return out;
}

RootsTreeScreen::RootsTreeScreen(QList<TreeRoot> roots, QStringList budCandidates, QWidget* parent)
    : QWidget(parent), roots_(std::move(roots)) {
    setObjectName(QStringLiteral("screen:roots-tree"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    // A later duplicate replaces an earlier one.
    for (const TreeRoot& r : roots_) byName_.insert(r.root, r);
    // Depends on byName_ being filled first: a candidate already learnt is a leaf and must not
    // appear as a bud too. Repeated candidates are dropped and the first order is kept.
    for (const QString& b : budCandidates)
        if (!byName_.contains(b) && !buds_.contains(b)) buds_ << b;

    buildHeader();

    canvas_ = new RootsTreeCanvas(this);
    canvas_->setRoots(roots_);
    canvas_->setBuds(buds_);
    canvas_->setGrowth(1);
    canvas_->setInteractive(true);
    canvas_->setOnLeafTap([this](const QString& root) { onLeafTap(root); });
    // The saved points are in tree coordinates, before the camera. leafOnScreen maps them when a
    // card opens or closes, so they stay valid while the camera moves.
    canvas_->setOnLayout([this](const QHash<QString, QPointF>& points) { leafPositions_ = points; });
    // The canvas asks for a camera and does not keep one of its own, so the zoom, the detail and
    // the visible part follow every gesture it reports.
    canvas_->setOnCameraRequest([this](const QTransform& t) { setCamera(t); });

    footer_ = new TreeFooter(this);

    card_ = new LeafCard(this);
    card_->onOpen = [this](const QString& root) { openDetails(root); };
    card_->onReview = [this](const QString& root) { openReview(root); };
    card_->onClose = [this] { closeCard(); };

    reset_ = new TreeZoomButton(QStringLiteral("refresh-cw"), QStringLiteral("إعادة الضبط"), this);
    zoomIn_ = new TreeZoomButton(QStringLiteral("plus"), QStringLiteral("تكبير"), this);
    zoomOut_ = new TreeZoomButton(QStringLiteral("minus"), QStringLiteral("تصغير"), this);
    connect(reset_, &QAbstractButton::clicked, this, [this] { resetView(); });
    connect(zoomIn_, &QAbstractButton::clicked, this, [this] { zoomBy(kZoomStep); });
    // The inverse of the zoom-in step, so one step in and one out, each from rest and inside the
    // limits, return to the same scale.
    connect(zoomOut_, &QAbstractButton::clicked, this, [this] { zoomBy(1 / kZoomStep); });

    // A theme change does not run rebuild, so the field's colours are set here as well. The base
    // is transparent to let the rounded fill painted by the search box show through.
    onThemeChanged(this, [this] {
        QPalette pal = field_->palette();
        const ThemeData& t = AppTheme::of(this);
        pal.setColor(QPalette::PlaceholderText, noMatch_ ? accentOf(t) : t.colorScheme.onSurfaceVariant);
        pal.setColor(QPalette::Text, t.colorScheme.onSurface);
        pal.setColor(QPalette::Base, Qt::transparent);
        field_->setPalette(pal);
    });

    // Reads and sets every child widget, so it must come after the header, canvas, footer, card
    // and buttons are made.
    rebuild();
    // Buds from the learning suggestions join the tree when they arrive.
    loadBuds();
}

// The animations are stopped first because their callbacks use this page. A flying leaf hosted in
// the navigator's overlay is not a child of the page, so Qt would not delete it along with the
// page.
RootsTreeScreen::~RootsTreeScreen() {
    mover_.stop();
    leafFlight_.stop();
    if (flying_ && flying_->parent() != this) delete flying_.data();
}

// Returns at once when there is no navigator. Otherwise it waits for the pushed page's task and
// drops its result. The lists are copied into the page factory, so they do not depend on the
// caller's copies.
QCoro::Task<> RootsTreeScreen::open(QList<TreeRoot> roots, QStringList budCandidates) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    platform::Page page{QStringLiteral("/roots-tree"),
                        [roots, budCandidates] { return new RootsTreeScreen(roots, budCandidates); }, nullptr, std::nullopt};
    QCoro::Task<QVariant> pushed = nav->pushPage(std::move(page));
    co_await std::move(pushed);
}

// Makes the title block, the search box and the search button side by side in one row. Both the
// titles and the box take the stretch, as rebuild shows only one of them at a time.
void RootsTreeScreen::buildHeader() {
    header_ = new QWidget(this);
    auto* row = cardRow(header_, {kHeaderPadX, kHeaderPadY, kHeaderPadX, kHeaderPadY}, 8);
    // The back arrow points the way back: right in a right-to-left page.
    back_ = new IconButton(QStringLiteral("arrow-right"), 22, 40, {}, header_);
    back_->setToolTip(QStringLiteral("رجوع"));
    back_->setAccessibleName(QStringLiteral("رجوع"));
    connect(back_, &QAbstractButton::clicked, this, [this] {
        if (auto* nav = platform::Nav::tryInstance(); nav && nav->canPop()) nav->pop();
    });
    row->addWidget(back_);

    auto* titles = new QWidget(header_);
    auto* col = cardColumn(titles, {0, 0, 0, 0}, 0);
    title_ = new QLabel(QStringLiteral("شجرتي"), titles);
    title_->setFont(fontOf(this, kTitleSize, 800));
    setTextTone(title_, TextTone::onSurface);
    // The count is written once, when the page is built; rebuild does not refresh it.
    subtitle_ = new QLabel(arabicCount(roots_.size(), nouns::root()) + QStringLiteral(" تعلّمتها حتى الآن"), titles);
    subtitle_->setFont(fontOf(this, kSubtitleSize, 500));
    setTextTone(subtitle_, TextTone::onSurfaceVariant);
    col->addWidget(title_);
    col->addWidget(subtitle_);
    row->addWidget(titles, 1);

    searchBox_ = new TreeSearchBox([this] { return noMatch_; }, header_);
    auto* field = cardRow(searchBox_, {14, 0, 6, 0}, 6);
    field->addWidget(new AppIcon(QStringLiteral("search"), kSearchIcon,
                                 [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }, searchBox_));
    field_ = new QLineEdit(searchBox_);
    field_->setFrame(false);
    field_->setFont(fontOf(this, kFieldText, 500));
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->setStyleSheet(QString());
    field_->setProperty("variant", "bare");
    // While typing, the field has the focus and gets the keys first, so the zoom shortcuts and
    // Escape are caught through this filter.
    field_->installEventFilter(this);
    // textEdited comes only from the user's typing, not from setText, so clearing the field in
    // code does not end the no-match state. The first edit after a failed search does.
    connect(field_, &QLineEdit::textEdited, this, [this] {
        if (!noMatch_) return;
        noMatch_ = false;
        rebuild();
    });
    connect(field_, &QLineEdit::returnPressed, this, [this] { runSearch(field_->text()); });
    field->addWidget(field_, 1);
    clear_ = new IconButton(QStringLiteral("x"), 18, 34, {}, searchBox_);
    clear_->setToolTip(QStringLiteral("إغلاق البحث"));
    clear_->setAccessibleName(QStringLiteral("إغلاق البحث"));
    connect(clear_, &QAbstractButton::clicked, this, [this] { leaveSearch(); });
    field->addWidget(clear_);
    row->addWidget(searchBox_, 1);

    searchButton_ = new IconButton(QStringLiteral("search"), 22, 40, {}, header_);
    searchButton_->setToolTip(QStringLiteral("ابحث عن جذر في شجرتك"));
    searchButton_->setAccessibleName(QStringLiteral("ابحث عن جذر في شجرتك"));
    connect(searchButton_, &QAbstractButton::clicked, this, [this] { enterSearch(); });
    row->addWidget(searchButton_);
}

// The placeholder doubles as the no-match message. QLineEdit shows a placeholder only while it is
// empty, so the message cannot be seen over typed text.
QString RootsTreeScreen::searchHint() const {
    return noMatch_ ? QStringLiteral("ليس في شجرتك بعد") : QStringLiteral("ابحث عن جذر في شجرتك");
}

// The share of leaves drawn at a zoom. At zoom 1 it is treeLeavesFor(count) out of the count, and
// it reaches 1 after kFullDetailZoomSpan more. If that base were 0.4 and the eased progress 0.5,
// the share would be 0.4 + 0.6 * 0.5 = 0.7. The ease-out brings in more leaves early in the zoom.
// An empty tree returns 1 to avoid dividing by zero.
double RootsTreeScreen::detailAt(int count, double zoom) {
    if (count == 0) return 1;
    const double base = double(treeLeavesFor(count)) / count;
    const double t = platform::Curves::easeOutCubic.transform(std::clamp((zoom - 1) / kFullDetailZoomSpan, 0.0, 1.0));
    return base + (1 - base) * t;
}

// Brings all child widgets in line with the page's fields; it is cheap to reason about because it
// sets everything, whatever changed. It also runs on camera steps, so work added here is repeated
// for each frame of a move.
void RootsTreeScreen::rebuild() {
    const int n = int(roots_.size());
    const double d = detail();
    canvas_->setBuds(buds_);
    canvas_->setDetail(d);
    canvas_->setZoom(zoom_);
    canvas_->setVisibleRect(visibleRect_);
    canvas_->setHighlightedRoot(pendingTarget_);
    // Hides the canvas copy of the leaf that is on the card or flying, so that leaf is seen in one
    // place only.
    canvas_->setHiddenRoot(cardBound_);
    footer_->setValues(int(std::round(d * n)), n, zoom_ > kZoomedAbove, !buds_.isEmpty(), true);

    // An open card takes the place of the zoom buttons; the keyboard shortcuts keep working.
    const bool cardOpen = bool(selected_);
    reset_->setVisible(!cardOpen && zoom_ > kZoomedAbove);
    zoomIn_->setVisible(!cardOpen);
    zoomOut_->setVisible(!cardOpen);
    // The small margins count a scale that ended a hair short of a limit as being at it, so the
    // button does not stay enabled with nothing left to do.
    zoomIn_->setEnabled(zoom_ < 9.999);
    zoomOut_->setEnabled(zoom_ > 1.001);

    std::optional<TreeRoot> treeRoot;
    // A selected root that is not among the learnt ones, such as a bud, gives the card no
    // TreeRoot.
    if (selected_ && byName_.contains(*selected_)) treeRoot = byName_.value(*selected_);
    // The last value is false only while the leaf is flying towards the card; during the flight
    // back it stays true.
    card_->setContent(selected_, treeRoot, selected_ ? meaningOf(*selected_) : nullptr, !(flightRoot_ && !flightBack_));

    title_->parentWidget()->setVisible(!searchMode_);
    searchButton_->setVisible(!searchMode_);
    searchBox_->setVisible(searchMode_);
    field_->setPlaceholderText(searchHint());
    {
        QPalette pal = field_->palette();
        const ThemeData& t = AppTheme::of(this);
        pal.setColor(QPalette::PlaceholderText, noMatch_ ? accentOf(t) : t.colorScheme.onSurfaceVariant);
        field_->setPalette(pal);
    }
    // The border depends on noMatch_ through the box's callback, so Qt cannot know that it needs a
    // repaint.
    searchBox_->update();
    // Must follow the visibility changes above, because the zoom column closes up over hidden
    // buttons, and precede the flying leaf, whose size depends on the view size set in it.
    relayout();
    placeFlyingLeaf();
}

void RootsTreeScreen::relayout() {
    const int w = width(), h = height();
    header_->setGeometry(0, 0, w, kHeaderHeight);
    const int footerH = footer_->sizeHint().height();
    footer_->setGeometry(0, h - footerH, w, footerH);
    const QRect area(0, kHeaderHeight, w, std::max(0, h - kHeaderHeight - footerH));
    if (canvas_->geometry() != area) canvas_->setGeometry(area);
    const QSizeF size(area.size());
    // The view update waits for the next event loop turn: relayout is itself called from rebuild,
    // and onView may rebuild, so a direct call would nest one rebuild inside another.
    if (size != viewSize_) {
        viewSize_ = size;
        QTimer::singleShot(0, this, [this] { onView(); });
    }
    // The zoom column at the start side (the right, right to left), its lowest button near the bottom.
    const int x = w - kControlsInset - TreeZoomButton::kSize;
    int y = area.bottom() - kControlsBottom - TreeZoomButton::kSize;
    // Stacks upwards from the bottom: zoom out, zoom in, then reset.
    for (TreeZoomButton* b : {zoomOut_, zoomIn_, reset_}) {
        // isVisibleTo asks whether the button would show if the page did. Plain isVisible is false
        // for every child until the page is shown, which would leave the column unplaced.
        if (!b->isVisibleTo(this)) continue;
        b->move(x, y);
        b->raise();
        y -= TreeZoomButton::kSize + kControlsGap;
    }
    layoutCard();
}

// Does nothing without a selection, so the card's last box remains after closing; that is why
// collarOnScreen tests selected_ as well.
void RootsTreeScreen::layoutCard() {
    if (!selected_) return;
    const QSizeF scene(size());
    // Half the collar is left out of the box height, and the top of the box is where the leaf's
    // flight ends.
    const int cardH = card_->heightForWidth(width()) - int(LeafCard::kCollar / 2);
    QRect box;
    if (const std::optional<LeafCardSlot> slot = leafCardAnchor(cardAnchor_, scene)) {
        // At the top, the card starts 8 pixels under the 64 pixel header. At the bottom, a page
        // 900 high with a box height of 300 puts it at 900 - 14 - 300 = 586.
        const int top = slot->atTop ? kCardTop : height() - kCardBottom - cardH;
        box = QRect(int(std::round(slot->left)), top, int(std::round(slot->width)), cardH);
    } else {
        box = QRect(kCardSide, height() - kCardBottom - cardH, std::max(0, width() - 2 * kCardSide), cardH);
    }
    card_->setBox(box);
    card_->raise();
}

void RootsTreeScreen::paintEvent(QPaintEvent*) {
    const bool dark = AppTheme::of(this).isDark();
    QPainter p(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor::fromRgba(dark ? kSkyTopDark : kSkyTopLight));
    sky.setColorAt(1, QColor::fromRgba(dark ? kSkyBottomDark : kSkyBottomLight));
    p.fillRect(rect(), sky);
    // The glow sits near the top left corner in either layout direction. On a page of 1000 by 600
    // its centre is (120, 36) and its radius 700, so it scales with the window.
    QRadialGradient glow(QPointF(width() * 0.12, height() * 0.06), std::max(width(), height()) * kGlowRadius);
    glow.setColorAt(0, QColor::fromRgba(dark ? kGlowDark : kGlowLight));
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(rect(), glow);
}

// Only the layout is redone here; if the canvas size changed, the deferred onView then brings the
// detail and visible part up to date.
void RootsTreeScreen::resizeEvent(QResizeEvent*) { relayout(); }

// A search field that already has the focus keeps it when the page is shown again.
void RootsTreeScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The page takes the keyboard when it opens.
    if (!field_->hasFocus()) setFocus(Qt::OtherFocusReason);
}

// Returns true when the key was used. A key whose place is unknown is read as f, which no case
// handles, so it counts as unused.
bool RootsTreeScreen::handleKey(QKeyEvent* e) {
    // The keypad flag is dropped so that it cannot make the exact no-modifier test for Escape
    // fail.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool command = (mods & Qt::ControlModifier) || (mods & Qt::MetaModifier);
    if (command) {
        // By the key's place, whatever the layout types there.
        switch (physicalKeyOf(*e).value_or(PhysicalKey::f)) {
            case PhysicalKey::equal:
            case PhysicalKey::keypadPlus: zoomBy(kZoomStep); return true;
            case PhysicalKey::minus:
            case PhysicalKey::keypadMinus: zoomBy(1 / kZoomStep); return true;
            case PhysicalKey::digit0:
            case PhysicalKey::keypad0: resetView(); return true;
            // Other command chords are passed on, so copy and paste still work in the search
            // field. They also never reach the Escape test below.
            default: return false;
        }
    }
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        dismiss();
        return true;
    }
    return false;
}

void RootsTreeScreen::keyPressEvent(QKeyEvent* e) {
    if (handleKey(e)) return e->accept();
    QWidget::keyPressEvent(e);
}

// Returning true keeps a used key from the field, so a zoom shortcut is not handled twice. The
// cast relies on the event type tested before it.
bool RootsTreeScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}

// Undoes one layer per press: the card first, then the search, then the page. Comparing route ids
// keeps the page from popping something else that lies on top of it.
void RootsTreeScreen::dismiss() {
    if (selected_) return closeCard();
    if (searchMode_) return leaveSearch();
    auto* nav = platform::Nav::tryInstance();
    if (nav && nav->canPop() && nav->routeOf(this).isValid() && nav->current().id == nav->routeOf(this).id) nav->pop();
}

}  // namespace app
