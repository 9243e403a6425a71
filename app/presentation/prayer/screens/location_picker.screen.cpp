/*
 * Lets the user pick a prayer location by moving a map under a fixed centre pin, searching the
 * built-in city table, or asking for the device position. All three write center_; the place name
 * shown for it lives in place_, and placeFor_ records which point that name belongs to. Gestures
 * wait out a delay before _resolvePlace() looks the name up, and a request counter drops answers
 * that a later choice has overtaken. _confirm() makes sure the name fits the point, hands both to
 * PrayerController and leaves the screen. syncCard() shows the state flags in the widgets, while
 * place() sets all geometry by hand and then calls it.
 */
#include "app/presentation/prayer/screens/location_picker.screen.h"

#include "app/data/models/prayer_cities.model.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/presentation/prayer/controllers/prayer.controller.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/time/clock.h"
#include "platform/views/svg_icon.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>


namespace app {

namespace {

using platform::detach;

// Layout
constexpr int kMargin = 16;
constexpr int kGap = 12;
constexpr double kPanelMax = 400;
constexpr double kPanelSubtract = 56;
constexpr int kTopBarHeight = 48;
constexpr int kBackSize = 44;
constexpr double kSearchRadius = 24;
constexpr double kResultsMaxShare = 0.5;
constexpr int kResultRowHeight = 48;
constexpr int kGpsSize = 48;
constexpr int kCardHeight = 148;
constexpr double kLocationPickerCardRadius = 20;
constexpr int kScrimHeight = 120;
constexpr int kAttributionHeight = 22;
// The pin
constexpr int kPinBox = 72;
constexpr double kHeadSize = 40;
constexpr double kHeadBorder = 3;
constexpr double kStemHeight = 12;
// Lift in pixels; CenterPin blends between these, and between the shadow pairs below, by a
// fraction from 0 to 1.
constexpr double kRestLift = 0, kMovingLift = 14;
constexpr double kShadowRest = 14, kShadowMoving = 22;
constexpr double kShadowRestAlpha = 0.32, kShadowMovingAlpha = 0.16;
constexpr double kMosqueIcon = 20;

QString iconPath(const char* name) { return assetPath(QStringLiteral("assets/icons/") + QLatin1String(name) + QStringLiteral(".svg")); }

// The map's own arithmetic may leave a point a hair away from where it was sent.
bool samePoint(const std::optional<platform::GeoPoint>& a, const platform::GeoPoint& b) {
    // 1e-7 of a degree is about a centimetre of latitude, so rounding passes and a real move does
    // not. An unset first point never matches.
    return a && std::abs(a->latitude - b.latitude) < 1e-7 && std::abs(a->longitude - b.longitude) < 1e-7;
}

// The centre pin: head, stem and shadow; the head rises while the map moves.
class CenterPin final : public QWidget {
public:
    explicit CenterPin(QWidget* parent) : QWidget(parent), runner_(this) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The widget is taller than the pin box by the full lift, 72 + 14 = 86, so the raised head
        // is not clipped at the top edge.
        setFixedSize(kPinBox, kPinBox + int(kMovingLift));
    }
    void setMoving(bool moving) {
        // syncCard() calls this on each refresh, so an unchanged state must return here or the
        // animation would restart every time.
        if (moving == moving_) return;
        moving_ = moving;
        // The tween starts from the current lift_, not from 0 or 1, so a direction change halfway
        // through carries on without a jump.
        runner_.run(platform::Tween{lift_, moving ? 1.0 : 0.0, LocationPickerScreen::kPinAnimationMs}, [this](double v) {
            lift_ = v;
            update();
        });
    }
    // A fraction, 0 at rest and 1 fully raised, not a pixel distance.
    double lift() const { return lift_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = prayerAccent(this);
        const double cx = width() / 2.0;
        // The 6 pixels leave room for the shadow below the marked point. place() adds the same 6
        // when it positions the pin, so the two values must change together.
        const double ground = height() - 6;  // the point the pin marks
        // The shadow widens and pales as the head rises: at lift 0.5 it is 18 wide with an alpha
        // of 0.24. It stays on the ground point while stem and head move up.
        const double shadowW = kShadowRest + (kShadowMoving - kShadowRest) * lift_;
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::black, kShadowRestAlpha + (kShadowMovingAlpha - kShadowRestAlpha) * lift_));
        p.drawEllipse(QPointF(cx, ground), shadowW / 2, shadowW / 6);
        const double rise = kRestLift + (kMovingLift - kRestLift) * lift_;
        const double stemBottom = ground - rise;
        p.setPen(QPen(accent, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(cx, stemBottom), QPointF(cx, stemBottom - kStemHeight));
        // Built upwards from the ground: with a height of 86 the ground is at 80, so at rest the
        // stem ends at 68 and the head's centre is at 48. Fully lifted, the centre is at 34.
        const QPointF head(cx, stemBottom - kStemHeight - kHeadSize / 2);
        p.setPen(QPen(Qt::white, kHeadBorder));
        p.setBrush(accent);
        p.drawEllipse(head, kHeadSize / 2, kHeadSize / 2);
        platform::SvgIcon::paint(p, iconPath("mosque"), Qt::white,
                                 QRectF(head.x() - kMosqueIcon / 2, head.y() - kMosqueIcon / 2, kMosqueIcon, kMosqueIcon));
    }

private:
    platform::TweenRunner runner_;
    bool moving_ = false;
    double lift_ = 0;
};

