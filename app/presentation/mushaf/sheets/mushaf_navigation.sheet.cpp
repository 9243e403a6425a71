/*
 * Lets the reader pick a place through a text field and four wheels that all work on one
 * navigation controller. A user's turn goes from the picker through the wheel's callback into the
 * controller; a move made by the controller comes back as a jumped signal and is shown under a
 * flag that stops it being reported again. Typed text waits on a restartable timer before it is
 * applied. present() awaits the controller's preparation before it builds the sheet, because the
 * wheels read their start positions while they are constructed. The shell and the wheels are
 * placed by hand from resize events.
 */
#include "app/presentation/mushaf/sheets/mushaf_navigation.sheet.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/data/models/quran/quran_surah.model.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/mushaf/controllers/mushaf_navigation.controller.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "app/presentation/mushaf/sheets/mushaf_sheet_common.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/views/controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace app {


namespace {

// The column of the sheet, top to bottom.
constexpr int kGrabberTop = 10;
constexpr int kTitleTop = 14;
constexpr int kMushafNavigationCloseIcon = 15;
constexpr int kSectionTop = 16;
constexpr int kSectionGap = 8;
constexpr QMargins kCardPadding{6, 12, 6, 10};
constexpr int kLabelsGap = 6;
constexpr int kButtonTop = 14;
// The wheel items' side room.
constexpr double kItemPadH = 4;

using platform::detach;

// Index i carries the label i + 1. A count of zero or less gives an empty list, and the clamp
// keeps reserve() from a negative size.
QStringList numbers(int count) {
    QStringList items;
    items.reserve(std::max(0, count));
    for (int i = 1; i <= count; ++i) items << QString::number(i);
    return items;
}

}  // namespace

// --- Wheel ------------------------------------------------------------------------------------

MushafNavigationWheel::MushafNavigationWheel(GlassPalette spec, MushafWheelController* wheel, int count,
                                             QStringList names, std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), wheel_(wheel), names_(!names.isEmpty()) {
    // An empty name list makes a numbered wheel. A sheet without a controller passes no names and
    // a count of 0, so its surah wheel simply has no items.
    picker_ = new platform::WheelPicker(names_ ? names : numbers(count), this);
    picker_->setItemHeight(kItemExtent);
    picker_->setDiameterRatio(kDiameterRatio, kPerspective);
    picker_->setOffCenterOpacity(kOffCenterOpacity);
    picker_->setColors(Qt::transparent, Qt::transparent, Qt::transparent);  // the band lies behind
    // The painter holds its own copy of the names and works out numbers from the index. Swapping
    // the picker's items is therefore enough for a numbered wheel, but would leave a named one
    // drawing the old names.
    picker_->setItemPainter([this, names](QPainter& p, const QRectF& box, int index, bool selected) {
        const QString text = names_ ? names.value(index) : QString::number(index + 1);
        glass_paint::drawLine(p, box.adjusted(kItemPadH, 0, -kItemPadH, 0), text, itemStyle(selected), Qt::AlignCenter,
                 names_ ? Qt::RightToLeft : Qt::LeftToRight);
    });
    if (wheel_) {
        // The start position is set before selectedIndexChanged is connected below, so showing it
        // neither clicks nor calls onChanged.
        picker_->setSelectedIndex(wheel_->selectedItem());
        wheel_->setAttached(true);
        connect(wheel_, &MushafWheelController::jumped, this, [this](int item) {
            // Setting the index can raise selectedIndexChanged, and the flag lets the handler
            // below tell that from a user's turn. It covers only signals raised during the call
            // itself.
            programmatic_ = true;
            picker_->setSelectedIndex(item);
            programmatic_ = false;
        });
    }
    connect(picker_, &platform::WheelPicker::selectedIndexChanged, this, [this, onChanged](int index) {
        if (programmatic_) return;  // the controller's own move
        // The wheel's controller takes the new item before onChanged runs, so the callback acts
        // after the position has been handed over.
        if (wheel_) wheel_->setItem(index);
        mushafSelectionClick();
        if (onChanged) onChanged(index);
    });
}

MushafNavigationWheel::~MushafNavigationWheel() {
    // wheel_ is a QPointer, so a controller deleted before this widget reads as null and is left
    // alone.
    if (wheel_) wheel_->setAttached(false);
}

int MushafNavigationWheel::selectedIndex() const { return picker_->selectedIndex(); }
int MushafNavigationWheel::count() const { return picker_->count(); }

