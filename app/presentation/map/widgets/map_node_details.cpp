/*
 * Shows the facts of one graph node in a widget tree that is thrown away and built again rather
 * than updated. The compact option picks between a scrolling panel and a small card. The
 * constructor, and then each reported change of the controller's expandedNodes or isLoading, runs
 * rebuild(), which drops the old tree and reads the node's facts afresh. Both layouts share the
 * relation lines and the two button builders, which also record the pointers handed out by the
 * accessors. A toggle click only calls the controller; what it changes there comes back as another
 * rebuild.
 */
#include "app/presentation/map/widgets/map_node_details.h"

#include "app/data/models/offline/root_search_result.model.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/map/controllers/generic_graph.controller.h"
#include "app/presentation/map/map_node_facts.h"
#include "app/presentation/roots/roots.open.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/presentation/shared/root_glance.h"
#include "platform/registry/rx.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {
// The panel
constexpr int kPanelPadding = 20;
constexpr int kPanelGap = 12;
constexpr int kCloseIcon = 20, kCloseBox = 36;
constexpr int kDot = 10;
constexpr int kFactRowGap = 6;
// Caps the glance on the card only; the panel leaves maxLines at the default of RootGlance.
constexpr int kGlanceLines = 2;
// The card
constexpr int kCardPadding = 14;
constexpr int kCardGap = 8;
constexpr int kCardRadius = 16;
constexpr double kChipTint = 0.14;
constexpr int kMapNodeDetailsChipRadius = 10;
constexpr int kButtonIcon = 16;

const char* kOpenRoot = "فتح تفاصيل الجذر";
const char* kHide = "إخفاء الارتباطات";
const char* kShow = "عرض الارتباطات";

// A small dot of the node colour.
class Dot : public QWidget {
public:
    // The size is fixed and square, so the ellipse drawn over the whole rect comes out as a circle
    // 10 px across.
    explicit Dot(QColor color) : color_(color) { setFixedSize(kDot, kDot); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
};

// The kind of a node on a pill tinted with its colour.
class TypeChip : public QLabel {
public:
    // The colour goes to the pill alone, while the text keeps the onSurface tone. The pill fills
    // the whole widget rect, so the contents margins are what keeps the text 10 px from its sides
    // and 3 px from its top and bottom.
    TypeChip(const QString& text, QColor color) : QLabel(text), color_(color) {
        setObjectName(QStringLiteral("mapDetails.typeChip"));
        setContentsMargins(10, 3, 10, 3);
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(QFont::DemiBold);
        setFont(f);
        setTextTone(this, TextTone::onSurface);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color_, kChipTint));
        p.drawRoundedRect(QRectF(rect()), kMapNodeDetailsChipRadius, kMapNodeDetailsChipRadius);
        // QLabel::paintEvent opens its own painter on this widget, and two painters may not be
        // active on one device, so this one ends first. The pill is painted before the text so
        // that it lies behind it.
        p.end();
        QLabel::paintEvent(e);
    }

private:
    QColor color_;
};

// The callback is copied into the connection, so the button does not depend on the caller's
// variable. With owner as context the connection ends when the details go. An empty callback
// leaves a click without effect.
QWidget* makeCloseButton(const std::function<void()>& onClose, QWidget* owner) {
    auto* b = new IconButton(QStringLiteral("x"), kCloseIcon, kCloseBox);
    b->setObjectName(QStringLiteral("mapDetails.close"));
    b->setToolTip(QStringLiteral("إغلاق"));
    QObject::connect(b, &QAbstractButton::clicked, owner, [onClose] {
        if (onClose) onClose();
    });
    return b;
}

}  // namespace

// controller_ is initialised from o_, so o_ must stay declared before it in the class. From here
// on the code reads the guarded pointer, which turns null if the controller is destroyed first,
// and not the raw one in the options.
MapNodeDetails::MapNodeDetails(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), controller_(o_.controller) {
    setObjectName(o_.compact ? QStringLiteral("mapDetails.card") : QStringLiteral("mapDetails.panel"));
    setLayoutDirection(Qt::RightToLeft);
    frame_ = new QVBoxLayout(this);
    frame_->setContentsMargins(0, 0, 0, 0);
    if (controller_) {
        platform::ever(controller_->expandedNodes, this, [this] { rebuild(); });
        platform::ever(controller_->isLoading, this, [this] { rebuild(); });
    }
    onThemeChanged(this);
    // Comes last because it adds the content to frame_, which must exist by then. It also runs
    // without a controller and then yields an empty body.
    rebuild();
}

