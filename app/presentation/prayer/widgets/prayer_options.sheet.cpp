/*
 * Builds the prayer settings sheet: a tab bar over four pages (city, method, school,
 * notifications) and the self-painted rows that fill them. The controller holds the state: rows
 * and switches call its setters, and its changed signals make the fill methods clear a list and
 * build it again from the current values. A refill drops the focused row too, so the option and
 * notification lists look up its successor and focus that. The frame, a grabber or a title row,
 * waits for the first show, when the sheet's presentation is read. Picking a city closes the
 * sheet, and the map row closes it with a result for the receiver to act on.
 */
#include "app/presentation/prayer/widgets/prayer_options.sheet.h"

#include "app/data/models/prayer_cities.model.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/presentation/prayer/controllers/prayer.controller.h"
#include "app/presentation/prayer/screens/location_picker.screen.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/views/controls.h"
#include "platform/views/page_view.h"
#include "platform/views/svg_icon.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

using platform::detach;

// The sheet
constexpr double kBottomHeightFactor = 0.9;
constexpr int kPanelPadding = 16;
constexpr int kGap = 12;
// The tab bar
constexpr int kTabBarHeight = 44;
// Half of kTabBarHeight, so the track's ends are full half circles; change the two together.
constexpr double kTabBarRadius = 22;
// Used both as the padding around the pills and as the gap between them; it leaves each pill 44 -
// 2 * 4 = 36 pixels high.
constexpr int kTabBarInset = 4;
constexpr double kTabBarTintAlpha = 0.08;
constexpr double kTabTextSize = 13.5;
// Rows
constexpr int kPrayerOptionsRowHeight = 48;
constexpr double kPrayerOptionsRowRadius = 12;
constexpr int kRowPadding = 14;
constexpr double kSelectedAlpha = 0.10;
constexpr double kHoverAlpha = 0.05;
constexpr int kRowIcon = 20;
constexpr double kLabelSize = 14.5;
constexpr double kSubtitleSize = 12.5;
constexpr double kSectionSize = 12.5;
// Tall enough for a label and a subtitle; the plain 48 pixel row squeezes the two text boxes that
// OptionRow cuts from its height.
constexpr int kCardRowHeight = 64;
constexpr int kProgressHeight = 4;
constexpr int kSearchHeight = 44;
constexpr double kSearchRadius = 12;
constexpr int kSnackMs = 2000;

QString iconPath(const QString& name) { return assetPath(QStringLiteral("assets/icons/") + name + QStringLiteral(".svg")); }

