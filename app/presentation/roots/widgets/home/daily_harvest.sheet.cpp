/*
 * Shows the roots learned today against a daily goal, with a count pill, a segmented strip, one
 * chip per root and a button that leads on to learning. rebuild() reads the learning service's
 * progress, stores the number of today's entries in count_, and remakes the chips and the button;
 * it runs again when the progress changes. The pill and the strip read count_ and goal_ only while
 * painting, so rebuild() ends by asking for a repaint. A chip opens a flip card fed by
 * definitionsFor(), and the button closes the sheet before learning opens. The content gets its
 * place late, because the layout depends on how the sheet is presented.
 */
#include "app/presentation/roots/widgets/home/daily_harvest.sheet.h"

#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/draggable_sheet_body.h"

#include "app/data/services/learning.service.h"
#include "app/data/services/learning_path.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/roots/roots.open.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/roots/widgets/home/roots_home_logic.h"
#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"
#include "app/presentation/shared/root_flip_card.widget.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/time/clock.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The sheet.
constexpr int kPadX = 20, kPadTop = 14, kPadBottom = 16, kDailyHarvestGap = 12;
constexpr double kTitleSize = 18;
// The count pill and the goal strip.
constexpr double kPillHeight = 28, kPillPad = 12, kPaleAlpha = 0.10;
constexpr double kSegmentGap = 4, kSegmentHeight = 5, kSegmentPaleAlpha = 0.14, kExtraGap = 8;
// The chips.
constexpr int kDailyHarvestChipGap = 8, kChipMinWidth = 88, kChipHeight = 40;
constexpr double kChipRadius = 14, kChipFill = 0.09, kChipBorder = 0.28, kChipShift = 8;
// The entrance lasts 60 ms per chip plus 450, held between 450 and 1200: 3 chips take 630 ms, and
// 13 would take 1230 and are cut to 1200.
constexpr qint64 kChipStepMs = 60, kChipBaseMs = 450, kChipMaxMs = 1200;
// The empty state.
constexpr double kEmptyDisc = 84, kEmptyAlpha = 0.08, kEmptyIconAlpha = 0.55;
constexpr int kEmptyIcon = 40;
// The bottom button.
constexpr double kButtonRadius = 14;
constexpr int kSpinner = 20;
constexpr int kDefaultGoal = 10;

QColor green(double alpha = 1) {
    QColor c = QColor::fromRgba(DailyHarvestSheet::kGreen);
    c.setAlphaF(float(alpha));
    return c;
}

