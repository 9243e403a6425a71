/*
 * Shows the current definition source in a painted hero card above a sorted list of the
 * definitions offered, and reports a tapped row or a changed default through callbacks in the
 * options. The constructor only loads favourites and the default source; the widgets are built by
 * the first parent change, polish or show event. Starring or pinning goes to the favourites
 * service, whose answer replaces the local copy, and then the hero and the rows are made anew.
 * Rows are therefore snapshots: a tile gets its state once and passes clicks back to the sheet.
 */
#include "app/presentation/shared/roots/definitions_picker.sheet.h"

#include "app/data/models/roots/root_definition.model.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/roots/details.style.h"
#include "app/infrastructure/widgets/draggable_sheet_body.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {
// The sheet
constexpr double kBottomContentFactor = 0.78;
constexpr double kTopRadius = 28;
constexpr QMargins kDefinitionsPadding{16, 8, 16, 16};
// The header row
constexpr int kHeaderBadge = 34, kHeaderIcon = 18;
constexpr double kHeaderBadgeRadius = 10;
constexpr int kCloseBox = 36, kCloseIcon = 18;
// The hero card
constexpr QRgb kHeroTop = 0xFF2A2F7A, kHeroBottom = 0xFF151848;
constexpr double kHeroRadius = 20;
constexpr int kHeroPadding = 16;
constexpr int kHeroButton = 30, kHeroIcon = 16;
constexpr QRgb kFavoriteAmber = 0xFFFFB300;
constexpr double kHeroBookOpacity = 0.10;
constexpr int kHeroBookSize = 120;
// In degrees. QPainter turns clockwise for positive angles, so the minus sign tips the book
// anticlockwise.
constexpr double kHeroBookTilt = -18;
// The rows
constexpr int kRowPadding = 12;
constexpr int kRowButton = 30, kRowIcon = 16;
constexpr double kSelectedFill = 0.08;
constexpr double kDisabledOpacity = 0.4;

// Built on the first call and then shared, so rows made on later rebuilds reuse the same string.
const QString& offlineMessage() {
    static const QString t = QStringLiteral("غير متاح دون اتصال — نزّله لقراءته دون إنترنت");
    return t;
}

// Gives quick membership tests, which the sort's rank makes for both sides of a comparison;
// duplicates collapse and the stored order is lost.
QSet<QString> asSet(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

// A round translucent white button of the hero card.
KitButton* heroButton(QString icon, std::function<QColor()> color) {
    // The whites differ only in alpha, 40 and 64 of 255, or about 16% and 25%. They ignore the
    // theme because the gradient beneath them is the same in every theme.
    KitButton::Style style = KitButton::tonalCircle([](const ThemeData&) { return QColor(255, 255, 255, 40); },
                                                    [](const ThemeData&) { return QColor(255, 255, 255, 64); }, {},
                                                    [color = std::move(color)](const ThemeData&) { return color(); }, kHeroButton,
                                                    kHeroIcon, 0);
    return new KitButton(std::move(style), {}, std::move(icon));
}

// The hero card's painted ground: an indigo gradient with a large faint book, tilted.
class HeroCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor::fromRgba(kHeroTop));
        g.setColorAt(1, QColor::fromRgba(kHeroBottom));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kHeroRadius, kHeroRadius);
        p.fillPath(path, g);
        // The same path serves as fill and as clip; without the clip the overhanging book would be
        // drawn outside the rounded corners.
        p.setClipPath(path);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Moves the origin to the book's centre. Right to left, that is 42 from the left edge, so
        // the 120 wide book, before its tilt, spans -18 to 102 and loses 18 at the side. The
        // centre lies 30 above the bottom, so another 30 hangs below it.
        p.translate(rtl ? kHeroBookSize * 0.35 : width() - kHeroBookSize * 0.35, height() - kHeroBookSize * 0.25);
        p.rotate(kHeroBookTilt);
        QColor faint(255, 255, 255);
        faint.setAlphaF(kHeroBookOpacity);
        // The target rectangle is centred on the moved origin, so the rotation turns the book
        // about its own middle rather than swinging it around a corner.
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("book-open")), faint,
                                 QRectF(-kHeroBookSize / 2.0, -kHeroBookSize / 2.0, kHeroBookSize, kHeroBookSize));
    }
};

