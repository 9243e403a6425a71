/*
 * Draws the download manager and its pages. DownloadManagerView builds nothing until its first
 * resize, because the width decides between a list of section cards and a rail with a
 * DownloadSectionPane beside it. Crossing that width, or choosing another section while wide,
 * makes arrange() drop the current frame and build a new one; the selection is kept in the view,
 * so it survives. Tapping a card pushes the section's route instead. The screens each give a
 * DownloadPageScaffold a function that makes their body, and their shared base keeps the scaffold
 * as large as the screen.
 */
#include "app/presentation/download_manager/download_manager.screen.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/download_manager/controllers/download_manager_audio_reciter.controller.h"
#include "app/presentation/download_manager/controllers/download_manager_section.controller.h"
#include "app/presentation/download_manager/download_manager_panes.h"
#include "app/presentation/download_manager/widgets/download.style.h"
#include "app/presentation/download_manager/widgets/download_page_scaffold.widget.h"
#include "app/presentation/download_manager/widgets/download_reciter_surahs_body.widget.h"
#include "app/presentation/download_manager/widgets/download_scroll_list.widget.h"
#include "app/presentation/download_manager/widgets/download_section_body.widget.h"
#include "app/presentation/download_manager/widgets/download_section_entries.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// The card list
constexpr int kCardGap = 12, kListTop = 8;
// The card
constexpr int kCardTile = 46, kCardGlyph = 24;
constexpr double kCardBorderOpacity = 0.22, kCardShadowOpacity = 0.13;
constexpr int kCardPad = 16, kCardRadius = 18, kCardTileRadius = 14, kCardGap2 = 14;
constexpr int kChevron = 20;
// Shared by cards and rail tiles: the space between the title line and the subtitle line.
constexpr int kTitleGap = 2;
// The rail
constexpr int kRailTileGap = 8, kRailSide = 12;
// The rail tile
constexpr int kRailTile = 36, kRailGlyph = 20;
constexpr double kRailFillOpacity = 0.10, kRailOutlineOpacity = 0.45;
constexpr int kRailPad = 12, kRailRadius = 14, kRailTileRadius = 10, kRailGap2 = 12;
// The divider
constexpr int kDividerWidth = 1;
// The focus ring
constexpr double kFocusWidth = 2;

// Takes light or dark from the theme passed in, not from the global theme that the one-argument
// downloadSectionAccent reads.
QColor accentOf(DownloadSection s, const ThemeData& t) { return downloadSectionAccent(s, t.isDark()); }

}  // namespace

// Both layouts loop over this list, so a section left out of it gets neither a card nor a rail
// tile.
QList<DownloadSection> downloadManagerSections() {
    return {DownloadSection::definitions, DownloadSection::books, DownloadSection::indexes, DownloadSection::quranAudio};
}

// The switch has no default, which lets the compiler warn when a new section lacks a subtitle. The
// empty string after it is reached only by a value outside the enumerators.
QString downloadSectionSubtitleAr(DownloadSection section) {
    switch (section) {
    case DownloadSection::definitions: return QStringLiteral("كتب شرح الجذور");
    case DownloadSection::books: return QStringLiteral("كتب تفسير القرآن");
    case DownloadSection::indexes: return QStringLiteral("تصفّح فهارس الجذور دون اتصال");
    case DownloadSection::quranAudio: return QStringLiteral("حسب القارئ والسورة");
    }
    return {};
}

// Gives an icon name, not a path; paintEvent passes it through appIconPath.
QString downloadSectionGlyph(DownloadSection section) {
    switch (section) {
    case DownloadSection::definitions: return QStringLiteral("book-open");
    case DownloadSection::books: return QStringLiteral("library-big");
    case DownloadSection::indexes: return QStringLiteral("text-search");
    case DownloadSection::quranAudio: return QStringLiteral("headphones");
    }
    return {};
}

// ---- tiles -------------------------------------------------------------------------------------