QFont fontOf(const QWidget* w, double px, int weight) {
    QFont f = AppTheme::of(w).font();
    f.setPixelSize(int(std::round(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Both callers check for null and carry on without the service: the sheet then gets no live
// updates, and no progress list is passed on.
std::shared_ptr<LearningService> learningService() {
    return platform::tryFindShared<LearningService>();
}

// A box drawn by a function: the pill, the strip, the empty disc.
class PaintBox : public QWidget {
public:
    using Paint = std::function<void(QPainter&, const QWidget*)>;
    // The function runs at each paint and reads what it captured at that moment, so a change in
    // captured state shows only after update(). Functions that capture the sheet rely on the box
    // being its descendant.
    PaintBox(QSize hint, Paint paint, QWidget* parent) : QWidget(parent), hint_(hint), paint_(std::move(paint)) {
        onThemeChanged(this);
    }
    QSize sizeHint() const override { return hint_; }
    void setHint(QSize s) {
        hint_ = s;
        updateGeometry();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paint_(p, this);
    }

private:
    QSize hint_;
    Paint paint_;
};

// One learned root: a rounded tile in its level's colour that fades and rises in.
class HarvestChip : public QAbstractButton {
public:
    HarvestChip(QString root, double level, QWidget* parent) : QAbstractButton(parent), level_(level) {
        // The chip paints itself, but the button text is still set, because sizeHint(),
        // paintEvent() and the sheet's chipRoots() read it.
        setText(root);
        setAccessibleName(root);
        setCursor(Qt::PointingHandCursor);
        onThemeChanged(this);
    }
    QColor accent() const {
        // Level 3 and up takes the second colour, and anything lower, including a missing level
        // read as 0, the first. The badge on the flip card splits at the same 3.
        return treeLevelColor(level_ >= 3 ? 2 : 1, AppTheme::of(this).isDark());
    }
    void setEntrance(double v) {
        entrance_ = v;
        update();
    }
    QSize sizeHint() const override {
        const QFontMetrics m(fontOf(this, 15, 800));
        // Adds 28 pixels around the text with a floor of 88: a text 50 wide gives 88, one 70 wide
        // gives 98.
        return QSize(std::max(kChipMinWidth, m.horizontalAdvance(text()) + 28), kChipHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(entrance_);
        // At entrance 0.25 the chip is drawn at a quarter of its opacity and 6 pixels low. Only
        // the drawing moves; the geometry in the flow layout stays put.
        p.translate(0, (1 - entrance_) * kChipShift);
        const QColor a = accent();
        QColor fill = a, border = a;
        fill.setAlphaF(float(kChipFill * (underMouse() ? 1.6 : 1)));
        border.setAlphaF(float(kChipBorder));
        // The one-pixel border is centred on its path, so the half-pixel inset below keeps it
        // inside the widget.
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kChipRadius, kChipRadius);
        p.setFont(fontOf(this, 15, 800));
        p.setPen(AppTheme::of(this).colorScheme.onSurface);
        drawPageText(p, rect(), Qt::AlignCenter, text(), layoutDirection());
    }
    // The fill depends on underMouse(), so entering and leaving must each trigger a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    double level_;
    double entrance_ = 1;
};

}  // namespace

// The learning path decides the goal when its service is registered; otherwise it is 10.
int effectiveDailyGoal() {
    if (auto* paths = platform::tryFind<LearningPathService>()) return paths->effectiveDailyGoal();
    return kDefaultGoal;
}

QuickLearnButton::QuickLearnButton(QString label, bool arrow, QWidget* parent) : QAbstractButton(parent), arrow_(arrow) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The ticker runs only while the button is busy, and each tick repaints the arc at its new
    // angle.
    connect(&spin_, &platform::Ticker::tick, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [this] { go(); });
}

// Runs the action once per press: busy_ turns away further clicks until it ends. The action may
// close the sheet or a rebuild may replace the button, so after the wait the button is touched
// only through the guarded pointer.
QCoro::Task<> QuickLearnButton::go() {
    if (busy_) co_return;
    busy_ = true;
    spin_.start();
    update();
    QPointer<QuickLearnButton> self(this);
    // A copy is held for the length of the coroutine. The action is itself a coroutine whose
    // captures live in the function object, and they would vanish with the button if it were
    // called through the member.
    std::function<QCoro::Task<>()> run = action;
    if (run) {
        try {
            QCoro::Task<> running = run();
            co_await std::move(running);
        } catch (...) {
            // On failure the button becomes usable again, if it still exists, and the exception
            // goes on to the caller.
            if (self) {
                self->busy_ = false;
                self->spin_.stop();
                self->update();
            }
            throw;
        }
    }
    if (!self) co_return;
    busy_ = false;
    spin_.stop();
    update();
}

void QuickLearnButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? green().darker(110) : green());
    p.drawRoundedRect(QRectF(rect()), kButtonRadius, kButtonRadius);
    if (busy_) {
        const QRectF r(width() / 2.0 - kSpinner / 2.0, height() / 2.0 - kSpinner / 2.0, kSpinner, kSpinner);
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
        // One turn a second: 250 ms gives 90 degrees. drawArc counts in sixteenths of a degree and
        // anticlockwise, so the negated start turns the arc clockwise.
        const int start = int((spin_.elapsed() % 1000) * 360 / 1000);
        p.drawArc(r, -start * 16, 270 * 16);
        return;
    }
    const QFont f = fontOf(this, 15, 800);
    const QFontMetricsF m(f);
    const double tw = m.horizontalAdvance(text());
    const double icon = 18, gap = 8;
    // x is the right edge of the centred group. At width 300 with a label of 100 it starts at 213,
    // the label covers 113 to 213, and the mark 87 to 105.
    double x = (width() + tw + gap + icon) / 2;  // right to left: the label, then its mark
    p.setFont(f);
    p.setPen(Qt::white);
    drawPageText(p, QRectF(x - tw, 0, tw, height()), Qt::AlignCenter, text(), layoutDirection());
    x -= tw + gap;
    platform::SvgIcon::paint(p, appIconPath(arrow_ ? QStringLiteral("arrow-left") : QStringLiteral("zap")), Qt::white,
                             QRectF(x - icon, (height() - icon) / 2, icon, icon));
}