// The header's small book sits in a square tinted with the accent ink.
class TintedSquare : public RoleSurface {
public:
    TintedSquare()
        : RoleSurface({.radius = kHeaderBadgeRadius, .fill = [](const ThemeData& t) {
                           return withAlpha(details_style::accentInk(t), 0.12);
                       }}) {}
};

}  // namespace

// --- the sheet --------------------------------------------------------------------------------

DefinitionsPickerSheet::DefinitionsPickerSheet(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), favoritesService_(SourceFavoritesService::app()) {
    setObjectName(QStringLiteral("definitionsPicker"));
    setLayoutDirection(Qt::RightToLeft);
    // With the service closed the sheet still works, but without favourites or a default; both
    // toggles then return early as well.
    if (favoritesService_.isOpen()) {
        favorites_ = asSet(favoritesService_.getFavorites(SourceFavoriteKind::definition));
        defaultSlug_ = favoritesService_.getDefault();
    }
    onThemeChanged(this);
}

bool DefinitionsPickerSheet::event(QEvent* e) {
    // Building waits for these events because the result depends on where the widget sits: build()
    // asks for the theme and the sheet presentation around it. A parent passed to the constructor
    // is set before this override can be reached, so polish and show cover that case.
    if (!built_ && (e->type() == QEvent::ParentChange || e->type() == QEvent::Show || e->type() == QEvent::Polish)) build();
    return QWidget::event(e);
}

void DefinitionsPickerSheet::paintEvent(QPaintEvent*) {
    // The sheet brings its own surface: rounded at the top as a bottom sheet, square otherwise.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = AppTheme::of(this).colorScheme.surface;
    if (AppSheetScope::of(this) != AppSheetPresentation::bottom) {
        p.fillRect(rect(), fill);
        return;
    }
    QPainterPath path;
    const QRectF r = rect();
    // The path runs one pixel past the widget's lower edge, so antialiasing cannot leave a soft
    // line there. Only the top corners are curved, with the corner itself as the control point.
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + kTopRadius);
    path.quadTo(r.topLeft(), QPointF(r.left() + kTopRadius, r.top()));
    path.lineTo(r.right() - kTopRadius, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + kTopRadius));
    path.lineTo(r.right(), r.bottom() + 1);
    path.closeSubpath();
    p.fillPath(path, fill);
}

QList<RootDefinitionModel> DefinitionsPickerSheet::orderDefinitions(QList<RootDefinitionModel> definitions,
                                                                    const std::optional<QString>& defaultSlug,
                                                                    const QSet<QString>& favorites) {
    // A lower rank comes first: the default is 0, a favourite 1, the rest 2. The default is tested
    // first, so a source that is both gets 0. With default b and favourite c, sources a, b, c with
    // orders 1, 5, 9 come out as b, c, a, because order counts only within a rank.
    auto rank = [&](const DefinitionSource& s) {
        if (defaultSlug && s.slug == *defaultSlug) return 0;
        return favorites.contains(s.slug) ? 1 : 2;
    };
    // Rank, then order, then name. The stable sort leaves entries that tie on all three in the
    // order they came in. The list was taken by value, so the caller's own list is untouched.
    std::stable_sort(definitions.begin(), definitions.end(), [&](const RootDefinitionModel& a, const RootDefinitionModel& b) {
        const int ra = rank(a.source), rb = rank(b.source);
        if (ra != rb) return ra < rb;
        const qint64 oa = a.source.order.value_or(kMissingOrder), ob = b.source.order.value_or(kMissingOrder);
        if (oa != ob) return oa < ob;
        // Code unit by code unit, as stored.
        return QStringView(a.source.name).compare(QStringView(b.source.name), Qt::CaseSensitive) < 0;
    });
    return definitions;
}

// Sorts afresh from the options' list on each call, so removing a star puts a source back in its
// original place instead of keeping traces of earlier sorts.
QList<RootDefinitionModel> DefinitionsPickerSheet::orderedDefinitions() const {
    return orderDefinitions(o_.definitions, defaultSlug_, favorites_);
}

