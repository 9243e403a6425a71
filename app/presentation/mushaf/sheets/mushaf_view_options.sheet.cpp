/*
 * Builds and runs the reader's display options sheet, shown either as a bottom sheet or as a side
 * panel. show() picks the frame, the constructor calls build() to create the controls, and
 * refresh() then fills them from the services. A control's callback writes to the view controller,
 * the settings or the colour service, and subscriptions to their observable values call refresh()
 * again, so the services hold the state and the widgets mirror it. The service pointers may be
 * null, so they are tested before use. Work that has to wait runs in coroutines, which callbacks
 * start through detach.
 */
#include "app/presentation/mushaf/sheets/mushaf_view_options.sheet.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/settings.service.h"
#include "app/infrastructure/layout/scroll_behavior.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/screen/mushaf_tutorial.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "app/presentation/mushaf/sheets/mushaf_scale_slider.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_controls.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_presets_row.h"
#include "app/presentation/mushaf/widgets/mushaf_reader_sheets.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// The frame
constexpr QMargins kSheetPadding{16, 10, 16, 0};
constexpr int kGrabberGap = 10;
constexpr int kBottomExtra = 12;
constexpr int kMushafViewOptionsCloseIcon = 18;
// Sections and cards
constexpr int kMushafViewOptionsSectionGap = 16;
constexpr int kTitleGap = 8;
constexpr QMargins kMushafViewOptionsCardPadding{12, 8, 12, 8};
constexpr int kMushafViewOptionsRowGap = 8;
constexpr int kHintGap = 6;
// Minimum height of the hand-built digit colour row, applied by RowTitle.
constexpr int kTrailingRowHeight = 44;

using platform::detach;

// Wrapped small text in the glass subtitle style (the hints under the controls).
class HintText : public MushafMutedText {
public:
    HintText(GlassPalette spec, QString text)
        : MushafMutedText(std::move(spec), std::move(text),
                          [](const GlassPalette& s) { return glass_paint::fontOf(s.subtitleStyle()); }) {
        setWordWrap(true);
        // Leading alignment follows the layout direction, so under the sheet's right-to-left
        // setting the text starts at the right.
        setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    }
};

// One line in the row title style (the trailing row's title).
class RowTitle : public QWidget, public MushafGlassElement {
public:
    RowTitle(GlassPalette spec, QString text) : MushafGlassElement(std::move(spec)), text_(std::move(text)) {
        setMinimumHeight(kTrailingRowHeight);
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The painter is given the widget's own direction because this text is drawn by hand and
        // not by a QLabel.
        glass_paint::drawLine(p, QRectF(rect()), text_, spec().rowTitleStyle(), Qt::AlignLeading | Qt::AlignVCenter,
                              layoutDirection());
    }

private:
    QString text_;
};

// Returns a box without a parent; it gets one when it is added to another layout or card. Its
// margins are zero, so spacing around it is up to the caller.
QWidget* vbox(int spacing = 0) {
    auto* w = new QWidget;
    cardColumn(w, {0, 0, 0, 0}, spacing);
    return w;
}

// The cast is unchecked, here and in addSpacing(): pass only boxes whose layout is a QVBoxLayout,
// such as those from vbox().
void add(QWidget* box, QWidget* child) { static_cast<QVBoxLayout*>(box->layout())->addWidget(child); }
void addSpacing(QWidget* box, int space) { static_cast<QVBoxLayout*>(box->layout())->addSpacing(space); }

// Explicit dark or light maps straight across. Any other mode follows the platform: with system
// chosen on a dark desktop the result is dark.
MushafBrightness brightnessFor(ThemeMode mode) {
    if (mode == ThemeMode::dark) return MushafBrightness::dark;
    if (mode == ThemeMode::light) return MushafBrightness::light;
    return AppTheme::instance().platformDark.peek() ? MushafBrightness::dark : MushafBrightness::light;
}

}  // namespace

// Formats with two decimals and then drops at most one trailing zero, so at least one decimal
// remains: 1.0 gives "1.00" and then "1.0", 1.5 gives "1.5", and 1.25 stays "1.25".
QString MushafViewOptionsSheet::formatScale(double scale) {
    QString text = QString::number(scale, 'f', 2);
    if (text.endsWith(QLatin1Char('0'))) text.chop(1);
    return text;
}

