#include "app/presentation/root_index/widgets/index_groups_list.h"

#include "app/data/services/learning.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/keyboard_cursor_list.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/root_index/index_insets.h"
#include "app/presentation/root_index/widgets/index_lens.h"
#include "app/presentation/root_index/widgets/index_rows.widget.h"
#include "app/presentation/root_index/widgets/index_style.h"
#include "platform/async/frame.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

namespace {
// The rows
constexpr double kSingleMaxWidth = 600;
constexpr double kSideInset = 12;
constexpr double kTile = 40, kTileRadius = 12, kTileFill = 0.12;
constexpr double kGlyphLarge = 18, kGlyphSmall = 13;
constexpr double kTitleSize = 14.5, kSubtitleSize = 11.5;
constexpr double kBarWidth = 44, kBarHeight = 4;
constexpr double kOpenFill = 0.11, kOpenBar = 3;
constexpr double kCursorFrame = 2;
// The chips and the meta bar
constexpr int kChipsHeight = 40, kMetaHeight = 34;
constexpr double kChipFill = 0.09;

void capture(const QString& name, QVariantMap properties) {
    if (auto* analytics = platform::Registry::instance().tryFind<AnalyticsService>()) analytics->capture(name, properties);
}
}  // namespace

QHash<QString, double> spineLevelsMap(const RootIndexController& controller) {
    QHash<QString, double> out;
    if (auto* learning = platform::Registry::instance().tryFind<LearningService>()) {
        if (const auto& list = learning->progress.peek()) {
            for (const ProgressLevel& p : *list) {
                if (p.root) out.insert(*p.root, p.level.value_or(0));
            }
        }
    }
    Q_UNUSED(controller);
    return out;
}

double spineMasteryOf(const QList<RootModel>& roots, const QHash<QString, double>& levels) {
    if (roots.isEmpty()) return 0;
    double sum = 0;
    for (const RootModel& r : roots) sum += levels.value(r.root.value_or(QString()), 0) / 3.0;
    return std::clamp(sum / double(roots.size()), 0.0, 1.0);
}

QString drillTypeLabel(const DrillType& type) {
    const QString t = type.title.trimmed();
    return t.isEmpty() ? QStringLiteral("الكل") : t;
}