// The goal is raised to at least 1, since the strip divides its width by it.
DailyHarvestSheet::DailyHarvestSheet(int goal, QWidget* parent) : QWidget(parent), goal_(std::max(1, goal)) {
    setObjectName(QStringLiteral("daily-harvest"));
    setLayoutDirection(Qt::RightToLeft);
    // The content goes into place once the sheet's presentation is known (placeContent).
    content_ = new QWidget(this);
    auto* col = column_ = new QVBoxLayout(content_);
    col->setContentsMargins(kPadX, kPadTop, kPadX, kPadBottom);
    col->setSpacing(kDailyHarvestGap);

    // The parent given here is provisional: adding the widget to the column moves it under
    // content_. The same goes for the strip, the scroll area and the button host.
    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("تعلّمك اليوم"), header_);
    title->setFont(fontOf(this, kTitleSize, 800));
    setTextTone(title, TextTone::onSurface);
    row->addWidget(title);
    row->addStretch(1);
    auto* pill = new PaintBox(QSize(120, int(kPillHeight)), [this](QPainter& p, const QWidget* w) {
        // Evaluated at paint time, so the pill turns from the pale "3 / 10" form to the solid
        // finished one as soon as rebuild() repaints the header.
        const bool met = count_ >= goal_;
        const QRectF r = QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(met ? green() : green(kPaleAlpha));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(fontOf(w, 13, 800));
        if (met) {
            p.setPen(Qt::white);
            drawPageText(p, r, Qt::AlignCenter, QStringLiteral("✓ اكتملت المهمّة"), layoutDirection());
        } else {
            p.setPen(green());
            drawPageText(p, r, Qt::AlignCenter, QString::number(std::max(0, count_)) + QStringLiteral(" / ") + QString::number(goal_), layoutDirection());
        }
    }, header_);
    pill->setFixedSize(132, int(kPillHeight));
    row->addWidget(pill);
    col->addWidget(header_);

    strip_ = new PaintBox(QSize(300, 18), [this](QPainter& p, const QWidget* w) {
        const int n = std::max(0, count_);
        const bool extra = n > goal_;
        const QFont f = fontOf(w, 11, 800);
        // When the count passes the goal, room for a "+n" pill is taken from the segments;
        // otherwise they get the full width.
        const double extraW = extra ? QFontMetricsF(f).horizontalAdvance("+" + QString::number(n - goal_)) + 16 : 0;
        const double width = w->width() - (extra ? extraW + kExtraGap : 0);
        // Only the gaps between segments are subtracted: at width 300 and goal 10 that is (300 -
        // 36) / 10 = 26.4 each.
        const double seg = (width - kSegmentGap * (goal_ - 1)) / goal_;
        double x = w->width();  // right to left: the first segment at the right
        p.setPen(Qt::NoPen);
        for (int i = 0; i < goal_; ++i) {
            p.setBrush(i < n ? green() : green(kSegmentPaleAlpha));
            p.drawRoundedRect(QRectF(x - seg, (w->height() - kSegmentHeight) / 2, seg, kSegmentHeight), kSegmentHeight / 2,
                              kSegmentHeight / 2);
            x -= seg + kSegmentGap;
        }
        if (extra) {
            // The segments were laid from the right edge, so the space kept free for the surplus
            // lies at the left.
            const QRectF pill(0, 0, extraW, w->height());
            p.setBrush(green(kPaleAlpha));
            p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            p.setFont(f);
            p.setPen(green());
            drawPageText(p, pill, Qt::AlignCenter, "+" + QString::number(n - goal_), layoutDirection());
        }
    }, this);
    strip_->setFixedHeight(18);
    col->addWidget(strip_);

    auto* scroll = plainScrollArea(this, {.clearViewport = false});
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto* bodyCol = cardColumn(body, {0, 0, 0, 0}, kDailyHarvestGap);
    line_ = new QLabel(body);
    line_->setWordWrap(true);
    line_->setFont(fontOf(this, 13, 600));
    setTextTone(line_, TextTone::onSurfaceVariant);
    bodyCol->addWidget(line_);
    // Only chips may be direct button children of this widget: chipRoots() and the entrance find
    // them that way, and the entrance casts them to HarvestChip.
    chips_ = new QWidget(body);
    flow_ = new FlowLayout(chips_, kDailyHarvestChipGap, kDailyHarvestChipGap);
    bodyCol->addWidget(chips_);

    // Takes the place of the count line and chips when nothing was learned today; rebuild()
    // switches between the two.
    empty_ = new QWidget(body);
    auto* emptyCol = new QVBoxLayout(empty_);
    emptyCol->setSpacing(8);
    auto* disc = new PaintBox(QSize(int(kEmptyDisc), int(kEmptyDisc)), [](QPainter& p, const QWidget* w) {
        p.setPen(Qt::NoPen);
        p.setBrush(green(kEmptyAlpha));
        p.drawEllipse(QRectF(w->rect()));
        const QRectF icon((w->width() - kEmptyIcon) / 2.0, (w->height() - kEmptyIcon) / 2.0, kEmptyIcon, kEmptyIcon);
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("leaf")), green(kEmptyIconAlpha), icon);
    }, empty_);
    disc->setFixedSize(int(kEmptyDisc), int(kEmptyDisc));
    emptyCol->addWidget(disc, 0, Qt::AlignHCenter);
    auto* emptyTitle = new QLabel(QStringLiteral("لم تتعلّم شيئًا اليوم بعد"), empty_);
    emptyTitle->setFont(fontOf(this, 15, 800));
    setTextTone(emptyTitle, TextTone::onSurface);
    emptyCol->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    auto* emptyText = new QLabel(QStringLiteral("جذر واحد يكفي لتبدأ رحلة تعلّمك"), empty_);
    emptyText->setFont(fontOf(this, 13, 500));
    setTextTone(emptyText, TextTone::onSurfaceVariant);
    emptyCol->addWidget(emptyText, 0, Qt::AlignHCenter);
    bodyCol->addWidget(empty_);
    bodyCol->addStretch(1);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes all spare height, which keeps the button at the bottom however many
    // chips there are.
    col->addWidget(scroll, 1);

    // A fixed place in the column for the button, which rebuild() deletes and makes anew.
    buttonHost_ = new QWidget(this);
    auto* hostRow = new QHBoxLayout(buttonHost_);
    hostRow->setContentsMargins(0, 0, 0, 0);
    col->addWidget(buttonHost_);

    if (std::shared_ptr<LearningService> learning = learningService())
        connect(&learning->progress, &platform::RxBase::changed, this, [this] { rebuild(); });
    onThemeChanged(this);
    // Must come last, since it writes to the flow, the labels, the empty state, the button host,
    // the header and the strip made above.
    rebuild();
}