// setPixelSize takes whole pixels, so half sizes are rounded up: 14.5 becomes 15 and 12.5 becomes
// 13. The family and the other attributes come from the widget's own font.
QFont sized(const QWidget* w, double size, int weight) {
    QFont f = w->font();
    f.setPixelSize(int(std::round(size)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// A rounded row painted by itself: the optional leading icon, the label (and a subtitle), and
// an end mark; the whole row is the tap target (Space, Enter, or a click).
class OptionRow : public PrayerTapTarget {
public:
    struct Look {
        QString label;
        QString subtitle;
        QString leadingIcon;
        QString endIcon;
        // Tints the row and colours its label and icons with the accent. The check mark is
        // separate: the row builders ask for it through endIcon.
        bool selected = false;
        // No value means no bar and no room for one; 0.0 still reserves the room and draws the
        // empty track.
        std::optional<double> progress;
        int height = kPrayerOptionsRowHeight;
        bool card = false;  // a bordered card rather than a plain row
    };
    // The base is initialised before look_, so look.selected is read before look is moved from;
    // keep the move in the member initialiser. With a progress value the widget grows by the bar
    // and its spacing: 48 + 4 + 6 = 58 pixels.
    OptionRow(Look look, std::function<void()> onTap, QWidget* parent)
        : PrayerTapTarget(Options{std::move(onTap), {}, true, false, look.selected}, {}, parent), look_(std::move(look)) {
        setFixedHeight(look_.height + (look_.progress ? kProgressHeight + 6 : 0));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(look_.label);
        onThemeChanged(this);
    }
    // Repaints without resizing. The height was fixed in the constructor, so a row built without
    // progress has no space below it and the bar would fall outside the widget.
    void setProgress(double p) {
        look_.progress = p;
        update();
    }
    const Look& look() const { return look_; }

protected:
    // Paints back to front: card, state tint, icons, text, bar. The icons come before the text
    // because each one moves the edge that the text is then fitted between.
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = AppTheme::of(this);
        const QColor accent = prayerAccent(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so that a one pixel outline falls on whole pixels. It spans
        // look_.height rather than height(), which keeps the tint and the outline off the progress
        // bar underneath.
        const QRectF row(0.5, 0.5, width() - 1, look_.height - 1);
        if (look_.card) {
            p.setPen(QPen(theme.colorScheme.outlineVariant, 1));
            p.setBrush(theme.colorScheme.surface);
            p.drawRoundedRect(row, kPrayerOptionsRowRadius, kPrayerOptionsRowRadius);
        }
        // One pass covers three states: selection picks the stronger accent tint over the hover
        // tint, and focus adds the outline to whichever tint is used.
        if (look_.selected || hovered() || focused()) {
            p.setPen(focused() ? QPen(accent, 1.5) : Qt::NoPen);
            p.setBrush(withAlpha(look_.selected ? accent : theme.colorScheme.onSurface, look_.selected ? kSelectedAlpha : kHoverAlpha));
            p.drawRoundedRect(row, kPrayerOptionsRowRadius, kPrayerOptionsRowRadius);
        }
        const bool rtl = isRightToLeft();
        // start and end are reading edges, not left and right. In a right-to-left row 300 wide,
        // start is 285.5 and end is 14.5; a leading icon moves start to 255.5 and an end icon
        // moves end to 42.5, leaving 213 pixels for the text.
        double start = rtl ? row.right() - kRowPadding : row.left() + kRowPadding;
        double end = rtl ? row.left() + kRowPadding : row.right() - kRowPadding;
        // Places an icon inward from the given edge. When that edge is the right one (start in
        // right-to-left, end in left-to-right) the box must begin one icon width before it;
        // otherwise it begins at the edge.
        auto iconBox = [&](double at, bool fromStart) {
            const double x = (fromStart == rtl) ? at - kRowIcon : at;
            return QRectF(x, row.center().y() - kRowIcon / 2.0, kRowIcon, kRowIcon);
        };
        if (!look_.leadingIcon.isEmpty()) {
            platform::SvgIcon::paint(p, iconPath(look_.leadingIcon), look_.selected ? accent : theme.colorScheme.onSurfaceVariant,
                                     iconBox(start, true));
            start += rtl ? -(kRowIcon + 10) : (kRowIcon + 10);
        }
        if (!look_.endIcon.isEmpty()) {
            platform::SvgIcon::paint(p, iconPath(look_.endIcon), look_.selected ? accent : theme.colorScheme.onSurfaceVariant,
                                     iconBox(end, false));
            end += rtl ? (kRowIcon + 8) : -(kRowIcon + 8);
        }
        // start lies to the right of end in a right-to-left row, so min and abs turn the pair into
        // a proper rectangle in both directions.
        const QRectF text(std::min(start, end), row.top(), std::abs(end - start), row.height());
        const QFont labelFont = sized(this, kLabelSize, look_.selected ? 600 : 500);
        const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        p.setPen(look_.selected ? accent : theme.colorScheme.onSurface);
        p.setFont(labelFont);
        if (look_.subtitle.isEmpty()) {
            drawPageText(p, text, align | Qt::TextSingleLine, QFontMetricsF(labelFont).elidedText(look_.label, Qt::ElideRight, text.width()), layoutDirection());
        } else {
            // Splits the row around its middle. For the 64 pixel card the label box runs from 10.5
            // to 34 and the subtitle box from 33 to 54.5; the offsets are fixed, so a shorter row
            // shrinks the boxes rather than the margins.
            const QRectF top(text.left(), text.top() + 10, text.width(), text.height() / 2 - 8);
            const QRectF bottom(text.left(), text.center().y() + 1, text.width(), text.height() / 2 - 10);
            drawPageText(p, top, align | Qt::TextSingleLine, QFontMetricsF(labelFont).elidedText(look_.label, Qt::ElideRight, text.width()), layoutDirection());
            const QFont subFont = sized(this, kSubtitleSize, 400);
            p.setFont(subFont);
            p.setPen(theme.appColors.textMuted);
            drawPageText(p, bottom, align | Qt::TextSingleLine, QFontMetricsF(subFont).elidedText(look_.subtitle, Qt::ElideRight, text.width()), layoutDirection());
        }
        if (look_.progress) {
            // Sits two pixels under the row, in the extra height the constructor added.
            const QRectF track(kRowPadding, look_.height + 2, width() - 2 * kRowPadding, kProgressHeight);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(accent, 0.18));
            p.drawRoundedRect(track, kProgressHeight / 2.0, kProgressHeight / 2.0);
            // Clamped so that a value outside 0 to 1 cannot draw past the track. The fill grows
            // from the reading start: at 0.25 in a right-to-left row 300 wide, the track is 272
            // wide and the fill covers x from 218 to 286.
            const double w = track.width() * std::clamp(*look_.progress, 0.0, 1.0);
            p.setBrush(accent);
            p.drawRoundedRect(QRectF(rtl ? track.right() - w : track.left(), track.top(), w, kProgressHeight), kProgressHeight / 2.0,
                              kProgressHeight / 2.0);
        }
    }

private:
    Look look_;
};

// One pill of the tab bar.
KitButton* tabPill(const QString& text, QWidget* parent) {
    // The look is worked out from the theme and the button's state in a callback, so nothing here
    // has to restyle a pill when it is checked, hovered or focused.
    KitButton::Style style = KitButton::pill(
        [](const ThemeData& theme, const KitButton::State& s) {
            const QColor accent = prayerAccent(s.widget);
            KitButton::Look look{.ink = s.checked ? QColor(Qt::white) : theme.colorScheme.onSurfaceVariant,
                                 .font = sized(s.widget, kTabTextSize, s.checked ? 700 : 500)};
            // The checked fill wins over hover and focus, so the focus border is given to
            // unchecked pills only.
            if (s.checked) {
                look.fill = accent;
            } else if (s.focused || s.hovered) {
                look.fill = withAlpha(theme.colorScheme.onSurface, kHoverAlpha);
                if (s.focused) look.border = accent, look.borderWidth = 1.5;
            }
            return look;
        },
        0);
    style.checkable = true;
    style.focus = Qt::StrongFocus;
    style.textFlags = Qt::AlignCenter | Qt::TextSingleLine;
    auto* pill = new KitButton(std::move(style), text, {}, parent);
    pill->setAccessibleName(text);
    pill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return pill;
}


// A line with a text in its middle.
class DividerLabel final : public QWidget {
public:
    DividerLabel(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) { setFixedHeight(28); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = AppTheme::of(this);
        QPainter p(this);
        const QFont f = sized(this, kSubtitleSize, 500);
        // The 24 extra pixels leave 12 free on each side of the text. With a 96 pixel text in a
        // 320 pixel widget, w is 120 and the lines cover 0 to 100 and 220 to 320.
        const double w = QFontMetricsF(f).horizontalAdvance(text_) + 24;
        const double y = height() / 2.0;
        p.fillRect(QRectF(0, y, (width() - w) / 2, 1), theme.colorScheme.outlineVariant);
        p.fillRect(QRectF((width() + w) / 2, y, (width() - w) / 2, 1), theme.colorScheme.outlineVariant);
        p.setFont(f);
        p.setPen(theme.appColors.textMuted);
        drawPageText(p, rect(), Qt::AlignCenter, text_, layoutDirection());
    }

private:
    QString text_;
};

// The pages are built without a parent; setWidget makes the scroll area their owner, so a page's
// content lives as long as its area.
QScrollArea* scrolled(QWidget* content) {
    auto* area = plainScrollArea();
    content->setAutoFillBackground(false);
    area->setWidget(content);
    return area;
}

}  // namespace

// ---- row builders -------------------------------------------------------------------------------

QWidget* selectRow(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent) {
    // The row does not change its own selection. A tap only runs onTap, and the check moves when
    // the list is refilled from the controller.
    OptionRow::Look look;
    look.label = label;
    look.selected = selected;
    if (selected) look.endIcon = QStringLiteral("check");
    auto* row = new OptionRow(look, std::move(onTap), parent);
    row->setObjectName(QStringLiteral("prayer.selectRow"));
    return row;
}

QWidget* sheetSection(const QString& title, QWidget* parent) {
    auto* label = new QLabel(title, parent);
    label->setObjectName(QStringLiteral("prayer.section"));
    QFont f = label->font();
    f.setPixelSize(int(kSectionSize));
    f.setBold(true);
    label->setFont(f);
    label->setContentsMargins(kRowPadding, 10, kRowPadding, 2);
    setTextTone(label, TextTone::onSurfaceVariant);
    return label;
}

// The accent is taken at build time and stored in the icon and the switch colours, so a different
// accent needs a new tile. An empty icon name leaves the label at the tile's start.
QWidget* switchTile(QColor accent, const QString& label, std::function<void(bool)> onChanged, bool value, const QString& icon,
                    QWidget* parent) {
    auto* tile = new QWidget(parent);
    // A shared default name. Callers that restore focus by name replace it with a unique one.
    tile->setObjectName(QStringLiteral("prayer.switchTile"));
    tile->setFixedHeight(kPrayerOptionsRowHeight);
    auto* row = cardRow(tile, QMargins(kRowPadding, 0, kRowPadding, 0), 10);
    if (!icon.isEmpty()) row->addWidget(new platform::SvgIconView(iconPath(icon), accent, kRowIcon, tile));
    auto* text = new QLabel(label, tile);
    QFont f = text->font();
    f.setPixelSize(int(kLabelSize));
    text->setFont(f);
    setTextTone(text, TextTone::onSurface);
    row->addWidget(text, 1);
    auto* toggle = new platform::ToggleSwitch(tile);
    toggle->setObjectName(QStringLiteral("prayer.switch"));
    toggle->setAccessibleName(label);
    platform::ToggleSwitch::Colors colors;
    colors.activeTrack = accent;
    toggle->setColors(colors);
    // Set before toggled is connected, so showing the initial value does not call onChanged.
    // Connected first, each refill of the notifications tab would write its own values back to the
    // controller.
    toggle->setChecked(value);
    toggle->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(toggle, &QAbstractButton::toggled, tile, [onChanged = std::move(onChanged)](bool on) { onChanged(on); });
    row->addWidget(toggle);
    return tile;
}

// A silent entry has nothing to play, so it gets neither the play or pause icon nor a bar, even
// while previewing. The colour argument is unused because OptionRow reads the accent itself when
// painting.
QWidget* reciterRow(const Adhan& adhan, QColor, std::function<void()> onTap, bool previewing, bool selected, double progress,
                    QWidget* parent) {
    OptionRow::Look look;
    look.label = adhan.nameText();
    look.selected = selected;
    if (!adhan.isSilent()) look.leadingIcon = previewing ? QStringLiteral("pause") : QStringLiteral("play");
    if (selected) look.endIcon = QStringLiteral("check");
    if (previewing && !adhan.isSilent()) look.progress = progress;
    auto* row = new OptionRow(look, std::move(onTap), parent);
    // The preview progress handler and the focus restore in fillNotifications both look rows up by
    // this name, so the prefix must stay the same there.
    row->setObjectName(QStringLiteral("prayer.reciter.") + adhan.idText());
    return row;
}

// Returns indexes into kPrayerCities grouped by country, with groups in order of first match and
// cities in table order. If cities 0 and 2 share a country and city 1 has another, the result is
// [0, 2] and [1]. A group is created together with its first city, so none is empty; a blank query
// matches the whole table.
QList<std::pair<QString, QList<int>>> groupedCities(const QString& query) {
    const QString q = query.trimmed();
    QList<std::pair<QString, QList<int>>> groups;
    for (int i = 0; i < kPrayerCities.size(); ++i) {
        const PrayerLocation& city = kPrayerCities[i];
        // A match on the country name keeps all of that country's cities, whatever their own names
        // are. The comparison is case-sensitive.
        if (!q.isEmpty() && !city.name.contains(q) && !city.country.contains(q)) continue;
        // Searches all groups rather than just the last one, so a country whose cities are not
        // adjacent in the table still gets a single heading.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == city.country; });
        if (it == groups.end()) groups.append({city.country, {i}});
        else it->second.append(i);
    }
    return groups;
}

QWidget* buildPrayerOptionsSheet(PrayerController* controller) { return new PrayerOptionsSheet(controller); }

void openLocationPicker() {
    // Does nothing when there is no navigator. The pointer is passed as a parameter, not captured:
    // the lambda object is gone after this statement, while a coroutine's parameters are kept in
    // its frame until it ends.
    if (auto* nav = platform::Nav::tryInstance()) detach([](platform::Nav* n) -> QCoro::Task<> {
        QCoro::Task<QVariant> pushed = n->pushPage(LocationPickerScreen::page());
        co_await std::move(pushed);
    }(nav));
}

// ---- the sheet ----------------------------------------------------------------------------------

PrayerOptionsSheet::PrayerOptionsSheet(PrayerController* controller, QWidget* parent) : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("prayerOptionsSheet"));
    setMinimumWidth(320);
    column_ = cardColumn(this, {kPanelPadding, 8, kPanelPadding, kPanelPadding}, kGap);
    column_->addWidget(buildTabBar());
    pages_ = new platform::PageView(this);
    pages_->setObjectName(QStringLiteral("prayer.tabs"));
    // The page order is the tab numbering: it must match kTabTitles and the pill indexes 0 to 3.
    pages_->addPage(buildCityTab());
    pages_->addPage(buildOptionTab(true));
    pages_->addPage(buildOptionTab(false));
    pages_->addPage(buildNotificationsTab());
    column_->addWidget(pages_, 1);
    // Page changes that do not start at a pill have to move the highlight too.
    connect(pages_, &platform::PageView::pageChanged, this, [this](int) { syncTabBar(); });
    // The pills are created unchecked, so the first one is lit here.
    syncTabBar();
}