// The page colour fading to transparent under the top controls.
class Scrim final : public QWidget {
public:
    // Lies over the top of the map, so it must let presses and drags through to it.
    explicit Scrim(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor page = AppTheme::of(this).appColors.background;
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, withAlpha(page, 0.9));
        g.setColorAt(1, withAlpha(page, 0));
        p.fillRect(rect(), g);
    }
};

// A rounded surface box with a soft border (the search box, the results, the card).
RoleSurface* softBox(double radius, QWidget* parent) {
    return new RoleSurface({.radius = radius, .fill = &RoleSurface::surface, .border = &RoleSurface::outlineVariant}, parent);
}

// The button shows only an icon, so the label serves both as its tooltip and as its name for
// screen readers.
QToolButton* roundButton(const char* icon, const QString& label, QWidget* parent, int size) {
    auto* b = new QToolButton(parent);
    b->setFixedSize(size, size);
    b->setIconSize({22, 22});
    b->setIcon(platform::SvgIcon::icon(iconPath(icon), AppTheme::of(parent).colorScheme.onSurface, {22, 22}));
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(label);
    b->setAccessibleName(label);
    b->setProperty("variant", "mapRound");
    b->setStyleSheet(QString());
    return b;
}

}  // namespace

// Joins the tile address from the build settings' scheme and host; {z}, {x} and {y} stay in the
// text as placeholders to be filled per tile. Tiles are kept in a map_tiles folder under the
// platform's cache location.
platform::TileMapOptions LocationPickerScreen::tileOptions(const BuildSettingsObject& settings) {
    platform::TileMapOptions o;
    o.urlTemplate = settings.scheme + QStringLiteral("://") + settings.tileHost + QStringLiteral("/{z}/{x}/{y}.png");
    o.userAgent = settings.tileUserAgent.toUtf8();
    o.tileSize = 256;
    o.minZoom = 3;
    o.maxZoom = 18;
    o.nativeMaxZoom = 19;
    o.cacheDirectory = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("map_tiles"));
    return o;
}

// Decides between the two layouts: no value means the stacked one, a value is the width of the
// side column. Half the window less 56 applies until the cap: a wide window of 880 gives 384, and
// from 912 upwards it stays at 400.
std::optional<double> LocationPickerScreen::panelWidthFor(double width) {
    if (!WindowClasses::isWide(WindowClasses::fromWidth(width))) return std::nullopt;
    return std::min(kPanelMax, width / 2 - kPanelSubtract);
}

// The route carries a factory, so the screen and its map are built only when the factory is
// called, with the constructor's default settings and location service.
platform::Page LocationPickerScreen::page() {
    platform::Page page;
    page.name = QStringLiteral("/prayer/location-picker");
    page.screen = [] { return new LocationPickerScreen(); };
    return page;
}

