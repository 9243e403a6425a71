/*
 * Builds the body of a word's meaning tab: the row that names and switches the reference, the
 * definition itself, and the topic groups below it. The controller's observable values drive it:
 * each change runs MeaningTabBody::refreshBlock, which has compute derive a small State and
 * rebuilds the block only when that State differs. A null pick stands for the primary definition
 * throughout, while a slug means the reader chose another source. A choice in the picker sheet
 * goes back through onPick and starts the controller's changeTafsir, and the new pick reaches the
 * widgets through setPicked. The widgets hold the controller by plain pointer and dereference it
 * without a check, so it must be non-null and outlive them.
 */
#include "app/presentation/roots/screens/search_details/meaning_tab.widget.h"

#include "app/data/models/roots/root_definition.model.h"
#include "app/data/models/roots/root_search_card.model.h"
#include "app/data/models/roots/root_topic_catalog.model.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/shared/roots/details.style.h"
#include "app/presentation/roots/widgets/definition_markdown.widget.h"
#include "app/presentation/shared/roots/definitions_picker.sheet.h"
#include "app/presentation/shared/roots/divine_attributes_notice.widget.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/roots/widgets/root_list_sheets.h"
#include "app/presentation/roots/widgets/semantic_field.widget.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextOption>
#include <QVBoxLayout>

namespace app {

namespace {
// The tab
constexpr int kReferenceTop = 12;
constexpr int kSemanticTop = 12;
constexpr int kBannerTop = 10;
constexpr double kBannerSize = 10;
constexpr int kNoticeTop = 12;
constexpr int kSkeletonTop = 14;
constexpr int kSkeletonLines = 5;
constexpr int kTextTop = 10;
constexpr double kOrnamentSize = 11;
constexpr double kOrnamentOpacity = 0.35;
constexpr int kOrnamentTop = 6;
constexpr int kDivineTop = 14;
constexpr int kGroupsTop = 14;
constexpr double kGroupsCaptionSize = 10.5;
constexpr int kGroupsCaptionWeight = 800;
constexpr int kGroupsGap = 6;
// The reference row
constexpr int kPillGap = 8;
constexpr int kCompareGap = 6;
// The source pill
constexpr double kPillRadius = 15;
constexpr int kBadge = 27, kBadgeIcon = 15;
constexpr double kCaptionSize = 9;
constexpr double kCaptionOpacity = 0.75;
constexpr double kLabelSize = 12.5;
constexpr int kLabelWeight = 800;
constexpr int kChevron = 16;
// The round tools
constexpr int kTool = 27, kToolIcon = 15;
constexpr int kToolGap = 6;
constexpr double kToolFill = 0.10, kToolBorder = 0.16;
// The chips
constexpr int kChipGap = 8;
// The strip inside keeps a bottom margin of kChipGap, so of these 40 pixels 32 are left for the
// chips.
constexpr int kChipRowHeight = 40;
// The source picker
constexpr int kPickerPanelWidth = 400;
constexpr double kPickerBarrierOpacity = 0.45;

// The pill's label when nothing is picked and there is no primary definition to name, for example
// before the list has loaded.
const QString& fallbackSourceName() {
    static const QString t = QStringLiteral("المعنى الجامع للجذور");
    return t;
}

// A pinned pill drops the blur and the shadow; otherwise the shadow keeps the style's own default.
GlassPill::Style pillStyle(bool pinned, QMargins padding, bool circle = false) {
    GlassPill::Style s;
    s.radius = kPillRadius;
    s.padding = padding;
    s.blur = !pinned;
    s.circle = circle;
    if (pinned) s.shadowBlur = 0;
    return s;
}

// A missing definition and one holding only spaces both come out empty, so compute can decide with
// a single isEmpty test.
QString trimmedDef(const std::optional<RootDefinitionModel>& d) { return d ? d->def.trimmed() : QString(); }

// The centred "❖" that closes a definition, in the primary colour at 35 %.
class OrnamentMark : public QWidget {
public:
    OrnamentMark() {
        // The height is measured once, from the same font that paintEvent draws with, so the two
        // must keep using font_().
        setFixedHeight(QFontMetrics(font_()).height());
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font_());
        p.setPen(withAlpha(AppTheme::of(this).colorScheme.primary, kOrnamentOpacity));
        drawPageText(p, rect(), Qt::AlignCenter, QStringLiteral("❖"), layoutDirection());
    }

private:
    static QFont font_() { return appTextTheme().bodySmall.withSize(kOrnamentSize).font(); }
};

}  // namespace