void DefinitionsPickerSheet::build() {
    if (built_) return;
    // Set before any child is created, so an event that arrives during the build cannot start a
    // second one.
    built_ = true;
    const ThemeData& t = AppTheme::of(this);
    const bool bottom = AppSheetScope::of(this) == AppSheetPresentation::bottom;

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("definitionsPicker.content"));
    auto* column = cardColumn(content, kDefinitionsPadding, 12);
    if (bottom) column->addWidget(new SheetGrabber, 0, Qt::AlignHCenter);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* badge = new TintedSquare;
    badge->setFixedSize(kHeaderBadge, kHeaderBadge);
    badge->setObjectName(QStringLiteral("definitionsPicker.badge"));
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(new AppIcon(QStringLiteral("book"), kHeaderIcon, [](const ThemeData& th) { return details_style::accentInk(th); }),
                           0, Qt::AlignCenter);
    header->addWidget(badge);
    auto* title = textLabel(QStringLiteral("اختيار الشرح"), t.textTheme.titleMedium.withWeight(700), TextTone::onSurface);
    title->setObjectName(QStringLiteral("definitionsPicker.title"));
    header->addWidget(title, 1);
    auto* close = new IconButton(QStringLiteral("x"), kCloseIcon, kCloseBox);
    close->setObjectName(QStringLiteral("definitionsPicker.close"));
    close->setToolTip(QStringLiteral("إغلاق"));
    // Closing this way does not call onSelected, so the current source stays as it was.
    connect(close, &QAbstractButton::clicked, this, [this] { closeAppSheet(this); });
    close_ = close;
    header->addWidget(close);
    column->addLayout(header);

    // The notice text is also the offline switch: rebuildList() takes a non-empty notice to mean
    // offline and then blocks sources that are not downloaded. Changing when a notice is passed
    // therefore changes which rows can be tapped.
    if (!o_.notice.isEmpty()) {
        QList<QWidget*> actions;
        if (o_.onOpenDownloads) {
            auto* button = new QPushButton(QStringLiteral("تنزيل المعاجم"));
            button->setObjectName(QStringLiteral("definitionsPicker.downloads"));
            button->setProperty("variant", QStringLiteral("tonal"));
            button->setCursor(Qt::PointingHandCursor);
            connect(button, &QPushButton::clicked, this, [this] { if (o_.onOpenDownloads) o_.onOpenDownloads(); });
            downloads_ = button;
            actions << button;
        }
        notice_ = new WipBadgeWidget(o_.notice, actions);
        notice_->setObjectName(QStringLiteral("definitionsPicker.notice"));
        column->addWidget(notice_);
    }

    // The hero and the rows go inside this scroll area, while the header and the notice sit
    // outside it and stay in view.
    auto* scroll = plainScrollArea();
    scroll->setObjectName(QStringLiteral("definitionsPicker.scroll"));
    auto* listBox = new QWidget;
    listBox->setAutoFillBackground(false);
    list_ = cardColumn(listBox, {0, 0, 0, 0}, 0);
    scroll->setWidget(listBox);
    column->addWidget(scroll, 1);

    if (bottom) {
        // Without a navigator or an overlay, 700 stands in for the available height. The minimum
        // is then 700 * 0.78 = 546, multiplied by kBottomInitial and cut to whole pixels.
        QWidget* root = platform::Nav::tryInstance() ? platform::Nav::instance().overlayContext() : nullptr;
        content->setMinimumHeight(int((root ? root->height() : 700) * kBottomContentFactor * kBottomInitial));
        addDraggableSheetBody(this, content, kBottomInitial, 0.4, 0.95);
    } else {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
        scroll->setMinimumHeight(360);
    }
    // Must come last, because rebuildList() returns at once while list_ is unset.
    rebuildList();
}