LocationPickerScreen::LocationPickerScreen(std::optional<BuildSettingsObject> settings, std::shared_ptr<LocationService> location,
                                           QWidget* parent)
    : QWidget(parent), controller_(platform::Registry::instance().find<PrayerController>()), location_(std::move(location)) {
    setObjectName(QStringLiteral("locationPicker"));
    // Must come before buildChrome(), which picks the back arrow by direction; place() also
    // mirrors its sides by it.
    setLayoutDirection(Qt::RightToLeft);
    const BuildSettingsObject s = settings.value_or(BuildSettingsObject::fromBuild());
    // A service passed in by the caller is used as it is; otherwise one is made from the shared
    // geolocation source and the same settings as the map.
    if (!location_) {
        location_ = std::make_shared<LocationService>(platform::tryFindShared<GeolocationSource>(), s);
    }
    // PrayerController must already be registered, since its location is read at once. Setting
    // placeFor_ along with center_ marks the stored name as valid for the starting point, so
    // confirming without moving the map needs no lookup.
    const PrayerLocation current = controller_->location.peek();
    center_ = {current.latitude, current.longitude};
    place_ = PlaceName{current.name, current.country};
    placeFor_ = center_;
    map_ = new platform::TileMapView(tileOptions(s), center_, kInitialZoom, nullptr, this);
    map_->setObjectName(QStringLiteral("locationPicker.map"));
    map_->setAccessibleName(QStringLiteral("الخريطة"));
    connect(map_, &platform::TileMapView::cameraChanged, this,
            [this](const platform::MapCamera& camera, bool byGesture) { _onPositionChanged(camera, byGesture); });
    // The order matters: syncCard() writes to the spinners, label, button and pin that
    // buildChrome() creates.
    buildChrome();
    syncCard();
}

LocationPickerScreen::~LocationPickerScreen() {
    // A delay still running would otherwise outlast the screen that it reports to. Running lookups
    // are not cancelled; they check for the screen themselves when they resume.
    if (debounce_) platform::Clock::current().cancel(debounce_);
}

void LocationPickerScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The stored point's own name replaces the stored label once.
    if (!firstResolveDone_) {
        // Set before the lookup starts, so hiding and showing the screen again does not replace a
        // name chosen since.
        firstResolveDone_ = true;
        detach(_resolvePlace());
    }
}