QCoro::Task<> MushafViewOptionsSheet::setAppThemeMode(ThemeMode mode) {
    auto* settings = platform::tryFind<SettingsService>();
    // Choosing the mode already in force ends here, without another save or colour refresh.
    if (!settings || settings->themeMode.peek() == mode) co_return;
    settings->saveThemeMode(mode);
    if (auto* colors = platform::tryFind<MushafColorConfigService>()) {
        // The brightness is worked out from the requested mode, so it does not depend on whether
        // the app theme has already switched.
        auto refreshing = colors->refreshForBrightness(brightnessFor(mode));
        co_await std::move(refreshing);
    }
}

// Resolves the presentation from the overlay's width, or from 0 when there is no overlay, and does
// nothing without a navigator. The flag handed to the sheet's constructor must match the frame
// chosen here, because build() uses it to pick the header and the rounded corners.
QCoro::Task<> MushafViewOptionsSheet::show() {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    QWidget* root = nav->overlayContext();
    const AppSheetPresentation pres =
        AppSheetPresentations::resolve(AppSheetPresentation::autoPanel, root ? root->width() : 0);
    if (pres == AppSheetPresentation::bottom) {
        auto shown = showMushafPlayerSheet(QString::fromLatin1(kRouteName), kHeight,
                                           [] { return new MushafViewOptionsSheet(true); });
        co_await std::move(shown);
        co_return;
    }
    // Every result other than bottom ends up as the end panel. The sheet paints its own glass
    // surface through MushafSheetShell, which is why the options are the self-drawn ones.
    AppSheetOptions options = AppSheetOptions::selfDrawn(AppSheetPresentation::endPanel);
    options.panelWidth = kPanelWidth;
    auto shown = showAppSheet([] { return new MushafViewOptionsSheet(false); }, options);
    co_await std::move(shown);
}

