/*
 * Shows a root's meaning and how often it occurs, with a pulsing skeleton while the data loads.
 * load() chooses the path: missing services lead to the empty state, a warm pool is read on the
 * spot, and otherwise warm() loads it and then calls present(). Each load takes a new serial, so
 * an answer for an earlier root is dropped. The body is thrown away and rebuilt on every change,
 * while the heading passed in by the caller is kept and moved between bodies.
 */
#include "app/presentation/shared/root_glance.h"

#include "app/data/services/offline_library.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "platform/registry/registry.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {
// The skeleton
constexpr double kBoneHeight = 14;
constexpr double kBoneRadius = 7;
constexpr double kShortBoneWidth = 120;
constexpr int kBoneGap = 8;
// The glance
constexpr int kHeadingGap = 8;
constexpr double kMeaningLineHeight = 1.7;
constexpr int kCountGap = 6;

// Shared by all glances: once one of them has loaded the meanings, later ones can skip the
// skeleton.
bool warmFlag = false;

// Text cut to a number of lines with an ellipsis at the end of the last one.
class LinesText : public QWidget {
public:
    LinesText(QString text, std::optional<int> maxLines) : text_(std::move(text)), maxLines_(maxLines) {
        setLayoutDirection(Qt::RightToLeft);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        onThemeChanged(this);
    }
    bool hasHeightForWidth() const override { return true; }
    // Rounded up so that the last line is not clipped: three lines of a size 14 font take 3 * 14 *
    // 1.7 = 71.4, hence 72.
    int heightForWidth(int w) const override { return int(std::ceil(lines(w).size() * lineHeight())); }
    QSize sizeHint() const override { return {240, heightForWidth(std::max(width(), 240))}; }
    // The wrapping depends on the width, so the height is fixed anew after each resize. Only the
    // height changes, so the resize this causes arrives at the same value and the process settles.
    void resizeEvent(QResizeEvent*) override { setFixedHeight(heightForWidth(width())); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setFont(style().font());
        p.setPen(t.appColors.textStrong);
        const QStringList shown = lines(width());
        double y = 0;
        for (const QString& line : shown) {
            drawPageText(p, QRectF(0, y, width(), lineHeight()), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, line, layoutDirection());
            y += lineHeight();
        }
    }

private:
    TextStyle style() const { return AppTheme::of(this).textTheme.bodyMedium; }
    double lineHeight() const { return style().size * kMeaningLineHeight; }
    // Wraps the text for the given width and returns the visible lines. Both the height and the
    // painting use it, so they agree on the number of lines.
    QStringList lines(int width) const {
        QStringList out;
        if (width <= 0) return out;
        const QFont f = style().font();
        QTextLayout layout(text_, f);
        QTextOption opt;
        opt.setTextDirection(Qt::RightToLeft);
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // The width must be set before the start and length are read, since that is what
            // decides where the line breaks.
            line.setLineWidth(width);
            out << text_.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (maxLines_ && out.size() > *maxLines_) {
            // At least one line is kept, even for a limit of 0.
            const int keep = std::max(1, *maxLines_);
            // The last kept line is remade from the text running on past it, so it is too long for
            // the width and elidedText ends it with an ellipsis. Simplifying turns line breaks
            // into spaces first.
            QString last = text_.mid(text_.indexOf(out.at(keep - 1)));
            out = out.mid(0, keep);
            out[keep - 1] = QFontMetrics(f).elidedText(last.simplified(), Qt::ElideRight, width);
        }
        return out;
    }
    QString text_;
    std::optional<int> maxLines_;
};
}  // namespace

RootGlance::RootGlance(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(QStringLiteral("rootGlance"));
    heading_ = o_.heading;
    if (heading_) heading_->setParent(this);
    // Creates the layout that load() adds the body to, so it has to come first.
    cardColumn(this, {0, 0, 0, 0}, 0);
    load();
}

RootGlance::~RootGlance() = default;

bool RootGlance::poolWarm() { return warmFlag; }
void RootGlance::setPoolWarmForTesting(bool warm) { warmFlag = warm; }

RootGlanceData RootGlance::read(RootPoolService& pool, const QString& root) {
    return {pool.meaningFor(root), pool.occurrencesFor(root)};
}

void RootGlance::setRoot(const QString& root) {
    if (root == o_.root) return;
    o_.root = root;
    load();
}