void LocationPickerScreen::buildChrome() {
    scrim_ = new Scrim(this);
    pin_ = new CenterPin(this);
    pin_->setObjectName(QStringLiteral("locationPicker.pin"));

    // The top bar: back, and the search box.
    topBar_ = new QWidget(this);
    auto* bar = cardRow(topBar_, {}, 8);
    auto* back = roundButton(isRightToLeft() ? "chevron-right" : "chevron-left", QStringLiteral("رجوع"), topBar_, kBackSize);
    back->setObjectName(QStringLiteral("locationPicker.back"));
    connect(back, &QToolButton::clicked, this, [this] {
        // Tries to close the route that holds this screen first, and falls back to a plain pop
        // only if that reports false. Without a navigator the press does nothing.
        if (auto* nav = platform::Nav::tryInstance(); nav && !nav->closeRouteOf(this)) nav->maybePop();
    });
    bar->addWidget(back);
    auto* box = softBox(kSearchRadius, topBar_);
    box->setFixedHeight(kTopBarHeight);
    auto* boxRow = cardRow(box, QMargins(14, 0, 8, 0));
    boxRow->addWidget(new platform::SvgIconView(iconPath("search"), AppTheme::of(this).colorScheme.onSurfaceVariant, 18, box));
    search_ = new QLineEdit(box);
    search_->setObjectName(QStringLiteral("locationPicker.search"));
    search_->setPlaceholderText(QStringLiteral("ابحث عن مدينة"));
    search_->setFrame(false);
    boxRow->addWidget(search_, 1);
    auto* clear = new QToolButton(box);
    clear->setObjectName(QStringLiteral("locationPicker.clear"));
    clear->setIcon(platform::SvgIcon::icon(iconPath("x"), AppTheme::of(this).colorScheme.onSurfaceVariant, {16, 16}));
    clear->setAutoRaise(true);
    clear->setAccessibleName(QStringLiteral("مسح البحث"));
    clear->setVisible(false);
    clear_ = clear;
    boxRow->addWidget(clear);
    bar->addWidget(box, 1);
    connect(clear, &QToolButton::clicked, this, [this] {
        // Clearing the field fires textChanged below, which empties query_, hides this button and
        // refreshes the results, so none of that is repeated here.
        search_->clear();
        search_->clearFocus();
        map_->setFocus();
    });
    // The single path from typed text to the list. query_ must be set first because fillResults()
    // and place() both read it; place() then runs last, as the box's height depends on the rows
    // just made and its visibility on the query.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text;
        clear_->setVisible(!text.isEmpty());
        fillResults();
        place();
    });
    // Enter takes the first match in table order, the top row of the list, and does nothing when
    // there is no match.
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        const QList<int> found = matches();
        if (!found.isEmpty()) _selectCity(found.first());
    });

    // The search results.
    results_ = softBox(16, this);
    results_->setObjectName(QStringLiteral("locationPicker.results"));
    auto* resultsColumn = cardColumn(results_, QMargins(4, 4, 4, 4));
    auto* scroll = plainScrollArea(results_);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    resultList_ = cardColumn(list, {0, 0, 0, 0}, 0);
    scroll->setWidget(list);
    resultsColumn->addWidget(scroll);
    results_->hide();

    // The GPS button.
    auto* gps = roundButton("locate-fixed", QStringLiteral("موقعي الحالي"), this, kGpsSize);
    gps->setObjectName(QStringLiteral("locationPicker.gps"));
    connect(gps, &QToolButton::clicked, this, [this] { detach(_goToMyLocation()); });
    gps_ = gps;
    // A child of the GPS button, so it moves with it, and transparent to the mouse so that it does
    // not take the button's presses.
    gpsSpinner_ = new ProgressRing(22, 2.5, [](const ThemeData&) { return prayerAccent(); }, gps);
    gpsSpinner_->setValue(std::nullopt);
    gpsSpinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    gpsSpinner_->hide();

    // The confirm card.
    card_ = softBox(kLocationPickerCardRadius, this);
    card_->setObjectName(QStringLiteral("locationPicker.card"));
    auto* cardColumn = app::cardColumn(card_, QMargins(16, 14, 16, 14), 10);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new platform::SvgIconView(iconPath("map-pin"), prayerAccent(this), 22, card_));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* caption = new QLabel(QStringLiteral("الموقع المحدَّد"), card_);
    QFont cf = caption->font();
    cf.setPixelSize(12);
    caption->setFont(cf);
    setTextTone(caption, TextTone::onSurfaceVariant);
    texts->addWidget(caption);
    auto* placeRow = new QHBoxLayout;
    placeRow->setSpacing(6);
    placeSpinner_ = new ProgressRing(14, 2, [](const ThemeData&) { return prayerAccent(); }, card_);
    placeSpinner_->setValue(std::nullopt);
    placeRow->addWidget(placeSpinner_);
    placeText_ = new QLabel(card_);
    placeText_->setObjectName(QStringLiteral("locationPicker.place"));
    placeText_->setTextFormat(Qt::PlainText);  // a place name from outside is never markup
    QFont pf = placeText_->font();
    pf.setPixelSize(15);
    pf.setBold(true);
    placeText_->setFont(pf);
    // The label's width comes from the row and not from its text. Otherwise a long place name
    // would ask for a wider card, and syncCard() would have no fixed width to shorten it to.
    placeText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextTone(placeText_, TextTone::onSurface);
    placeRow->addWidget(placeText_, 1);
    texts->addLayout(placeRow);
    head->addLayout(texts, 1);
    cardColumn->addLayout(head);
    auto* confirm = new QPushButton(QStringLiteral("تأكيد الموقع"), card_);
    confirm->setObjectName(QStringLiteral("locationPicker.confirm"));
    confirm->setCursor(Qt::PointingHandCursor);
    confirm->setMinimumHeight(46);
    confirm->setProperty("accent", "prayer");
    auto applyConfirmLook = [confirm] {
        confirm->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:14px;font-weight:700;}"
                                              "QPushButton:focus{border:2px solid white;}")
                                   .arg(prayerAccent().name()));
    };
    applyConfirmLook();
    // The accent is written into the style sheet as a fixed colour name, so the sheet has to be
    // built again whenever the theme changes.
    onThemeChanged(confirm, applyConfirmLook);
    connect(confirm, &QPushButton::clicked, this, [this] { detach(_confirm()); });
    confirm_ = confirm;
    cardColumn->addWidget(confirm);

    // The attribution.
    auto* attribution = new QLabel(QStringLiteral("© OpenStreetMap"), this);
    attribution->setObjectName(QStringLiteral("locationPicker.attribution"));
    QFont af = attribution->font();
    af.setPixelSize(11);
    attribution->setFont(af);
    attribution->setContentsMargins(8, 2, 8, 2);
    attribution->setStyleSheet(QStringLiteral("QLabel{background:rgba(255,255,255,0.78);color:#333;border-radius:8px;}"));
    attribution->setFixedHeight(kAttributionHeight);
    attribution_ = attribution;

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("locationPicker.panel"));
    panel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel_->hide();
    fillResults();
}