void MushafNavigationWheel::setCount(int count) {
    // Named wheels keep the items they were built with. An unchanged count returns early, so going
    // between two surahs of equal length does not replace the picker's items.
    if (names_ || count == picker_->count()) return;
    picker_->setItems(numbers(count));
}

TextStyle MushafNavigationWheel::itemStyle(bool selected) const {
    // The base style is read from the theme on each call, not stored, so a repaint picks up the
    // theme's present text style.
    const TextStyle base = AppTheme::instance().target().textTheme.bodyMedium;
    if (selected) return base.withSize(kSelectedSize).withWeight(kSelectedWeight).withColor(spec().accent);
    return base.withSize(kItemSize).withWeight(kItemWeight).withColor(spec().mutedText);
}

void MushafNavigationWheel::resizeEvent(QResizeEvent*) { picker_->setGeometry(rect()); }

// --- Selection band ---------------------------------------------------------------------------

MushafSelectionBand::MushafSelectionBand(GlassPalette spec, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)) {
    // The band's widget spans the whole wheels area but is only decoration, so it must not take
    // mouse events.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF MushafSelectionBand::bandRect() const {
    // Centres the band on the middle item: in an area 225 high the top is (225 - 45) / 2 = 90, so
    // it covers 90 to 135, the third of five 45 px items. The width is held at 0 when the insets
    // leave no room.
    return QRectF(kInset, (height() - kHeight) / 2.0, std::max(0, width() - 2 * kInset), kHeight);
}

void MushafSelectionBand::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = bandRect();
    // The 1 px pen is centred on the path, so moving the path in by half a pixel keeps the whole
    // stroke within bandRect().
    const QPainterPath path = glass_paint::roundedPath(r.adjusted(0.5, 0.5, -0.5, -0.5), kRadius);
    p.fillPath(path, spec().chipFill(kFillAlpha));
    p.strokePath(path, QPen(spec().chipBorder(kBorderAlpha), 1));
}

// --- Sheet ------------------------------------------------------------------------------------