// The controller's default source slug steers the choice among the loaded definitions. The result
// is empty when there is nothing to prefer, and callers must handle that.
std::optional<RootDefinitionModel> primaryDefinition(const RootsController& controller) {
    return preferredRootDefinition(controller.definitions.peek(), controller.defaultDefinitionSourceSlug());
}

// Null means "not picked" and gives the primary definition. A slug that matches no loaded
// definition gives nullopt instead of falling back to the primary, so that the caller can tell a
// missing pick from no pick.
std::optional<RootDefinitionModel> shownDefinition(const RootsController& controller, const std::optional<QString>& slug) {
    if (!slug) return primaryDefinition(controller);
    for (const RootDefinitionModel& d : controller.definitions.peek())
        if (d.source.slug == *slug) return d;
    return std::nullopt;
}

// Shows the sheet of loaded definitions and reports the choice through onPick. Nothing opens
// without a controller or while the list is empty.
void openSourcePicker(RootsController* controller, PickSource onPick, std::optional<QString> picked) {
    if (!controller) return;
    const QList<RootDefinitionModel> definitions = controller->definitions.peek();
    if (definitions.isEmpty()) return;
    // The detached tasks below may outlast the sheet, so they need shared ownership. That is
    // available only when the registered controller is the very one passed in; otherwise c stays
    // null, and a choice still reaches onPick but no task is started.
    std::shared_ptr<RootsController> c = platform::Registry::instance().tryFind<RootsController>() == controller
                                             ? platform::Registry::instance().findShared<RootsController>()
                                             : nullptr;
    const std::optional<RootDefinitionModel> shown = shownDefinition(*controller, picked);
    DefinitionsPickerSheet::Options o;
    o.definitions = definitions;
    // A pick that is no longer in the list falls back to the first entry, which exists because the
    // empty list returned above.
    o.selected = shown ? *shown : definitions.first();
    o.notice = controller->offlineBanner.peek().trimmed();
    // The callbacks are created before the sheet widget exists, so they share this holder, which
    // the build function fills in. The QPointer inside becomes null once the widget is destroyed,
    // which makes a late close a no-op.
    auto sheet = std::make_shared<QPointer<QWidget>>();
    o.onOpenDownloads = [sheet, c] {
        if (*sheet) closeAppSheet(*sheet);
        if (!c) return;
        // The controller goes in as a parameter, not a capture: a coroutine copies its parameters
        // into its own frame, while captures live in the lambda object, which is gone after this
        // statement.
        platform::detach([](std::shared_ptr<RootsController> c) -> QCoro::Task<> {
            QCoro::Task<> opening = c->openDefinitionsDownloadManager();
            co_await std::move(opening);
        }(c));
    };
    o.isDownloaded = [controller](qint64 id) { return controller->isSourceDownloaded(id); };
    o.onSelected = [sheet, c, controller, onPick](const RootDefinitionModel& d) {
        if (*sheet) closeAppSheet(*sheet);
        const QString slug = d.source.slug;
        const std::optional<RootDefinitionModel> primary = primaryDefinition(*controller);
        // Choosing the primary source is reported as null, so the tab goes back to following the
        // default. If the primary is "a", choosing "a" reports null and choosing "b" reports "b".
        if (onPick) onPick(primary && primary->source.slug == slug ? std::nullopt : std::optional<QString>(slug));
        if (!c) return;
        // The slug is also a parameter, for the same reason as the controller: it has to survive
        // until the coroutine has finished.
        platform::detach([](std::shared_ptr<RootsController> c, QString slug) -> QCoro::Task<> {
            QCoro::Task<> changing = c->changeTafsir(slug);
            co_await std::move(changing);
        }(c, slug));
    };
    AppSheetOptions so;
    so.presentation = AppSheetPresentation::autoPanel;
    so.panelWidth = kPickerPanelWidth;
    so.isScrollControlled = true;
    so.backgroundColor = QColor(Qt::transparent);
    QColor barrier(Qt::black);
    barrier.setAlphaF(kPickerBarrierOpacity);
    so.barrierColor = barrier;
    std::function<QWidget*()> build = [o, sheet] {
        // The options are captured by value because the sheet's content is built from this
        // function, whose copy must not depend on the locals of openSourcePicker.
        auto* w = new DefinitionsPickerSheet(o);
        *sheet = w;
        return w;
    };
    showAppSheet(build, so);
}