void RootGlance::clearBody() {
    // The heading sits inside the body while shown. It must move back to the glance first, or it
    // would be deleted together with the body.
    if (heading_) heading_->setParent(this), heading_->hide();
    if (body_) {
        body_->hide();
        body_->deleteLater();
        body_ = nullptr;
    }
}

void RootGlance::load() {
    // Taken before any early return, so even an immediate answer outdates a load still under way.
    const int serial = ++serial_;
    auto& reg = platform::Registry::instance();
    if (!reg.isRegistered<RootPoolService>() || !OfflineLibraryService::isRegistered()) return present({});
    RootPoolService* pool = reg.find<RootPoolService>();
    // Both tests are needed: the flag tells that meanings were found, isLoaded that this pool has
    // its roots.
    if (warmFlag && pool->isLoaded()) return present(read(*pool, o_.root));
    clearBody();
    state_ = State::loading;
    body_ = new QWidget(this);
    auto* bones = cardColumn(body_, {0, 0, 0, 0}, kBoneGap);
    auto* inner = new QWidget;
    auto* innerCol = cardColumn(inner, {0, 0, 0, 0}, kBoneGap);
    innerCol->addWidget(new SkeletonBone(std::nullopt, kBoneHeight, kBoneRadius));
    innerCol->addWidget(new SkeletonBone(kShortBoneWidth, kBoneHeight, kBoneRadius), 0, Qt::AlignLeading);
    bones->addWidget(new SkeletonPulse(inner));
    layout()->addWidget(body_);
    // Started once the skeleton is in place, because present() replaces whatever body is there.
    warm(o_.root, serial);
}

// The root is taken by value because o_.root can change while this waits, and the shared pointer
// keeps the pool alive for the same time.
QCoro::Task<> RootGlance::warm(QString root, int serial) {
    QPointer<RootGlance> self(this);
    auto& reg = platform::Registry::instance();
    std::shared_ptr<RootPoolService> pool = reg.findShared<RootPoolService>();
    // Both loads start together; the meanings go on by themselves when the pool has no roots.
    QCoro::Task<bool> loading = pool->ensureLoaded();
    QCoro::Task<QMap<QString, QString>> meanings = pool->ensureMeaningsLoaded();
    const bool loaded = co_await std::move(loading);
    if (loaded) {
        const QMap<QString, QString> map = co_await std::move(meanings);
        // Set before the check on self, so a load that outlives its glance still serves the next
        // one. An empty map leaves the flag off and the next glance tries again.
        warmFlag = !map.isEmpty();
    } else {
        warmFlag = false;
    }
    // If the root changes while load 2 is waiting, serial_ becomes 3 and the answer for 2 is
    // dropped. self is tested first because serial_ belongs to the widget.
    if (!self || serial != serial_) co_return;
    present(read(*pool, root));
}

void RootGlance::present(const RootGlanceData& data) {
    clearBody();
    meaning_ = data.meaning.value_or(QString()).trimmed();
    const qint64 count = data.occurrences.value_or(0);
    count_ = count > 0 ? QStringLiteral("ورد في القرآن ") + arabicRepetitionCount(int(count)) : QString();
    // With neither a meaning nor a count there is no body at all, and the heading stays hidden
    // after clearBody.
    if (meaning_.isEmpty() && count < 1) {
        state_ = State::empty;
        return;
    }
    state_ = State::shown;
    const ThemeData& t = AppTheme::of(this);
    body_ = new QWidget(this);
    auto* col = cardColumn(body_, {0, 0, 0, 0}, 0);
    if (heading_) {
        // Moves the heading into the new body, and show() undoes the hide() from clearBody.
        col->addWidget(heading_);
        heading_->show();
        col->addSpacing(kHeadingGap);
    }
    if (!meaning_.isEmpty()) {
        auto* meaning = new LinesText(meaning_, o_.maxLines);
        meaning->setObjectName(QStringLiteral("rootGlance.meaning"));
        col->addWidget(meaning);
    }
    // The gap is only wanted between two parts, not above a lone count or below a lone meaning.
    if (!meaning_.isEmpty() && count > 0) col->addSpacing(kCountGap);
    if (count > 0) {
        QLabel* line = textLabel(count_, t.textTheme.bodySmall, TextTone::onSurfaceVariant, Qt::AlignLeading);
        line->setObjectName(QStringLiteral("rootGlance.count"));
        col->addWidget(line);
    }
    layout()->addWidget(body_);
}

}  // namespace app