// The sheet is created without a parent, so its presentation cannot be read in the constructor.
// Whichever of these events arrives first places the content, and placed_ keeps it from happening
// twice.
bool DailyHarvestSheet::event(QEvent* e) {
    if (!sheet_ && !placed_ && (e->type() == QEvent::ParentChange || e->type() == QEvent::Show || e->type() == QEvent::Polish))
        placeContent();
    return QWidget::event(e);
}

void DailyHarvestSheet::placeContent() {
    // Set before anything else, so that an event reaching the sheet during the placing does not
    // start it again.
    placed_ = true;
    // As a bottom sheet: the grab handle, and a sheet the user drags between its extents.
    if (AppSheetScope::maybeOf(this).value_or(AppSheetPresentation::bottom) == AppSheetPresentation::bottom) {
        // Also taken when no sheet scope is found, as bottom is the fallback. The grabber goes in
        // at index 0, above the header.
        column_->insertWidget(0, new SheetGrabber({}, content_), 0, Qt::AlignHCenter);
        sheet_ = addDraggableSheetBody(this, content_, kInitial, kMin, kMax);
        return;
    }
    // Other presentations have nothing to drag, so the content simply fills the widget.
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(content_);
}

QStringList DailyHarvestSheet::chipRoots() const {
    QStringList out;
    for (auto* b : chips_->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) out << b->text();
    return out;
}