// Returns positions in kPrayerCities, in table order and at most kMaxResults of them. The trimmed
// query may occur anywhere in the city's or the country's name; a blank query matches nothing
// instead of everything.
QList<int> LocationPickerScreen::matches() const {
    QList<int> found;
    const QString q = query_.trimmed();
    if (q.isEmpty()) return found;
    for (int i = 0; i < kPrayerCities.size() && found.size() < kMaxResults; ++i)
        if (kPrayerCities[i].name.contains(q) || kPrayerCities[i].country.contains(q)) found << i;
    return found;
}

void LocationPickerScreen::fillResults() {
    // Tapping a row leads back here while that row's own callback is still running: _selectCity()
    // clears the search, which refills the list. The rows dropped here can therefore include the
    // one being tapped.
    clearLayout(resultList_, DroppedWidgets::leftShown);
    QWidget* owner = resultList_->parentWidget();
    const QList<int> found = matches();
    // A blank query also ends up here, but place() keeps the results box hidden then, so the
    // message shows only for a real search without matches.
    if (found.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("لا توجد نتائج"), owner);
        none->setObjectName(QStringLiteral("locationPicker.noResults"));
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(kResultRowHeight * 2);
        setTextTone(none, TextTone::onSurfaceVariant);
        resultList_->addWidget(none);
        return;
    }
    for (int k = 0; k < found.size(); ++k) {
        const int index = found[k];
        const PrayerLocation& city = kPrayerCities[index];
        // The callback holds the table index and not the row or its labels, so it does not depend
        // on widgets that a refill drops.
        auto* row = new PrayerTapTarget(PrayerTapTarget::Options{[this, index] { _selectCity(index); }}, {}, owner);
        row->setObjectName(QStringLiteral("locationPicker.result"));
        row->setAccessibleName(city.name + QStringLiteral("، ") + city.country);
        row->setFixedHeight(kResultRowHeight);
        auto* l = cardRow(row, QMargins(12, 0, 12, 0), 10);
        auto* icon = new platform::SvgIconView(iconPath("map-pin"), prayerAccent(this), 18, row);
        // The icon and both labels ignore the mouse, so a tap anywhere on the row reaches the row
        // itself.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(icon);
        auto* name = new QLabel(city.name, row);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        setTextTone(name, TextTone::onSurface);
        l->addWidget(name, 1);
        auto* country = new QLabel(city.country, row);
        country->setAttribute(Qt::WA_TransparentForMouseEvents);
        setTextTone(country, TextTone::onSurfaceVariant);
        l->addWidget(country);
        resultList_->addWidget(row);
        if (k + 1 < found.size()) {
            auto* line = new QFrame(owner);
            line->setFrameShape(QFrame::HLine);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.25);"));
            resultList_->addWidget(line);
        }
    }
    // Takes up the spare height, so that a few rows stay together at the top of the box.
    resultList_->addStretch(1);
}

// A running lookup hides the old name, which belongs to an earlier point. Name and country fall
// back separately: with an empty name and a known country, the generic text is shown followed by
// that country.
QString LocationPickerScreen::placeLabel() const {
    if (resolving_) return QStringLiteral("جارٍ تحديد المكان…");
    const QString name = place_ && !place_->name.isEmpty() ? place_->name : QStringLiteral("موقع على الخريطة");
    return place_ && !place_->country.isEmpty() ? name + QStringLiteral("، ") + place_->country : name;
}

