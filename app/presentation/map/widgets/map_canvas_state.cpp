/*
 * Shows what a graph canvas has to say when there is no graph to look at, or when a drawn one is
 * still busy. Two overlays share the work: a panel over the whole canvas with a ring, an icon, a
 * message and a retry button, and a small pill near the top edge. The constructor builds both
 * hidden, show() picks the parts that fit the mode, and place() sets their geometry. No layout of
 * the canvas manages them here, so place() has to be called again whenever the canvas changes
 * size.
 */
#include "app/presentation/map/widgets/map_canvas_state.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
// The panel
constexpr int kRing = 36;
constexpr double kRingStroke = 3.5;
constexpr int kIcon = 34;
constexpr int kGap = 12;
// The busy pill over a drawn graph
constexpr int kPillRing = 18;
constexpr double kPillStroke = 2.4;
// Around a ring 18 across this makes a square of 18 + 2 × 7 = 32, so the ellipse painted in it
// comes out as a circle.
constexpr int kPillPadding = 7;
constexpr int kPillTop = 12;
constexpr double kPillOpacity = 0.92;

// These literals hold UTF-8 bytes and are turned into text with QString::fromUtf8 where they are
// used.
const char* kLoading = "جارٍ تحميل الارتباطات…";
const char* kEmpty = "لا يوجد نتائج";
const char* kFailed = "حدث خطأ أثناء تحميل البيانات";
const char* kRetry = "إعادة المحاولة";

QColor accent(const ThemeData& t) { return t.colorScheme.primary; }

// A round translucent pill that keeps the ring readable over edges and labels.
class BusyPill : public QWidget {
public:
    BusyPill() {
        // Presses and wheel turns over the pill go on to what lies beneath, so the graph can still
        // be used while busy.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(kPillPadding, kPillPadding, kPillPadding, kPillPadding);
        l->addWidget(new BusyRing(kPillRing, kPillStroke, accent));
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(t.colorScheme.outlineVariant, 0.8), 1));
        p.setBrush(withAlpha(t.colorScheme.surface, kPillOpacity));
        // The outline is 1 wide and centred on its path; the inset of half a pixel keeps its outer
        // half from being cut off at the widget's edge.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};
}  // namespace

// This object, the panel and the pill are all children of the canvas, which deletes them with
// itself.
MapCanvasState::MapCanvasState(std::function<void()> onRetry, QWidget* canvas) : QObject(canvas) {
    const ThemeData& t = AppTheme::of(nullptr);

    panel_ = new QWidget(canvas);
    panel_->setObjectName(QStringLiteral("map.statePanel"));
    auto* col = new QVBoxLayout(panel_);
    col->setSpacing(kGap);
    // Together with the stretch at the end this holds the group in the middle, whichever parts are
    // hidden.
    col->addStretch(1);
    panelRing_ = new BusyRing(kRing, kRingStroke, accent);
    col->addWidget(panelRing_, 0, Qt::AlignCenter);
    icon_ = new AppIcon(QStringLiteral("cloud-off"), kIcon, [](const ThemeData& t) { return t.appColors.textMuted; });
    col->addWidget(icon_, 0, Qt::AlignCenter);
    // One short line: a wrapped label in a centred layout item gets a clipped height.
    message_ = textLabel(QString(), t.textTheme.bodyLarge, TextTone::onSurfaceVariant, Qt::AlignCenter, false);
    message_->setObjectName(QStringLiteral("map.stateMessage"));
    col->addWidget(message_, 0, Qt::AlignCenter);
    retry_ = new QPushButton(QString::fromUtf8(kRetry));
    retry_->setObjectName(QStringLiteral("map.retry"));
    retry_->setProperty("variant", "outlined");
    retry_->setCursor(Qt::PointingHandCursor);
    // The callback is moved into the connection, which ends with this object. An empty callback is
    // allowed: the press then does nothing.
    connect(retry_, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
        if (onRetry) onRetry();
    });
    col->addWidget(retry_, 0, Qt::AlignCenter);
    col->addStretch(1);
    panel_->hide();

    // A child of the canvas and not of the panel, because it is shown exactly when the panel is
    // hidden.
    pill_ = new BusyPill;
    pill_->setParent(canvas);
    pill_->setObjectName(QStringLiteral("map.busy"));
    pill_->hide();
}

// Panel and pill never show together: busy counts only in Mode::none, as the panel has its own
// ring for loading.
void MapCanvasState::show(Mode mode, bool busy) {
    mode_ = mode;
    panel_->setVisible(mode != Mode::none);
    panelRing_->setVisible(mode == Mode::loading);
    icon_->setVisible(mode == Mode::failed);
    // Mode::none also ends up with the failure text, which goes unseen because the panel is hidden
    // in that mode.
    message_->setText(mode == Mode::loading ? QString::fromUtf8(kLoading)
                      : mode == Mode::empty ? QString::fromUtf8(kEmpty)
                                            : QString::fromUtf8(kFailed));
    retry_->setVisible(mode == Mode::failed);
    pill_->setVisible(busy && mode == Mode::none);
    pill_->resize(pill_->sizeHint());
    // Qt stacks later children above earlier ones, so the overlay is brought to the front again on
    // each call, or a view added since would cover it.
    if (panel_->isVisible()) panel_->raise();
    if (pill_->isVisible()) pill_->raise();
}

// isVisible() also needs the canvas itself to be on screen, so this is false under a hidden canvas
// even after show() asked for the pill.
bool MapCanvasState::isBusyShown() const { return pill_->isVisible(); }

// The rectangle is in the canvas's own coordinates. With a canvas 400 wide starting at 0, center()
// has x 199, so a pill 32 wide starts at 183, and its top lies 12 below the canvas's.
void MapCanvasState::place(const QRect& canvas) {
    panel_->setGeometry(canvas);
    const QSize pill = pill_->sizeHint();
    pill_->setGeometry(canvas.center().x() - pill.width() / 2, canvas.top() + kPillTop, pill.width(), pill.height());
}

}  // namespace app