DownloadSectionTile::DownloadSectionTile(DownloadSection section, Kind kind, bool selected, std::function<void()> onTap, QWidget* parent)
    : DownloadTapTarget(parent), section_(section), kind_(kind), selected_(selected), onTap_(std::move(onTap)) {
    setObjectName(kind == Kind::card ? QStringLiteral("downloadSectionCard") : QStringLiteral("downloadSectionRailTile"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The height is fixed at the size hint, so a layout can stretch a tile sideways but not
    // upwards.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(downloadSectionTitleAr(section));
    // Assistive technology hears that the tile is selected in place of its subtitle, since the
    // selection is otherwise shown by colour alone.
    setAccessibleDescription(selected ? QStringLiteral("محدد") : downloadSectionSubtitleAr(section));
    onThemeChanged(this);
}

// The height is the taller of the text and the icon tile, plus the padding above and below. A card
// adds 4 for the shadow strip that paintEvent leaves under it: when the icon tile is the taller, a
// card is 46 + 32 + 4 = 82 high and a rail tile 36 + 24 = 60.
QSize DownloadSectionTile::sizeHint() const {
    const bool card = kind_ == Kind::card;
    const QFont title = (card ? appTextTheme().titleMedium : appTextTheme().titleSmall).withWeight(700).font();
    const int text = QFontMetrics(title).height() + QFontMetrics(appTextTheme().bodySmall.font()).height();
    const int pad = card ? kCardPad : kRailPad;
    return {card ? 360 : 240, std::max(text, card ? kCardTile : kRailTile) + 2 * pad + (card ? 4 : 0)};
}

// Positions are worked out for a left-to-right layout and then mirrored one rectangle at a time,
// so a change to the geometry needs to be made only once. The painter itself is not flipped, which
// would also reverse the text and the icons.
void DownloadSectionTile::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const QColor accent = accentOf(section_, t);
    const bool card = kind_ == Kind::card;
    const bool rtl = isRightToLeft();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int radius = card ? kCardRadius : kRailRadius;
    // The inset of 1 keeps the outline inside the widget, where it would otherwise be clipped. A
    // card gives up 4 at the bottom to make room for its shadow.
    QRectF box = QRectF(rect()).adjusted(1, 1, -1, card ? -4 : -1);
    if (card) {
        // A soft shadow in the accent: a few widening rings that fade out.
        p.setPen(Qt::NoPen);
        // The widest and faintest ring goes first and the narrower ones overlap it, so the colour
        // builds up towards the card. The opacities are 0.13 / 4, 0.13 / 3 and 0.13 / 2 from the
        // outside in.
        for (int i = 3; i >= 1; --i) {
            p.setBrush(download_look::withOpacity(accent, kCardShadowOpacity / (i + 1)));
            p.drawRoundedRect(box.translated(0, 2).adjusted(-i * 0.6, -i * 0.3, i * 0.6, i), radius + i, radius + i);
        }
        p.setBrush(t.colorScheme.surface);
        p.setPen(QPen(download_look::withOpacity(accent, kCardBorderOpacity), 1));
        p.drawRoundedRect(box, radius, radius);
    } else if (selected_) {
        p.setBrush(download_look::withOpacity(accent, kRailFillOpacity));
        p.setPen(QPen(download_look::withOpacity(accent, kRailOutlineOpacity), 1));
        p.drawRoundedRect(box, radius, radius);
    }
    // Drawn after the fill and the outline so that neither covers the ring, and one pixel further
    // in so that its wider pen still fits.
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(t.colorScheme.primary, kFocusWidth));
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    }
    const int pad = card ? kCardPad : kRailPad;
    const int tileSize = card ? kCardTile : kRailTile;
    const int glyph = card ? kCardGlyph : kRailGlyph;
    const int tileRadius = card ? kCardTileRadius : kRailTileRadius;
    const int gap = card ? kCardGap2 : kRailGap2;
    // Centred on the box and not on the widget, because a card's box stops short of the shadow
    // strip.
    const int midY = int(box.center().y());
    QRect tile(pad, midY - tileSize / 2, tileSize, tileSize);
    // Mirrors the rectangle about the widget's middle. In a card 360 wide the icon tile moves from
    // left 16 to 360 - 16 - 46 = 298.
    if (rtl) tile.moveLeft(width() - tile.left() - tile.width());
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(tile, tileRadius, tileRadius);
    platform::SvgIcon::paint(p, appIconPath(downloadSectionGlyph(section_)), Qt::white,
                             QRectF(tile.center().x() - glyph / 2.0 + 0.5, tile.center().y() - glyph / 2.0 + 0.5, glyph, glyph));
    const int chevronRoom = card ? kChevron + gap : 0;
    // What is left for text after the padding, the icon tile, its gap and, on a card, the chevron
    // with a gap of its own. A card 360 wide leaves 360 - 32 - 46 - 14 - 34 = 234; longer text is
    // elided to this width.
    const int textW = width() - 2 * pad - tileSize - gap - chevronRoom;
    const QFont titleFont = (card ? appTextTheme().titleMedium : appTextTheme().titleSmall).withWeight(700).font();
    const QFont subFont = appTextTheme().bodySmall.font();
    const QFontMetrics tm(titleFont), sm(subFont);
    const int block = tm.height() + kTitleGap + sm.height();
    QRect tr(pad + tileSize + gap, midY - block / 2, textW, tm.height());
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first row
    // below the title before the gap is applied.
    QRect sr(tr.left(), tr.bottom() + 1 + kTitleGap, textW, sm.height());
    if (rtl) {
        tr.moveLeft(width() - tr.left() - tr.width());
        sr.moveLeft(width() - sr.left() - sr.width());
    }
    const Qt::Alignment align = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    p.setFont(titleFont);
    p.setPen(!card && selected_ ? accent : t.colorScheme.onSurface);
    drawPageText(p, tr, align, tm.elidedText(downloadSectionTitleAr(section_), Qt::ElideRight, textW), layoutDirection());
    p.setFont(subFont);
    p.setPen(download_look::secondaryText(t));
    drawPageText(p, sr, align, sm.elidedText(downloadSectionSubtitleAr(section_), Qt::ElideRight, textW), layoutDirection());
    if (card) {
        QRect chevron(width() - pad - kChevron, midY - kChevron / 2, kChevron, kChevron);
        if (rtl) chevron.moveLeft(width() - chevron.left() - chevron.width());
        // Forward: left in a right-to-left layout.
        platform::SvgIcon::paint(p, appIconPath(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right")), accent,
                                 QRectF(chevron));
    }
}

