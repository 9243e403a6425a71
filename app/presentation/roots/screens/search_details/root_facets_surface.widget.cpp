/*
 * Lets the reader edit the root's verse filters on a working copy and commit them in one step. The
 * lemmas body and the filters body take turns in one frame and both work on that copy, so a choice
 * made in one is there when the other is built. Changes to the copy, to the applied filters or to
 * the scrolling state lead to refreshApply, which alone decides whether the commit button is
 * enabled. The segmented switch only reports taps and arrow keys through its callback; what it
 * shows as selected moves when setSelected is called, which setSegment does.
 */
#include "app/presentation/roots/screens/search_details/root_facets_surface.widget.h"

#include "app/data/services/quran.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/shared/roots/details.style.h"
#include "app/presentation/roots/screens/search_details/study_surface_frame.widget.h"
#include "app/presentation/roots/widgets/lemmas_sheet.widget.h"
#include "app/presentation/shared/filters/filters.controller.h"
#include "app/presentation/shared/filters/filters.sheet.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
// The surface
constexpr int kFooterGap = 8;
constexpr int kFiltersEndGap = 8;
constexpr int kResetIcon = 20, kResetBox = 40;
// The segments
constexpr int kSegmentsPadding = 3;
constexpr double kTintDark = 0.12, kTintLight = 0.07;
constexpr double kBorderOpacity = 0.10;
constexpr double kSelectedDark = 0.14;
constexpr double kLabelSize = 12;
constexpr int kSelectedWeight = 800, kOtherWeight = 700;

// The order here ties a segment's index in the switch to its enum value, in both directions; the
// labels are built from the same list.
const QList<RootFacetsSegment>& allSegments() {
    static const QList<RootFacetsSegment> s{RootFacetsSegment::conjugations, RootFacetsSegment::classification};
    return s;
}
}  // namespace

QString rootFacetsSegmentLabel(RootFacetsSegment segment) {
    return segment == RootFacetsSegment::conjugations ? QStringLiteral("التصريفات") : QStringLiteral("التصنيف والمجال");
}

QString rootFacetsSegmentName(RootFacetsSegment segment) {
    return QStringLiteral("RootFacetsSegment.") +
           (segment == RootFacetsSegment::conjugations ? QStringLiteral("conjugations") : QStringLiteral("classification"));
}

// --- Segments ---------------------------------------------------------------------------------

class SurfaceSegments::Segment : public QAbstractButton {
public:
    explicit Segment(QString label) {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // The ignored width hint, with the equal stretch given in the row, makes the segments
        // equally wide whatever their labels; a label that does not fit is elided when painted.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        onThemeChanged(this);
    }
    // The checked state is the owner's to set: a tap only reports.
    void nextCheckState() override {}

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        if (isChecked()) {
            // Both branches give white; in the dark theme it is thinned to 14 % so that the track
            // shows through.
            QColor fill = t.isDark() ? QColor(255, 255, 255) : QColor(Qt::white);
            if (t.isDark()) fill.setAlphaF(kSelectedDark);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        }
        if (hasFocus()) {
            p.setPen(QPen(t.colorScheme.primary, 1.5));
            p.setBrush(Qt::NoBrush);
            // Half of the 1.5 pen falls outside the path, so the inset of 0.75 keeps the whole
            // focus ring inside the widget.
            p.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), r.height() / 2, r.height() / 2);
        }
        QFont f = t.textTheme.labelMedium.withSize(kLabelSize).withWeight(isChecked() ? kSelectedWeight : kOtherWeight).font();
        p.setFont(f);
        p.setPen(isChecked() ? details_style::accentInk(t) : t.appColors.textMuted);
        const QString shown = QFontMetrics(f).elidedText(text(), Qt::ElideRight, width() - 8);
        drawPageText(p, rect(), Qt::AlignCenter | Qt::TextSingleLine, shown, layoutDirection());
    }
};

SurfaceSegments::SurfaceSegments(QStringList labels, int selected, std::function<void(int)> onIndex, QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), selected_(selected), onIndex_(std::move(onIndex)) {
    setObjectName(QStringLiteral("surfaceSegments"));
    setFixedHeight(kHeight);
    auto* row = cardRow(this, {kSegmentsPadding, kSegmentsPadding, kSegmentsPadding, kSegmentsPadding}, 0);
    for (int i = 0; i < labels_.size(); ++i) {
        auto* s = new Segment(labels_.at(i));
        s->setObjectName(QStringLiteral("surfaceSegments.%1").arg(i));
        s->setChecked(i == selected_);
        // Focus sits on a segment, not on this widget, so its arrow keys are caught by a filter
        // here.
        s->installEventFilter(this);
        connect(s, &QAbstractButton::clicked, this, [this, i] {
            if (onIndex_) onIndex_(i);
        });
        row->addWidget(s, 1);
        segments_ << s;
    }
    onThemeChanged(this);
}

