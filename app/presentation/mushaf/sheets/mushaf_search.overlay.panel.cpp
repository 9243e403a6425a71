// The search panel: its title, query and options, the advanced search entry, and the results
// with their surah rows and verse groups.
#include "app/infrastructure/navigation/route_names.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/sheets/mushaf_search.overlay.h"
#include "app/presentation/mushaf/sheets/mushaf_sheet_common.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace app {


namespace {

// The title row.
constexpr QMargins kTitleInsets{18, 6, 6, 0};  // start, top, end
// Both the close button's size and TitleText's fixed height, so the two fill the title row
// equally; change them together.
constexpr int kTitleButton = 36;
constexpr int kMushafSearchPanelTitleIcon = 18;
// The query card.
constexpr QMargins kQueryCardInsets{14, 2, 14, 0};
constexpr int kQueryCardPadding = 10;
constexpr int kOptionsGap = 10;
constexpr int kPillGap = 8;
// The advanced search entry.
constexpr int kEntryGap = 10;
constexpr int kEntryInsetH = 14;
constexpr double kEntryRadius = 16;
constexpr double kEntryBorderWidth = 1.4;
constexpr double kEntryBorderAlpha = 0.45;
constexpr QMargins kEntryPadding{12, 11, 12, 11};
constexpr int kEntryTile = 34;
constexpr double kEntryTileRadius = 11;
constexpr int kEntryIcon = 17;
constexpr int kEntryGapInner = 11;
constexpr int kEntryLineGap = 2;
constexpr int kEntryChevron = 16;
// Room kept round the entry's card for its shadow.
constexpr QMargins kEntryShadowRoom{8, 2, 8, 14};
// The results list.
constexpr QMargins kResultsInsets{14, 10, 14, 28};
constexpr int kSurahsGap = 10;
constexpr QMargins kLabelInsets{4, 6, 4, 8};
constexpr int kLabelGap = 10;
// A surah result row.
constexpr QMargins kRowPadding{10, 8, 10, 8};
// Used twice in a row: as the empty strip below the card, which is part of the widget's own
// height, and as the gap between the text and the chevron.
constexpr int kRowGap = 6;
constexpr int kRowInner = 10;
constexpr int kChevron = 16;
constexpr double kDotGap = 6;
// A verse group.
constexpr int kGroupGap = 8;
constexpr QMargins kGroupHeaderInsets{14, 10, 8, 10};  // start, top, end
constexpr int kGroupBadgeGap = 8;
constexpr int kGroupArrow = 16;
constexpr QMargins kGroupBodyInsets{4, 0, 4, 6};
constexpr double kVerseSize = 16;
// The empty state.
constexpr int kEmptyInsetH = 32;
constexpr int kEmptyIcon = 26;
constexpr double kEmptyIconAlpha = 0.45;
constexpr int kEmptyGap = 10;
constexpr int kEmptySubGap = 4;

// Prefix of the keys in groupStates_; the group's name follows it, so a group is recognised in a
// later result list by its name alone.
const char kGroupKey[] = "mushaf_search_group_";

using platform::detach;
// The paint methods ask for this at each paint instead of keeping a style in a member, so a
// repaint picks up the text theme that is current then.
const AppTextTheme& mushafSearchPanelTextTheme() { return AppTheme::instance().target().textTheme; }

void paintResultCard(QPainter& p, const QRectF& r, const GlassPalette& s) {
    // Half a pixel is taken off each side because a stroke is centred on its path: for a card 300
    // wide the path runs from 0.5 to 299.5 and the 1 px border covers 0 to 300, sharp and not
    // clipped by the widget's edge.
    const QPainterPath path = glass_paint::roundedPath(r.adjusted(0.5, 0.5, -0.5, -0.5), MushafSearchSurahRow::kRadius);
    glass_paint::fillVertical(p, path, r, s.cardTop, s.cardBottom);
    p.strokePath(path, QPen(s.cardBorder, 1));
}

// The panel's title at the start edge, on one line.
class TitleText : public QWidget, public MushafGlassElement {
public:
    TitleText(GlassPalette spec, QString text) : MushafGlassElement(std::move(spec)), text_(std::move(text)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(kTitleButton);
    }
    // A minimum width of 0 lets the row become narrower than the title, so a long title cannot
    // force the panel wider.
    QSize minimumSizeHint() const override { return {0, kTitleButton}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        glass_paint::drawLine(p, rect(), text_, spec().sheetTitleStyle(), Qt::AlignLeading | Qt::AlignVCenter);
    }

private:
    QString text_;
};

// The entry into the advanced search by roots.
class AdvancedEntry : public MushafGlassButton {
public:
    AdvancedEntry(GlassPalette spec, std::function<void()> onTap) : MushafGlassButton(std::move(spec), std::move(onTap)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The entry draws its texts itself instead of using the button's text property, so a
        // screen reader gets its name from here.
        setAccessibleName(QString::fromUtf8("البحث المتقدم"));
        setObjectName(QStringLiteral("search.advanced"));
    }
    QSize sizeHint() const override {
        // With the Fixed vertical policy this is the real height: 34 + 11 + 11 + 2 + 14 = 72, of
        // which the card takes 56 and the shadow room 16. The 320 is only a preference, as the
        // width expands.
        return {320, kEntryTile + kEntryPadding.top() + kEntryPadding.bottom() + kEntryShadowRoom.top() +
                         kEntryShadowRoom.bottom()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const GlassPalette& s = spec();
        // The card is smaller than the widget because painting is clipped to the widget, and the
        // shadow needs the room around it. The further 0.7 is half the 1.4 border, which keeps the
        // stroke inside the card's area. At a height of 72 the card spans 2 to 58 and its centre,
        // cy, is 30.
        const QRectF r = QRectF(rect()).marginsRemoved(QMarginsF(kEntryShadowRoom)).adjusted(0.7, 0.7, -0.7, -0.7);
        glass_paint::paintShadows(p, r, kEntryRadius, s.cardShadows());
        const QPainterPath path = glass_paint::roundedPath(r, kEntryRadius);
        glass_paint::fillVertical(p, path, r, s.cardTop, s.cardBottom);
        p.strokePath(path, QPen(s.chipBorder(kEntryBorderAlpha), kEntryBorderWidth));
        paintWash(p, path, s.accent);
        const bool toLeft = isRightToLeft();
        const double side = kEntryShadowRoom.left();
        // Places a box by its distance from the card's start edge, so one set of numbers serves
        // both directions. At a width of 400, start 12 and w 34 give x = 400 - 8 - 12 - 34 = 346
        // right to left, and x = 20 left to right. The left shadow room stands for both sides, so
        // this relies on kEntryShadowRoom having equal left and right values.
        auto fromStart = [&](double start, double w, double top, double h) {
            return toLeft ? QRectF(width() - side - start - w, top, w, h) : QRectF(side + start, top, w, h);
        };
        const double cy = r.center().y();
        const QRectF tile = fromStart(kEntryPadding.left(), kEntryTile, cy - kEntryTile / 2.0, kEntryTile);
        p.fillPath(glass_paint::roundedPath(tile, kEntryTileRadius), s.accent);
        glass_paint::drawIcon(p, QStringLiteral("funnel"), s.onAccent,
                 QRectF(tile.center() - QPointF(kEntryIcon / 2.0, kEntryIcon / 2.0), QSizeF(kEntryIcon, kEntryIcon)));
        const double textStart = kEntryPadding.left() + kEntryTile + kEntryGapInner;
        // What remains between the tile and the chevron, with 8 px kept free before the chevron.
        // At a width of 400, r is 382.6 wide and the text starts at 57, leaving 382.6 - 57 - 12 -
        // 16 - 8 = 289.6. The lower bound stops a very narrow panel from producing a negative
        // width.
        const double textW = std::max(0.0, r.width() - textStart - kEntryPadding.right() - kEntryChevron - 8);
        const TextStyle title = s.rowTitleStyle().withColor(s.accent).withWeight(800);
        const TextStyle sub = s.subtitleStyle();
        const double h1 = glass_paint::lineHeight(title), h2 = glass_paint::lineHeight(sub);
        // The two lines and the gap between them are centred as one block on the card's centre,
        // not on the widget's, which lies lower because of the larger shadow room at the bottom.
        const double y = cy - (h1 + kEntryLineGap + h2) / 2;
        const Qt::Alignment start = Qt::AlignLeading | Qt::AlignVCenter;
        glass_paint::drawLine(p, fromStart(textStart, textW, y, h1), QString::fromUtf8("البحث المتقدم"), title, start);
        glass_paint::drawLine(p, fromStart(textStart, textW, y + h1 + kEntryLineGap, h2),
                 QString::fromUtf8("ابحث عن الآيات بالجذور واجمع بينها بـ «مع» و«بلا»"), sub, start);
        const QRectF chevron = fromStart(r.width() - kEntryPadding.right() - kEntryChevron, kEntryChevron,
                                         cy - kEntryChevron / 2.0, kEntryChevron);
        glass_paint::drawIcon(p, toLeft ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"), s.accent, chevron);
    }
};

// A label, a hairline filling the width and a count badge.
QWidget* sectionLabel(const GlassPalette& spec, const QString& label, int count) {
    // Created without a parent; the caller takes it over by adding it to the results column.
    auto* box = new QWidget;
    auto* row = cardRow(box, kLabelInsets, 0);
    auto* text = new MushafMiniLabel(spec, label, {}, Qt::AlignVCenter | Qt::AlignLeading);
    text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The label is pinned to its natural width so that the hairline, the only item with a stretch
    // factor, takes all the spare room and pushes the badge to the end edge.
    text->setFixedWidth(text->sizeHint().width());
    row->addWidget(text);
    row->addSpacing(kLabelGap);
    auto* line = mushafHairline();
    line->setFixedHeight(1);
    row->addWidget(line, 1, Qt::AlignVCenter);
    row->addSpacing(kLabelGap);
    row->addWidget(new MushafValueBadge(spec, QString::number(count)));
    return box;
}

// A group's header: its name, the count and the arrow; a tap opens or closes it.
class GroupHeader : public MushafGlassButton {
public:
    GroupHeader(GlassPalette spec, QString name, int count, std::function<void()> onTap)
        : MushafGlassButton(std::move(spec), std::move(onTap)), name_(std::move(name)), count_(QString::number(count)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QString::fromUtf8("سورة ") + name_);
    }
    // Changes only which arrow is drawn. The group decides whether it is open and calls this from
    // its own setOpen, so the header must not be switched separately.
    void setOpen(bool open) {
        open_ = open;
        update();
    }
    QSize sizeHint() const override {
        return {300, int(std::ceil(glass_paint::lineHeight(spec().rowTitleStyle()))) + kGroupHeaderInsets.top() + kGroupHeaderInsets.bottom()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const GlassPalette& s = spec();
        QPainterPath whole;
        whole.addRect(rect());
        paintWash(p, whole, s.text);
        const bool toLeft = isRightToLeft();
        auto fromStart = [&](double start, double w, double top, double h) {
            return toLeft ? QRectF(width() - start - w, top, w, h) : QRectF(start, top, w, h);
        };
        const TextStyle badge = mushafSearchPanelTextTheme().labelMedium.withWeight(MushafValueBadge::kWeight).withColor(s.accent);
        const double badgeW = glass_paint::lineWidth(count_, badge) + MushafValueBadge::kPadding.left() + MushafValueBadge::kPadding.right();
        const double badgeH = glass_paint::lineHeight(badge) + MushafValueBadge::kPadding.top() + MushafValueBadge::kPadding.bottom();
        // The widest the title may be while the badge and arrow still fit. At a width of 400 with
        // a badge 30 wide: 400 - 14 - 8 - 16 - 8 - 30 - 8 = 316. The badge then ends at 14 + 316 +
        // 8 + 30 = 368, which is 8 px before the arrow at 376.
        const double titleRoom = width() - kGroupHeaderInsets.left() - kGroupHeaderInsets.right() - kGroupArrow - 8 -
                                 badgeW - kGroupBadgeGap;
        const QString title = QString::fromUtf8("سورة ") + name_;
        // A short title takes just its own width plus 2 px, so the badge follows directly after
        // the name; a long one is cut to titleRoom, so the badge cannot reach the arrow.
        const double titleW = std::min(std::max(0.0, titleRoom), glass_paint::lineWidth(title, s.rowTitleStyle()) + 2);
        glass_paint::drawLine(p, fromStart(kGroupHeaderInsets.left(), titleW, 0, height()), title, s.rowTitleStyle(),
                 Qt::AlignLeading | Qt::AlignVCenter);
        const QRectF b = fromStart(kGroupHeaderInsets.left() + titleW + kGroupBadgeGap, badgeW, (height() - badgeH) / 2,
                                   badgeH);
        p.fillPath(glass_paint::roundedPath(b, 999), s.chipFill(MushafValueBadge::kFillAlpha));
        glass_paint::drawLine(p, b, count_, badge, Qt::AlignCenter, Qt::LeftToRight);
        const QRectF arrow = fromStart(width() - kGroupHeaderInsets.right() - kGroupArrow, kGroupArrow,
                                       (height() - kGroupArrow) / 2.0, kGroupArrow);
        glass_paint::drawIcon(p, open_ ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"), s.mutedText, arrow);
    }

private:
    QString name_, count_;
    bool open_ = false;
};

// Centred: the search icon over one line, or two when the query found nothing.
class EmptyState : public QWidget, public MushafGlassElement {
public:
    EmptyState(GlassPalette spec, QStringList lines) : QWidget(), MushafGlassElement(std::move(spec)), lines_(std::move(lines)) {
        setObjectName(QStringLiteral("search.empty"));
        setMinimumHeight(160);
    }
    const QStringList& lines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const GlassPalette& s = spec();
        const TextStyle main = mushafSearchPanelTextTheme().bodyMedium.withColor(s.mutedText);
        const TextStyle sub = s.subtitleStyle();
        // The second line's height already includes the gap above it, and both drop to 0 when
        // there is one line, so the icon and text stay vertically centred in either case.
        const double h1 = glass_paint::lineHeight(main), h2 = lines_.size() > 1 ? glass_paint::lineHeight(sub) + kEmptySubGap : 0;
        const double total = kEmptyIcon + kEmptyGap + h1 + h2;
        double y = (height() - total) / 2;
        const QRectF column(kEmptyInsetH, 0, std::max(0, width() - 2 * kEmptyInsetH), height());
        glass_paint::drawIcon(p, QStringLiteral("search"), withAlpha(s.mutedText, kEmptyIconAlpha),
                 QRectF(width() / 2.0 - kEmptyIcon / 2.0, y, kEmptyIcon, kEmptyIcon));
        y += kEmptyIcon + kEmptyGap;
        glass_paint::drawLine(p, QRectF(column.left(), y, column.width(), h1), lines_.value(0), main, Qt::AlignCenter);
        if (lines_.size() > 1)
            glass_paint::drawLine(p, QRectF(column.left(), y + h1 + kEmptySubGap, column.width(), glass_paint::lineHeight(sub)), lines_.value(1), sub,
                     Qt::AlignCenter);
    }

private:
    QStringList lines_;
};

}  // namespace

// --- Surah row --------------------------------------------------------------------------------

MushafSearchSurahRow::MushafSearchSurahRow(GlassPalette spec, QuranSurah surah, std::function<void()> onTap, QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent), surah_(std::move(surah)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The row paints its name itself, so assistive tools depend on this one.
    setAccessibleName(QString::fromUtf8("سورة ") + surah_.name);
}

QString MushafSearchSurahRow::subtitle() const {
    // paintEvent does not use this string: it builds the same three parts separately to control
    // the room around the dot. A change of wording has to be made in both places.
    return QString::fromUtf8("الصفحة ") + QString::number(surah_.page) + QString::fromUtf8(" • ") +
           arabicCount(surah_.versesCount, nouns::verse());
}

QSize MushafSearchSurahRow::sizeHint() const {
    const double text = glass_paint::lineHeight(spec().rowTitleStyle()) + 2 + glass_paint::lineHeight(spec().subtitleStyle());
    // The taller of the number tile and the two text lines decides the height, rounded up so no
    // line is clipped. Lines of 20 and 16.5 with 2 between them give 38.5, so 39 + 8 + 8 + 6 = 61.
    // The last 6 is the gap to the next row, which is why the results column itself has no
    // spacing.
    return {300, int(std::ceil(std::max<double>(kTile, text))) + kRowPadding.top() + kRowPadding.bottom() + kRowGap};
}

void MushafSearchSurahRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    // Leaves out the gap at the bottom that sizeHint added, so rows stacked without spacing still
    // look apart. The contents are centred on this card, not on the widget.
    const QRectF card(0, 0, width(), height() - kRowGap);
    paintResultCard(p, card, s);
    paintWash(p, glass_paint::roundedPath(card, kRadius), s.text);
    const bool toLeft = isRightToLeft();
    auto fromStart = [&](double start, double w, double top, double h) {
        return toLeft ? QRectF(width() - start - w, top, w, h) : QRectF(start, top, w, h);
    };
    const double cy = card.center().y();
    const QRectF tile = fromStart(kRowPadding.left(), kTile, cy - kTile / 2.0, kTile);
    p.fillPath(glass_paint::roundedPath(tile, kTileRadius), s.chipFill());
    glass_paint::drawLine(p, tile, QString::number(surah_.id), mushafSearchPanelTextTheme().labelMedium.withWeight(800).withColor(s.accent),
             Qt::AlignCenter, Qt::LeftToRight);
    const double textStart = kRowPadding.left() + kTile + kRowInner;
    // The chevron's column and a gap are reserved at the end. At a width of 400 the text starts at
    // 10 + 32 + 10 = 52 and gets 400 - 52 - 10 - 16 - 6 = 316.
    const double textW = std::max(0.0, width() - textStart - kRowPadding.right() - kChevron - kRowGap);
    const TextStyle title = s.rowTitleStyle(), sub = s.subtitleStyle();
    const double h1 = glass_paint::lineHeight(title), h2 = glass_paint::lineHeight(sub);
    const double y = cy - (h1 + 2 + h2) / 2;
    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignVCenter;
    glass_paint::drawLine(p, fromStart(textStart, textW, y, h1), QString::fromUtf8("سورة ") + surah_.name, title, start);
    // "الصفحة n" • "m آية", the dot with room at both sides.
    const QString pageText = QString::fromUtf8("الصفحة ") + QString::number(surah_.page);
    const QString versesText = arabicCount(surah_.versesCount, nouns::verse());
    // A running distance from the start edge, not an x coordinate: fromStart mirrors each piece,
    // so page, dot and verse count keep their reading order in both directions.
    double at = textStart;
    const double w1 = glass_paint::lineWidth(pageText, sub) + 1, wDot = glass_paint::lineWidth(QStringLiteral("•"), sub) + 1;
    glass_paint::drawLine(p, fromStart(at, w1, y + h1 + 2, h2), pageText, sub, start);
    at += w1 + kDotGap;
    glass_paint::drawLine(p, fromStart(at, wDot, y + h1 + 2, h2), QStringLiteral("•"), sub, start);
    at += wDot + kDotGap;
    // The last piece gets whatever is left of textW, down to 0, and so ends before the chevron
    // however wide the page text was.
    glass_paint::drawLine(p, fromStart(at, std::max(0.0, textStart + textW - at), y + h1 + 2, h2), versesText, sub, start);
    const QRectF chevron = fromStart(width() - kRowPadding.right() - kChevron, kChevron, cy - kChevron / 2.0, kChevron);
    glass_paint::drawIcon(p, toLeft ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"), s.mutedText, chevron);
}

// --- Verse group ------------------------------------------------------------------------------

MushafSearchGroup::MushafSearchGroup(GlassPalette spec, QString name, QList<QuranAyah> verses, bool open,
                                     std::function<void(const QuranAyah&)> onOpen, std::function<void(bool)> onToggled,
                                     QWidget* parent)
    : QWidget(parent), MushafGlassElement(spec), name_(std::move(name)), verses_(std::move(verses)),
      onOpen_(std::move(onOpen)), onToggled_(std::move(onToggled)) {
    // The bottom margin is the gap to the next group, kept inside this widget; paintEvent
    // subtracts the same kGroupGap from the card's height, so the two must agree.
    auto* column = cardColumn(this, {0, 0, 0, kGroupGap}, 0);
    // The members are read here because the parameters name and verses have already been moved
    // from. spec was copied into the base, not moved, because it is still needed for the header.
    auto* header = new GroupHeader(spec, name_, int(verses_.size()), [this] {
        // setOpen flips open_ first, so onToggled_ receives the new state. Only this tap handler
        // reports a change; setOpen does not, so the initial state set by the constructor is not
        // recorded as the reader's choice.
        setOpen(!open_);
        if (onToggled_) onToggled_(open_);
    });
    header_ = header;
    column->addWidget(header_);
    body_ = new QWidget;
    bodyColumn_ = cardColumn(body_, kGroupBodyInsets, 0);
    body_->hide();
    column->addWidget(body_);
    // Has to come last: setOpen uses header_, body_ and, when it builds the cards, bodyColumn_.
    // The body is also in the column by now; a widget shown without a parent would open as its own
    // window.
    setOpen(open);
}

void MushafSearchGroup::setOpen(bool open) {
    open_ = open;
    // The member has the type QAbstractButton because GroupHeader is local to this source file.
    // The cast holds as long as the constructor stores a GroupHeader there.
    static_cast<GroupHeader*>(header_)->setOpen(open);
    // Cards are made on the first opening, so a long list of closed groups costs only its headers.
    // Closing merely hides the body, and opening again reuses the same cards.
    if (open && !built_) buildCards();
    body_->setVisible(open);
}

void MushafSearchGroup::buildCards() {
    built_ = true;
    for (const QuranAyah& verse : verses_) {
        AyahCardSettings settings;
        settings.ayah = verse;
        settings.fontSize = kVerseSize;
        // The group paints one card behind its header and verses, so each verse is given no
        // background or border of its own.
        settings.backgroundColor = QColor(Qt::transparent);
        settings.showBorder = false;
        // The verse is captured by value, so the handler does not depend on the loop's reference
        // or on verses_.
        settings.onTap = [this, verse] {
            if (onOpen_) onOpen_(verse);
        };
        bodyColumn_->addWidget(new AyahCard(settings));
    }
}

QList<QWidget*> MushafSearchGroup::cards() const {
    QList<QWidget*> list;
    // Empty until the first opening, since buildCards is what fills this column. The pointers
    // remain owned by the group and go with it at the next rebuild of the results.
    for (int i = 0; i < bodyColumn_->count(); ++i)
        if (QWidget* w = bodyColumn_->itemAt(i)->widget()) list.append(w);
    return list;
}

void MushafSearchGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintResultCard(p, QRectF(0, 0, width(), height() - kGroupGap), spec());
}

// --- Panel ------------------------------------------------------------------------------------

MushafSearchPanel::MushafSearchPanel(GlassPalette spec, MushafSearchController* search, QWidget* parent)
    : QWidget(parent), MushafGlassElement(spec), search_(search) {
    setObjectName(QStringLiteral("search.panel"));
    auto* column = cardColumn(this, {0, 0, 0, 0}, 0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(kTitleInsets.left(), kTitleInsets.top(), kTitleInsets.right(), 0);
    auto* title = new TitleText(spec, QString::fromUtf8("البحث عن آية"));
    titleRow->addWidget(title, 1);
    auto* close = new MushafPlainIconButton(spec, QStringLiteral("x"), kTitleButton, kMushafSearchPanelTitleIcon, {},
                                            QString::fromUtf8("إغلاق"), [this] { search_->close(); });
    close->setObjectName(QStringLiteral("search.close"));
    close_ = close;
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    auto* queryBody = new QWidget;
    auto* queryColumn = cardColumn(queryBody, {0, 0, 0, 0}, 0);
    MushafSearchField::Look look;
    look.radius = 14;
    look.focusedBorderAlpha = 0.55;
    look.clearButton = 38;
    look.clearIcon = 15;
    look.clearTooltip = QString::fromUtf8("مسح");
    query_ = new MushafSearchField(
        spec, QString::fromUtf8("اسم سورة أو كلمتان من آية…"),
        [this](const QString& text) { search_->onSearchTextChanged(text); },
        [this] {
            // The field is emptied and the controller told in one step, so the text and the search
            // start over together. query_ is read through this when the tap happens, by which time
            // the assignment is complete.
            query_->setText(QString());
            search_->onSearchTextChanged(QString());
        },
        !search_->queryText.peek().isEmpty(), look);
    query_->setObjectName(QStringLiteral("search.query"));
    // The controller may already hold a query when the panel is made, so the field, the clear
    // button, the mode and the pill all start from its values rather than from defaults.
    query_->setText(search_->queryText.peek());
    queryColumn->addWidget(query_);
    queryColumn->addSpacing(kOptionsGap);
    auto* options = new QHBoxLayout;
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(0);
    modes_ = new MushafSegmented(spec,
                                 {{0, QString::fromUtf8("مطابقة")}, {1, QString::fromUtf8("تحتوي على")}, {2, QString::fromUtf8("تبدأ بـ")}},
                                 search_->searchModeIndex.peek(), [this](const QVariant& v) { search_->setSearchModeIndex(v.toInt()); });
    modes_->setObjectName(QStringLiteral("search.modes"));
    options->addWidget(modes_, 1);
    options->addSpacing(kPillGap);
    consecutive_ = new MushafChoicePill(spec, QString::fromUtf8("متتالية"), search_->consecutiveWords.peek(),
                                        [this] { search_->toggleConsecutiveWords(); });
    consecutive_->setObjectName(QStringLiteral("search.consecutive"));
    options->addWidget(consecutive_, 0, Qt::AlignVCenter);
    queryColumn->addLayout(options);
    auto* queryCardBox = new QVBoxLayout;
    // The glass card keeps shadow room inside its own widget, so that room is subtracted from the
    // margin to make the visible card stand at kQueryCardInsets.
    queryCardBox->setContentsMargins(kQueryCardInsets.left() - MushafGlassCard::kShadowRoom.left(), kQueryCardInsets.top(),
                                     kQueryCardInsets.right() - MushafGlassCard::kShadowRoom.right(), 0);
    queryCardBox->addWidget(new MushafGlassCard(spec, queryBody, QMargins(kQueryCardPadding, kQueryCardPadding,
                                                                          kQueryCardPadding, kQueryCardPadding)));
    column->addLayout(queryCardBox);

    column->addSpacing(kEntryGap - MushafGlassCard::kShadowRoom.bottom() / 2);
    auto* entryBox = new QHBoxLayout;
    // The same correction for the entry: a margin of 14 - 8 = 6 plus the 8 px of shadow room puts
    // the visible card 14 px from the edge.
    entryBox->setContentsMargins(kEntryInsetH - kEntryShadowRoom.left(), 0, kEntryInsetH - kEntryShadowRoom.right(), 0);
    auto* entry = new AdvancedEntry(spec, [this] {
        // The search closes before the push, so it is not still open when the reader returns.
        // Without a navigator, or when the route is not registered, closing is all the tap does.
        search_->close();
        auto* nav = platform::Nav::tryInstance();
        if (!nav || !isNamedRoute(QStringLiteral("/advanced-search"))) return;
        detach(nav->push(QStringLiteral("/advanced-search")));
    });
    advanced_ = entry;
    entryBox->addWidget(entry);
    column->addLayout(entryBox);
    // Half the shadow room counts towards the gap: 10 - 14 / 2 = 3 px are added, so the hairline
    // ends up 3 + 14 = 17 px below the card. Raising the shadow room above 20 would make this
    // spacing negative.
    column->addSpacing(kEntryGap - kEntryShadowRoom.bottom() / 2);
    auto* hairline = mushafHairline();
    hairline->setFixedHeight(1);
    column->addWidget(hairline);

    results_ = plainScrollArea();
    results_->setObjectName(QStringLiteral("search.results"));
    // The only stretched item in the column, so the results get all the height left below the
    // fixed parts and scroll within it.
    column->addWidget(results_, 1);

    // Each element follows its own observable; the results are rebuilt once per turn of changes.
    platform::ever(search_->searchModeIndex, this, [this] { modes_->setSelected(search_->searchModeIndex.peek()); });
    platform::ever(search_->consecutiveWords, this, [this] { consecutive_->setSelected(search_->consecutiveWords.peek()); });
    platform::ever(search_->queryText, this, [this] {
        const QString text = search_->queryText.peek();
        // While the reader types, the controller's text normally equals the field's already;
        // writing it back only when it differs leaves the line being edited alone. The write is
        // for changes that come from elsewhere.
        if (query_->text() != text) query_->setText(text);
        query_->setShowClear(!text.isEmpty());
        // With no results, the empty state's wording depends on the query's length, so a text
        // change alone can alter it: going from one letter to two replaces the prompt with the
        // message that nothing was found. When there are results, the list observables below
        // trigger the rebuild.
        if (search_->surahMatches.peek().isEmpty() && search_->resultsBySurah.peek().isEmpty()) scheduleRebuild();
    });
    platform::ever(search_->surahMatches, this, [this] { scheduleRebuild(); });
    platform::ever(search_->resultsBySurah, this, [this] { scheduleRebuild(); });
    // The count is drawn in the verses label, so it needs a rebuild too. A search that changes all
    // three observables in one turn still causes one rebuild, through rebuildDue_.
    platform::ever(search_->resultCount, this, [this] { scheduleRebuild(); });
    // Called directly so that the scroll area has a body from the start, without waiting for the
    // event loop.
    rebuildResults();
}

void MushafSearchPanel::setResultsShown(bool shown) {
    if (shown == resultsShown_) return;
    // Hiding drops the result widgets and showing builds them again from the controller's current
    // lists. groupStates_ is kept, so groups come back as the reader left them.
    resultsShown_ = shown;
    scheduleRebuild();
}

void MushafSearchPanel::scheduleRebuild() {
    if (rebuildDue_) return;
    rebuildDue_ = true;
    // Queued for two reasons: several changes collapse into one rebuild, and the rebuild deletes
    // the old rows and cards, which must not happen inside a tap handler that one of them is still
    // running. With this as the context, Qt drops the call if the panel is destroyed first.
    QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
}

void MushafSearchPanel::flush() {
    if (!rebuildDue_) return;
    // Cleared before rebuilding, so a change that arrives meanwhile can schedule another. After an
    // early flush by an accessor, the call still in the queue finds the flag false and does
    // nothing.
    rebuildDue_ = false;
    rebuildResults();
}

void MushafSearchPanel::rebuildResults() {
    const GlassPalette& s = spec();
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = cardColumn(body,
                              {kResultsInsets.left(), kResultsInsets.top(),
                               kResultsInsets.right(), int(mushafSheetBottomInset(this)) + kResultsInsets.bottom()}, 0);
    const QList<QuranSurah> surahs = search_->surahMatches.peek();
    const MushafSearchGroups groups = search_->resultsBySurah.peek();
    // This branch leaves the body empty, and the code below still installs it, which is how the
    // old results are removed on closing.
    if (!resultsShown_) {
        // Closed: the panel may still slide out, without results.
    } else if (surahs.isEmpty() && groups.isEmpty()) {
        const QString query = search_->queryText.peek().trimmed();
        // Spaces at the ends do not count, so " a " is one character and gets the prompt. The size
        // is in UTF-16 units: a letter with a separate vowel mark already counts as two.
        const QStringList lines = query.size() < 2
                                      ? QStringList{QString::fromUtf8("اكتب حرفين أو أكثر للبحث")}
                                      : QStringList{QString::fromUtf8("لا توجد نتائج"),
                                                    QString::fromUtf8("جرّب كلمات أقل أو غيّر نوع المطابقة")};
        // The list's insets are removed and the empty state stretched, so its icon and text are
        // centred in the whole results area.
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new EmptyState(s, lines), 1);
    } else {
        if (!surahs.isEmpty()) {
            column->addWidget(sectionLabel(s, QString::fromUtf8("سور"), int(surahs.size())));
            for (const QuranSurah& surah : surahs)
                column->addWidget(new MushafSearchSurahRow(s, surah, [this, surah] { openSurah(surah); }));
            column->addSpacing(kSurahsGap);
        }
        if (!groups.isEmpty()) {
            // The badge shows the controller's result count, not the number of groups listed below
            // it.
            column->addWidget(sectionLabel(s, QString::fromUtf8("آيات"), search_->resultCount.peek()));
            const bool openAll = groups.size() <= 3;
            for (const auto& [name, verses] : groups) {
                const QString key = QString::fromLatin1(kGroupKey) + name;
                // A state the reader chose by tapping wins over the default. With four groups all
                // start closed except those opened before; with two, both start open unless one
                // was closed earlier. Keys hold the name and not the query, so the choice carries
                // over to other searches.
                const bool open = groupStates_.value(key, openAll);
                column->addWidget(new MushafSearchGroup(
                    s, name, verses, open, [this](const QuranAyah& v) { openAyah(v); },
                    [this, key](bool isOpen) { groupStates_.insert(key, isOpen); }));
            }
        }
        // Takes up the spare height, so a short list stays at the top instead of spreading out.
        column->addStretch(1);
    }
    // takeWidget hands ownership back, so the old body and all its rows are deleted here at once;
    // on the first run it returns null and the delete does nothing. Row and group pointers
    // obtained earlier are invalid from this point.
    delete results_->takeWidget();
    results_->setWidget(body);
    body->setAutoFillBackground(false);  // setWidget turns it on; the scrim shows through
}

QList<MushafSearchSurahRow*> MushafSearchPanel::surahRows() {
    // Applies a waiting rebuild first, so the caller sees rows that match the controller's current
    // results. The pointers are good only until the next rebuild.
    flush();
    return results_->widget() ? results_->widget()->findChildren<MushafSearchSurahRow*>() : QList<MushafSearchSurahRow*>{};
}

QList<MushafSearchGroup*> MushafSearchPanel::groups() {
    // The flush matters here as well: without it, the groups returned could be the ones the queued
    // rebuild is about to delete.
    flush();
    return results_->widget() ? results_->widget()->findChildren<MushafSearchGroup*>() : QList<MushafSearchGroup*>{};
}

QStringList MushafSearchPanel::emptyLines() {
    flush();
    auto* empty = results_->widget() ? results_->widget()->findChild<EmptyState*>() : nullptr;
    return empty ? empty->lines() : QStringList{};
}

void MushafSearchPanel::openAyah(const QuranAyah& verse) {
    // verse refers to the copy held by the tapped card's handler and is still read after the
    // close. That works because the rebuild the close leads to is queued, so the card outlives
    // this call. The search closes even when no reader is registered.
    search_->close();
    if (auto* reader = platform::tryFind<MushafController>())
        detach(reader->jumpTo(VerseTarget{verse.verseKey}, {.flash = true, .source = MushafNavSource::user}));
}

void MushafSearchPanel::openSurah(const QuranSurah& surah) {
    // As in openAyah, surah belongs to the tapped row and is used after the close, so it too
    // relies on the queued rebuild. The jump goes to the surah's page and, having no single verse
    // to point out, asks for no flash.
    search_->close();
    if (auto* reader = platform::tryFind<MushafController>())
        detach(reader->jumpTo(PageTarget{surah.page}, {.source = MushafNavSource::user}));
}

}  // namespace app