// framed_ keeps a later show from inserting a second grabber or title row.
bool PrayerOptionsSheet::event(QEvent* e) {
    if (e->type() == QEvent::Show && !framed_) buildFrame();
    return QWidget::event(e);
}

void PrayerOptionsSheet::buildFrame() {
    framed_ = true;
    // Both variants insert at index 0, above the tab bar that the constructor has already placed.
    bottom_ = AppSheetScope::of(this) == AppSheetPresentation::bottom;
    if (bottom_) {
        column_->insertWidget(0, new SheetGrabber(QMargins(0, 0, 0, 4), this), 0, Qt::AlignHCenter);
        // Measured once, on the first show: in a window 800 pixels high the sheet is fixed at 720.
        if (QWidget* root = window()) setFixedHeight(int(root->height() * kBottomHeightFactor));
        return;
    }
    auto* row = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("إعدادات الصلاة"), this);
    title->setObjectName(QStringLiteral("prayer.sheetTitle"));
    title->setFont(appTextTheme().titleMedium.withWeight(700).font());
    setTextTone(title, TextTone::onSurface);
    row->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("prayer.sheetClose"));
    close->setIcon(platform::SvgIcon::icon(iconPath(QStringLiteral("x")), AppTheme::of(this).colorScheme.onSurface, {20, 20}));
    close->setIconSize({20, 20});
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(QStringLiteral("إغلاق"));
    close->setAccessibleName(QStringLiteral("إغلاق"));
    // The lambda drops the signal's checked flag; connected directly, it could be converted to a
    // QVariant and handed on as the sheet's result.
    connect(close, &QToolButton::clicked, this, [this] { closeWith(); });
    row->addWidget(close);
    column_->insertLayout(0, row);
}