// Lays the groups out as wrapping lines or as one scrolling row. Without groups it still returns a
// named, empty box, so the caller never gets null. The bleed matters only to the row; the wrapping
// form ignores it and leaves side margins to the caller.
QWidget* buildTopicGroupChips(const QList<RootTopicRoot>& groups, std::function<void(const RootTopicRoot&)> onOpen,
                              bool wrap, int bleed) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("meaning.topicChips"));
    if (groups.isEmpty()) return box;
    const ThemeData& t = AppTheme::of(box);
    auto chip = [&](const RootTopicRoot& g) {
        AppChip::Options o;
        o.label = g.topic;
        o.large = true;
        o.color = t.appColors.primarySurface;
        o.border = QColor(Qt::transparent);
        o.textColor = t.colorScheme.onSurface;
        // The group and the handler are copied into the chip, since the caller's list may be gone
        // by the time of a tap. Without a handler the tap opens the bottom sheet.
        o.onTap = [g, onOpen] {
            if (onOpen) onOpen(g);
            else showTopicRootsBottomSheet(g);
        };
        auto* c = new AppChip(o);
        c->setObjectName(QStringLiteral("meaning.topicChip"));
        return c;
    };
    if (wrap) {
        auto* flow = new FlowLayout(box, kChipGap, kChipGap);
        for (const RootTopicRoot& g : groups) flow->addWidget(chip(g));
        return box;
    }
    // One scrolling row: it runs past the text margins by `bleed` and starts its first chip on
    // the text's edge.
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded});
    scroll->setObjectName(QStringLiteral("meaning.topicRow"));
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(kChipRowHeight);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto* row = cardRow(strip, {bleed, 0, bleed, kChipGap}, kChipGap);
    for (const RootTopicRoot& g : groups) row->addWidget(chip(g), 0, Qt::AlignTop);
    // Takes up the spare width when there are few chips, so they stay together at the leading edge
    // instead of spreading out.
    row->addStretch(1);
    scroll->setWidget(strip);
    column->addWidget(scroll);
    return box;
}

// --- the source pill --------------------------------------------------------------------------

