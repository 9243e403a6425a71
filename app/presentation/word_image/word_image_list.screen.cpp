/*
 * Shows the learning service's word-and-image cards as a painted grid of photo tiles, narrows them
 * by a typed query and opens the deck at the chosen tile. A change in the service, in the query or
 * in a fetch's outcome ends in refreshBody, which decides what is visible, filters the cards into
 * shown_, hands them to the grid and finishes with relayout. The grid takes its painting, hit
 * testing and height from one column rule, so the three agree only while they share the same
 * insets and wide flag. Tile indexes count within shown_, not within the service's list.
 */
#include "app/presentation/word_image/word_image_list.screen.h"

#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/layout/physical_keys.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/pull_to_refresh.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/word_image/word_image_detail.screen.h"
#include "app/presentation/word_image/widgets/word_image_photo.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

const QString kWordImageListTitle = QStringLiteral("كلمة و صورة");
const QString kEmpty = QStringLiteral("لا توجد بطاقات");
const QString kHint = QStringLiteral("ابحث بالكلمة أو الجذر");
constexpr int kSpinner = 28;
constexpr double kSpinnerStroke = 2.5;

// Trimming after the fold makes a query of spaces fold to nothing, which filter treats as no
// query.
QString folded(const QString& text) { return normalizeArabicForSearch(text).trimmed(); }

}  // namespace

// --- the grid ----------------------------------------------------------------------------------

WordImageGrid::WordImageGrid(std::function<void(int)> onOpen, QWidget* parent) : QWidget(parent), onOpen_(std::move(onOpen)) {
    setObjectName(QStringLiteral("wordImage.grid"));
    // Read back through isRightToLeft(): it mirrors the columns in tileRect and swaps the left and
    // right arrow keys.
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("بطاقات كلمة و صورة"));
    // The scroll area sizes its widget by height-for-width only when the policy says so:
    // without it the grid is as tall as the view and the tiles below cannot be reached.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WordImageGrid::setPhotos(QList<RootPhoto> photos) {
    photos_ = std::move(photos);
    // Focus is kept by position, not by photo: with tile 5 focused and a new list of 3, it moves
    // to tile 2, and an empty list drops it to -1.
    if (focused_ >= photos_.size()) focused_ = photos_.isEmpty() ? -1 : int(photos_.size()) - 1;
    // The number of rows may have changed, so the parent must ask heightForWidth again.
    updateGeometry();
    update();
}

void WordImageGrid::setWide(bool wide) {
    if (wide_ == wide) return;
    wide_ = wide;
    updateGeometry();
    update();
}

void WordImageGrid::setInsets(double side, double top, double bottom, double barTrim) {
    // relayout calls this on every pass, and a scroll bar range change calls relayout; returning
    // on equal values keeps the two from setting each other off endlessly.
    if (side_ == side && top_ == top && bottom_ == bottom && barTrim_ == barTrim) return;
    side_ = side;
    barTrim_ = barTrim;
    top_ = top;
    bottom_ = bottom;
    updateGeometry();
    update();
}

// Rounds the column count up so that a tile never exceeds kTileMaxWidth. At width 1000 with sides
// of 24 and no trim, inner is 952 and 968 / 356 = 2.72 gives 3 columns, each (952 - 32) / 3, about
// 307 wide. The spacing added to inner stands for the gap the last column doesn't have.
int WordImageGrid::columnsFor(int width) const {
    if (!wide_) return 1;
    const double inner = std::max(0.0, width - 2 * side_ + barTrim_);
    return std::max(1, int(std::ceil((inner + kSpacing) / (kTileMaxWidth + kSpacing))));
}

int WordImageGrid::columns() const { return columnsFor(width()); }

// Must use the width passed in, not the current one, since a layout asks about widths not yet
// applied. Seven photos in 3 columns make 3 rows: 8 + 24 + 3 * 160 + 2 * 16 = 544 with the default
// insets. No photos give 0 rows, leaving the insets alone.
int WordImageGrid::heightForWidth(int width) const {
    const int cols = columnsFor(width);
    const int rows = (int(photos_.size()) + cols - 1) / cols;
    return int(std::ceil(top_ + bottom_ + rows * kTileHeight + std::max(0, rows - 1) * kSpacing));
}