// Tries the app sheet first and falls back to the navigator's route for a sheet that was opened as
// a page. With neither, the call has no effect.
void PrayerOptionsSheet::closeWith(const QVariant& result) {
    if (!closeAppSheet(this, result)) {
        if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this, result);
    }
}

void PrayerOptionsSheet::keyPressEvent(QKeyEvent* e) {
    // Ctrl+Tab and Ctrl+Shift+Tab move between the tabs.
    if (e->modifiers() & Qt::ControlModifier && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)) {
        // Qt reports Shift+Tab as Key_Backtab, so the key alone gives the direction. Adding 4
        // keeps the remainder positive: from tab 0 backwards, (0 - 1 + 4) % 4 is 3, and from tab 3
        // forwards, (3 + 1 + 4) % 4 is 0.
        const int step = e->key() == Qt::Key_Backtab ? -1 : 1;
        setCurrentTab((currentTab() + step + 4) % 4);
        return e->accept();
    }
    QWidget::keyPressEvent(e);
}

int PrayerOptionsSheet::currentTab() const { return pages_->currentPage(); }

// A checkable button flips itself when clicked, so clicking the current tab would leave its pill
// unchecked. No page change follows to correct that, hence the direct sync.
void PrayerOptionsSheet::setCurrentTab(int index) {
    pages_->animateToPage(std::clamp(index, 0, 3));
    syncTabBar();
}