// The pill's content, painted: the round book badge, the caption over the label, the chevron.
class SourcePickerPill::Label : public QWidget {
public:
    explicit Label(QString text) : text_(std::move(text)) {
        // Lets clicks through to the button underneath, which is the one that reacts to them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The fonts come from the theme, so a theme change can alter the text's width and with it
        // the size hint.
        onThemeChanged(this, [this] { updateGeometry(); });
    }
    void setText(QString t) {
        text_ = std::move(t);
        updateGeometry();
        update();
    }
    static QFont captionFont() { return appTextTheme().labelSmall.withSize(kCaptionSize).withWeight(700).font(); }
    static QFont labelFont() { return appTextTheme().labelLarge.withSize(kLabelSize).withWeight(kLabelWeight).font(); }
    // The width is the badge, a gap of 8, the wider of the two texts, a gap of 6 and the chevron:
    // 27 + 8 + 100 + 6 + 16 = 157 for a text of 100. The height is at least the badge; a caption
    // 12 high gives 12 + 16 + 2 = 30. The gaps and the 1.3 line factor are repeated in paintEvent
    // and must change together with it.
    QSize sizeHint() const override {
        const int textW = std::max(QFontMetrics(captionFont()).horizontalAdvance(QStringLiteral("المرجع")),
                                   QFontMetrics(labelFont()).horizontalAdvance(text_));
        const int h = std::max(kBadge, QFontMetrics(captionFont()).height() + int(kLabelSize * 1.3) + 2);
        return {kBadge + 8 + textW + 6 + kChevron, h};
    }
    // Reserves only 40 pixels for the text, 97 in total, so a long source name does not force the
    // row wider; paintEvent elides what does not fit.
    QSize minimumSizeHint() const override { return {kBadge + 8 + 40 + 6 + kChevron, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const QColor accent = details_style::accentInk(t);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The whole layout is mirrored by hand: right to left, the badge sits on the right and the
        // chevron on the left.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double by = (height() - kBadge) / 2.0;
        const QRectF badge(rtl ? width() - kBadge : 0, by, kBadge, kBadge);
        p.setPen(QPen(withAlpha(t.colorScheme.primary, kToolBorder), 1));
        p.setBrush(withAlpha(t.colorScheme.primary, kToolFill));
        // Inset by half the pen's width, so the one-pixel outline stays inside the badge's square
        // instead of being cut at the widget's edge.
        p.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
        const double io = (kBadge - kBadgeIcon) / 2.0;
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("book")), accent,
                                 QRectF(badge.left() + io, badge.top() + io, kBadgeIcon, kBadgeIcon));
        const QRectF chevron(rtl ? 0 : width() - kChevron, (height() - kChevron) / 2.0, kChevron, kChevron);
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("chevron-down")), t.colorScheme.onSurfaceVariant, chevron);
        // What the badge, chevron and gaps leave over: 200 wide gives 143. It turns negative below
        // 57, hence the clamp to zero in the next rectangle.
        const double textW = width() - kBadge - 8 - kChevron - 6;
        const QRectF texts(rtl ? kChevron + 6 : kBadge + 8, 0, std::max(0.0, textW), height());
        const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const QFontMetricsF cm(captionFont()), lm(labelFont());
        const double total = cm.height() + kLabelSize * 1.3;
        // Centres caption and label as one block. The label's line is 12.5 × 1.3 = 16.25 high,
        // whatever its font metrics say.
        const double top = (height() - total) / 2.0;
        // The page's direction, whatever the label's first letter, so that an ellipsis ends it.
        QTextOption option(align | Qt::AlignVCenter);
        option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        p.setFont(captionFont());
        p.setPen(withAlpha(t.colorScheme.onSurfaceVariant, kCaptionOpacity));
        drawPageText(p, QRectF(texts.left(), top, texts.width(), cm.height()), QStringLiteral("المرجع"), option, layoutDirection());
        p.setFont(labelFont());
        p.setPen(accent);
        drawPageText(p, QRectF(texts.left(), top + cm.height(), texts.width(), kLabelSize * 1.3),
                     lm.elidedText(text_, Qt::ElideRight, texts.width()), option, layoutDirection());
    }

private:
    QString text_;
};