// Runs the callback if there is one. On the rail this ends in arrange(), which schedules this very
// tile for deletion, so the tile has to outlive the call.
void DownloadSectionTile::activate() {
    if (onTap_) onTap_();
}

void DownloadSectionTile::keyPressEvent(QKeyEvent* e) {
    // Up and down walk the rail or the cards.
    if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) {
        // Moves along the window's tab order, forward for Down and backward for Up, so past the
        // last tile the focus goes on to whatever follows it. Returning here keeps the base class
        // from handling the key as well.
        focusNextPrevChild(e->key() == Qt::Key_Down);
        return;
    }
    DownloadTapTarget::keyPressEvent(e);
}

// ---- manager view ------------------------------------------------------------------------------

DownloadManagerView::DownloadManagerView(double topInset, QWidget* parent) : QWidget(parent), topInset_(topInset) {
    setObjectName(QStringLiteral("downloadManagerView"));
}

DownloadSectionPane* DownloadManagerView::pane() const { return pane_; }

// Empty until the first arrange(). Tiles that arrange() has marked stale are left out, and the
// rest are sorted by the enum's own value, not by the order of downloadManagerSections().
QList<DownloadSectionTile*> DownloadManagerView::tiles() const {
    QList<DownloadSectionTile*> out;
    if (!frame_) return out;
    for (DownloadSectionTile* t : frame_->findChildren<DownloadSectionTile*>())
        if (!t->property("stale").toBool()) out << t;
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return int(a->section()) < int(b->section()); });
    return out;
}

void DownloadManagerView::resizeEvent(QResizeEvent*) {
    const bool wide = width() >= kWideFrom;
    // arranged_ forces the first build even when the window is narrow, since wide_ starts out
    // false and would show no change. Afterwards only crossing 840 rebuilds: going from 839 to 840
    // does, while 900 to 1000 just resizes the frame.
    if (!arranged_ || wide != wide_) {
        wide_ = wide;
        arrange();
    }
    if (frame_) frame_->setGeometry(rect());
}

// Choosing the section already shown does nothing, so its pane and controller are not made again.
// While narrow the choice is only remembered, and the rail and pane use it once the view becomes
// wide.
void DownloadManagerView::select(DownloadSection section) {
    if (section == selected_ && pane_) return;
    selected_ = section;
    if (!wide_) return;
    // The rail shows the new selection; the pane is made anew for the section.
    arrange();
}