IndexGroupsList::IndexGroupsList(std::shared_ptr<RootIndexController> controller, QList<DrillGroup> groups, bool searching,
                                 bool inDrill, std::optional<QString> openKey, IndexLayout layout, bool standalone,
                                 QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      groups_(std::move(groups)),
      searching_(searching),
      inDrill_(inDrill),
      openKey_(std::move(openKey)),
      layout_(layout),
      levels_(spineLevelsMap(*controller_)) {
    IndexRows::Config rc;
    rc.count = int(groups_.size());
    rc.rowHeight = kRowHeight;
    rc.tail = IndexInsets::of(this, standalone).listBottom;
    rc.paintRow = [this](QPainter& p, const QRectF& r, int i, bool cursor) { paintRow(p, r, i, cursor); };
    rc.onTap = [this](int i) {
        idle_.cancel();
        openGroup(i, false);
    };
    rc.onCursorMoved = [this](int i) {
        idle_.cancel();
        if (inDrill_ || i < 0 || i >= groups_.size() || groups_[i].isTypeLink() || groups_[i].key == openKey_) return;
        idle_.schedule([this, i] { openGroup(i, true); });
    };
    rc.onActivate = [this](int i) {
        idle_.cancel();
        if (i < 0 || i >= groups_.size()) return;
        const bool link = groups_[i].isTypeLink();
        openGroup(i, true);
        if (!link && !inDrill_) {
            QPointer<IndexGroupsList> self(this);
            platform::afterNextFrame(this, [self] {
                if (self && self->columns_) self->columns_->hop(self->column(), true);
            });
        }
    };
    rc.onHop = [this](bool forward) {
        if (columns_) columns_->hop(column(), forward);
    };
    rc.semanticsLabel = QStringLiteral("قائمة المجموعات");
    rc.semanticsHint = QStringLiteral("تنقّل بالأسهم، و«Enter» يفتح");
    rows_ = new IndexRows(rc, this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(rows_);
    // The cursor follows the open group, and the open group is revealed.
    for (int i = 0; i < groups_.size(); ++i) {
        if (openKey_ && groups_[i].key == *openKey_) {
            rows_->placeCursor(i);
            platform::afterNextFrame(this, [this, i] {
                QScrollBar* bar = rows_->area()->verticalScrollBar();
                const int top = int(i * kRowHeight), bottom = int(top + kRowHeight), view = rows_->area()->viewport()->height();
                if (top < bar->value()) bar->setValue(top);
                else if (bottom > bar->value() + view) bar->setValue(bottom - view);
            });
        }
    }
    onThemeChanged(this);
    platform::endOfTurn(this, [this] {
        columns_ = IndexCursorScope::maybeOf(this);
        if (columns_) columns_->registerNode(column(), rows_->list());
    });
}

IndexGroupsList::~IndexGroupsList() {
    idle_.cancel();
    if (columns_) columns_->unregisterNode(column(), rows_->list());
}

void IndexGroupsList::openGroup(int i, bool) {
    if (i < 0 || i >= groups_.size()) return;
    const DrillGroup& g = groups_[i];
    if (g.isTypeLink()) {
        controller_->openDrillTypeId = *g.linkTypeId;
        capture(QStringLiteral("index_drill_type_opened"), {{"type", g.title}});
        return;
    }
    controller_->openDrillGroupKey = g.key;
    capture(QStringLiteral("index_drill_group_opened"),
            {{"group", g.title}, {"layout", indexArrangementName(layout_.arrangement)}});
}

void IndexGroupsList::paintRow(QPainter& p, const QRectF& full, int i, bool cursor) {
    p.setLayoutDirection(layoutDirection());  // Arabic counts read right to left, digits included
    const ThemeData& t = AppTheme::of(this);
    const DrillGroup& g = groups_[i];
    const QColor lens = currentLensColor(*controller_);
    QRectF r = full;
    if (layout_.arrangement == IndexArrangement::single && r.width() > kSingleMaxWidth)
        r = QRectF(r.center().x() - kSingleMaxWidth / 2, r.top(), kSingleMaxWidth, r.height());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool open = openKey_ && g.key == *openKey_;
    if (open) {
        p.fillRect(r, withAlpha(lens, kOpenFill));
        p.fillRect(rtl ? QRectF(r.right() - kOpenBar, r.top(), kOpenBar, r.height()) : QRectF(r.left(), r.top(), kOpenBar, r.height()), lens);
    }
    p.setRenderHint(QPainter::Antialiasing);
    // The tile with the glyph, at the start.
    const double tileX = rtl ? r.right() - kSideInset - kTile : r.left() + kSideInset;
    const QRectF tile(tileX, r.center().y() - kTile / 2, kTile, kTile);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(lens, kTileFill));
    p.drawRoundedRect(tile, kTileRadius, kTileRadius);
    const QString glyph = g.isTypeLink() ? QStringLiteral("☰") : RootIndexController::drillGroupLabel(g.title);
    p.setPen(lens);
    p.setFont(indexFont(this, glyph.size() <= 2 ? kGlyphLarge : kGlyphSmall, 800));
    p.drawText(tile, Qt::AlignCenter, glyph);
    // Title and subtitle, then the mastery bar and the chevron at the end.
    const double textStart = kSideInset + kTile + 10, textEnd = kSideInset + kBarWidth + 28;
    const QRectF text = rtl ? QRectF(r.left() + textEnd, r.top(), r.width() - textStart - textEnd, r.height())
                            : QRectF(r.left() + textStart, r.top(), r.width() - textStart - textEnd, r.height());
    p.setFont(indexFont(this, kTitleSize, 700));
    p.setPen(t.colorScheme.onSurface);
    const QRectF titleRect(text.left(), r.top() + 12, text.width(), 22);
    p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeading, QFontMetricsF(p.font()).elidedText(g.title, Qt::ElideRight, text.width()));
    QString subtitle;
    if (g.isTypeLink()) {
        subtitle = searching_ ? QStringLiteral("%1 مطابقة · ").arg(g.matchCount) + arabicTopicCount(g.memberCount)
                              : arabicTopicCount(g.memberCount);
    } else if (searching_) {
        subtitle = QStringLiteral("%1 مطابقة · ").arg(g.matchCount) + arabicRootCount(int(g.roots.size()));
    } else {
        int learned = 0;
        for (const RootModel& root : g.roots) learned += levels_.value(root.root.value_or(QString()), 0) > 0 ? 1 : 0;
        subtitle = arabicRootCount(int(g.roots.size()));
        if (learned > 0) subtitle += QStringLiteral(" · تعلّمت %1").arg(learned);
    }
    p.setFont(indexFont(this, kSubtitleSize, 500));
    p.setPen(t.appColors.textMuted);
    p.drawText(QRectF(text.left(), r.top() + 34, text.width(), 18), Qt::AlignVCenter | Qt::AlignLeading, subtitle);
    const double mastery = spineMasteryOf(g.roots, levels_);
    const double barX = rtl ? r.left() + kSideInset + 20 : r.right() - kSideInset - 20 - kBarWidth;
    const QRectF bar(barX, r.center().y() - kBarHeight / 2, kBarWidth, kBarHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(t.appColors.hairline);
    p.drawRoundedRect(bar, 2, 2);
    if (mastery > 0) {
        p.setBrush(lens);
        const double w = bar.width() * mastery;
        p.drawRoundedRect(rtl ? QRectF(bar.right() - w, bar.top(), w, bar.height()) : QRectF(bar.left(), bar.top(), w, bar.height()), 2, 2);
    }
    p.setPen(t.appColors.textFaint);
    p.setFont(indexFont(this, 16, 400));
    p.drawText(rtl ? QRectF(r.left() + 4, r.top(), 16, r.height()) : QRectF(r.right() - 20, r.top(), 16, r.height()), Qt::AlignCenter,
               rtl ? QStringLiteral("‹") : QStringLiteral("›"));
    if (cursor) {
        p.setPen(QPen(lens, kCursorFrame));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
}

// ---------------------------------------------------------------------------------------------

QWidget* indexTypeChips(std::shared_ptr<RootIndexController> controller, const QList<DrillType>& types, qint64 selected,
                        QColor lens, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setFixedHeight(kChipsHeight);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(6);
    for (const DrillType& type : types) {
        AppChip::Options o;
        o.label = drillTypeLabel(type);
        o.selected = type.id == selected;
        o.color = withAlpha(lens, kChipFill);
        o.selectedColor = lens;
        o.textColor = lens;
        o.selectedTextColor = QColor(Qt::white);
        o.border = QColor(Qt::transparent);
        const qint64 id = type.id;
        o.onTap = [controller, id] { controller->openDrillTypeId = id; };
        auto* chip = new AppChip(o, strip);
        chip->setObjectName(QStringLiteral("type_chip_%1").arg(id));
        row->addWidget(chip);
    }
    row->addStretch(1);
    area->setWidget(strip);
    strip->setAutoFillBackground(false);  // the screen paints the background
    return area;
}

IndexGroupsColumn::IndexGroupsColumn(std::shared_ptr<RootIndexController> controller, const DrillResolution& drill,
                                     IndexLayout layout, bool standalone, bool inDrill, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("index_groups_column"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (!drill.type) return;
    const QColor lens = currentLensColor(*controller);
    if (drill.types.size() >= 2) col->addWidget(indexTypeChips(controller, drill.types, drill.type->id, lens, this));
    const QList<DrillGroup> groups = controller->applySectionOrder(drill.type->groups);
    int links = 0;
    for (const DrillGroup& g : groups) links += g.isTypeLink() ? 1 : 0;
    const int plain = int(groups.size()) - links;
    QString label = links == 0 ? arabicGroupCount(plain)
                    : plain == 0 ? arabicTypeCount(links)
                                 : arabicTypeCount(links) + QStringLiteral(" · ") + arabicGroupCount(plain);
    auto* meta = new QWidget(this);
    meta->setFixedHeight(kMetaHeight);
    auto* mrow = new QHBoxLayout(meta);
    mrow->setContentsMargins(14, 0, 10, 0);
    mrow->addWidget(tintedLabel(label, 12, 600, [](const ThemeData& t) { return t.appColors.textMuted; }));
    mrow->addStretch(1);
    const bool reversed = controller->sectionOrderReversed.peek();
    auto* order = new QPushButton(reversed ? QStringLiteral("↓ من الآخر") : QStringLiteral("⇅ الترتيب الأصلي"), meta);
    order->setObjectName(QStringLiteral("order_switch"));
    order->setFlat(true);
    order->setCursor(Qt::PointingHandCursor);
    order->setFocusPolicy(Qt::NoFocus);
    const auto apply = [order, reversed] {
        const ThemeData& t = AppTheme::of(order);
        QPalette pal = order->palette();
        pal.setColor(QPalette::ButtonText, reversed ? t.colorScheme.primary : t.colorScheme.secondary);
        order->setPalette(pal);
        order->setFont(indexFont(order, 12, 700));
    };
    apply();
    onThemeChanged(order, apply);
    QObject::connect(order, &QPushButton::clicked, order, [controller] { controller->toggleSectionOrder(); });
    mrow->addWidget(order);
    col->addWidget(meta);
    list_ = new IndexGroupsList(controller, groups, drill.searching, inDrill,
                                drill.openGroup ? std::optional<QString>(drill.openGroup->key) : std::nullopt, layout, standalone, this);
    col->addWidget(list_, 1);
}

QWidget* indexNoGroupsView(std::shared_ptr<RootIndexController> controller, bool searching, QWidget* parent) {
    const QString line = searching ? controller->noSearchResultsMessage() : QStringLiteral("لا توجد مجموعات في هذا الفهرس");
    auto* view = indexMessage(QString(), line, QString(), {}, {}, parent);
    view->setObjectName(QStringLiteral("index_no_groups"));
    return view;
}

QWidget* topicIndexLoadError(std::function<void()> retry, QWidget* parent) {
    auto* view = indexMessage(QStringLiteral("cloud-off"), QString(),
                              QStringLiteral("تعذر تحميل هذا الفهرس. تأكد من اتصالك بالإنترنت، أو نزّله من إدارة التنزيلات ليتوفر دون اتصال."),
                              QStringLiteral("إعادة المحاولة"), std::move(retry), parent);
    view->setObjectName(QStringLiteral("index_load_error"));
    return view;
}

}  // namespace app