SourcePickerPill::SourcePickerPill(QString label, bool pinned, QWidget* parent)
    : QAbstractButton(parent), label_(std::move(label)) {
    // The visible pill is a child laid out to fill the button; the button itself supplies the
    // click, the cursor, the tooltip and the accessible name.
    setObjectName(QStringLiteral("meaning.sourcePill"));
    setToolTip(QStringLiteral("اختيار الشرح"));
    setAccessibleName(label_);
    setCursor(Qt::PointingHandCursor);
    labelView_ = new Label(label_);
    auto* glass = new GlassPill(labelView_, pillStyle(pinned, QMargins(6, 5, 10, 5)));
    // Without this the glass would take the mouse events and the button's clicked signal would not
    // fire.
    glass->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(glass);
    // Takes all the width the row offers but keeps its own height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The name lives in three places, the stored label, the accessible name and the painted text, and
// they have to change together.
void SourcePickerPill::setLabel(const QString& label) {
    label_ = label;
    setAccessibleName(label);
    labelView_->setText(label);
}

// Comes from the layout that the constructor installs, so it follows the label's width and the
// glass padding.
QSize SourcePickerPill::sizeHint() const { return layout()->sizeHint(); }

// --- the tools --------------------------------------------------------------------------------

namespace {

// A round tool with an accent icon, its ground brighter under the pointer.
KitButton* roundTool(const QString& icon, const QString& tooltip) {
    // Yields a function of the theme instead of a fixed colour, so the button can work the colour
    // out for whichever theme it is given.
    const auto ground = [](double alpha) {
        return [alpha](const ThemeData& t) { return withAlpha(t.colorScheme.primary, alpha); };
    };
    // The second ground is the hover one: 0.10 × 1.8 gives an opacity of 0.18.
    auto* tool = new KitButton(KitButton::tonalCircle(ground(kToolFill), ground(kToolFill * 1.8), ground(kToolBorder),
                                                      details_style::accentInk, kTool, kToolIcon, 0.5),
                               {}, icon);
    tool->setToolTip(tooltip);
    tool->setAccessibleName(tooltip);
    return tool;
}

}  // namespace

// Two buttons that change the definition's font size on the controller, not on a view.
// MeaningTabBody listens to that size and re-renders its text, so this widget needs no link to it.
DefinitionTools::DefinitionTools(bool pinned, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("meaning.tools"));
    auto* inner = new QWidget;
    auto* row = cardRow(inner, {0, 0, 0, 0}, kToolGap);
    smaller_ = roundTool(QStringLiteral("zoom-out"), QStringLiteral("تصغير النص"));
    smaller_->setObjectName(QStringLiteral("meaning.smaller"));
    larger_ = roundTool(QStringLiteral("zoom-in"), QStringLiteral("تكبير النص"));
    larger_->setObjectName(QStringLiteral("meaning.larger"));
    row->addWidget(smaller_);
    row->addWidget(larger_);
    // The registered controller, found at the moment of the tap.
    connect(smaller_, &QAbstractButton::clicked, this, [] {
        // Without a registered controller the tap does nothing.
        if (auto* c = platform::Registry::instance().tryFind<RootsController>()) c->decreaseDefinitionFontSize();
    });
    connect(larger_, &QAbstractButton::clicked, this, [] {
        if (auto* c = platform::Registry::instance().tryFind<RootsController>()) c->increaseDefinitionFontSize();
    });
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new GlassPill(inner, pillStyle(pinned, QMargins(6, 6, 6, 6))));
}

// Here the inner round button takes the clicks itself, so the glass around it must keep passing
// mouse events to its child, unlike in SourcePickerPill. An empty handler makes the tap do
// nothing.
CompareSourcesButton::CompareSourcesButton(bool pinned, std::function<void()> onTap, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("meaning.compare"));
    button_ = roundTool(QStringLiteral("columns-2"), QStringLiteral("مقارنة المراجع"));
    connect(button_, &QAbstractButton::clicked, this, [onTap] { if (onTap) onTap(); });
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new GlassPill(button_, pillStyle(pinned, QMargins(6, 6, 6, 6))));
}

// --- the reference row ------------------------------------------------------------------------

ReferenceRow::ReferenceRow(RootsController* controller, std::optional<QString> picked, PickSource onPick, bool pinned,
                           std::function<void()> onCompare, QWidget* parent)
    : QWidget(parent), controller_(controller), picked_(std::move(picked)), onPick_(std::move(onPick)) {
    setObjectName(QStringLiteral("meaning.referenceRow"));
    auto* row = cardRow(this, {0, 0, 0, 0}, 0);
    pill_ = new SourcePickerPill(labelFor(*controller_, picked_), pinned);
    // Reads the pick through this at the moment of the click, so the sheet marks the current
    // choice and not the one the row was built with.
    connect(pill_, &QAbstractButton::clicked, this, [this] { openSourcePicker(controller_, onPick_, picked_); });
    // Only the pill stretches; the tools and the compare button keep their natural width.
    row->addWidget(pill_, 1);
    row->addSpacing(kPillGap);
    tools_ = new DefinitionTools(pinned);
    row->addWidget(tools_);
    // The compare button exists only when a handler was given, so compare_ may stay unset.
    if (onCompare) {
        row->addSpacing(kCompareGap);
        compare_ = new CompareSourcesButton(pinned, std::move(onCompare));
        row->addWidget(compare_);
    }
    // The primary definition or the picked one can appear or change when the list loads, and the
    // label is derived from that list.
    platform::ever(controller_->definitions, this, [this] { refreshLabel(); });
}