QRectF WordImageGrid::tileRect(int index) const {
    const int cols = columns();
    const double inner = std::max(0.0, width() - 2 * side_ + barTrim_);
    const double w = (inner - (cols - 1) * kSpacing) / cols;
    const int row = index / cols, col = index % cols;
    // Column 0 starts at the reading side, a full side_ from the edge; whatever barTrim_ adds to
    // the width therefore comes out of the opposite inset, where the scroll bar stands.
    const double x = isRightToLeft() ? width() - side_ - (col + 1) * w - col * kSpacing : side_ + col * (w + kSpacing);
    return QRectF(x, top_ + row * (kTileHeight + kSpacing), w, kTileHeight);
}

int WordImageGrid::tileAt(QPointF position) const {
    for (int i = 0; i < photos_.size(); ++i) {
        const QRectF r = tileRect(i);
        // Tops never decrease with the index, so the first tile that starts below the point ends
        // the search. A point in a gap or an inset gives -1.
        if (r.top() > position.y()) break;
        if (r.contains(position)) return i;
    }
    return -1;
}

void WordImageGrid::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = AppTheme::of(this);
    const QRectF exposed = QRectF(e->rect());
    const int cols = columns();
    // Only the rows in view.
    const int firstRow = std::max(0, int((exposed.top() - top_) / (kTileHeight + kSpacing)));
    QFont wordFont = appTextTheme().titleSmall.withWeight(400).font();
    wordFont.setPixelSize(int(appTextTheme().titleSmall.size));
    for (int i = firstRow * cols; i < photos_.size(); ++i) {
        const QRectF r = tileRect(i);
        if (r.top() > exposed.bottom()) break;
        if (!r.intersects(exposed)) continue;
        QPainterPath shape;
        shape.addRoundedRect(r, kRadius, kRadius);
        p.save();
        p.setClipPath(shape);
        // The ground under the photo comes from the light theme whatever the app's theme; only the
        // focus ring follows the widget's own.
        p.fillPath(shape, AppTheme::light().appColors.primarySurface);
        paintWordImagePhoto(p, r, photos_[i].photo, false);
        // A veil from the top right corner, dark, then faint, then clear towards the bottom left.
        QLinearGradient veil(r.topRight(), r.bottomLeft());
        veil.setColorAt(0, QColor(0, 0, 0, int(255 * kVeilStrong)));
        veil.setColorAt(0.35, QColor(0, 0, 0, int(255 * kVeilSoft)));
        veil.setColorAt(0.7, QColor(0, 0, 0, 0));
        p.fillPath(shape, veil);
        p.setFont(wordFont);
        p.setPen(Qt::white);
        QTextOption o(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);  // right whatever the text's direction
        o.setTextDirection(Qt::RightToLeft);
        o.setWrapMode(QTextOption::NoWrap);
        const QRectF text = r.adjusted(kWordInset, kWordInset - 6, -kWordInset, 0);
        drawPageText(p, text, QFontMetricsF(wordFont).elidedText(photos_[i].word, Qt::ElideRight, text.width()), o, layoutDirection());
        // Drops the tile's clip before the focus ring is drawn.
        p.restore();
        if (hasFocus() && i == focused_) {
            p.setPen(QPen(theme.colorScheme.primary, 3));
            // The pen is 3 wide and centred on its path, so the inset of 1.5 keeps the whole ring
            // inside the tile.
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), kRadius, kRadius);
        }
    }
}

void WordImageGrid::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) pressed_ = tileAt(e->position());
    QWidget::mousePressEvent(e);
}

void WordImageGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // A tap opens the tile it began on: a press carried onto another tile opens nothing.
    const int i = tileAt(e->position());
    // The i >= 0 test matters: a press and a release both in gaps give -1 twice, which would
    // otherwise count as a match.
    const bool tap = i >= 0 && i == pressed_;
    pressed_ = -1;
    if (tap && onOpen_) onOpen_(i);
}