// Brings the widgets in line with resolving_, locating_, moving_ and place_. It can be called at
// any time after buildChrome(), and code that changes one of these has to call it for the change
// to show.
void LocationPickerScreen::syncCard() {
    placeSpinner_->setVisible(resolving_);
    const QString label = placeLabel();
    // Shortened to the label's present width, with a floor of 60 pixels for when the label has not
    // been laid out yet. The tooltip and the accessible name keep the full text.
    placeText_->setText(placeText_->fontMetrics().elidedText(label, Qt::ElideRight, std::max(60, placeText_->width())));
    placeText_->setToolTip(label);
    placeText_->setAccessibleName(label);
    gpsSpinner_->setVisible(locating_);
    gps_->setEnabled(!locating_);
    // The cast holds because buildChrome() stores a CenterPin in pin_ and nothing else is assigned
    // to it here.
    static_cast<CenterPin*>(pin_)->setMoving(moving_);
}

// ---- the camera ---------------------------------------------------------------------------------

void LocationPickerScreen::_onPositionChanged(const platform::MapCamera& camera, bool byGesture) {
    // Every camera change updates the point, but only gestures go on to the delayed lookup. Code
    // that moves the map itself sets the name or starts the lookup on its own.
    center_ = camera.center;
    if (!byGesture) return;
    if (!moving_) {
        moving_ = true;
        syncCard();
    }
    platform::Clock& clock = platform::Clock::current();
    // Each gesture step restarts the delay, so a long drag leads to one lookup, kResolveDelayMs
    // after its last movement, instead of one per step.
    if (debounce_) clock.cancel(debounce_);
    debounce_ = clock.singleShot(kResolveDelayMs, this, [this] {
        // Zero means that no delay is pending. _confirm() and the destructor test for it, so it
        // must be reset once the timer has fired.
        debounce_ = 0;
        moving_ = false;
        syncCard();
        detach(_resolvePlace());
    });
}

// Names the point under the pin. The weak pointer, the shared service and the copied point live in
// the coroutine, so the lookup can finish even if the screen closes or the map moves on.
QCoro::Task<> LocationPickerScreen::_resolvePlace() {
    QPointer<LocationPickerScreen> self(this);
    const std::shared_ptr<LocationService> service = location_;
    const platform::GeoPoint point = center_;
    // The newest number wins: if request 4 is still running when _selectCity() raises the counter
    // to 5, the answer to 4 is dropped and the city's name stays.
    const quint64 request = ++resolveRequest_;
    resolving_ = true;
    syncCard();
    QCoro::Task<std::optional<PlaceName>> call = service->reverseGeocode(point.latitude, point.longitude);
    const std::optional<PlaceName> found = co_await std::move(call);
    // Gone, or a later point is being resolved: this answer describes nothing shown.
    if (!self || request != resolveRequest_) co_return;
    // Reached only by the latest request, so an overtaken one cannot switch off the spinner of the
    // lookup that replaced it.
    resolving_ = false;
    // Without an answer, the nearest city in the table lends its name. The country is left empty,
    // and placeLabel() then leaves it out.
    place_ = found ? *found : PlaceName{nearestKnownLocation(point.latitude, point.longitude).name, QString()};
    // Records the point that was asked about, not center_, which may have changed during the wait.
    // _confirm() compares against it to see whether the name still fits.
    placeFor_ = point;
    syncCard();
}

void LocationPickerScreen::_selectCity(int index) {
    // The index is held within the table. The reference is to the table entry, so it stays good
    // when clearing the search below drops the tapped row.
    const PrayerLocation& city = kPrayerCities[std::clamp<qsizetype>(index, 0, kPrayerCities.size() - 1)];
    search_->clearFocus();
    search_->clear();
    query_.clear();
    // A chosen city needs no geocoding: a running one no longer counts.
    ++resolveRequest_;
    resolving_ = false;
    place_ = PlaceName{city.name, city.country};
    center_ = {city.latitude, city.longitude};
    // Marks the city's own name as belonging to this point, so _confirm() can store it without a
    // lookup. samePoint() allows for the map settling a hair away.
    placeFor_ = center_;
    map_->moveTo(center_, kCityZoom, true);
    map_->setFocus(Qt::OtherFocusReason);
    syncCard();
    place();
}