// Describes the source that was selected when the sheet was opened. It is remade with the rows,
// since the choice between the filled and the outlined star is made only here.
QWidget* DefinitionsPickerSheet::buildHero() {
    const ThemeData& t = AppTheme::of(this);
    const DefinitionSource& s = o_.selected.source;
    auto* card = new HeroCard;
    card->setObjectName(QStringLiteral("definitionsPicker.hero"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(kHeroPadding, kHeroPadding, kHeroPadding, kHeroPadding);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* caption = new QLabel(QStringLiteral("المرجع الحالي"));
    caption->setFont(t.textTheme.labelSmall.font());
    caption->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.72);"));
    texts->addWidget(caption);
    auto* name = new QLabel;
    name->setObjectName(QStringLiteral("definitionsPicker.heroName"));
    name->setFont(t.textTheme.titleMedium.withWeight(800).font());
    name->setStyleSheet(QStringLiteral("color: white;"));
    name->setText(s.name.trimmed());
    name->setMinimumWidth(0);
    // Ignoring the text's natural width lets the layout shrink the label; otherwise a long name
    // would force the whole sheet wider.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    const QString category = s.category.value_or(QString()).trimmed();
    // A category that is absent or only spaces gets no pill, and heroCategory() then finds no
    // label and returns an empty string.
    if (!category.isEmpty()) {
        auto* pill = new QLabel(category);
        pill->setObjectName(QStringLiteral("definitionsPicker.heroCategory"));
        pill->setFont(t.textTheme.labelSmall.font());
        pill->setStyleSheet(QStringLiteral("color: white; background: rgba(255,255,255,0.16); border-radius: 9px; padding: 2px 8px;"));
        // The alignment keeps the pill as wide as its text; without it the layout would stretch
        // the background across the column.
        texts->addWidget(pill, 0, Qt::AlignLeading);
    }
    row->addLayout(texts, 1);
    const QString slug = s.slug;
    auto* star = heroButton(favorites_.contains(slug) ? QStringLiteral("star-filled") : QStringLiteral("star"),
                                [this, slug] { return favorites_.contains(slug) ? QColor::fromRgba(kFavoriteAmber) : QColor(Qt::white); });
    star->setObjectName(QStringLiteral("definitionsPicker.heroStar"));
    connect(star, &QAbstractButton::clicked, this, [this, slug] { toggleFavorite(slug); });
    auto* info = heroButton(QStringLiteral("info"), [] { return QColor(Qt::white); });
    info->setObjectName(QStringLiteral("definitionsPicker.heroInfo"));
    // Although s is a reference, capturing it by value copies the whole source, so the click does
    // not depend on this function's locals.
    connect(info, &QAbstractButton::clicked, this, [this, s] { showSourceInfo(s); });
    row->addWidget(star, 0, Qt::AlignTop);
    row->addWidget(info, 0, Qt::AlignTop);
    heroStar_ = star;
    heroInfo_ = info;
    return card;
}

// Reads back the text on the label, which is the trimmed name, and returns an empty string before
// the hero has been built.
QString DefinitionsPickerSheet::heroName() const {
    auto* l = findChild<QLabel*>(QStringLiteral("definitionsPicker.heroName"));
    return l ? l->text() : QString();
}

QString DefinitionsPickerSheet::heroCategory() const {
    auto* l = findChild<QLabel*>(QStringLiteral("definitionsPicker.heroCategory"));
    return l ? l->text() : QString();
}

// Replaces the hero and all rows instead of patching them, because a toggle can change the order
// as well as the icons. Pointers to earlier tiles must not be kept across this call.
void DefinitionsPickerSheet::rebuildList() {
    if (!list_) return;
    clearLayout(list_);
    tiles_.clear();
    hero_ = buildHero();
    list_->addWidget(hero_);
    list_->addSpacing(10);
    const bool offline = !o_.notice.isEmpty();
    for (const RootDefinitionModel& d : orderedDefinitions()) {
        const DefinitionSource& s = d.source;
        DefinitionSourceTile::State st;
        st.definition = d;
        // Without an isDownloaded callback every source counts as downloaded, so being offline
        // then blocks none of them.
        const bool downloaded = o_.isDownloaded ? o_.isDownloaded(s.id) : true;
        if (offline && !downloaded) st.message = offlineMessage();
        // Compared with the source the sheet was opened with; tapping a row only calls onSelected
        // and does not move this mark.
        st.selected = s.slug == o_.selected.source.slug;
        st.isDefault = defaultSlug_ && s.slug == *defaultSlug_;
        st.favorite = favorites_.contains(s.slug);
        // A row can be tapped when its definition has text and, if offline, is downloaded. Offline
        // and not downloaded gives the offline message; an empty definition that is otherwise
        // available has no message, so the tile's subtitle uses its own text.
        st.enabled = !(offline && !downloaded) && !d.def.isEmpty();
        const QString slug = s.slug;
        // These callbacks run long after the loop, so they hold copies of the definition, the slug
        // and the source; a reference to d or s would dangle by then.
        auto* tile = new DefinitionSourceTile(
            st, [this, d] { if (o_.onSelected) o_.onSelected(d); }, [this, slug] { toggleDefault(slug); },
            [this, slug] { toggleFavorite(slug); }, [this, s] { showSourceInfo(s); });
        tiles_ << tile;
        list_->addWidget(tile);
    }
    list_->addStretch(1);
}

// The tile entries are checked before use, so a row that has been destroyed is left out instead of
// being returned as a dead pointer.
QList<DefinitionSourceTile*> DefinitionsPickerSheet::tiles() const {
    QList<DefinitionSourceTile*> out;
    for (const auto& t : tiles_)
        if (t) out << t.data();
    return out;
}

// Returns the first match in display order, or null if no row has the slug or the list is not
// built yet.
DefinitionSourceTile* DefinitionsPickerSheet::tileFor(const QString& slug) const {
    for (DefinitionSourceTile* t : tiles())
        if (t->state().definition.source.slug == slug) return t;
    return nullptr;
}

void DefinitionsPickerSheet::toggleFavorite(const QString& slug) {
    if (!favoritesService_.isOpen()) return;
    // The service's answer replaces the whole set, so the stars match what it reports rather than
    // a local guess. Use slug before the rebuild only: it can refer to a string held by the very
    // row that is about to be removed.
    favorites_ = asSet(favoritesService_.toggleFavorite(SourceFavoriteKind::definition, slug));
    rebuildList();
}

void DefinitionsPickerSheet::toggleDefault(const QString& slug) {
    if (!favoritesService_.isOpen()) return;
    // An empty result means there is no default any more, which picks the second message below and
    // is passed on to the callback. As in toggleFavorite(), slug must not be read after the
    // rebuild.
    defaultSlug_ = favoritesService_.toggleDefault(slug);
    rebuildList();
    GetSnackbars::shortSnackbar(defaultSlug_ ? QStringLiteral("أصبح المرجع الافتراضي عند فتح أي جذر")
                                             : QStringLiteral("أُلغي المرجع الافتراضي"));
    // Called last, so the rows already show the new default when the listener runs.
    if (o_.onDefaultChanged) o_.onDefaultChanged(defaultSlug_);
}

void DefinitionsPickerSheet::showSourceInfo(const DefinitionSource& source) {
    const QString info = source.info.value_or(QString()).trimmed();
    if (info.isEmpty()) {
        GetSnackbars::shortSnackbar(QStringLiteral("لا توجد معلومات عن هذا المرجع"));
        return;
    }
    // Escape first, then turn newlines into breaks. In the reverse order the inserted break tags
    // would be escaped too and appear as text. Escaping also makes a literal angle bracket in the
    // info show as itself.
    QString html = info.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    showInfoSheet(html, source.name, 560);
}

// --- rows -------------------------------------------------------------------------------------

namespace {

IconButton* rowButton(const QString& icon, IconButton::ColorOf color, const QString& tooltip) {
    auto* b = new IconButton(icon, kRowIcon, kRowButton, std::move(color));
    if (!tooltip.isEmpty()) b->setToolTip(tooltip);
    return b;
}

}  // namespace

// Builds the row from a finished state and has no way to change it later; the sheet makes a new
// tile instead. Only onTap is stored as a member, while the other three callbacks live in the
// click handlers of their buttons.
DefinitionSourceTile::DefinitionSourceTile(State state, std::function<void()> onTap, std::function<void()> onPin,
                                           std::function<void()> onStar, std::function<void()> onInfo, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("definitionSourceTile"));
    setCursor(state_.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const ThemeData& t = AppTheme::of(this);
    auto* row = cardRow(this, {kRowPadding, kRowPadding, kRowPadding / 2, kRowPadding}, 6);
    // The check mark stands for the default source, not the selected one. Selection is shown by
    // the bold primary title and the tinted ground, so one row can carry both.
    if (state_.isDefault) {
        row->addWidget(new AppIcon(QStringLiteral("check"), kRowIcon, [](const ThemeData& th) { return details_style::accentInk(th); }),
                       0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title());
    titleLabel->setObjectName(QStringLiteral("definitionSourceTile.title"));
    titleLabel->setWordWrap(true);
    titleLabel->setFont((state_.selected ? t.textTheme.bodyLarge.withWeight(700) : t.textTheme.bodyLarge).font());
    // Wrapped titles get at most two lines plus 2 pixels of slack: at a line spacing of 20 the
    // limit is 42, and a third line is cut off.
    titleLabel->setMaximumHeight(QFontMetrics(titleLabel->font()).lineSpacing() * 2 + 2);
    setTextTone(titleLabel, state_.selected ? TextTone::primary : TextTone::onSurface);
    texts->addWidget(titleLabel);
    if (!subtitle().isEmpty()) {
        auto* sub = textLabel(subtitle(), t.textTheme.bodySmall, TextTone::onSurfaceVariant);
        sub->setObjectName(QStringLiteral("definitionSourceTile.subtitle"));
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    // Copied into locals so that the colour functions below capture plain values and need no
    // pointer to the tile.
    const bool isDefault = state_.isDefault, favorite = state_.favorite;
    auto* pin = rowButton(isDefault ? QStringLiteral("pin-filled") : QStringLiteral("pin"),
                          [isDefault](const ThemeData& th) {
                              return isDefault ? details_style::accentInk(th) : th.colorScheme.onSurfaceVariant;
                          },
                          isDefault ? QStringLiteral("إلغاء المرجع الافتراضي") : QStringLiteral("اجعله المرجع الافتراضي"));
    pin->setObjectName(QStringLiteral("definitionSourceTile.pin"));
    connect(pin, &QAbstractButton::clicked, this, [onPin] { if (onPin) onPin(); });
    auto* star = rowButton(favorite ? QStringLiteral("star-filled") : QStringLiteral("star"),
                           [favorite](const ThemeData& th) {
                               return favorite ? QColor::fromRgba(kFavoriteAmber) : th.colorScheme.onSurfaceVariant;
                           },
                           QString());
    star->setObjectName(QStringLiteral("definitionSourceTile.star"));
    connect(star, &QAbstractButton::clicked, this, [onStar] { if (onStar) onStar(); });
    auto* info = rowButton(QStringLiteral("info"), {}, QStringLiteral("عن هذا المرجع"));
    info->setObjectName(QStringLiteral("definitionSourceTile.info"));
    connect(info, &QAbstractButton::clicked, this, [onInfo] { if (onInfo) onInfo(); });
    row->addWidget(pin);
    row->addWidget(star);
    row->addWidget(info);
    pin_ = pin;
    star_ = star;
    info_ = info;
    // The row is faded but not disabled as a widget, so its pin, star and info buttons still
    // respond for a source that cannot be opened. Only the tap is refused, in mouseReleaseEvent().
    if (!state_.enabled) {
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(kDisabledOpacity);
        setGraphicsEffect(fade);
    }
    onThemeChanged(this);
}

QString DefinitionSourceTile::title() const { return DefinitionSourceDisplay::displayName(state_.definition.source); }

QString DefinitionSourceTile::subtitle() const {
    // The given message wins, so an offline row says why it is blocked even if its definition is
    // empty too.
    if (state_.message) return *state_.message;
    if (!state_.enabled) return QStringLiteral("لا يوجد شرح متاح");
    return QString();
}

// Reads the opacity from the effect itself; a row without one is drawn in full, hence 1.0.
double DefinitionSourceTile::drawnOpacity() const {
    auto* e = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    return e ? e->opacity() : 1.0;
}

void DefinitionSourceTile::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    if (state_.selected) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(details_style::accentInk(t), kSelectedFill));
        // Inset by one pixel above and below, so the tint does not touch the neighbouring rows.
        // Returning here also leaves out the divider, which would cut across the rounded corners.
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 12, 12);
        return;
    }
    // A one pixel divider on the bottom row of pixels, with a faint black in its place if the
    // theme has no valid outline colour.
    p.fillRect(QRect(0, height() - 1, width(), 1), t.colorScheme.outlineVariant.isValid()
                                                       ? withAlpha(t.colorScheme.outlineVariant, 0.35)
                                                       : QColor(0, 0, 0, 20));
}

void DefinitionSourceTile::mouseReleaseEvent(QMouseEvent* e) {
    // The position check lets the user cancel by dragging off the row before releasing. The
    // callback runs last, so no member is read after a handler that may close the sheet.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && state_.enabled && onTap_) onTap_();
}

}  // namespace app