// Does not call onIndex_, so an owner may call it from that callback without starting a loop.
void SurfaceSegments::setSelected(int index) {
    selected_ = index;
    for (int i = 0; i < segments_.size(); ++i) segments_.at(i)->setChecked(i == index);
}

QList<QAbstractButton*> SurfaceSegments::segments() const {
    QList<QAbstractButton*> out;
    for (Segment* s : segments_) out << s;
    return out;
}

// Leaves selected_ alone and reports the wanted index, then moves the focus there. With two
// segments and the first selected, -1 gives -1 and is dropped, while +1 reports 1.
void SurfaceSegments::step(int delta) {
    const int next = selected_ + delta;
    if (next < 0 || next >= segments_.size()) return;
    if (onIndex_) onIndex_(next);
    if (next < segments_.size()) segments_.at(next)->setFocus(Qt::TabFocusReason);
}

bool SurfaceSegments::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Arrows with a modifier are left to others. The keypad modifier is not in the mask, so
        // arrow keys that carry it still work.
        if (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return QWidget::eventFilter(watched, event);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        if (k->key() == Qt::Key_Right || k->key() == Qt::Key_Left) {
            const int forward = k->key() == Qt::Key_Right ? 1 : -1;
            // In a right-to-left layout Left means onward: forward is -1 and the step becomes +1.
            // The key is consumed even at either end, so the button's own arrow handling does not
            // move the focus as well.
            step(rtl ? -forward : forward);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SurfaceSegments::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel centres the 1 pixel border on whole pixels and keeps it from being cut at the
    // edges.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor primary = t.colorScheme.primary;
    p.setPen(QPen(details_style::withAlpha(primary, kBorderOpacity), 1));
    p.setBrush(details_style::withAlpha(primary, t.isDark() ? kTintDark : kTintLight));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

// --- The surface ------------------------------------------------------------------------------

RootFacetsSurface::RootFacetsSurface(RootsController* controller, RootSearchResult root, std::function<void()> onClose,
                                     RootFacetsSegment segment, std::function<void(RootFacetsSegment)> onSegment,
                                     int bottomInset, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      root_(std::move(root)),
      onClose_(std::move(onClose)),
      onSegment_(std::move(onSegment)),
      segment_(segment),
      working_(controller->beginFilterEdit()),
      filters_([this] {
          // Reads working_, which must therefore stay declared before filters_ in the class:
          // members are initialized in declaration order.
          std::shared_ptr<QuranService> quran =
              platform::tryFindShared<QuranService>();
          return std::make_shared<FiltersController>(working_, std::move(quran));
      }) {
    setObjectName(QStringLiteral("facetsSurface"));
    setLayoutDirection(Qt::RightToLeft);
    // Comes before buildBody, which hands FiltersBody only the tag and not the controller itself.
    filters_.get();

    QStringList labels;
    for (RootFacetsSegment s : allSegments()) labels << rootFacetsSegmentLabel(s);
    segments_ = new SurfaceSegments(labels, int(allSegments().indexOf(segment_)), [this](int i) {
        if (onSegment_) onSegment_(allSegments().value(i));
    });

    auto* reset = new IconButton(QStringLiteral("funnel-x"), kResetIcon, kResetBox);
    reset->setObjectName(QStringLiteral("facetsSurface.reset"));
    reset->setToolTip(QStringLiteral("مسح الترشيح"));
    reset->setAccessibleName(QStringLiteral("مسح الترشيح"));
    connect(reset, &QAbstractButton::clicked, this, [this] {
        // Only the working copy empties; nothing is applied yet.
        if (FiltersController* f = filters_.get()) f->resetFilters();
    });
    reset_ = reset;

    auto* footer = new QWidget;
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(0, kFooterGap, 0, 0);
    apply_ = new QPushButton(QStringLiteral("تطبيق"));
    apply_->setObjectName(QStringLiteral("facetsSurface.apply"));
    connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
    footerColumn->addWidget(apply_);

    StudySurfaceFrame::Parts parts;
    parts.title = QStringLiteral("ترشيح الآيات");
    parts.onClose = onClose_;
    parts.segments = segments_;
    parts.trailing = reset;
    parts.footer = footer;
    // The first body goes in with the parts because the frame does not exist yet; later ones go
    // through setBody.
    parts.body = buildBody();
    parts.bottomInset = bottomInset;
    frame_ = new StudySurfaceFrame(std::move(parts));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    platform::ever(*working_, this, [this] { refreshApply(); });
    platform::ever(controller_->filters, this, [this] { refreshApply(); });
    if (FiltersController* f = filters_.get()) platform::ever(f->isScrolling, this, [this] { refreshApply(); });
    // Sets the button for the moment of opening, without waiting for one of the three sources to
    // change.
    refreshApply();
}

// Child widgets would otherwise be deleted by the QWidget base destructor, which runs only after
// the members, filters_ among them, are gone.
RootFacetsSurface::~RootFacetsSurface() {
    // The bodies read the filters controller: they go before it is removed.
    delete frame_;
    frame_ = nullptr;
}

// Builds the body for segment_ and remembers it in body_, so segment_ must be set before the call.
QWidget* RootFacetsSurface::buildBody() {
    if (segment_ == RootFacetsSegment::classification) {
        FiltersBody::Options o;
        o.result = root_;
        o.controllerTag = filters_.tag();
        o.onClose = onClose_;
        // The conjugations are picked in the other segment of this same surface, so the request is
        // passed to the owner as a segment change.
        o.onPickConjugations = [this] {
            if (onSegment_) onSegment_(RootFacetsSegment::conjugations);
        };
        o.showHeader = false;
        o.contentInsets = QMargins(0, 0, 0, kFiltersEndGap);
        auto* body = new FiltersBody(std::move(o));
        body_ = body;
        return body;
    }
    LemmasBody::Options o;
    // The controller's lemmas win when it has them; otherwise those of the root given at
    // construction are shown.
    o.lemmas = controller_->lemmas.peek() ? *controller_->lemmas.peek() : root_.lemmas();
    // Starting from the working copy, not the applied filters, keeps unsaved picks when the body
    // is rebuilt after a segment change.
    o.initialConjugations = working_->peek() ? working_->peek()->conjugations : QStringList();
    RootsController::FilterEdit working = working_;
    // Captures its own copy of the handle and not the surface; the write goes to the shared
    // working copy, whose change then refreshes the apply button.
    o.onChanged = [working](QStringList selection) { RootsController::writeConjugations(*working, selection); };
    auto* body = new LemmasBody(std::move(o));
    body_ = body;
    return body;
}

// Null while the other segment is shown, or once the body has been deleted, since body_ is a
// QPointer.
LemmasBody* RootFacetsSurface::lemmasBody() const { return qobject_cast<LemmasBody*>(body_.data()); }
FiltersBody* RootFacetsSurface::filtersBody() const { return qobject_cast<FiltersBody*>(body_.data()); }

void RootFacetsSurface::setSegment(RootFacetsSegment segment) {
    // Choosing the current segment again keeps its body, and with it whatever state the body
    // holds.
    if (segment == segment_ && body_) return;
    segment_ = segment;
    segments_->setSelected(int(allSegments().indexOf(segment)));
    frame_->setBody(buildBody());
}

void RootFacetsSurface::setBottomInset(int inset) { frame_->setBottomInset(inset); }

void RootFacetsSurface::refreshApply() {
    FiltersController* f = filters_.get();
    // Without a filters controller the surface counts as not scrolling, and only the changes
    // decide.
    const bool scrolling = f && f->isScrolling.peek();
    apply_->setEnabled(controller_->filterEditHasChanges(working_) && !scrolling);
}

void RootFacetsSurface::apply() {
    // This method is public, so a call that does not come from the button must meet the same
    // condition.
    if (!apply_->isEnabled()) return;
    // The surface goes away with the close action: what it needs is taken first.
    RootsController* controller = controller_;
    const RootsController::FilterEdit working = working_;
    if (onClose_) onClose_();
    // The lambda captures nothing on purpose of lifetime: its parameters are copied into the
    // coroutine frame, while captures would live in the temporary lambda, gone once this statement
    // ends and the commit may still be suspended.
    platform::detach([](RootsController* c, RootsController::FilterEdit edit) -> QCoro::Task<> {
        // Held in the coroutine frame until the commit has finished, across the suspension below.
        auto alive = c->keepAlive();
        QCoro::Task<> committing = c->commitFilterEdit(std::move(edit));
        co_await std::move(committing);
    }(controller, working));
}

}  // namespace app