void WordImageGrid::keyPressEvent(QKeyEvent* e) {
    // Chords with a modifier go to the base class, which ignores them, so they travel up to the
    // screen's own key handler.
    if (photos_.isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return QWidget::keyPressEvent(e);
    const int cols = columns();
    int next = focused_ < 0 ? 0 : focused_;
    const bool rtl = isRightToLeft();
    switch (e->key()) {
    case Qt::Key_Right: next += rtl ? -1 : 1; break;
    case Qt::Key_Left: next += rtl ? 1 : -1; break;
    case Qt::Key_Down: next += cols; break;
    case Qt::Key_Up: next -= cols; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = int(photos_.size()) - 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no tile focused yet, this opens the first one; the list is known not to be empty
        // here.
        if (onOpen_) onOpen_(std::max(0, focused_));
        return;
    default: return QWidget::keyPressEvent(e);
    }
    // The first movement key only brings the focus onto tile 0, without stepping past it.
    if (focused_ < 0) next = 0;
    // Steps beyond either end stop at the last or first tile: in 3 columns of 7 tiles, Down from
    // tile 5 asks for 8 and lands on 6.
    focused_ = std::clamp(next, 0, int(photos_.size()) - 1);
    // Keep the focused tile in view.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            const QRect r = tileRect(focused_).toRect();
            // The vertical margin is 80 + 16 = 96 around the tile's centre, so the whole tile and
            // one gap are scrolled into view, not just its middle.
            area->ensureVisible(r.center().x(), r.center().y(), 0, int(kTileHeight / 2 + kSpacing));
            break;
        }
    update();
}

// --- the screen --------------------------------------------------------------------------------

QList<RootPhoto> WordImageListScreen::filter(const QList<RootPhoto>& photos, const QString& query) {
    const QString q = folded(query);
    if (q.isEmpty()) return photos;
    QList<RootPhoto> out;
    for (const RootPhoto& photo : photos)
        if (folded(photo.word).contains(q) || folded(photo.root).contains(q)) out << photo;
    return out;
}

WordImageListScreen::WordImageListScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("wordImageList"));
    setLayoutDirection(Qt::RightToLeft);
    // May be null; the screen then stays on the empty text and load returns at once.
    service_ = platform::tryFindShared<LearningService>();

    bar_ = new SimpleAppBar(kWordImageListTitle, {}, this);
    field_ = new FormField(FormField::Options{kHint, QStringLiteral("search")}, this);
    field_->setObjectName(QStringLiteral("wordImage.search"));
    field_->edit()->setClearButtonEnabled(false);
    clear_ = new IconButton(QStringLiteral("x"), 18, 32);
    clear_->setObjectName(QStringLiteral("wordImage.clear"));
    clear_->setToolTip(QStringLiteral("مسح"));
    clear_->setAccessibleName(QStringLiteral("مسح البحث"));
    field_->setTrailing(clear_);
    connect(clear_, &QAbstractButton::clicked, this, [this] { setQuery(QString()); });
    connect(field_->edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text == query_) return;
        query_ = text;
        refreshBody();
    });
    connect(field_, &FormField::submitted, this, [this] {
        // Submitting hands the keyboard to the tiles, but only when there are tiles to receive it.
        if (grid_->isVisible() && !shown_.isEmpty()) grid_->setFocus(Qt::TabFocusReason);
    });

    spinner_ = new ProgressRing(kSpinner, kSpinnerStroke, {}, this);
    message_ = textLabel(QString(), appTextTheme().bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter, true);
    message_->setParent(this);
    message_->setObjectName(QStringLiteral("wordImage.message"));

    scroll_ = plainScrollArea(this);
    // The index is valid for shown_ because refreshBody gives the grid that same list. The scroll
    // area takes ownership of the grid in setWidget.
    grid_ = new WordImageGrid([this](int i) { openDeck(shown_, i); });
    scroll_->setWidget(grid_);
    pull_ = new PullToRefresh(scroll_, [this]() -> QCoro::Task<> {
        auto loading = load();
        co_await std::move(loading);
    });

    if (service_) {
        platform::observe(this, [this] {
            // Both values are discarded: the reads are there for the observer, while refreshBody
            // takes the same values through peek().
            service_->rootPhotos.get();
            service_->isLoadingRootPhotos.get();
            refreshBody();
        });
        // A QCoro task starts running when called and goes on after its handle is dropped, so
        // nothing needs to wait for it here.
        load();
    } else {
        refreshBody();
    }
    setTabOrder(field_->edit(), grid_);
    // The side trim depends on whether the bar has a range, which is known only after the grid has
    // been laid out; hence a second pass.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { relayout(); });
}