// Updates the label only and does not call onPick, so a parent may pass a pick down without
// setting off a loop.
void ReferenceRow::setPicked(std::optional<QString> picked) {
    picked_ = std::move(picked);
    refreshLabel();
}

// Two different fallbacks: without a pick and without a primary, the general source name; with a
// pick that is not among the loaded definitions, just the word for "reference".
QString ReferenceRow::labelFor(const RootsController& controller, const std::optional<QString>& picked) {
    if (!picked) {
        const std::optional<RootDefinitionModel> primary = primaryDefinition(controller);
        return primary ? DefinitionSourceDisplay::displayName(primary->source) : fallbackSourceName();
    }
    const std::optional<RootDefinitionModel> d = shownDefinition(controller, picked);
    return d ? DefinitionSourceDisplay::displayName(d->source) : QStringLiteral("المرجع");
}

void ReferenceRow::refreshLabel() { pill_->setLabel(labelFor(*controller_, picked_)); }

// --- the body ---------------------------------------------------------------------------------

MeaningTabBody::MeaningTabBody(std::optional<RootSearchResult> entry, RootsController* controller, Options options,
                               QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), controller_(controller), o_(std::move(options)) {
    // Without an entry, or with one that has no id, the name is the bare prefix "meaning-".
    setObjectName(QStringLiteral("meaning-") + (entry_ && entry_->id ? QString::number(*entry_->id) : QString()));
    const ThemeData& t = AppTheme::of(this);
    const bool isRoot = entry_ && entry_->category == WordCategory::root;
    auto* column = cardColumn(this, {0, 0, 0, 0}, 0);
    // With two panes the tab builds no reference row, so reference_ stays unset and setPicked has
    // to check it.
    if (isRoot && !o_.twoPane) {
        column->addSpacing(kReferenceTop);
        reference_ = new ReferenceRow(controller_, o_.picked, o_.onPick, false);
        column->addWidget(padded(reference_));
    }
    // The definition gets a column of its own, so refreshBlock can empty it without touching the
    // row above or the notice and chips below.
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("meaning.block"));
    blockColumn_ = cardColumn(block, {0, 0, 0, 0}, 0);
    column->addWidget(padded(block));
    // Decided once from the entry, whatever its category; later changes in the controller do not
    // add or remove this card.
    if (entry_ && carriesDivineAttributesNotice(&*entry_)) {
        column->addSpacing(kDivineTop);
        notice_ = new DivineAttributesNoticeCard;
        column->addWidget(padded(notice_));
    }
    if (isRoot) groups_ = orderedGroups(entry_->rootTopicRoots);
    if (!groups_.isEmpty()) {
        column->addSpacing(kGroupsTop);
        TextStyle caption = t.textTheme.labelSmall.withSize(kGroupsCaptionSize).withWeight(kGroupsCaptionWeight);
        auto* label = textLabel(QStringLiteral("مجموعاته"), caption, TextTone::onSurfaceVariant);
        label->setObjectName(QStringLiteral("meaning.groupsCaption"));
        column->addWidget(padded(label));
        column->addSpacing(kGroupsGap);
        // Goes through openTopic instead of handing over the current handler, so one set later by
        // setOpenTopic also works for chips already built.
        chips_ = buildTopicGroupChips(groups_, [this](const RootTopicRoot& g) { openTopic(g); }, o_.twoPane, o_.bleed);
        // The single row must span the full width and applies the bleed inside its strip; padding
        // it here as well would indent the chips twice.
        column->addWidget(o_.twoPane ? padded(chips_) : chips_);
    }
    // These are the values the block may depend on. Several can change for one choice of source,
    // but refreshBlock ends early when the resulting State is unchanged, so extra signals cost
    // only a compute.
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &controller_->definitions, &controller_->tafsirText, &controller_->definitionNotice, &controller_->offlineBanner,
             &controller_->isLoadingDefinitions, &controller_->definitionFontSize, &controller_->selectedTafsir})
        platform::ever(*rx, this, [this] { refreshBlock(); });
    // Forced because the first computed State could equal the default one, and the block would
    // then stay empty.
    refreshBlock(true);
}

