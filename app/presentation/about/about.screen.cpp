/*
 * Builds the About page once, in the AboutScreen constructor, as one column of cards, link rows,
 * social buttons and a footer inside a scroll area under the app bar. The small widgets read their
 * colours from the theme while painting or take them as functions of the theme, so a new theme
 * needs no rebuilt page. Taps on the rows and social buttons run through Clickable, whose stored
 * function either opens an address through AppUtils or hands on the invitation. The version text
 * is filled from the controller by an observer tied to the chip.
 */
#include "app/presentation/about/about.screen.h"

#include "app/presentation/about/about_credits.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/about/controllers/about.controller.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/infrastructure/widgets/tap.widget.h"
#include "platform/accessibility/semantics.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/views/svg_icon.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <tavrel/build_settings.h>

namespace app {

namespace {

// The page.
constexpr double kMaxWidth = 600;
constexpr int kPagePadding = 16;
constexpr int kSectionGap = 16;
// The header card.
constexpr double kHeaderRadius = 20;
constexpr int kHeaderPadding = 18;
constexpr int kLogoCircle = 64;
constexpr int kLogoSize = 40;
constexpr double kChipRadius = 12;
// The cards.
constexpr double kCardRadius = 16;
constexpr int kCardPadding = 16;
constexpr int kFeatureTile = 40;
constexpr int kFeatureIcon = 22;
constexpr double kFeatureTileRadius = 12;
// The links.
constexpr int kLinkIcon = 22;
constexpr int kLinkHeight = 56;
// The social buttons.
// A credit
constexpr int kCreditPadding = 10;
constexpr int kCreditGap = 2;
constexpr double kCreditTitleSize = 15;

constexpr int kSocialTile = 48;
constexpr int kSocialIcon = 22;
constexpr double kSocialRadius = 14;
// Used between tiles and between wrapped rows. The seven tiles need 7 * 48 + 6 * 12 = 408 pixels
// for one row, which fits the 600 - 2 * 16 = 568 inside the widest column. With 328 pixels inside,
// five tiles (288) fit and two wrap.
constexpr int kSocialGap = 12;

QColor brand(const ThemeData& t) { return t.appColors.primary; }

// Expects a bare host name and puts the scheme before it. An address that already has a scheme
// must go to open directly, or it would get a second one.
QString siteAddress(const char* host) { return QStringLiteral("https://") + QString::fromLatin1(host); }

// A painted box: filled with the surface, or with the brand gradient for the header.
class Card : public QFrame {
public:
    // Colours are not stored here: paintEvent looks them up each time, so the theme registration
    // is all a card needs to follow a change.
    explicit Card(bool header = false) : header_(header) { onThemeChanged(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (header_) {
            QLinearGradient g(rect().topLeft(), rect().bottomRight());
            // The gradient runs from corner to corner around the brand colour: a brightness value
            // of 200 becomes 230 at the top left (times 1.15) and about 148 at the bottom right
            // (divided by 1.35).
            g.setColorAt(0, brand(t).lighter(115));
            g.setColorAt(1, brand(t).darker(135));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(QRectF(rect()), kHeaderRadius, kHeaderRadius);
            // The header ends here, so it gets neither the hairline border nor the surface fill of
            // the plain cards.
            return;
        }
        p.setPen(QPen(t.appColors.hairline, 1));
        p.setBrush(t.colorScheme.surface);
        // A one-pixel pen is centred on its path, so the box is drawn half a pixel inside the
        // widget. On a card 100 pixels wide the side lines run at 0.5 and 99.5 and cover whole
        // pixels; at 0 and 100 half of each would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    }

private:
    bool header_;
};

class LogoCircle : public QWidget {
public:
    LogoCircle() {
        setFixedSize(kLogoCircle, kLogoCircle);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // White at about 16% (40 of 255) on a dark theme and about 92% (235) on a light one, so
        // the gradient shows through much more in the dark.
        p.setBrush(QColor(255, 255, 255, t.isDark() ? 40 : 235));
        p.drawEllipse(QRectF(rect()));
        // The file is chosen at every paint through the theme's suffix, so the logo changes
        // together with the circle behind it.
        const QPixmap logo =
            platform::SvgIcon::pixmap(assetPath(QStringLiteral("assets/images/logo_colored") + t.darkExt() + ".svg"), QColor(),
                                      QSize(kLogoSize, kLogoSize));
        // Centres the logo: (64 - 40) / 2 leaves 12 pixels on each side. It has to be drawn after
        // the ellipse, which would otherwise cover it.
        p.drawPixmap(QPointF((width() - kLogoSize) / 2.0, (height() - kLogoSize) / 2.0), logo);
    }
};

// A label that paints its own translucent pill and then leaves the text to QLabel. The text colour
// is set from outside by a style sheet.
class VersionChip : public QLabel {
public:
    VersionChip() {
        setObjectName(QStringLiteral("aboutVersionChip"));
        setAlignment(Qt::AlignCenter);
        // The margins count towards the label's size hint, so the pill drawn over the whole rect
        // stands 12 pixels clear of the text at the sides and 4 above and below.
        setContentsMargins(12, 4, 12, 4);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        setFont(f);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 56));
        p.drawRoundedRect(QRectF(rect()), kChipRadius, kChipRadius);
        // The painter must be closed before QLabel opens its own on the same widget, since a paint
        // device takes one active painter at a time. The text comes second so that it lies on the
        // pill.
        p.end();
        QLabel::paintEvent(e);
    }
};

// An icon on a rounded tile; without a border colour a clear one keeps the fill on the same
// half-pixel edge.
class Tile : public RoleSurface {
public:
    // The three colours are functions of the theme, not values, so a tile built once can be
    // coloured for whichever theme is current. An empty border function is allowed and stands for
    // no visible border.
    Tile(const QString& icon, int size, int iconSize, double radius, Color fill, Color border, Color tint)
        : RoleSurface({radius, std::move(fill), border ? std::move(border) : [](const ThemeData&) { return QColor(Qt::transparent); }}) {
        setFixedSize(size, size);
        auto* l = new QVBoxLayout(this);
        // Without margins the whole tile is there for centring: a 22 pixel icon in a 40 pixel tile
        // has 9 pixels around it, and in a 48 pixel tile 13.
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new AppIcon(icon, iconSize, std::move(tint)), 0, Qt::AlignCenter);
    }
};

// A tap area that runs one stored function. Pointer taps and the button action declared for
// assistive technology both end in tapped(), so a change there reaches both. It draws only the
// highlight; the content comes from child widgets laid out inside it.
class Clickable : public TapWidget {
public:
    explicit Clickable(std::function<void()> tap) : tap_(std::move(tap)) {
        setAttribute(Qt::WA_Hover);
        // One button, named by its accessible name or the texts it holds.
        platform::declareSemantics(this, platform::Semantics::button([this] { tapped(); }));
    }

protected:
    void tapped() override {
        // An empty function is allowed and makes the tap do nothing; calling it unchecked would
        // throw std::bad_function_call.
        if (tap_) tap_();
    }
    // Reached by the keyboard, it shows as under the pointer.
    void paintEvent(QPaintEvent*) override {
        // At rest nothing is painted, so the card or page behind shows through.
        if (!underMouse() && !keyFocused()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor hover = AppTheme::of(this).colorScheme.onSurface;
        // Only 5% of the text colour, which darkens a light theme slightly and lightens a dark
        // one. Children are painted after their parent, so the wash lies under the texts and
        // icons.
        hover.setAlphaF(0.05);
        p.setPen(Qt::NoPen);
        p.setBrush(hover);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    // What paintEvent draws depends on underMouse(), so entering and leaving each have to ask for
    // a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    std::function<void()> tap_;
};

// Builds one feature: an icon tile beside a bold title and a wrapped description. The row's own 6
// pixels above and below add to the spacing of the card that holds it.
QWidget* featureTile(const QString& icon, const QString& title, const QString& text) {
    auto* row = new QWidget;
    auto* l = cardRow(row, {0, 6, 0, 6}, 14);
    // The fill falls back to primarySurface for a theme that leaves primaryContainer unset. The
    // empty braces pass no border function. The top alignment keeps the tile beside the title when
    // the description wraps to several lines.
    l->addWidget(new Tile(
                     icon, kFeatureTile, kFeatureIcon, kFeatureTileRadius,
                     [](const ThemeData& t) { return t.colorScheme.primaryContainer.isValid() ? t.colorScheme.primaryContainer : t.appColors.primarySurface; },
                     {}, [](const ThemeData& t) { return t.colorScheme.primary; }),
                 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(textLabel(title, appTextTheme().titleSmall.withWeight(700), TextTone::onSurface));
    col->addWidget(textLabel(text, appTextTheme().bodySmall.withHeight(1.5), TextTone::onSurfaceVariant));
    // The stretch gives the texts all the width the tile leaves, which is the width they wrap at.
    l->addLayout(col, 1);
    return row;
}

// Builds one tappable link: icon, title and subtitle. `name` becomes the object name, by which the
// row can be found; it is not what a screen reader says, as no accessible name is set and the row
// is named by its texts.
QWidget* linkRow(const QString& icon, const QString& title, const QString& subtitle, std::function<void()> tap, const QString& name) {
    auto* row = new Clickable(std::move(tap));
    row->setObjectName(name);
    // A minimum and not a fixed height, so a row whose texts wrap can grow beyond 56 pixels.
    row->setMinimumHeight(kLinkHeight);
    auto* l = cardRow(row, {12, 6, 12, 6}, 16);
    l->addWidget(new AppIcon(icon, kLinkIcon, [](const ThemeData& t) { return brand(t); }));
    auto* col = new QVBoxLayout;
    col->setSpacing(0);
    col->addWidget(textLabel(title, appTextTheme().bodyLarge, TextTone::onSurface));
    // Host names and addresses are Latin text: they keep to the start side all the same.
    auto* sub = textLabel(subtitle, appTextTheme().bodySmall, TextTone::onSurfaceVariant, Qt::AlignRight | Qt::AlignAbsolute);
    sub->setObjectName(QStringLiteral("linkSubtitle"));
    col->addWidget(sub);
    l->addLayout(col, 1);
    return row;
}

void open(const QString& link) { AppUtils::openUrl(link); }

// One shipped source: its name, what the app takes from it, its licence and its address; a tap
// opens the address.
QWidget* creditRow(const AboutCredit& credit) {
    // The link is copied into the handler, which lives as long as the row and so must not hold on
    // to the `credit` reference.
    auto* row = new Clickable([link = credit.link] { open(link); });
    row->setObjectName(QStringLiteral("credit") + credit.id);
    // Named by the title alone; otherwise the name would be put together from all four texts, the
    // address included.
    row->setAccessibleName(credit.title);
    auto* l = cardColumn(row, {kCreditPadding, kCreditPadding, kCreditPadding, kCreditPadding}, kCreditGap);
    l->addWidget(textLabel(credit.title, appTextTheme().titleSmall.withSize(kCreditTitleSize).withWeight(700), TextTone::onSurface));
    l->addWidget(textLabel(credit.covers, appTextTheme().bodySmall.withHeight(1.5), TextTone::onSurfaceVariant));
    l->addWidget(textLabel(credit.licence, appTextTheme().bodySmall.withWeight(600), TextTone::onSurfaceVariant));
    // In a right-to-left layout Qt mirrors a plain AlignRight to the left. AlignAbsolute stops
    // that, so the Latin address stays at the right, where the Arabic lines above it begin.
    auto* link = textLabel(credit.link, appTextTheme().bodySmall, TextTone::primary, Qt::AlignRight | Qt::AlignAbsolute);
    link->setObjectName(QStringLiteral("creditLink"));
    l->addWidget(link);
    return row;
}

// Keeps a wrapped label as tall as its text at the width it was given: inside the width-capped
// column the layout asks its height for another width than the one it ends with.
class FitHeight : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* label = static_cast<QLabel*>(watched);
            const int h = label->heightForWidth(label->width());
            if (h > 0 && label->minimumHeight() != h) label->setMinimumHeight(h);
        }
        return false;
    }
};

}  // namespace