QCoro::Task<> LocationPickerScreen::_goToMyLocation() {
    // One position request at a time; syncCard() also disables the button while locating_ is set.
    if (locating_) co_return;
    QPointer<LocationPickerScreen> self(this);
    const std::shared_ptr<LocationService> service = location_;
    locating_ = true;
    syncCard();
    // Starts out as a failure, so an exception swallowed below ends in the same message as a
    // reported unknown error.
    std::expected<DevicePosition, LocationFailure> position = std::unexpected(LocationFailure::unknown);
    try {
        QCoro::Task<std::expected<DevicePosition, LocationFailure>> call = service->currentPosition();
        position = co_await std::move(call);
    } catch (const std::exception&) {
        // The platform's own query failed: told as the general failure.
    }
    // The screen may have closed during the wait, so this check must come before any member is
    // touched.
    if (!self) co_return;
    // Ends with the position request and not with the name lookup that follows; from there on the
    // card's own spinner shows the progress.
    locating_ = false;
    syncCard();
    if (!position) {
        GetSnackbars::shortSnackbar(locationFailureMessage(position.error()), 2000);
        co_return;
    }
    // _resolvePlace() takes its point from center_, so the device's position is written there
    // first.
    center_ = {position->latitude, position->longitude};
    map_->moveTo(center_, kDeviceZoom, true);
    QCoro::Task<> resolve = _resolvePlace();
    co_await std::move(resolve);
}

QCoro::Task<> LocationPickerScreen::_confirm() {
    // One confirmation at a time: a second press while the name resolves would supersede the
    // first one's resolution, store the nearest city without its country and pop twice.
    if (confirming_) co_return;
    confirming_ = true;
    QPointer<LocationPickerScreen> self(this);
    // Held as a shared pointer so that the controller outlives the wait, whatever happens to the
    // screen.
    const std::shared_ptr<PrayerController> controller = platform::Registry::instance().findShared<PrayerController>();
    // Copied at the press: the point under the pin at that moment is what gets stored, even if the
    // map moves while the name is looked up.
    const platform::GeoPoint point = center_;
    // The stored name must be the stored point's: a pending or running resolution of this
    // point is waited for (or started now) before anything is saved.
    if (debounce_) {
        // If the delay were left to fire during the wait, it would start a second lookup and make
        // the awaited one stale.
        platform::Clock::current().cancel(debounce_);
        debounce_ = 0;
        moving_ = false;
        syncCard();
    }
    // Skipped when the name already belongs to this point, as after choosing a city or once a
    // lookup has finished.
    if (!samePoint(placeFor_, point)) {
        QCoro::Task<> resolve = _resolvePlace();
        co_await std::move(resolve);
        if (!self) co_return;
    }
    confirming_ = false;
    const PrayerLocation& nearest = nearestKnownLocation(point.latitude, point.longitude);
    // Checked again after the wait, because another lookup or a city choice may have taken over
    // meanwhile. In that case the nearest city's name is stored without a country, rather than a
    // name from some other point.
    const bool known = samePoint(placeFor_, point) && place_;
    const QString name = known && !place_->name.isEmpty() ? place_->name : nearest.name;
    const QString country = known ? place_->country : QString();
    // The nearest city lends at most its name; the coordinates stored are those of the point
    // itself.
    const PrayerLocation chosen = PrayerLocation::at(name, country, point.latitude, point.longitude);
    controller->setLocation(chosen);
    // Closing the route may destroy the screen, so from here on only local values are used; the
    // message reads its name from chosen.
    if (auto* nav = platform::Nav::tryInstance(); nav && !nav->closeRouteOf(this)) nav->maybePop();
    GetSnackbars::successSnackbar(QStringLiteral("تم تحديد الموقع: ") + chosen.name);
}

// ---- layout -------------------------------------------------------------------------------------

void LocationPickerScreen::resizeEvent(QResizeEvent*) { place(); }