void MapNodeDetails::rebuild() {
    // The old content may hold the button whose click led here: it goes once the click is over.
    if (content_) {
        // deleteLater leaves the old content alive until control returns to the event loop. Hidden
        // and out of the layout, it neither shows nor takes room beside its replacement.
        content_->hide();
        frame_->removeWidget(content_);
        content_->deleteLater();
    }
    // panel() and card() set only the buttons they create, so the pointers are cleared first. For
    // a node without a root, openRoot_ then stays null instead of pointing into the content about
    // to be deleted.
    toggle_ = openRoot_ = nullptr;
    close_ = nullptr;
    content_ = o_.compact ? card() : panel();
    frame_->addWidget(content_);
    updateGeometry();
}

// Collects the lines under the title; without a controller or node there are none. The card has no
// fact rows, so its lines carry more: the relation type after the parent, the root's name and the
// stats on one line. Stats A = 3 and B = 5 become "A: 3 · B: 5".
QStringList MapNodeDetails::relationLines(bool card) const {
    QStringList out;
    if (!controller_ || !o_.node) return out;
    const MapNodeFacts f = MapNodeFacts::of(*controller_, o_.node);
    if (f.parentLabel)
        out << (card ? QStringLiteral("مرتبط بـ «") + *f.parentLabel + QStringLiteral("» · ") + f.relationType
                     : QStringLiteral("مرتبط بـ «") + *f.parentLabel + QStringLiteral("»"));
    if (f.subtitle && !f.subtitle->isEmpty()) out << *f.subtitle;
    if (card && f.root && !f.isOwnRoot) out << QStringLiteral("من الجذر «") + *f.root + QStringLiteral("»");
    if (card && !f.stats.isEmpty()) {
        QStringList parts;
        for (const auto& s : f.stats) parts << s.label + QStringLiteral(": ") + QString::number(s.value);
        out << parts.join(QStringLiteral(" · "));
    }
    return out;
}

// Reads o_.node without a check, so callers must have ruled out a null node, as panel() and card()
// do by returning early. The caption is fixed at build time and follows the node only because
// rebuild() makes a new button.
QPushButton* MapNodeDetails::toggleButton(bool compact) {
    auto* b = new QPushButton(QString::fromUtf8(o_.node->isExpanded ? kHide : kShow));
    b->setObjectName(QStringLiteral("mapDetails.toggle"));
    b->setProperty("variant", compact ? "compactText" : "outlined");
    b->setCursor(Qt::PointingHandCursor);
    // The button is off while the graph loads. The constructor's watch on isLoading replaces it
    // with an enabled one when loading ends.
    b->setEnabled(!(controller_ && controller_->isLoading.peek()));
    // The lambda holds its own guarded copy of the controller pointer and tests it at the click,
    // by which time the controller may be gone.
    connect(b, &QPushButton::clicked, this, [c = controller_, node = o_.node] {
        if (c) c->toggleNode(node);
    });
    toggle_ = b;
    return b;
}

// The root is captured by value because the caller's facts are a local that ends with the build,
// long before a click.
QPushButton* MapNodeDetails::openRootButton(const QString& root, bool compact) {
    auto* b = new QPushButton(QString::fromUtf8(kOpenRoot));
    b->setObjectName(QStringLiteral("mapDetails.openRoot"));
    if (compact) b->setProperty("variant", "compactFilled");
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(QIcon(platform::SvgIcon::pixmap(appIconPath(QStringLiteral("external-link")),
                                               AppTheme::of(this).colorScheme.onPrimary, QSize(kButtonIcon, kButtonIcon))));
    connect(b, &QPushButton::clicked, this, [root] { openRootDetails(root, WordCategory::root); });
    openRoot_ = b;
    return b;
}