QWidget* PrayerOptionsSheet::buildTabBar() {
    // The tinted track behind the tab pills.
    auto* track = new RoleSurface(
        {.radius = kTabBarRadius, .fill = [](const ThemeData& t) { return withAlpha(prayerAccent(t), kTabBarTintAlpha); }}, this);
    track->setObjectName(QStringLiteral("prayer.tabBar"));
    track->setFixedHeight(kTabBarHeight);
    auto* row = cardRow(track, QMargins(kTabBarInset, kTabBarInset, kTabBarInset, kTabBarInset), kTabBarInset);
    // Pills are appended in page order, because syncTabBar compares their position in tabButtons_
    // with the current page.
    for (int i = 0; i < 4; ++i) {
        auto* pill = tabPill(QString::fromUtf8(kTabTitles[i]), track);
        pill->setObjectName(QStringLiteral("prayer.tab%1").arg(i));
        connect(pill, &QAbstractButton::clicked, this, [this, i] { setCurrentTab(i); });
        row->addWidget(pill);
        tabButtons_ << pill;
    }
    tabBar_ = track;
    return track;
}

// Sets every pill, not just the new one, so exactly the current tab ends up lit. setChecked does
// not emit clicked, so this cannot lead back into setCurrentTab.
void PrayerOptionsSheet::syncTabBar() {
    const int current = pages_ ? pages_->currentPage() : 0;
    for (int i = 0; i < tabButtons_.size(); ++i) static_cast<QAbstractButton*>(tabButtons_[i])->setChecked(i == current);
}

// ---- city tab -----------------------------------------------------------------------------------