// Lays out the children by hand, in one of two forms: full-width bar and card on a narrow window,
// or a column on the leading side on a wide one. It needs everything buildChrome() creates, and
// runs on each resize and each change of the query.
void LocationPickerScreen::place() {
    const int w = width(), h = height();
    map_->setGeometry(rect());
    scrim_->setGeometry(0, 0, w, kScrimHeight);
    const bool rtl = isRightToLeft();
    const std::optional<double> panel = panelWidthFor(w);
    const bool searching = !query_.trimmed().isEmpty();
    const int resultsHeight = std::min(int(h * kResultsMaxShare), int(resultList_->count()) * (kResultRowHeight + 1) + 12);
    if (!panel) {
        const int inner = w - 2 * kMargin;
        topBar_->setGeometry(kMargin, kMargin, inner, kTopBarHeight);
        // Never lower than two rows, 96 pixels, which is the minimum height of the message for no
        // matches.
        results_->setGeometry(kMargin, kMargin + kTopBarHeight + 8, inner, std::max(kResultRowHeight * 2, resultsHeight));
        card_->setGeometry(kMargin, h - kMargin - kCardHeight, inner, kCardHeight);
        // The GPS button takes the trailing side and the attribution the leading one, both just
        // above the card, so they stay apart in either direction.
        const int gpsX = rtl ? kMargin : w - kMargin - kGpsSize;
        gps_->setGeometry(gpsX, card_->y() - kGap - kGpsSize, kGpsSize, kGpsSize);
        const int attributionWidth = attribution_->sizeHint().width();
        attribution_->setGeometry(rtl ? w - kMargin - attributionWidth : kMargin, card_->y() - kGap - kAttributionHeight, attributionWidth,
                                  kAttributionHeight);
        // Puts the pin's ground point on the map's centre: with a window 800 high and a pin of 86,
        // the top is at 400 - 86 + 6 = 320, and the ground 80 below it is at 400.
        pin_->move(w / 2 - pin_->width() / 2, h / 2 - pin_->height() + 6);
    } else {
        const int pw = int(*panel);
        // For a right-to-left window 1200 wide the column is 400 wide and starts at 1200 - 16 -
        // 400 = 784. The attribution then ends 12 before it, at 772, clear of the column.
        const int px = rtl ? w - kMargin - pw : kMargin;
        topBar_->setGeometry(px, kMargin, pw, kTopBarHeight);
        // The first limit keeps the list off the card: at a height of 600 it allows 340, so the
        // list ends by 72 + 340 = 412 while the card starts at 436.
        results_->setGeometry(px, kMargin + kTopBarHeight + 8, pw,
                              std::min(h - 3 * kMargin - kTopBarHeight - kCardHeight - 16, std::max(kResultRowHeight * 2, resultsHeight)));
        card_->setGeometry(px, h - kMargin - kCardHeight, pw, kCardHeight);
        panel_->setGeometry(px, 0, pw, h);
        const int gpsX = rtl ? kMargin : w - kMargin - kGpsSize;
        gps_->setGeometry(gpsX, h - kMargin - kGpsSize, kGpsSize, kGpsSize);
        const int attributionWidth = attribution_->sizeHint().width();
        attribution_->setGeometry(rtl ? px - kGap - attributionWidth : px + pw + kGap, h - kMargin - kAttributionHeight, attributionWidth,
                                  kAttributionHeight);
        // The pin marks the centre of the whole map.
        pin_->move(w / 2 - pin_->width() / 2, h / 2 - pin_->height() + 6);
    }
    results_->setVisible(searching);
    gpsSpinner_->setGeometry((kGpsSize - 22) / 2, (kGpsSize - 22) / 2, 22, 22);
    // Each call puts its widget above those raised before it, so this order is the stacking order.
    // The map is never raised and stays at the bottom; the results come above the pin, and the
    // controls above the scrim that fades the map behind them.
    scrim_->raise();
    pin_->raise();
    topBar_->raise();
    results_->raise();
    gps_->raise();
    card_->raise();
    attribution_->raise();
    // The widths have just changed, so the place name has to be shortened again to fit.
    syncCard();
}

void LocationPickerScreen::keyPressEvent(QKeyEvent* e) {
    // With text in the search, Escape only clears it and stops there, so the key does not also
    // reach whatever handles it further up. With an empty search it is passed on as usual.
    if (e->key() == Qt::Key_Escape && !query_.isEmpty()) {
        search_->clear();
        map_->setFocus();
        return e->accept();
    }
    QWidget::keyPressEvent(e);
}

}  // namespace app