// isVisibleTo() asks whether the line would show if the sheet did, so the answer also holds before
// the sheet is on screen.
QString DailyHarvestSheet::countLine() const { return line_->isVisibleTo(this) ? line_->text() : QString(); }

QString DailyHarvestSheet::buttonLabel() const { return button_ ? button_->text() : QString(); }

void DailyHarvestSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::of(this).colorScheme.surface);
}

QWidget* DailyHarvestSheet::makeChip(const ProgressLevel& entry, int index, int count) {
    const QString root = entry.root.value_or(QString()).trimmed();
    const double level = entry.level.value_or(0);
    auto* chip = new HarvestChip(root, level, chips_);
    // The chip is the connection's context object, so the captured pointer is not used after the
    // chip is deleted by a rebuild.
    connect(chip, &QAbstractButton::clicked, chip, [chip, root, level] {
        const QColor accent = chip->accent();
        const bool dark = AppTheme::of(chip).isDark();
        QColor ink = accent.toHsl();
        // Keeps the accent's hue and saturation but fixes the lightness, light on a dark theme and
        // dark on a light one, so that the badge text stays readable.
        ink.setHslF(ink.hslHueF(), ink.hslSaturationF(), dark ? 0.72f : 0.32f);
        auto* badge = new QLabel(level >= 3 ? QStringLiteral("فهمت جيدًا") : QStringLiteral("فهم بسيط"));
        QPalette pal = badge->palette();
        pal.setColor(QPalette::WindowText, ink);
        badge->setPalette(pal);
        badge->setFont(fontOf(chip, 12, 800));
        badge->setAlignment(Qt::AlignCenter);
        auto actions = [root](std::function<void()> close) {
            // The action calls the close function it was given first and then opens the root's
            // page, so the page does not open beneath the card.
            return QList<RootFlipCardAction>{{QStringLiteral("book-open"), QStringLiteral("صفحة الجذر"), std::nullopt, [root, close] {
                                                  close();
                                                  platform::detach(openRootDetails(root, WordCategory::root));
                                              }}};
        };
        platform::detach(
            openRootFlipCard(accent, actions, &DailyHarvestSheet::definitionsFor, chip, root, std::nullopt, badge));
    });
    // The chips share one entrance; each starts a little after the one before it.
    const double delay = count > 1 ? double(index) / (count * 1.8) : 0;
    auto apply = [chip, delay](double t) {
        // Stretches what is left of the shared run over this chip's own entrance: with delay 0.4,
        // a time of 0.7 gives 0.5.
        const double local = std::clamp((t - delay) / (1 - delay), 0.0, 1.0);
        chip->setEntrance(platform::Curves::easeOutCubic.transform(local));
    };
    // A chip made while an entrance is running starts at the current point; with no run in
    // progress entrance_ is 1 and it shows at once.
    apply(entrance_);
    connect(this, &QObject::objectNameChanged, chip, [] {});
    // Stored on the chip because the runner looks the chips up afresh on each step and needs the
    // delay of whichever are there.
    chip->setProperty("harvest.delay", delay);
    return chip;
}