WordImageListScreen::~WordImageListScreen() = default;

void WordImageListScreen::setQuery(const QString& query) {
    // Setting the text fires the textChanged handler at once, which stores the query and
    // refreshes. The lines below also cover a query equal to the text already in the field.
    if (field_->edit()->text() != query) field_->edit()->setText(query);
    query_ = query;
    refreshBody();
}

bool WordImageListScreen::showsSpinner() const { return spinner_->isVisible(); }

// Takes only the failure from the result; the cards themselves are read from the service in
// refreshBody. An earlier failure stays stored until the fetch ends, and a success clears it.
QCoro::Task<> WordImageListScreen::load() {
    if (!service_) co_return;
    QPointer<WordImageListScreen> self(this);
    // A local copy keeps the service alive across the wait even if the screen, and its own
    // pointer, go away.
    auto service = service_;
    QCoro::Task<Result<QList<RootPhoto>>> fetching = service->fetchRootPhotos();
    const Result<QList<RootPhoto>> fetched = co_await std::move(fetching);
    // The screen may have been closed during the wait, so no member may be touched before this
    // check.
    if (!self) co_return;
    failure_ = fetched ? std::nullopt : std::optional<Failure>(fetched.error());
    refreshBody();
}

void WordImageListScreen::refreshBody() {
    const QList<RootPhoto> held = service_ ? service_->rootPhotos.peek() : QList<RootPhoto>{};
    const bool loading = service_ && service_->isLoadingRootPhotos.peek();
    clear_->setVisible(!query_.isEmpty());
    if (error_) {
        error_->hide();
        // Deferred deletion, because the error view's own retry callback can lead back here
        // through load() while that view is still on the stack. The pointer is cleared by hand, as
        // it would otherwise stay set until the deletion happens.
        error_->deleteLater();
        error_ = nullptr;
    }
    // A failure shows only when there is nothing else to show: if a refresh fails with cards held,
    // the cards stay, and during a retry the spinner takes over.
    if (held.isEmpty() && failure_ && !loading) {
        // The cards could not be fetched: not "no cards".
        field_->hide();
        scroll_->hide();
        spinner_->hide();
        message_->hide();
        shown_.clear();
        QPointer<WordImageListScreen> self(this);
        LoadErrorState::Options o;
        o.retry = [self] {
            if (self) self->load();
        };
        error_ = new LoadErrorState(*failure_, std::move(o), this);
        // Laid out while still hidden, so the error view first appears at its final place.
        relayout();
        error_->show();
        return;
    }
    if (held.isEmpty()) {
        field_->hide();
        scroll_->hide();
        spinner_->setVisible(loading);
        message_->setVisible(!loading);
        message_->setText(kEmpty);
        shown_.clear();
    } else {
        spinner_->hide();
        field_->show();
        shown_ = filter(held, query_);
        if (shown_.isEmpty()) {
            scroll_->hide();
            message_->setText(QStringLiteral("لا توجد بطاقة تطابق «") + query_ + QStringLiteral("»"));
            message_->show();
        } else {
            message_->hide();
            scroll_->show();
        }
        // Given even when empty, so the grid never keeps tiles that the query has ruled out.
        grid_->setPhotos(shown_);
    }
    // Comes after the visibility changes, since the top of the results depends on whether the
    // field is visible.
    relayout();
}