QWidget* PrayerOptionsSheet::buildCityTab() {
    auto* content = new QWidget;
    auto* l = cardColumn(content, QMargins(0, 4, 0, 8), 8);

    // The auto-locate card: a spinner while locating, else the switch.
    auto* card = new QWidget(content);
    card->setObjectName(QStringLiteral("prayer.autoLocate"));
    card->setFixedHeight(kCardRowHeight);
    // Qualified because the local variable hides the function of the same name from its own
    // initialiser onward; the search box below needs the same prefix.
    auto* cardRow = app::cardRow(card, QMargins(kRowPadding, 0, kRowPadding, 0), 12);
    cardRow->addWidget(new platform::SvgIconView(iconPath(QStringLiteral("locate-fixed")), prayerAccent(), kRowIcon, card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("تحديد الموقع تلقائياً"), card);
    title->setFont(sized(this, kLabelSize, 600));
    setTextTone(title, TextTone::onSurface);
    auto* subtitle = new QLabel(QStringLiteral("استخدام موقع جهازك الحالي"), card);
    subtitle->setFont(sized(this, kSubtitleSize, 400));
    setTextTone(subtitle, TextTone::onSurfaceVariant);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    cardRow->addLayout(texts, 1);
    auto* spinner = new ProgressRing(20, 2, [](const ThemeData&) { return prayerAccent(); }, card);
    spinner->setObjectName(QStringLiteral("prayer.locating"));
    spinner->setValue(std::nullopt);
    cardRow->addWidget(spinner);
    auto* toggle = new platform::ToggleSwitch(card);
    toggle->setObjectName(QStringLiteral("prayer.autoLocateSwitch"));
    toggle->setAccessibleName(QStringLiteral("تحديد الموقع تلقائياً"));
    toggle->setFocusPolicy(Qt::StrongFocus);
    platform::ToggleSwitch::Colors colors;
    colors.activeTrack = prayerAccent();
    toggle->setColors(colors);
    cardRow->addWidget(toggle);
    // Kept as a member so that the detection coroutine can call it as well as the two signal
    // handlers. It holds plain pointers to the spinner and the switch, which are children of the
    // card that the connections are bound to.
    syncAutoLocate_ = [this, spinner, toggle] {
        const bool locating = controller_->locating.peek();
        spinner->setVisible(locating);
        toggle->setVisible(!locating);
        // The switch shows the controller's flag; setting it here is not the user's change.
        syncingSwitch_ = true;
        toggle->setChecked(controller_->autoLocate.peek());
        syncingSwitch_ = false;
    };
    connect(&controller_->locating, &platform::RxBase::changed, card, [this] { syncAutoLocate_(); });
    connect(&controller_->autoLocate, &platform::RxBase::changed, card, [this] { syncAutoLocate_(); });
    syncAutoLocate_();
    connect(toggle, &QAbstractButton::toggled, card, [this](bool on) {
        // setChecked emits toggled before it returns. Without this check, the controller turning
        // the flag on would look like a tap and start another detection.
        if (syncingSwitch_) return;
        if (!on) return controller_->setAutoLocate();
        // Detection may outlast the sheet, so the sheet is held by a QPointer and tested after the
        // wait; a failure is still announced when the sheet has gone. The controller and the
        // pointer are passed as parameters so that they live in the coroutine's frame.
        detach([](PrayerController* c, QPointer<PrayerOptionsSheet> sheet) -> QCoro::Task<> {
            auto alive = c->keepAlive();
            QCoro::Task<std::optional<LocationFailure>> detect = c->detectCurrentLocation();
            const std::optional<LocationFailure> failure = co_await std::move(detect);
            if (failure) GetSnackbars::shortSnackbar(locationFailureMessage(*failure), kSnackMs);
            // The tap has already flipped the switch. If the controller's flag did not change, no
            // signal arrives to flip it back, so it is synced here.
            if (sheet) sheet->syncAutoLocate_();
        }(controller_, QPointer<PrayerOptionsSheet>(this)));
    });
    l->addWidget(card);

    OptionRow::Look map;
    map.label = QStringLiteral("اختيار من الخريطة");
    map.subtitle = QStringLiteral("حدّد موقعك بدقّة على الخريطة");
    map.leadingIcon = QStringLiteral("map");
    map.endIcon = QStringLiteral("chevron-left");
    map.height = kCardRowHeight;
    map.card = true;
    // The picker is not opened from here: the sheet closes with kOpenLocationPicker as its result
    // and leaves the next step to the receiver.
    auto* mapRow = new OptionRow(map, [this] { closeWith(QString::fromLatin1(kOpenLocationPicker)); }, content);
    mapRow->setObjectName(QStringLiteral("prayer.mapButton"));
    l->addWidget(mapRow);
    l->addWidget(new DividerLabel(QStringLiteral("أو اختر من القائمة"), content));

    auto* field = new QWidget(content);
    field->setObjectName(QStringLiteral("prayer.citySearchBox"));
    field->setFixedHeight(kSearchHeight);
    field->setProperty("variant", "search");
    auto* fieldRow = app::cardRow(field, QMargins(12, 0, 8, 0));
    fieldRow->addWidget(new platform::SvgIconView(iconPath(QStringLiteral("search")), AppTheme::of(this).colorScheme.onSurfaceVariant, 18, field));
    search_ = new QLineEdit(field);
    search_->setObjectName(QStringLiteral("prayer.citySearch"));
    search_->setPlaceholderText(QStringLiteral("ابحث عن مدينة أو دولة…"));
    search_->setFrame(false);
    search_->setClearButtonEnabled(false);
    fieldRow->addWidget(search_, 1);
    auto* clear = new QToolButton(field);
    clear->setObjectName(QStringLiteral("prayer.citySearchClear"));
    clear->setIcon(platform::SvgIcon::icon(iconPath(QStringLiteral("x")), AppTheme::of(this).colorScheme.onSurfaceVariant, {16, 16}));
    clear->setAutoRaise(true);
    clear->setToolTip(QStringLiteral("مسح"));
    clear->setAccessibleName(QStringLiteral("مسح البحث"));
    clear->setVisible(false);
    clear_ = clear;
    fieldRow->addWidget(clear);
    // Clearing the field emits textChanged, which hides this button and refills the list. Focus
    // then goes back to the field so that typing can go on.
    connect(clear, &QToolButton::clicked, this, [this] {
        search_->clear();
        search_->setFocus();
    });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        fillCities();
    });
    // Enter picks the first listed city.
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        // Runs the same grouping as fillCities, so the first index of the first group is the top
        // row on screen. With an empty field that is the first city of the whole table.
        const auto groups = groupedCities(search_->text());
        if (groups.isEmpty()) return;
        controller_->setLocation(kPrayerCities[groups.first().second.first()]);
        closeWith();
    });
    l->addWidget(field);

    auto* list = new QWidget(content);
    cityList_ = cardColumn(list, {0, 0, 0, 0}, 2);
    l->addWidget(list);
    l->addStretch(1);
    // Connected after cityList_ and search_ are set, since fillCities uses both. It moves the
    // check mark when the location changes from elsewhere.
    connect(&controller_->location, &platform::RxBase::changed, this, [this] { fillCities(); });
    fillCities();
    return scrolled(content);
}