QWidget* MapNodeDetails::panel() {
    const ThemeData& t = AppTheme::of(this);
    auto* scroll = plainScrollArea();
    scroll->setObjectName(QStringLiteral("mapDetails.scroll"));
    auto* body = new QWidget;
    body->setLayoutDirection(Qt::RightToLeft);
    // The top margin is 20 - 8 = 12 px. The 36 px close box leaves (36 - 20) / 2 = 8 px around a
    // centred 20 px icon, so the icon itself ends up 20 px from the edge.
    auto* col = cardColumn(body, {kPanelPadding, kPanelPadding - 8, kPanelPadding, kPanelPadding}, kPanelGap);
    scroll->setWidget(body);
    if (!controller_ || !o_.node) return scroll;
    const MapNodeFacts f = MapNodeFacts::of(*controller_, o_.node);

    // 1. Dot, kind, close.
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new Dot(f.color));
    head->addWidget(textLabel(f.typeLabel, t.textTheme.labelLarge, TextTone::onSurfaceVariant, {}, false));
    head->addStretch(1);
    if (o_.onClose) {
        close_ = makeCloseButton(o_.onClose, this);
        head->addWidget(close_);
    } else {
        // Without a close button the spacing stands in for its width and the strut for its height,
        // so the head row stays at least 36 px high and the rows below keep their place.
        head->addSpacing(kCloseBox);
        head->addStrut(kCloseBox);
    }
    col->addLayout(head);
    // 2. The hint.
    if (o_.hint) {
        auto* hint = textLabel(*o_.hint, t.textTheme.bodySmall, TextTone::onSurfaceVariant);
        hint->setObjectName(QStringLiteral("mapDetails.hint"));
        col->addWidget(hint);
    }
    // 3. The title.
    auto* title = textLabel(f.title, t.textTheme.headlineSmall.withWeight(700), TextTone::onSurface);
    // The font is derived from the one textLabel has just set and from the text itself, so this
    // has to follow the label's creation.
    title->setFont(mapLabelFont(title->font(), f.title));
    title->setObjectName(QStringLiteral("mapDetails.title"));
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(title);
    // 4. Relation lines.
    for (const QString& line : relationLines(false)) {
        auto* l = textLabel(line, t.textTheme.bodyMedium, TextTone::onSurfaceVariant);
        l->setFont(mapLabelFont(l->font(), line));
        l->setObjectName(QStringLiteral("mapDetails.relation"));
        col->addWidget(l);
    }
    // 5. Fact rows.
    QList<std::pair<QString, QString>> rows{{QStringLiteral("نوع الارتباط"), f.relationType}};
    for (const auto& s : f.stats) rows.append({s.label, QString::number(s.value)});
    auto* facts = new QVBoxLayout;
    facts->setSpacing(kFactRowGap);
    for (const auto& [label, value] : rows) {
        auto* row = new QHBoxLayout;
        row->addWidget(textLabel(label, t.textTheme.bodyMedium, TextTone::onSurfaceVariant, {}, false));
        row->addStretch(1);
        auto* v = textLabel(value, t.textTheme.bodyMedium.withWeight(700), TextTone::onSurface, {}, false);
        v->setObjectName(QStringLiteral("mapDetails.factValue"));
        row->addWidget(v);
        facts->addLayout(row);
    }
    col->addLayout(facts);
    // 6. The root: its meaning and a way to its page.
    if (f.root) {
        // A node that is its own root gets a heading inside the glance; another node gets a line
        // naming its root above the glance instead.
        RootGlance::Options g;
        g.root = *f.root;
        if (f.isOwnRoot) {
            g.heading = textLabel(QStringLiteral("المعنى"), t.textTheme.titleSmall.withWeight(700), TextTone::onSurface);
        } else {
            auto* from = textLabel(QStringLiteral("من الجذر «") + *f.root + QStringLiteral("»"), t.textTheme.bodyMedium,
                                   TextTone::onSurfaceVariant);
            from->setObjectName(QStringLiteral("mapDetails.fromRoot"));
            col->addWidget(from);
        }
        auto* glance = new RootGlance(g);
        glance->setObjectName(QStringLiteral("mapDetails.glance"));
        col->addWidget(glance);
        col->addWidget(openRootButton(*f.root, false));
    }
    // 7. Show or hide the relations.
    if (f.canToggle) col->addWidget(toggleButton(false));
    // Takes up spare height, so short content stays at the top of the view.
    col->addStretch(1);
    return scroll;
}