// With no bleed the child is returned as it is, so the result is not necessarily a new box.
// Otherwise a wrapper takes ownership of the child and adds the side margins.
QWidget* MeaningTabBody::padded(QWidget* child) const {
    if (o_.bleed <= 0) return child;
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(o_.bleed, 0, o_.bleed, 0);
    l->addWidget(child);
    return box;
}

// The early return spares a refresh for a repeated pick. Like the row's setter, it does not report
// back through onPick.
void MeaningTabBody::setPicked(std::optional<QString> picked) {
    if (picked == o_.picked) return;
    o_.picked = std::move(picked);
    if (reference_) reference_->setPicked(o_.picked);
    refreshBlock();
}

void MeaningTabBody::setOpenTopic(std::function<void(QWidget*, const RootTopicRoot&)> onOpenTopic) {
    o_.onOpenTopic = std::move(onOpenTopic);
}

void MeaningTabBody::openTopic(const RootTopicRoot& group) {
    if (o_.onOpenTopic) o_.onOpenTopic(this, group);
    else showTopicRootsBottomSheet(group);
}

// Searches the chip container at any depth, because the single row nests its chips inside a scroll
// area. The list is empty when the entry has no groups.
QList<AppChip*> MeaningTabBody::topicChips() const {
    return chips_ ? chips_->findChildren<AppChip*>() : QList<AppChip*>();
}

// Derives what the block should show from the entry, the pick and the controller, without touching
// any widget. refreshBlock compares the result with the previous one, so anything that affects the
// block's look has to be part of State.
MeaningTabBody::State MeaningTabBody::compute() const {
    State s;
    s.size = controller_->definitionFontSize.peek();
    const bool isRoot = entry_ && entry_->category == WordCategory::root;
    const std::optional<RootDefinitionModel> current = shownDefinition(*controller_, o_.picked);
    // The semantic field draws its own content, so banner, text and ornament keep their defaults
    // here.
    if (isRoot && current && current->source.slug == QLatin1String(kSemanticFieldSlug)) {
        s.block = Block::semanticField;
        return s;
    }
    // A pick counts only for a root; for other words it is ignored and the primary path applies.
    const bool usePrimary = !(isRoot && o_.picked);
    const QString primaryText = trimmedDef(primaryDefinition(*controller_));
    // Shown only while loading with no primary text yet. Once loading ends without one, the text
    // branch takes over.
    const bool skeleton = isRoot && usePrimary && primaryText.isEmpty() && controller_->isLoadingDefinitions.peek();
    QString shown;
    // The order is the primary definition, then the entry's own lisan text, then nothing, which
    // ends up as "لا يوجد" below.
    if (usePrimary) shown = !primaryText.isEmpty() ? primaryText : (entry_ ? entry_->lisan.value_or(QString()).trimmed() : QString());
    else shown = controller_->tafsirText.peek().value_or(QString()).trimmed();
    if (!usePrimary) s.banner = controller_->offlineBanner.peek();
    const QString notice = controller_->definitionNotice.peek();
    // The notice replaces the text only when a picked source has none; as soon as there is text,
    // the notice is left out.
    if (!usePrimary && shown.isEmpty() && !notice.isEmpty()) {
        s.block = Block::notice;
        s.text = notice;
    } else if (skeleton) {
        s.block = Block::skeleton;
    } else {
        s.block = Block::text;
        s.text = shown.isEmpty() ? QStringLiteral("لا يوجد") : shown;
    }
    // No ornament under a placeholder, a notice or "لا يوجد". The skeleton test is needed on its
    // own, because shown may already hold the lisan text while the skeleton is up.
    s.ornament = !skeleton && !shown.isEmpty();
    return s;
}