// Rebuilds the whole list from the search text and the controller's location; it runs once at
// build time, on each edit and on each location change.
void PrayerOptionsSheet::fillCities() {
    clearLayout(cityList_, DroppedWidgets::leftShown);
    QWidget* owner = cityList_->parentWidget();
    const auto groups = groupedCities(search_ ? search_->text() : QString());
    if (groups.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("لا توجد نتائج"), owner);
        none->setObjectName(QStringLiteral("prayer.noCities"));
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(96);
        setTextTone(none, TextTone::onSurfaceVariant);
        cityList_->addWidget(none);
        // Returns before the rows, so the message stands alone in the list.
        return;
    }
    const PrayerLocation current = controller_->location.peek();
    for (const auto& [country, indexes] : groups) {
        cityList_->addWidget(sheetSection(country, owner));
        for (int i : indexes) {
            const PrayerLocation& city = kPrayerCities[i];
            // The check needs an exact match with a table entry; a location that equals no listed
            // city leaves all rows unchecked. The handler keeps the index, not the loop's
            // reference, and sets the location before closing the sheet.
            cityList_->addWidget(selectRow(city.name, city == current, [this, i] {
                controller_->setLocation(kPrayerCities[i]);
                closeWith();
            }, owner));
        }
    }
}

// ---- method and school tabs ---------------------------------------------------------------------

QWidget* PrayerOptionsSheet::buildOptionTab(bool methods) {
    // One builder serves two tabs: true gives the methods, false the schools. The flag is passed
    // on to fillOptions, which picks the table, the current value and the setter by it.
    auto* content = new QWidget;
    auto* list = cardColumn(content, QMargins(0, 4, 0, 8), 2);
    (methods ? methodList_ : schoolList_) = list;
    // The two members may differ in type, so one side is cast to the shared base to give the
    // conditional a common type.
    platform::RxBase& rx = methods ? static_cast<platform::RxBase&>(controller_->method) : controller_->school;
    connect(&rx, &platform::RxBase::changed, content, [this, list, methods] { fillOptions(list, methods); });
    fillOptions(list, methods);
    return scrolled(content);
}

// Runs again after each choice, because the setter changes the value this tab listens to. The
// table and its order are fixed, so a position identifies the same option before and after: a
// keyboard choice on row 2 leaves the focus on the new row 2.
void PrayerOptionsSheet::fillOptions(QVBoxLayout* list, bool methods) {
    // Keep the focused row's place across the rebuild.
    int focusedIndex = -1;
    for (int i = 0; i < list->count(); ++i)
        if (QWidget* w = list->itemAt(i)->widget(); w && w->hasFocus()) focusedIndex = i;
    clearLayout(list, DroppedWidgets::leftShown);
    const int current = methods ? controller_->method.peek() : controller_->school.peek();
    QWidget* owner = list->parentWidget();
    auto add = [&](const PrayerOption& o) {
        const int id = o.id;
        list->addWidget(selectRow(o.labelText(), o.id == current, [this, id, methods] {
            methods ? controller_->setMethod(id) : controller_->setSchool(id);
        }, owner));
    };
    if (methods) for (const PrayerOption& o : kPrayerMethods) add(o);
    else for (const PrayerOption& o : kPrayerSchools) add(o);
    // Takes up the spare height so that the rows stay at the top. It is a layout item without a
    // widget, which is why the loops here test widget() for null.
    list->addStretch(1);
    if (focusedIndex >= 0 && focusedIndex < list->count())
        if (QWidget* w = list->itemAt(focusedIndex)->widget()) w->setFocus(Qt::OtherFocusReason);
}

// ---- notifications tab --------------------------------------------------------------------------