MushafNavigationSheet::MushafNavigationSheet(MushafNavigationController* controller, bool asBottomSheet, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    // Child widgets inherit this direction and layoutWheels() reads it, so the captions and the
    // hand-placed wheels run the same way.
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(QStringLiteral("mushaf.navigationSheet"));
    const GlassPalette spec = mushafGlass(this);
    // Has no parent yet; the scroll area takes ownership in setWidget() below.
    auto* inner = new QWidget;
    auto* column = cardColumn(inner, {kSheetPadH, 0, kSheetPadH, int(mushafSheetBottomInset(this))}, 0);
    if (asBottomSheet) {
        column->addSpacing(kGrabberTop);
        grabber_ = new MushafGrabber(spec);
        column->addWidget(grabber_);
    }
    column->addSpacing(kTitleTop);
    auto* close = new GlassIconButton(spec, QStringLiteral("x"), [this] { closeAppSheet(this); }, QString(), kMushafNavigationCloseIcon);
    close->setObjectName(QStringLiteral("navigation.close"));
    close_ = close;
    column->addWidget(new MushafSheetTitle(spec, QString::fromUtf8("انتقال"), nullptr, close));

    column->addSpacing(kSectionTop);
    column->addWidget(new MushafSectionTitle(spec, QStringLiteral("search"), QString::fromUtf8("انتقال سريع")));
    column->addSpacing(kSectionGap);
    MushafSearchField::Look look;
    look.clearTooltip = QString::fromUtf8("مسح");
    // Both callbacks reach the field through quick_, which is assigned only after the field is
    // constructed, so they must not run during its construction.
    quick_ = new MushafSearchField(
        spec, QString::fromUtf8("رقم الصفحة أو اسم السورة"), [this](const QString& text) { scheduleQuickSearch(text); },
        [this] {
            quick_->setText(QString());
            quick_->setShowClear(false);
            // Comes last so that a timer started by the text change above is dropped too; clearing
            // the field then applies nothing.
            cancelQuickSearch();
        },
        false, look);
    quick_->setObjectName(QStringLiteral("navigation.quick"));
    column->addWidget(quick_);

    column->addSpacing(kSectionTop);
    column->addWidget(new MushafSectionTitle(spec, QStringLiteral("target-arrow"), QString::fromUtf8("تحديد الموضع")));
    // The card's top shadow room is taken off the spacing, so the two together make kSectionGap.
    column->addSpacing(kSectionGap - MushafGlassCard::kShadowRoom.top());

    auto* cardBody = new QWidget;
    auto* cardLines = cardColumn(cardBody, {0, 0, 0, 0}, 0);
    labels_ = new QWidget;
    auto* labelsRow = cardRow(labels_, {0, 0, 0, 0}, 0);
    const char* const captions[4] = {"جزء", "سورة", "صفحة", "آية"};
    for (int i = 0; i < 4; ++i) {
        auto* label = new MushafMiniLabel(spec, QString::fromUtf8(captions[i]));
        // The shares alone decide the widths, as they do for the wheels below.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        labelsRow->addWidget(label, kShares[i]);
    }
    cardLines->addWidget(labels_);
    cardLines->addSpacing(kLabelsGap);
    wheelsArea_ = new QWidget;
    wheelsArea_->setFixedHeight(kWheelsHeight);
    // The wheels are in no layout, so this area's resize events drive layoutWheels(). That method
    // uses the band and all four wheels, which must exist before the first such event arrives.
    wheelsArea_->installEventFilter(this);
    // Made before the wheels because later siblings are stacked on top; their transparent colours
    // let the band show through.
    band_ = new MushafSelectionBand(spec, wheelsArea_);
    cardLines->addWidget(wheelsArea_);

    QStringList names;
    int verses = 0;
    if (controller_) {
        const QList<QuranSurah> surahs = controller_->surahs();
        for (const QuranSurah& s : surahs) names << s.name;
        const int selected = controller_->selectedSurahIndex.peek();
        // With no valid selection verses stays 0 and the verse wheel starts empty.
        if (selected >= 0 && selected < surahs.size()) verses = surahs[selected].versesCount;
    }
    // The callbacks keep this plain pointer, so a controller that is given must outlive the sheet.
    // Null means a sheet built without one.
    MushafNavigationController* c = controller_;
    // The order juz, surah, page, verse is shared by wheels_, kShares, the captions, the object
    // names and the accessors; change them together.
    wheels_[0] = new MushafNavigationWheel(spec, c ? c->juzWheel : nullptr, quran::kJuzCount, {}, [c](int i) {
        if (c) c->onJuzChanged(i);
    }, wheelsArea_);
    wheels_[1] = new MushafNavigationWheel(spec, c ? c->surahWheel : nullptr, int(names.size()), names, [c](int i) {
        if (c) c->onSurahChanged(i);
    }, wheelsArea_);
    wheels_[2] = new MushafNavigationWheel(spec, c ? c->pageWheel : nullptr, quran::kPageCount, {}, [c](int i) {
        if (c) c->onPageChanged(i);
    }, wheelsArea_);
    wheels_[3] = new MushafNavigationWheel(spec, c ? c->ayahWheel : nullptr, verses, {}, [c](int i) {
        // The verse change is a task, which this plain callback cannot await, so it is detached.
        if (c) detach(c->onAyahChanged(i));
    }, wheelsArea_);
    const char* const names4[4] = {"navigation.juz", "navigation.surah", "navigation.page", "navigation.ayah"};
    for (int i = 0; i < 4; ++i) wheels_[i]->setObjectName(QString::fromLatin1(names4[i]));
    if (controller_) {
        // The verse wheel holds the verses of the surah now selected.
        platform::ever(controller_->selectedSurahIndex, this, [this] {
            const QList<QuranSurah> surahs = controller_->surahs();
            const int selected = controller_->selectedSurahIndex.peek();
            // An index out of range leaves the wheel with its previous count.
            if (selected >= 0 && selected < surahs.size()) wheels_[3]->setCount(surahs[selected].versesCount);
        });
    }
    column->addWidget(new MushafGlassCard(spec, cardBody, kCardPadding));

    column->addSpacing(kButtonTop - MushafGlassCard::kShadowRoom.bottom() / 2);
    go_ = new MushafAccentButton(spec, QString::fromUtf8("انتقل"), [c] {
        if (c) c->navigate();
    });
    go_->setObjectName(QStringLiteral("navigation.go"));
    column->addWidget(go_);

    auto* scroll = plainScrollArea();
    scroll->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false);  // setWidget turns it on; the glass shows through
    // Placed by hand, not by a layout: a layout would answer for this widget's height, and the
    // sheet's height is its content's, capped by the window.
    shell_ = new MushafSheetShell(spec, scroll, MushafSheetShell::sheetCorners(asBottomSheet), true, this);
}