// The short counterpart of panel(): no hint, no fact rows, and a glance cut to two lines. The
// close button is built here whether or not onClose is set.
QWidget* MapNodeDetails::card() {
    const ThemeData& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setLayoutDirection(Qt::RightToLeft);
    auto* col = cardColumn(box, {kCardPadding, kCardPadding - 4, kCardPadding - 4, kCardPadding}, kCardGap);
    if (!controller_ || !o_.node) return box;
    const MapNodeFacts f = MapNodeFacts::of(*controller_, o_.node);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new Dot(f.color));
    auto* title = textLabel(f.title, t.textTheme.titleMedium.withWeight(700), TextTone::onSurface, {}, false);
    title->setFont(mapLabelFont(title->font(), f.title));
    title->setObjectName(QStringLiteral("mapDetails.title"));
    title->setMinimumWidth(0);
    // An ignored size hint and a zero minimum width let a long title shrink instead of pushing the
    // card wider than a narrow canvas. The stretch of 1 then gives it what the dot, chip and close
    // button leave over.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(title, 1);
    head->addWidget(new TypeChip(f.typeLabel, f.color));
    close_ = makeCloseButton(o_.onClose, this);
    head->addWidget(close_);
    col->addLayout(head);

    for (const QString& line : relationLines(true)) {
        auto* l = textLabel(line, t.textTheme.bodySmall, TextTone::onSurfaceVariant);
        l->setFont(mapLabelFont(l->font(), line));
        l->setObjectName(QStringLiteral("mapDetails.relation"));
        col->addWidget(l);
    }
    if (f.root) {
        RootGlance::Options g;
        g.root = *f.root;
        g.maxLines = kGlanceLines;
        auto* glance = new RootGlance(g);
        glance->setObjectName(QStringLiteral("mapDetails.glance"));
        col->addWidget(glance);
    }
    // The holder is made only when it will have a button, otherwise an empty row would still add
    // its 8 px gap.
    if (f.root || f.canToggle) {
        auto* buttons = new QWidget;
        auto* flow = new FlowLayout(buttons, 8, 8);
        if (f.root) flow->addWidget(openRootButton(*f.root, true));
        if (f.canToggle) flow->addWidget(toggleButton(true));
        col->addWidget(buttons);
    }
    return box;
}

// Asks the layout of the content directly; frame_ has zero margins, so nothing needs adding. This
// matters for the card, as hasHeightForWidth() is false for the panel, which scrolls instead.
int MapNodeDetails::heightForWidth(int w) const {
    return content_ && content_->layout() ? content_->layout()->totalHeightForWidth(w) : QWidget::heightForWidth(w);
}

void MapNodeDetails::paintEvent(QPaintEvent*) {
    if (!o_.compact) return;
    // The card is raised over the canvas.
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bottom inset is 2 px to make room for the shadow, which is the same rect moved down by
    // 1.5. On a 100 px high card the surface ends at 98 and the shadow at 99.5, still inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(t.colorScheme.shadow.isValid() ? t.colorScheme.shadow : QColor(Qt::black), 0.12));
    p.drawRoundedRect(r.translated(0, 1.5), kCardRadius, kCardRadius);
    p.setBrush(t.colorScheme.surface);
    p.setPen(QPen(withAlpha(t.colorScheme.outlineVariant, 0.8), 1));
    p.drawRoundedRect(r, kCardRadius, kCardRadius);
}

// The search is recursive, so labels nested in child widgets count too. Label texts come first and
// button texts after them, wherever the buttons sit; empty labels are left out.
QStringList MapNodeDetails::texts() const {
    QStringList out;
    if (!content_) return out;
    for (const QLabel* l : content_->findChildren<QLabel*>())
        if (!l->text().isEmpty()) out << l->text();
    for (const QPushButton* b : content_->findChildren<QPushButton*>()) out << b->text();
    return out;
}

}  // namespace app