void DailyHarvestSheet::rebuild() {
    std::shared_ptr<LearningService> learning = learningService();
    const std::optional<QList<ProgressLevel>> progress = learning ? learning->progress.peek() : std::nullopt;
    const QList<ProgressLevel> today = harvestTodayEntries(progress, platform::Clock::current().now());
    const int n = int(today.size());
    // Compared before count_ is overwritten. A progress change that leaves the count alone still
    // remakes the chips, but without replaying the entrance.
    const bool changed = n != count_;
    count_ = n;

    // Taking an item hands it over, and a layout item does not delete its widget, so both are
    // deleted. Deleting at once keeps old chips out of the child lookups.
    while (QLayoutItem* item = flow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (changed) {
        // The entrance replays when the count changes.
        const qint64 ms = AppTheme::instance().reduceMotion.peek() ? 0 : std::clamp(n * kChipStepMs + kChipBaseMs, kChipBaseMs, kChipMaxMs);
        // Has to be set before the chips are made below, since makeChip() applies it: 0 starts
        // them hidden for the run, and 1 shows them fully when motion is reduced.
        entrance_ = ms == 0 ? 1 : 0;
        if (ms > 0)
            entranceRunner_.run(platform::Tween{0, 1, ms, platform::Curves::linear}, [this](double v) {
                // Recorded on every step so that chips remade in the middle of a run join it at
                // the right point.
                entrance_ = v;
                for (auto* c : chips_->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
                    const double d = c->property("harvest.delay").toDouble();
                    static_cast<HarvestChip*>(c)->setEntrance(
                        platform::Curves::easeOutCubic.transform(std::clamp((v - d) / (1 - d), 0.0, 1.0)));
                }
            });
    }
    for (int i = 0; i < n; ++i) flow_->addWidget(makeChip(today[i], i, n));

    line_->setText(harvestCountPhrase(n) + QStringLiteral(" — المس جذرًا لترى معناه"));
    line_->setVisible(n > 0);
    chips_->setVisible(n > 0);
    empty_->setVisible(n == 0);

    // The old button may still be waiting in go(); its guarded pointer then turns null and go()
    // ends without touching it.
    delete button_;
    button_ = nullptr;
    // With goal 10, a count of 0 offers to start, 10 or more offers new roots, and 4 goes to the
    // other branch, which names the remaining 6. The flag after the label picks the mark: false
    // the bolt, true the arrow.
    if (n >= goal_ || n == 0) {
        auto* quick = new QuickLearnButton(n >= goal_ ? QStringLiteral("تعلّم جذورًا جديدة") : QStringLiteral("ابدأ التعلّم"), false,
                                           buttonHost_);
        QPointer<DailyHarvestSheet> self(this);
        quick->action = [self]() -> QCoro::Task<> {
            // The sheet closes first, and nothing after this line uses it, so the opening
            // continues even if the sheet is deleted meanwhile.
            if (self) closeAppSheet(self);
            QCoro::Task<> opening = openPlanLearning();
            co_await std::move(opening);
        };
        button_ = quick;
    } else {
        auto* next = new QuickLearnButton(QStringLiteral("تابع تعلّمك — ") + harvestRemainingPhrase(goal_ - n), true, buttonHost_);
        QPointer<DailyHarvestSheet> self(this);
        next->action = [self]() -> QCoro::Task<> {
            if (self) closeAppSheet(self);
            QCoro::Task<> opening = openPlanLearning();
            co_await std::move(opening);
        };
        button_ = next;
    }
    buttonHost_->layout()->addWidget(button_);
    // The pill and the strip have no values of their own to set; without these repaints they would
    // keep showing the old count.
    header_->update();
    strip_->update();
}

// Looks in the cache, then asks the search service. A successful empty list is kept as well, so
// that root is not asked for again.
QCoro::Task<Result<QList<RootDefinitionModel>>> DailyHarvestSheet::definitionsFor(QString root) {
    // One map for the whole run; a failed answer is not kept, so the next card asks again.
    static QHash<QString, QList<RootDefinitionModel>> cache;
    auto it = cache.constFind(root);
    if (it != cache.constEnd()) {
        // Copied out of the map, so the answer does not depend on the iterator once other calls
        // insert.
        QList<RootDefinitionModel> held = *it;
        co_return held;
    }
    auto& r = platform::Registry::instance();
    // Without a search service the answer is an empty list that is not cached, so a service
    // registered later is still asked.
    if (!r.isRegistered<SearchService>()) co_return QList<RootDefinitionModel>{};
    // The shared pointer lives in the coroutine and keeps the service alive across the wait.
    std::shared_ptr<SearchService> search = r.findShared<SearchService>();
    QCoro::Task<Result<QList<RootDefinitionModel>>> loading = search->getRootDefinitions(root);
    Result<QList<RootDefinitionModel>> result = co_await std::move(loading);
    if (!result) co_return result;
    cache.insert(root, *result);
    QList<RootDefinitionModel> list = *result;
    co_return list;
}

QCoro::Task<> showDailyHarvestSheet(std::optional<int> goal) {
    // The learning path's goal is asked only when none is given in effect; a given goal wins, and
    // the constructor raises values below 1.
    const int g = goal.value_or(effectiveDailyGoal());
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.surfaceBackground = true;
    QCoro::Task<QVariant> showing = showAppSheet([g] { return new DailyHarvestSheet(g); }, options);
    co_await std::move(showing);
}

}  // namespace app