// Rebuilds the whole content for the current wide_ and selected_; callers set those first.
void DownloadManagerView::arrange() {
    arranged_ = true;
    if (frame_) {
        for (auto* t : frame_->findChildren<DownloadSectionTile*>()) t->setProperty("stale", true);
        frame_->hide();
        // Deletion is deferred because a tap on a rail tile leads here through select(), and
        // deleting at once would destroy the tile while its event handler is still running. Hiding
        // the frame first keeps it off the screen until then.
        frame_->deleteLater();
    }
    // The old pane lives until the deferred deletion, so the pointer is cleared by hand. Otherwise
    // pane() would go on returning it in the narrow layout, which makes no new one.
    pane_ = nullptr;
    auto* frame = new QWidget(this);
    frame_ = frame;
    QPointer<DownloadManagerView> self(this);
    if (!wide_) {
        auto* list = new DownloadScrollList(int(topInset_) + kListTop, {}, frame);
        list->setObjectName(QStringLiteral("downloadManagerView.cards"));
        QList<DownloadListEntry> entries;
        for (DownloadSection s : downloadManagerSections()) {
            // The key is built from the section's number, which differs for each card. The section
            // is captured by value, so the builder does not depend on the loop variable. The first
            // card has no gap above it and the others have 12.
            entries << DownloadListEntry{QStringLiteral("card:%1").arg(int(s)),
                                         [s] {
                                             return new DownloadSectionTile(s, DownloadSectionTile::Kind::card, false, [s] {
                                                 // Without a navigator the tap does nothing. The push
                                                 // is detached because nothing here waits for the
                                                 // page's result.
                                                 if (auto* nav = platform::Nav::tryInstance()) {
                                                     platform::detach(
                                                         nav->push(QStringLiteral("/download-manager/section"), QVariant::fromValue(s)));
                                                 }
                                             });
                                         },
                                         {}, entries.isEmpty() ? 0 : kCardGap};
        }
        list->setEntries(entries);
        auto* l = new QVBoxLayout(frame);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(list);
    } else {
        auto* row = cardRow(frame, {0, 0, 0, 0}, 0);
        auto* rail = new QWidget;
        rail->setObjectName(QStringLiteral("downloadManagerView.rail"));
        rail->setFixedWidth(kRailWidth);
        auto* rl = cardColumn(rail, {kRailSide, int(topInset_) + kListTop, kRailSide, 0}, kRailTileGap);
        for (DownloadSection s : downloadManagerSections())
            rl->addWidget(new DownloadSectionTile(s, DownloadSectionTile::Kind::railTile, s == selected_, [self, s] {
                if (self) self->select(s);
            }));
        // The stretch takes up the spare height, keeping the tiles together at the top.
        rl->addStretch(1);
        rail_ = rail;
        row->addWidget(rail);
        auto* dividerColumn = new QWidget;
        auto* dl = new QVBoxLayout(dividerColumn);
        // Starts the line below the top inset, level with the area under the bar.
        dl->setContentsMargins(0, int(topInset_), 0, 0);
        dl->addWidget(downloadVerticalDivider(), 1);
        dividerColumn->setFixedWidth(kDividerWidth);
        row->addWidget(dividerColumn);
        pane_ = new DownloadSectionPane(selected_, topInset_);
        // Only the pane stretches, as the rail and the divider have fixed widths. A view 840 wide
        // leaves it 840 - 280 - 1 = 559.
        row->addWidget(pane_, 1);
    }
    // A rebuild started by select() brings no resize event, so the frame is given its size here.
    frame->setGeometry(rect());
    // Qt does not show a child added to a parent that is already visible, so the new frame must be
    // shown explicitly.
    frame->show();
    // Keep the keyboard on the tile of the selection after the rail was made again.
    if (wide_)
        for (DownloadSectionTile* t : tiles())
            if (t->isSelected() && window() && window()->isActiveWindow()) t->setFocus(Qt::OtherFocusReason);
}

// ---- screens -----------------------------------------------------------------------------------

void DownloadScaffoldScreen::resizeEvent(QResizeEvent*) { scaffold_->setGeometry(rect()); }

DownloadManagerScreen::DownloadManagerScreen(QWidget* parent) : DownloadScaffoldScreen(parent) {
    setObjectName(QStringLiteral("downloadManagerScreen"));
    // The result is dropped: the lookup matters only for its effect on the registry, and the page
    // is built whatever it returns.
    platform::tryFind<DownloadManagerController>();
    // Each derived constructor must set scaffold_, because the base's resizeEvent uses it without
    // a null check. view_ stays null until the scaffold calls this function.
    scaffold_ = new DownloadPageScaffold(QStringLiteral("إدارة التنزيلات"), {}, [this](QWidget* parent, double top) {
        view_ = new DownloadManagerView(top, parent);
        return view_;
    }, this);
}

DownloadManagerSectionScreen::DownloadManagerSectionScreen(QWidget* parent) : DownloadScaffoldScreen(parent) {
    setObjectName(QStringLiteral("downloadManagerSectionScreen"));
    auto* controller = platform::find<DownloadManagerSectionController>();
    // Copied out so that the accent function holds the section itself and not the controller. The
    // accent is passed as a function because its blue depends on the theme.
    const DownloadSection section = controller->section;
    scaffold_ = new DownloadPageScaffold(
        downloadSectionTitleAr(section), [section](const ThemeData& t) { return accentOf(section, t); },
        [this, controller](QWidget* parent, double top) {
            body_ = new DownloadSectionBody(controller, top, parent);
            return body_;
        },
        this);
}

DownloadManagerAudioReciterScreen::DownloadManagerAudioReciterScreen(QWidget* parent) : DownloadScaffoldScreen(parent) {
    setObjectName(QStringLiteral("downloadManagerAudioReciterScreen"));
    // The body gets this pointer without owning it, so the controller has to stay registered for
    // as long as the body uses it. The title is read once, here.
    auto* controller = platform::find<DownloadManagerAudioReciterController>();
    scaffold_ = new DownloadPageScaffold(
        controller->reciter.name, [](const ThemeData& t) { return accentOf(DownloadSection::quranAudio, t); },
        [this, controller](QWidget* parent, double top) {
            body_ = new DownloadReciterSurahsBody(controller, top, parent);
            return body_;
        },
        this);
}

}  // namespace app