// Builds the whole page in reading order, each section being added to `col` as it is finished, so
// the order of the addWidget calls is the order on screen. The controller is fetched first because
// the version observer reads it.
AboutScreen::AboutScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("aboutScreen"));
    controller_ = platform::find<AboutController>();
    auto* outer = cardColumn(this, {0, 0, 0, 0}, 0);
    outer->addWidget(new SimpleAppBar(QStringLiteral("عن التطبيق")));
    auto* scroll = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded, .clearViewport = false});
    // The stretch gives the scroll area all the height below the app bar. The bar is outside it
    // and stays in place while the page moves.
    outer->addWidget(scroll, 1);
    auto* column = new QWidget;
    // The bottom padding is doubled to 32 pixels, which leaves room under the footer at the end of
    // the scroll.
    auto* col = cardColumn(column, {kPagePadding, kPagePadding, kPagePadding, kPagePadding * 2}, kSectionGap);

    // 1. The header card.
    auto* header = new Card(true);
    header->setObjectName(QStringLiteral("aboutHeader"));
    auto* hl = cardRow(header, {kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding}, 14);
    hl->addWidget(new LogoCircle);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    auto* name = new QLabel(QStringLiteral("تطبيق Tavrel"));
    name->setFont(appTextTheme().titleLarge.withWeight(700).font());
    // White in both themes, because the header's background is the brand gradient and not the
    // theme's surface.
    name->setStyleSheet(QStringLiteral("color: white;"));
    auto* tagline = new QLabel(QStringLiteral("تعلم معاني كلمات القرآن من خلال جذورها"));
    tagline->setWordWrap(true);
    tagline->setFont(appTextTheme().bodyMedium.font());
    tagline->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.8);"));
    names->addWidget(name);
    names->addWidget(tagline);
    // The names take the spare width, which pushes the chip to the far end and gives the tagline
    // the room it wraps in.
    hl->addLayout(names, 1);
    chip_ = new VersionChip;
    chip_->setStyleSheet(QStringLiteral("color: white;"));
    hl->addWidget(chip_, 0, Qt::AlignTop);
    // The chip shows "..." for as long as the controller's version is empty. The callback goes
    // through `this`, so chip_ and controller_ must both be set before this call; passing the chip
    // ties the observer to it.
    platform::observe(chip_, [this] {
        const QString v = controller_->appVersion.get();
        chip_->setText(v.isEmpty() ? QStringLiteral("...") : v);
    });
    col->addWidget(header);

    // 2. What the app does.
    auto* what = new Card;
    auto* wl = cardColumn(what, QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding), 8);
    wl->addWidget(textLabel(QStringLiteral("ماذا يفعل التطبيق"), appTextTheme().titleMedium.withWeight(700), TextTone::onSurface));
    // One entry is one paragraph. The empty entry is no text but a gap between the introduction
    // and the list, which the loop below turns into spacing.
    const QStringList lines{
        QStringLiteral("Tavrel هو تطبيق بحثٍ وتدبّرٍ في القرآن الكريم يفتح أمامك باب التفكر انطلاقاً من الجذر."),
        QStringLiteral("من خلال تصميمٍ بصريّ حديث وواجهةٍ سهلة الاستخدام، يساعدك التطبيق على الانتقال من القراءة العابرة إلى الفهم والتفكّر."),
        QString(),
        QStringLiteral("يتيح لك التطبيق:"),
        QStringLiteral(" • تصفّح جميع الجذور القرآنية مع إحصاءات الورود في السور والآيات."),
        QStringLiteral(" • قراءة معنى كل جذر من المفردات في غريب القرآن للراغب الأصفهاني ومختار الصحاح للرازي ومقاييس اللغة لابن فارس."),
        QStringLiteral(" • عرض الآيات التي ورد فيها الجذر، مع نصوصها الكاملة وسياقها الدلالي."),
        QStringLiteral(" • استخدام خرائط تفاعلية ومخططات بصرية تربط المعاني ببعضها، وتكشف لك شبكة المفاهيم القرآنية."),
        QStringLiteral(" • الانتقال بسهولة من الكلمة في المصحف إلى صفحة الجذر لفهم معناها الأصلي."),
    };
    // One label per line: a wrapped label with a line height misjudges its own height here.
    auto* description = new QWidget;
    description->setObjectName(QStringLiteral("aboutDescription"));
    auto* dl = cardColumn(description, {0, 0, 0, 0}, 4);
    for (const QString& line : lines) {
        // The 8 pixels come on top of the layout's own spacing of 4, so this gap is 12 pixels
        // where other lines stand 4 apart. An empty label here would take a full line's height
        // instead.
        if (line.isEmpty()) dl->addSpacing(8);
        // A right-to-left mark first: a line that opens with the Latin name is still an Arabic
        // paragraph, its full stop at its end.
        else dl->addWidget(textLabel(QChar(0x200F) + line, appTextTheme().bodyMedium, TextTone::onSurfaceVariant));
    }
    wl->addWidget(description);
    col->addWidget(what);

    // 3. The features.
    auto* features = new Card;
    // Only 10 pixels above and below, since each feature row brings 6 of its own: 10 + 6 = 16, the
    // same distance from the edge as kCardPadding gives the other cards.
    auto* fl = cardColumn(features, QMargins(kCardPadding, 10, kCardPadding, 10), 4);
    fl->addWidget(featureTile(QStringLiteral("brain-circuit"), QStringLiteral("تحليل صرفي موثّق"),
                              QStringLiteral("جذر كل كلمة في القرآن ولِمّتها وموضعها، من المدوّنة القرآنية العربية")));
    fl->addWidget(featureTile(QStringLiteral("chart-pie"), QStringLiteral("تحليل بصري وخرائط دلالية"),
                              QStringLiteral("تصوّرات وخرائط تفاعلية توضّح العلاقات بين الكلمات، والجذور، والموضوعات القرآنية")));
    fl->addWidget(featureTile(QStringLiteral("chart-bar-big"), QStringLiteral("عمق إحصائي ومعجمي"),
                              QStringLiteral("جذور القرآن كلها، مع تكرارها وتصريفاتها ومواضعها في الآيات")));
    col->addWidget(features);

    // The works and data the app ships, each with its licence and link, as their terms ask.
    auto* credits = new Card;
    credits->setObjectName(QStringLiteral("aboutCredits"));
    auto* cl = cardColumn(credits, QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding), 2);
    cl->addWidget(textLabel(QStringLiteral("المصادر والتراخيص"), appTextTheme().titleMedium.withWeight(700), TextTone::onSurface));
    // One row per credit, in the order aboutCredits() gives them. A new source is added there and
    // needs no change here.
    for (const AboutCredit& credit : aboutCredits()) cl->addWidget(creditRow(credit));
    col->addWidget(credits);

    // 4. The divider and 5. the section title.
    auto* divider = new QFrame;
    divider->setProperty("role", "divider");
    col->addWidget(divider);
    auto* linksTitle = new QLabel(QStringLiteral("الروابط"));
    linksTitle->setObjectName(QStringLiteral("aboutLinksTitle"));
    linksTitle->setFont(appTextTheme().titleSmall.withWeight(700).font());
    // A style sheet holds the colour as fixed text, so it has to be written again for each theme.
    // HexArgb writes it as #AARRGGBB and so keeps the alpha.
    const auto tintTitle = [linksTitle] {
        linksTitle->setStyleSheet(QStringLiteral("color: %1;").arg(brand(AppTheme::of(linksTitle)).name(QColor::HexArgb)));
    };
    // Called once for the current theme, then registered for later changes. The title is the
    // registration's owner as well as the widget the function uses.
    tintTitle();
    onThemeChanged(linksTitle, tintTitle);
    col->addWidget(linksTitle);

    // 6. The links.
    auto* links = new QWidget;
    auto* ll = cardColumn(links, {0, 0, 0, 0}, 0);
    // Used both as the visible subtitle and in the mailto: address, so the two cannot differ. The
    // handler copies it, because this local is gone when the row is tapped.
    const QString email = QString::fromLatin1(tavrel::build::kContactEmail);
    ll->addWidget(linkRow(QStringLiteral("share-2"), QStringLiteral("مشاركة التطبيق"), QStringLiteral("ساهم في نشر علم تدبر القرآن"),
                          [] { shareTavrelApp(); }, QStringLiteral("linkShare")));
    ll->addWidget(linkRow(QStringLiteral("link"), QStringLiteral("زيارة الموقع"), QString::fromLatin1(tavrel::build::kMakerSite),
                          [] { open(siteAddress(tavrel::build::kMakerSite)); }, QStringLiteral("linkSite")));
    ll->addWidget(linkRow(QStringLiteral("mail"), QStringLiteral("تواصل معنا"), email,
                          [email] { open(QStringLiteral("mailto:") + email); }, QStringLiteral("linkMail")));
    ll->addWidget(linkRow(QStringLiteral("building-2"), QStringLiteral("منتج من شركة Pellun Lab LLC"),
                          QString::fromLatin1(tavrel::build::kPublisherSite),
                          [] { open(siteAddress(tavrel::build::kPublisherSite)); }, QStringLiteral("linkPublisher")));
    // Unlike the two site rows above, this address goes to open without siteAddress, so the
    // constant has to hold its scheme itself.
    ll->addWidget(linkRow(QStringLiteral("smartphone"), QStringLiteral(" المطور"), QStringLiteral("Morvane Solutions"),
                          [] { open(QString::fromLatin1(tavrel::build::kBuilderSite)); }, QStringLiteral("linkBuilder")));
    col->addWidget(links);

    // 7. The social buttons. The icon package has no brand marks: each tile carries the
    // brand's colour, a neighbouring outline icon and the brand's name as its tooltip.
    struct Social {
        // The Latin name is the tooltip and also part of two object names: "Telegram" gives
        // socialTelegram for the tile and socialTelegramButton for the button. Renaming an entry
        // changes what lookups by object name must ask for.
        const char* name;
        const char* icon;
        // Written as 0xAARRGGBB. The alpha must be FF for black, because the test in the loop
        // compares the whole number with 0xFF000000.
        QRgb color;
        // Empty for a brand without an address, which the tap handler checks for.
        QString link;
        QString spoken;  // the brand's name in Arabic letters, for a screen reader
    };
    const QList<Social> socials{
        {"X", "at-sign", 0xFF000000, QString::fromLatin1(tavrel::build::kXProfile), QStringLiteral("إكس")},
        {"Instagram", "camera", 0xFFE4405F, QString::fromLatin1(tavrel::build::kInstagramProfile), QStringLiteral("إنستغرام")},
        {"Facebook", "thumbs-up", 0xFF1877F2, QString::fromLatin1(tavrel::build::kFacebookPage), QStringLiteral("فيسبوك")},
        {"YouTube", "circle-play", 0xFFFF0000, QString::fromLatin1(tavrel::build::kYoutubeChannel), QStringLiteral("يوتيوب")},
        {"LinkedIn", "briefcase-business", 0xFF0A66C2, QString::fromLatin1(tavrel::build::kLinkedinPage),
         QStringLiteral("لينكد إن")},
        {"Telegram", "send", 0xFF229ED9, QString::fromLatin1(tavrel::build::kTelegramChannel), QStringLiteral("تيليغرام")},
        {"WhatsApp", "message-circle", 0xFF25D366, QString(), QStringLiteral("واتساب")},
    };
    auto* socialRow = new QWidget;
    socialRow->setObjectName(QStringLiteral("aboutSocial"));
    // A centred row that wraps on narrow windows.
    auto* sl = new FlowLayout(socialRow, kSocialGap, kSocialGap, Qt::AlignHCenter);
    sl->setContentsMargins(0, 0, 0, 0);
    for (const Social& s : socials) {
        // QColor made from a QRgb ignores the alpha byte and is opaque; the fill and the border
        // set their own alpha below.
        const QColor c(s.color);
        // X is black: in the dark theme its ink would vanish, so it takes the text colour there.
        const bool black = s.color == 0xFF000000;
        // One ink in three strengths: 10% for the fill, 40% for the border and full for the icon.
        // All three functions make the same choice for black in the dark theme and must stay
        // alike, or a tile would mix two inks. They capture the colour and the flag by value,
        // since the `socials` list ends with the constructor.
        auto* tile = new Tile(
            QString::fromLatin1(s.icon), kSocialTile, kSocialIcon, kSocialRadius,
            [c, black](const ThemeData& t) {
                QColor f = black && t.isDark() ? t.colorScheme.onSurface : c;
                f.setAlphaF(0.1);
                return f;
            },
            [c, black](const ThemeData& t) {
                QColor b = black && t.isDark() ? t.colorScheme.onSurface : c;
                b.setAlphaF(0.4);
                return b;
            },
            [c, black](const ThemeData& t) { return black && t.isDark() ? t.colorScheme.onSurface : c; });
        tile->setObjectName(QStringLiteral("social") + QString::fromLatin1(s.name));
        tile->setToolTip(QString::fromLatin1(s.name));
        // The tile is the button's face: the button shows the click cursor and is the one control.
        auto* button = new Clickable([link = s.link] {
            // WhatsApp has no address of the maker's: it passes the invitation on instead.
            if (link.isEmpty()) shareTavrelApp();
            else open(link);
        });
        button->setObjectName(tile->objectName() + QStringLiteral("Button"));
        // The tile holds only an icon, so without this the button would have no text to be named
        // by.
        button->setAccessibleName(s.spoken);
        auto* bl = new QVBoxLayout(button);
        // No margins, so the tap area is exactly the 48 pixel tile. The button's highlight lies
        // beneath the tile and shows through its faint fill.
        bl->setContentsMargins(0, 0, 0, 0);
        bl->addWidget(tile);
        sl->addWidget(button);
    }
    col->addWidget(socialRow);

    // 8. The footer, its year from the clock.
    const int year = platform::Clock::current().now().toLocalTime().date().year();
    auto* footer = textLabel(QStringLiteral("© %1 Tavrel — جميع الحقوق محفوظة").arg(year), appTextTheme().bodySmall,
                             TextTone::onSurfaceVariant, Qt::AlignCenter);
    footer->setObjectName(QStringLiteral("aboutFooter"));
    col->addWidget(footer);
    // On a tall window the spare height collects below the footer and does not spread between the
    // sections.
    col->addStretch(1);

    // A layout (not a width limiter) caps the column, so that its wrapped texts get the height
    // they need at the width they end with.
    auto* page = new QWidget;
    auto* pl = new QVBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addLayout(cappedColumn(column, int(kMaxWidth)));
    // Set last, once the page has its layout: QScrollArea needs the layout in place before it
    // takes the widget. From here on the scroll area owns the page and everything in it.
    scroll->setWidget(page);
}

}  // namespace app