// The order matters: build() creates the widgets that refresh() dereferences, and the
// subscriptions come last because their handlers use those widgets too. Each service is looked up
// once here; a missing one leaves its controls at the defaults given in build().
MushafViewOptionsSheet::MushafViewOptionsSheet(bool inBottomSheet, QWidget* parent)
    : QWidget(parent), bottom_(inBottomSheet), view_(platform::tryFind<MushafViewController>()),
      settings_(platform::tryFind<SettingsService>()), colors_(platform::tryFind<MushafColorConfigService>()) {
    setObjectName(QStringLiteral("mushaf.viewOptions"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_TranslucentBackground);
    build();
    refresh();
    // Passing this to ever ties the subscription to the sheet. The handler ignores which value
    // changed, since refresh() reads them all again.
    const auto follow = [this](const platform::RxBase& rx) { platform::ever(rx, this, [this] { refresh(); }); };
    if (view_) {
        follow(view_->viewMode);
        follow(view_->axis);
        follow(view_->twoPageLandscape);
        follow(view_->chromeLayout);
        follow(view_->menuButtonTarget);
        follow(view_->pageNumberStyle);
        // The scale gets the narrower handler because it can change repeatedly while the slider
        // moves; the other controls need no update then.
        platform::ever(view_->continuousFontScale, this, [this] { refreshScale(); });
    }
    // One version value stands for the colour settings, so a change to it makes refresh() reread
    // the switches and both colour dots.
    if (colors_) follow(colors_->configVersion);
    if (settings_) follow(settings_->themeMode);
}

MushafViewOptionsSheet::~MushafViewOptionsSheet() = default;

// Asks the scrolled body and not the scroll area, so the hint reflects the content. inner_ is set
// by build(), which the constructor has already run.
QSize MushafViewOptionsSheet::sizeHint() const { return inner_->sizeHint(); }

// Creates the widgets once, section by section, into one column and then wraps that column in a
// scroll area and the glass shell. Initial selections are placeholders where a service exists,
// because the constructor calls refresh() straight afterwards.
void MushafViewOptionsSheet::build() {
    // Without a parent widget the palette is taken from the player sheet's context.
    const GlassPalette spec = mushafGlass(parentWidget() ? parentWidget() : mushafPlayerSheetContext());
    // Local copies let the callbacks below capture the service pointer itself instead of the
    // sheet.
    MushafViewController* view = view_;
    MushafColorConfigService* colors = colors_;

    auto* sheetBody = new MushafSheetScrollBody;
    inner_ = sheetBody;
    QVBoxLayout* column = sheetBody->column(kSheetPadding, kBottomExtra);
    const QString title = QString::fromUtf8("خيارات العرض");
    // The bottom sheet gets a grabber and the panel a close button, so only one of grabber_ and
    // close_ is assigned here.
    if (bottom_) {
        grabber_ = new MushafGrabber(spec);
        column->addWidget(grabber_, 0, Qt::AlignHCenter);
        column->addSpacing(kGrabberGap);
        column->addWidget(new MushafSheetTitle(spec, title));
    } else {
        auto* close = new GlassIconButton(spec, QStringLiteral("x"), {}, QString::fromUtf8("إغلاق"), kMushafViewOptionsCloseIcon);
        // Closing goes through the navigator, so the route is removed together with its widget.
        connect(close, &QAbstractButton::clicked, this, [this] { platform::Nav::instance().closeRouteOf(this); });
        close_ = close;
        column->addWidget(new MushafSheetTitle(spec, title, nullptr, close));
    }
    // Adds one card to the column. An empty name leaves out the title and its gap but keeps the
    // gap between sections.
    const auto section = [&](const QString& icon, const QString& name, const QList<QWidget*>& rows) {
        column->addSpacing(kMushafViewOptionsSectionGap);
        if (!name.isEmpty()) {
            column->addWidget(new MushafSectionTitle(spec, icon, name));
            column->addSpacing(kTitleGap);
        }
        QWidget* box = vbox();
        for (int i = 0; i < rows.size(); ++i) {
            // A hairline goes before each row except the first, so three rows get two lines and a
            // single row gets none.
            if (i) add(box, mushafHairline());
            add(box, rows[i]);
        }
        column->addWidget(new MushafGlassCard(spec, box, kMushafViewOptionsCardPadding));
    };
    // Stacks a small label, the control and an optional hint into one row for section(). The 8 px
    // margins above and below keep the content off the hairlines.
    const auto labelled = [&](const QString& label, const QString& icon, QWidget* control, const QString& hint) {
        QWidget* box = vbox(kMushafViewOptionsRowGap);
        box->layout()->setContentsMargins(0, kMushafViewOptionsRowGap, 0, kMushafViewOptionsRowGap);
        add(box, new MushafMiniLabel(spec, label, icon, Qt::AlignLeading | Qt::AlignVCenter));
        add(box, control);
        if (!hint.isEmpty()) add(box, new HintText(spec, hint));
        return box;
    };

    // 1. The themes.
    appearance_ = new MushafSegmented(
        spec,
        {{int(ThemeMode::light), QString::fromUtf8("فاتح")},
         {int(ThemeMode::dark), QString::fromUtf8("داكن")},
         {int(ThemeMode::system), QString::fromUtf8("تلقائي")}},
        int(settings_ ? settings_->themeMode.peek() : AppTheme::instance().mode.peek()),
        [](const QVariant& v) { detach(setAppThemeMode(ThemeMode(v.toInt()))); });
    appearance_->setObjectName(QStringLiteral("mushaf.viewOptions.appearance"));
    presets_ = new MushafThemePresetsRow(spec, colors);
    auto* themeHint = new HintText(spec, QString::fromUtf8("لكل مظهر سماته الخاصة؛ بدّل المظهر أعلاه لعرض بقية السمات.\n"
                                                           "استخدم زر النسخ على أي سمة لنسخها أو تعديلها (أو اضغط عليها مطولاً)."));
    QWidget* presetsBox = vbox(kHintGap);
    add(presetsBox, presets_);
    add(presetsBox, themeHint);
    // labelled() supplies its own vertical margins, while presetsBox is a plain column whose gap
    // applies between the presets and their hint.
    section(QStringLiteral("palette"), QString::fromUtf8("سمات المصحف"),
            {labelled(QString::fromUtf8("مظهر التطبيق"), QStringLiteral("sun-moon"), appearance_, {}), presetsBox});

    // 2. The reading mode.
    mode_ = new MushafSegmented(spec, {{int(MushafViewMode::page), QString::fromUtf8("صفحة")},
                                       {int(MushafViewMode::continuous), QString::fromUtf8("نص متصل")}},
                                int(MushafViewMode::page), [view](const QVariant& v) {
                                    // Writes to the controller only. The viewMode subscription
                                    // then runs refresh(), which swaps the page rows for the
                                    // continuous ones.
                                    if (view) view->setViewMode(MushafViewMode(v.toInt()));
                                });
    mode_->setObjectName(QStringLiteral("mushaf.viewOptions.mode"));
    QWidget* modeBox = vbox();
    add(modeBox, mode_);
    // The page mode controls share one box together with their leading gap and hairline, so hiding
    // the box leaves no stray line or space.
    pageRows_ = vbox();
    addSpacing(pageRows_, kMushafViewOptionsRowGap);
    add(pageRows_, mushafHairline());
    addSpacing(pageRows_, kMushafViewOptionsRowGap);
    axis_ = new MushafSegmented(spec, {{int(MushafAxis::horizontal), QString::fromUtf8("أفقي")},
                                       {int(MushafAxis::vertical), QString::fromUtf8("عمودي")}},
                                int(MushafAxis::horizontal), [view](const QVariant& v) {
                                    if (view) view->setAxis(MushafAxis(v.toInt()));
                                });
    QWidget* axisBox = vbox(kMushafViewOptionsRowGap);
    axisLabel_ = new MushafMiniLabel(spec, QString::fromUtf8("اتجاه التصفح"), QStringLiteral("arrow-left-right"),
                                     Qt::AlignLeading | Qt::AlignVCenter);
    add(axisBox, axisLabel_);
    add(axisBox, axis_);
    // Shown for the horizontal axis only; refresh() toggles it whenever the axis changes.
    quickHint_ = new HintText(spec, QString::fromUtf8("اسحب للأسفل للبحث السريع"));
    add(axisBox, quickHint_);
    add(pageRows_, axisBox);
    addSpacing(pageRows_, kMushafViewOptionsRowGap);
    add(pageRows_, mushafHairline());
    twoPage_ = new MushafSwitchRow(spec, QString::fromUtf8("صفحتان في الوضع الأفقي"),
                                   QString::fromUtf8("عند تدوير الجهاز على الشاشات الواسعة"), true, [view](bool on) {
                                       if (view) view->setTwoPageLandscape(on);
                                   });
    add(pageRows_, twoPage_);
    add(modeBox, pageRows_);
    // Counterpart of pageRows_ for continuous text, again with its own separator inside. Both
    // boxes sit in modeBox, and refresh() shows one of them according to the mode.
    continuousRows_ = vbox();
    addSpacing(continuousRows_, kMushafViewOptionsRowGap);
    add(continuousRows_, mushafHairline());
    addSpacing(continuousRows_, kMushafViewOptionsRowGap);
    fontRow_ = new QWidget;
    auto* fontLine = new QHBoxLayout(fontRow_);
    fontLine->setContentsMargins(0, 0, 0, 0);
    fontLine->addWidget(new MushafMiniLabel(spec, QString::fromUtf8("حجم الخط"), QStringLiteral("a-large-small"),
                                            Qt::AlignLeading | Qt::AlignVCenter),
                        1);
    // The badge and the slider start from the same scale, 1.0 without a controller, and both
    // format it with formatScale(), so their texts agree.
    fontBadge_ = new MushafValueBadge(spec, formatScale(view ? view->continuousFontScale.peek() : 1.0));
    fontLine->addWidget(fontBadge_);
    add(continuousRows_, fontRow_);
    slider_ = new MushafScaleSlider(
        spec, view ? view->continuousFontScale.peek() : 1.0,
        [view](double v) {
            if (view) view->setContinuousFontScale(v);
        },
        [view](double) {
            // The callback's value goes unused because persistContinuousFontScale() takes none.
            // The scale must therefore have reached the controller through
            // setContinuousFontScale() beforehand, the same order that reset() follows.
            if (view) view->persistContinuousFontScale();
        },
        [](double v) { return formatScale(v); });
    slider_->setObjectName(QStringLiteral("mushaf.viewOptions.fontSlider"));
    add(continuousRows_, slider_);
    add(modeBox, continuousRows_);
    // Stands in for the slider in page mode. The top margin belongs to this wrapper, so the gap
    // disappears along with the note.
    auto* note = new QWidget;
    auto* noteColumn = new QVBoxLayout(note);
    noteColumn->setContentsMargins(0, kMushafViewOptionsRowGap, 0, 0);
    noteColumn->addWidget(new HintText(spec, QString::fromUtf8("حجم الخط متاح في وضع النص المتصل")));
    fontNote_ = note;
    add(modeBox, fontNote_);
    section(QStringLiteral("book-open"), QString::fromUtf8("نمط العرض"), {modeBox});

    // 3. Word colouring and occurrence numbers.
    coloring_ = new MushafNavRow(spec, QString::fromUtf8("إعدادات تلوين الكلمات"), {}, QStringLiteral("paintbrush"),
                                 std::nullopt, true, [] { openColoringSheet(2); });
    // The setter returns a task that a plain callback cannot await, so it is detached. The switch
    // starts off and takes its stored value in refresh().
    occurrences_ = new MushafSwitchRow(spec, QString::fromUtf8("عرض أرقام التكرار"), {}, false, [colors](bool on) {
        if (colors) detach(colors->setShowOccurrenceNumbers(on));
    });
    // Created ahead of functional_, which takes it as its trailing widget. Gray is used while
    // there is no colour service to ask.
    functionalDot_ = new MushafColorDot(spec, colors ? colors->functionalWordsColor() : QColor(Qt::gray),
                                        [this] { pickFunctionalColor(); });
    functional_ = new MushafSwitchRow(spec, QString::fromUtf8("تلوين الألفاظ"), QString::fromUtf8("الكلمات غير الاشتقاقية"),
                                      false, [colors](bool on) {
                                          if (colors) detach(colors->setColorFunctionalWords(on));
                                      },
                                      functionalDot_);
    functionalDigits_ = new MushafSwitchRow(spec, QString::fromUtf8("عرض تكرار الألفاظ"), {}, false, [colors](bool on) {
        if (colors) detach(colors->setShowDigitsForFunctional(on));
    });
    // Assembled by hand because this row ends in a colour dot without a switch. The stretch of 1
    // gives the title the free width and pushes the dot to the far end.
    auto* trailing = new QWidget;
    auto* trailingLine = new QHBoxLayout(trailing);
    trailingLine->setContentsMargins(0, 0, 0, 0);
    trailingLine->addWidget(new RowTitle(spec, QString::fromUtf8("لون رقم التكرار")), 1);
    digitDot_ = new MushafColorDot(spec, colors ? colors->digitStyle().color : QColor(Qt::gray), [this] { pickDigitColor(); });
    trailingLine->addWidget(digitDot_);
    section(QStringLiteral("list-ordered"), QString::fromUtf8("تلوين الكلمات وأرقام التكرار"),
            {coloring_, occurrences_, functional_, functionalDigits_, trailing});

    // 4. The reading chrome.
    chrome_ = new MushafSegmented(spec, {{int(MushafChromeLayout::floating), QString::fromUtf8("عائم")},
                                         {int(MushafChromeLayout::flat), QString::fromUtf8("مسطح")}},
                                  int(MushafChromeLayout::floating), [view](const QVariant& v) {
                                      if (view) view->setChromeLayout(MushafChromeLayout(v.toInt()));
                                  });
    // The enum value travels as an int inside the QVariant and is cast back in the callback, so
    // the options and the cast must use the same enum.
    menu_ = new MushafSegmented(spec, {{int(MushafMenuButtonTarget::drawer), QString::fromUtf8("القائمة")},
                                       {int(MushafMenuButtonTarget::indexSheet), QString::fromUtf8("الفهرس")}},
                                int(MushafMenuButtonTarget::drawer), [view](const QVariant& v) {
                                    if (view) view->setMenuButtonTarget(MushafMenuButtonTarget(v.toInt()));
                                });
    pageNumber_ = new MushafSegmented(spec, {{int(MushafPageNumberStyle::text), QString::fromUtf8("نص")},
                                             {int(MushafPageNumberStyle::ornament), QString::fromUtf8("مزخرف")}},
                                      int(MushafPageNumberStyle::text), [view](const QVariant& v) {
                                          if (view) view->setPageNumberStyle(MushafPageNumberStyle(v.toInt()));
                                      });
    section(QStringLiteral("layout-template"), QString::fromUtf8("واجهة القراءة"),
            {labelled(QString::fromUtf8("شكل أشرطة الأدوات"), QStringLiteral("panel-bottom"), chrome_,
                      QString::fromUtf8("العائم أزرار زجاجية منفصلة، والمسطح شريط ممتد بعرض الشاشة")),
             labelled(QString::fromUtf8("الزر العلوي"), QStringLiteral("menu"), menu_,
                      QString::fromUtf8("وجهة زر بداية الشريط العلوي: قائمة المصحف أو فهرس السور والأجزاء")),
             labelled(QString::fromUtf8("رقم الصفحة"), QStringLiteral("hash"), pageNumber_, {})});

    // 5. The tour and the reset.
    tour_ = new MushafNavRow(spec, QString::fromUtf8("الدليل الإرشادي"), QString::fromUtf8("جولة تعريفية بميزات المصحف"),
                             QStringLiteral("lightbulb"), std::nullopt, true, [this] { replayTour(); });
    // Drawn in the error colour to set it apart from the tour row. reset() is a coroutine, hence
    // the detach.
    reset_ = new MushafNavRow(spec, QString::fromUtf8("إعادة تعيين خيارات العرض"), {}, QStringLiteral("rotate-ccw"),
                              mushafErrorColor(spec), false, [this] { detach(reset()); });
    // Empty icon and name: this last card has no title.
    section({}, {}, {tour_, reset_});
    // Takes up surplus height, so the cards stay at the top when the sheet is taller than its
    // content.
    column->addStretch(1);

    auto* scroll = sheetBody->intoScrollArea();
    MouseDragScroll::apply(scroll);
    const double r = MushafSheetShell::kSheetRadius;
    // The bottom sheet rounds its top corners; the panel rounds two of its four and leaves the
    // other two square.
    shell_ = MushafSheetShell::fill(this, spec, scroll, bottom_ ? MushafCorners::top(r) : MushafCorners{r, 0, 0, r});
}

// Copies the current service values into the controls and holds no state of its own, so it can run
// after any change and in any order. Each block is skipped when its service is missing.
void MushafViewOptionsSheet::refresh() {
    if (settings_) appearance_->setSelected(int(settings_->themeMode.peek()));
    if (view_) {
        // Any mode other than continuous counts as page, both for the selection and for the rows
        // shown.
        const bool continuous = view_->viewMode.peek() == MushafViewMode::continuous;
        mode_->setSelected(int(continuous ? MushafViewMode::continuous : MushafViewMode::page));
        pageRows_->setVisible(!continuous);
        continuousRows_->setVisible(continuous);
        // The opposite of continuousRows_: the note explains why the font control is absent in
        // page mode.
        fontNote_->setVisible(!continuous);
        axis_->setSelected(int(view_->axis.peek()));
        quickHint_->setVisible(view_->axis.peek() == MushafAxis::horizontal);
        twoPage_->setValue(view_->twoPageLandscape.peek());
        chrome_->setSelected(int(view_->chromeLayout.peek()));
        menu_->setSelected(int(view_->menuButtonTarget.peek()));
        pageNumber_->setSelected(int(view_->pageNumberStyle.peek()));
        refreshScale();
    }
    if (colors_) {
        // The switches are read from the store at every rebuild.
        occurrences_->setValue(colors_->showOccurrenceNumbers());
        functional_->setValue(colors_->colorFunctionalWords());
        functionalDigits_->setValue(colors_->showDigitsForFunctional());
        functionalDot_->setColor(colors_->functionalWordsColor());
        digitDot_->setColor(colors_->digitStyle().color);
    }
}

// Updates just the badge and the slider. It is called from refresh() and directly by the scale
// subscription, so a scale of 1.25 set elsewhere shows as "1.25" and moves the slider too.
void MushafViewOptionsSheet::refreshScale() {
    if (!view_) return;
    const double scale = view_->continuousFontScale.peek();
    fontBadge_->setText(formatScale(scale));
    slider_->setValue(scale);
}

// Opens the colour picker on the current colour and saves the choice. The dot is not repainted
// here; it changes when configVersion triggers refresh().
void MushafViewOptionsSheet::pickFunctionalColor() {
    MushafColorConfigService* colors = colors_;
    if (!colors) return;
    // The service is passed as a parameter and not captured: a coroutine copies its parameters
    // into its frame, whereas captures live in the lambda object, which is gone once this
    // statement ends, long before the picker returns. The sheet is not captured either, so it may
    // close in the meantime.
    detach([](MushafColorConfigService* c) -> QCoro::Task<> {
        auto picking = pickMushafColor(c->functionalWordsColor(), QString::fromUtf8("لون الألفاظ"));
        const std::optional<QColor> chosen = co_await std::move(picking);
        // No colour came back from the picker, so the stored one stays as it is.
        if (!chosen) co_return;
        auto saving = c->setFunctionalWordsColor(*chosen);
        co_await std::move(saving);
    }(colors));
}

// Same flow as pickFunctionalColor(), with the parameter passed for the same lifetime reason, but
// it starts from the digit style's colour and saves through setDigitColor().
void MushafViewOptionsSheet::pickDigitColor() {
    MushafColorConfigService* colors = colors_;
    if (!colors) return;
    detach([](MushafColorConfigService* c) -> QCoro::Task<> {
        auto picking = pickMushafColor(c->digitStyle().color, QString::fromUtf8("لون رقم التكرار"));
        const std::optional<QColor> chosen = co_await std::move(picking);
        if (!chosen) co_return;
        auto saving = c->setDigitColor(*chosen);
        co_await std::move(saving);
    }(colors));
}

// Closes the sheet and starts the tour after kTourDelayMs. The overlay is fetched before closing,
// and neither the later steps nor the timer callback touch the sheet, which may be destroyed by
// then.
void MushafViewOptionsSheet::replayTour() {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    // A QPointer turns null when its widget is destroyed, which makes the checks after closing and
    // inside the timer meaningful.
    QPointer<QWidget> context = nav->overlayContext();
    nav->closeRouteOf(this);
    if (!context) return;
    platform::Clock::current().singleShot(kTourDelayMs, context, [context] {
        if (context) MushafTutorial::replay(context);
    });
}

// Puts the view controller back to the values that build() uses as placeholders, then resets two
// colour service overrides. It does not call the setters for the theme mode, the word colours or
// the occurrence switches. The services are copied to locals because the sheet may close during a
// wait: after the first co_await, use no members.
QCoro::Task<> MushafViewOptionsSheet::reset() {
    MushafViewController* view = view_;
    MushafColorConfigService* colors = colors_;
    if (view) {
        view->setViewMode(MushafViewMode::page);
        view->setAxis(MushafAxis::horizontal);
        view->setTwoPageLandscape(true);
        view->setContinuousFontScale(1.0);
        // Setting the scale and persisting it are separate calls, so the store call has to follow
        // the set.
        view->persistContinuousFontScale();
        view->setChromeLayout(MushafChromeLayout::floating);
        view->setMenuButtonTarget(MushafMenuButtonTarget::drawer);
        view->setPageNumberStyle(MushafPageNumberStyle::text);
    }
    if (colors) {
        // The two overrides are awaited in turn: the second starts once the first has finished,
        // and the message below appears after both.
        auto header = colors->setHeaderStyleOverride();
        co_await std::move(header);
        auto endings = colors->setAyahEndingsOverride();
        co_await std::move(endings);
    }
    GetSnackbars::shortSnackbar(QString::fromUtf8("تمت إعادة تعيين خيارات العرض"));
}

}  // namespace app