void WordImageListScreen::relayout() {
    const QMarginsF safe = WindowInsets::viewPadding().peek();
    const int barH = bar_->sizeHint().height();
    bar_->setGeometry(0, int(safe.top()), width(), barH);
    const QRectF body = QRectF(rect()).adjusted(safe.left(), safe.top() + barH, -safe.right(), -safe.bottom());
    const bool wide = body.width() >= kWideFrom;
    // Narrow: the whole body under the cap; wide: the field alone, the results full width.
    const double narrowW = std::min(kBodyCap, body.width());
    const double narrowX = body.left() + (body.width() - narrowW) / 2;
    // The side margins are taken after the cap, so the field is at most 600 - 48 = 552 wide.
    const double fieldW = std::min(kBodyCap, body.width()) - 2 * kFieldSide;
    const int fieldH = field_->sizeHint().height();
    const double fieldX = body.left() + (body.width() - fieldW) / 2;
    field_->setGeometry(QRectF(fieldX, body.top() + kFieldTop, fieldW, fieldH).toRect());
    const double resultsTop = field_->isVisible() ? body.top() + kFieldTop + fieldH + kFieldBottom : body.top();
    const QRectF results = wide ? QRectF(body.left(), resultsTop, body.width(), body.bottom() - resultsTop)
                                : QRectF(narrowX, resultsTop, narrowW, body.bottom() - resultsTop);
    scroll_->setGeometry(results.toRect());
    grid_->setWide(wide);
    // On wide windows the cap is applied inside the grid, as extra side inset, so the scroll area
    // still spans the body. A body 1400 wide gives a gutter of 100 and sides of 124.
    const double gutter = wide ? std::max(0.0, (results.width() - kWideCap) / 2) : 0;
    // The narrow list's scroll bar stands in the side inset, so the tiles line up with the field.
    QScrollBar* bar = scroll_->verticalScrollBar();
    // In a list 500 wide with a bar of 14, the grid gets 486 and its tiles 486 - 48 + 14 = 452,
    // the same as the field's 500 - 48. The limit of 24 keeps the trimmed inset from going
    // negative.
    const double trim = !wide && bar->maximum() > 0 ? std::min(24.0, double(bar->sizeHint().width())) : 0;
    grid_->setInsets(24 + gutter, 8, 24, trim);
    spinner_->setGeometry(QRectF(body.center() - QPointF(kSpinner / 2.0, kSpinner / 2.0), QSizeF(kSpinner, kSpinner)).toRect());
    message_->setGeometry(QRectF(results.left() + 24, results.top(), results.width() - 48, std::max(80.0, results.height())).toRect());
    // Reuses the message's place, so it must follow the line that sets it.
    if (error_) error_->setGeometry(message_->geometry());
}

void WordImageListScreen::resizeEvent(QResizeEvent*) { relayout(); }

void WordImageListScreen::keyPressEvent(QKeyEvent* e) {
    if (isRefreshKey(*e)) {
        pull_->refreshNow();
        return;
    }
    if (isCommandChord(*e, PhysicalKey::f)) {
        field_->edit()->setFocus(Qt::ShortcutFocusReason);
        field_->edit()->selectAll();
        return;
    }
    QWidget::keyPressEvent(e);
}

// The deck gets its own list by value, so a later query or refresh here doesn't alter the cards
// being stepped through. Without a navigator, or with no cards, nothing opens.
void WordImageListScreen::openDeck(QList<RootPhoto> photos, int index) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav || photos.isEmpty()) return;
    nav->pushPage(wordImageDetailPage(std::move(photos), index));
}

platform::Page wordImageListPage() {
    platform::Page page;
    page.name = QStringLiteral("/word-image");
    // A factory: the screen, and with it the first fetch, comes into being only when this is
    // called, not when the page is described.
    page.screen = [] { return new WordImageListScreen; };
    return page;
}

}  // namespace app