QWidget* PrayerOptionsSheet::buildNotificationsTab() {
    auto* content = new QWidget;
    notificationList_ = cardColumn(content, {0, 4, 0, 8}, 2);
    connect(&controller_->notifications, &platform::RxBase::changed, content, [this] { fillNotifications(); });
    // Starting, switching or stopping a preview changes icons and row heights, so it needs a full
    // refill; progress ticks do not.
    connect(&controller_->previewingId, &platform::RxBase::changed, content, [this] { fillNotifications(); });
    connect(&controller_->previewProgress, &platform::RxBase::changed, content, [this] {
        // Only the playing row's bar moves.
        if (!controller_->previewingId.peek()) return;
        const QString name = QStringLiteral("prayer.reciter.") + *controller_->previewingId.peek();
        // The cast is unchecked and relies on reciterRow giving this name to an OptionRow and to
        // nothing else. A row that is not in the list is simply skipped.
        if (auto* row = notificationList_->parentWidget()->findChild<QWidget*>(name))
            static_cast<OptionRow*>(row)->setProgress(controller_->previewProgress.peek());
    });
    fillNotifications();
    return scrolled(content);
}

// Refills the tab from one snapshot of the settings, then gives the focus back.
void PrayerOptionsSheet::fillNotifications() {
    // The focused control is found again after the rebuild by its tile's name.
    QString focusedName;
    // The switches all share the name "prayer.switch", so a focused switch is remembered by its
    // tile's name; a reciter row has a unique name of its own. Focus outside this tab is left
    // alone.
    if (QWidget* f = focusWidget(); f && notificationList_->parentWidget()->isAncestorOf(f))
        focusedName = f->objectName() == QLatin1String("prayer.switch") ? f->parentWidget()->objectName() : f->objectName();
    clearLayout(notificationList_, DroppedWidgets::leftShown);
    QWidget* owner = notificationList_->parentWidget();
    const PrayerNotificationSettings settings = controller_->notifications.peek();
    const QColor accent = prayerAccent();
    auto* main = switchTile(accent, QStringLiteral("تنبيهات أوقات الصلاة"), [this](bool on) { detach(controller_->toggleNotifications(on)); },
                            settings.enabled, QStringLiteral("bell"), owner);
    // Replaces the common tile name so that the focus restore below can find this tile.
    main->setObjectName(QStringLiteral("prayer.notificationsSwitch"));
    notificationList_->addWidget(main);
    // While notifications are off, the main switch is the tab's sole control; the sounds and the
    // per-prayer switches appear with the refill that follows enabling.
    if (settings.enabled) {
        auto* note = new QLabel(QStringLiteral("قد يطلب النظام إذن الإشعارات والمنبّهات الدقيقة عند التفعيل."), owner);
        note->setWordWrap(true);
        note->setContentsMargins(kRowPadding, 0, kRowPadding, 4);
        note->setFont(sized(this, kSubtitleSize, 400));
        setTextTone(note, TextTone::onSurfaceVariant);
        notificationList_->addWidget(note);
        notificationList_->addWidget(sheetSection(QStringLiteral("صوت الأذان"), owner));
        for (const Adhan& adhan : kAdhans) {
            const QString id = adhan.idText();
            // The play or pause icon follows previewingId while the check follows
            // settings.reciterId, so the two can sit on different rows.
            const bool previewing = controller_->previewingId.peek() == id;
            notificationList_->addWidget(reciterRow(adhan, accent, [this, id] { detach(controller_->previewReciter(id)); }, previewing,
                                                    settings.reciterId == id, controller_->previewProgress.peek(), owner));
        }
        notificationList_->addWidget(sheetSection(QStringLiteral("الصلوات المفعّلة"), owner));
        for (const Prayer& p : kPrayers) {
            // kPrayers also holds entries that are not prayers; they get no switch.
            if (!p.isPrayer) continue;
            const QString key = p.keyText();
            auto* tile = switchTile(accent, p.name(), [this, key](bool on) { detach(controller_->togglePrayerNotification(key, on)); },
                                    settings.prayers.contains(key), {}, owner);
            // Must come after switchTile, which sets the shared name. The key makes it unique, as
            // in "prayer.prayerSwitch.Fajr".
            tile->setObjectName(QStringLiteral("prayer.prayerSwitch.") + key);
            notificationList_->addWidget(tile);
        }
    }
    notificationList_->addStretch(1);
    if (!focusedName.isEmpty()) {
        // Finds nothing when the refill removed the control, for example a prayer switch after
        // notifications were turned off; the focus is then not restored.
        if (auto* again = owner->findChild<QWidget*>(focusedName)) {
            // A tile is found by name but its switch takes the focus, so the key that flipped it
            // can flip it again. A reciter row contains no switch and is focused itself.
            auto* toggle = again->findChild<platform::ToggleSwitch*>();
            (toggle ? static_cast<QWidget*>(toggle) : again)->setFocus(Qt::OtherFocusReason);
        }
    }
}

}  // namespace app