void MushafNavigationSheet::resizeEvent(QResizeEvent*) { shell_->setGeometry(rect()); }

// A pending timer's callback uses this sheet, so it is cancelled before the members go.
MushafNavigationSheet::~MushafNavigationSheet() { cancelQuickSearch(); }

// Leaves kTopMin free above the sheet: a root 800 high allows 788. Without a navigator or an
// overlay widget there is no cap.
int MushafNavigationSheet::maxHeight() const {
    auto* nav = platform::Nav::tryInstance();
    QWidget* root = nav ? nav->overlayContext() : nullptr;
    return root ? std::max(0, root->height() - kTopMin) : QWIDGETSIZE_MAX;
}

int MushafNavigationSheet::heightForWidth(int w) const {
    // The cast relies on the constructor having handed the shell a scroll area as its content.
    auto* scroll = static_cast<QScrollArea*>(shell_->content());
    QWidget* inner = scroll->widget();
    const int natural = inner->layout()->totalHeightForWidth(w);
    // A negative natural height means the layout does not depend on the width, so the size hint
    // serves instead. Content of 900 under a cap of 788 gives 788, and the rest scrolls.
    return std::min(natural >= 0 ? natural : inner->sizeHint().height(), maxHeight());
}

QSize MushafNavigationSheet::sizeHint() const {
    const int w = 440;
    return {w, heightForWidth(w)};
}

bool MushafNavigationSheet::eventFilter(QObject* watched, QEvent* event) {
    // The event is only watched; it still goes on to the area itself.
    if (watched == wheelsArea_ && event->type() == QEvent::Resize) layoutWheels();
    return QWidget::eventFilter(watched, event);
}

void MushafNavigationSheet::layoutWheels() {
    const int w = wheelsArea_->width(), h = wheelsArea_->height();
    band_->setGeometry(0, 0, w, h);
    int total = 0;
    for (int share : kShares) total += share;
    // From the start edge: the juz wheel at the right in right to left.
    double at = 0;
    for (int i = 0; i < 4; ++i) {
        const double width = double(w) * kShares[i] / total;
        // Rounds the running edges, not each width, so neighbours meet without gaps or overlaps.
        // For w = 403 the edges are 0, 81, 242, 322 and 403; in right to left the juz wheel's left
        // is 403 - 81 = 322.
        const int x0 = int(std::lround(at)), x1 = int(std::lround(at + width));
        const int left = layoutDirection() == Qt::RightToLeft ? w - x1 : x0;
        wheels_[i]->setGeometry(left, 0, x1 - x0, h);
        at += width;
    }
}

void MushafNavigationSheet::scheduleQuickSearch(const QString& text) {
    quick_->setShowClear(!text.isEmpty());
    cancelQuickSearch();
    quickTimer_ = platform::Clock::current().singleShot(kQuickInputMs, this, [this] {
        // The timer has fired, so its id is spent. Dropping it first makes quickInputPending()
        // false before the controller acts.
        quickTimer_.reset();
        // Reads the field as it is now, not the text that started the timer. Blank input is passed
        // on as an empty string.
        if (controller_) controller_->applyNavigationQuickInput(quick_->text().trimmed());
    });
}

void MushafNavigationSheet::cancelQuickSearch() {
    // Empties quickTimer_ as it takes the id, so a second call finds nothing to cancel.
    if (quickTimer_) platform::Clock::current().cancel(*std::exchange(quickTimer_, std::nullopt));
}

QCoro::Task<> MushafNavigationSheet::present() {
    QPointer<MushafNavigationController> controller = platform::tryFind<MushafNavigationController>();
    if (!controller) co_return;
    auto preparing = controller->prepare();
    co_await std::move(preparing);
    // The controller can be deleted or closed during the wait above, so it is checked again before
    // anything is shown.
    if (!controller || controller->isClosed()) co_return;
    const bool bottom = mushafSheetPresentation() == AppSheetPresentation::bottom;
    AppSheetOptions options = AppSheetOptions::selfDrawn();
    // Captures the QPointer, so a controller deleted before the builder runs reaches the
    // constructor as null, which it accepts.
    std::function<QWidget*()> build = [controller, bottom] { return new MushafNavigationSheet(controller, bottom); };
    auto shown = showAppSheet(std::move(build), options);
    co_await std::move(shown);
}

}  // namespace app