// Brings the block in line with compute in one of three ways: nothing when the State is equal, an
// in-place update when only text or size changed in a text block, or else a full rebuild.
void MeaningTabBody::refreshBlock(bool force) {
    const State next = compute();
    if (!force && next == state_) return;
    // Banner and ornament are separate widgets that the in-place update does not touch, so a
    // change in either calls for a rebuild. For example, a size going from 16 to 18 reuses the
    // view, while text giving way to "لا يوجد" drops the ornament and rebuilds.
    const bool sameKind = built_ && next.block == state_.block && next.banner == state_.banner &&
                          next.ornament == state_.ornament;
    state_ = next;
    // A new text or size in the same kind of block only re-renders the Markdown.
    if (sameKind && next.block == Block::text && view_) {
        view_->setDefinition(next.text, next.size);
        return;
    }
    built_ = true;
    clearLayout(blockColumn_);
    // Both pointed at widgets of the block just cleared. view_ in particular is tested at the next
    // refresh, so it must not keep an old address when the new block has no text view.
    view_ = nullptr;
    semantic_ = nullptr;
    const ThemeData& t = AppTheme::of(this);
    if (next.block == Block::semanticField) {
        blockColumn_->addSpacing(kSemanticTop);
        semantic_ = new SemanticFieldView;
        blockColumn_->addWidget(semantic_);
        return;
    }
    if (!next.banner.isEmpty()) {
        blockColumn_->addSpacing(kBannerTop);
        auto* banner = textLabel(next.banner, t.textTheme.bodySmall.withSize(kBannerSize), TextTone::onSurfaceVariant);
        banner->setObjectName(QStringLiteral("meaning.banner"));
        blockColumn_->addWidget(banner);
    }
    switch (next.block) {
    case Block::notice: {
        blockColumn_->addSpacing(kNoticeTop);
        auto* notice = textLabel(next.text, t.textTheme.bodySmall, TextTone::onSurfaceVariant);
        notice->setObjectName(QStringLiteral("meaning.notice"));
        blockColumn_->addWidget(notice);
        break;
    }
    case Block::skeleton: {
        blockColumn_->addSpacing(kSkeletonTop);
        auto* lines = new QWidget;
        lines->setObjectName(QStringLiteral("meaning.skeleton"));
        // The gap grows with the reader's font size, cut to a whole number: a size of 16 gives
        // int(9.6) = 9.
        auto* lc = cardColumn(lines, {0, 0, 0, 0}, int(next.size * 0.6));
        for (int i = 0; i < kSkeletonLines; ++i) {
            auto* bone = new SkeletonBone(std::nullopt, next.size, 6);
            if (i == kSkeletonLines - 1) {
                auto* last = new QWidget;
                auto* r = new QHBoxLayout(last);
                r->setContentsMargins(0, 0, 0, 0);
                r->addWidget(bone, 3);
                r->addStretch(2);
                lc->addWidget(last);
            } else {
                lc->addWidget(bone);
            }
        }
        blockColumn_->addWidget(new SkeletonPulse(lines));
        break;
    }
    case Block::text: {
        blockColumn_->addSpacing(kTextTop);
        view_ = new DefinitionMarkdownView;
        view_->setDefinition(next.text, next.size);
        blockColumn_->addWidget(view_);
        break;
    }
    // Already built and returned above; the case is listed so that the switch names every kind of
    // block.
    case Block::semanticField: break;
    }
    if (next.ornament) {
        blockColumn_->addSpacing(kOrnamentTop);
        auto* ornament = new OrnamentMark;
        ornament->setObjectName(QStringLiteral("meaning.ornament"));
        blockColumn_->addWidget(ornament);
    }
}

}  // namespace app
