/*
 * Lays out and paints a round screen, and fills its strip of found roots and its solutions review.
 * A resize reaches PaneStageView::arrange, which picks beside or stacked, tells the subclass, then
 * places the info pane and stage and records the field rectangle that painting later uses.
 * PlayerStageFrame splits its own area between the turn bar and the board. The strip and the
 * review panel are both driven by one setter that takes the full new state and compares it with
 * the chips on show, so that unchanged roots can keep their widgets.
 */
#include "app/presentation/games/shared/round_stage.h"

#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/centring_scroller.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_hud.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/games/shared/round_hud.h"

#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The arrangement
constexpr int kBesideMaxWidth = 1100;
constexpr int kStackedMaxWidth = 600;
constexpr int kSideInset = 16;
constexpr int kTopInset = 4;
constexpr int kBottomInset = 16;
constexpr int kPaneTop = StagePlaces::kPaneTop;
constexpr int kPaneBottom = 8;
constexpr int kPaneGap = 16;
constexpr int kBoardMax = 720;
constexpr double kFieldRadius = 36;
// The review panel
constexpr int kReviewTitleSize = 16;
constexpr double kReviewHintSize = 12.5;
constexpr int kRoundStageCardRadius = 14;

// The gold card of the selected root; plain while nothing is selected.
class ExplanationCard : public QWidget {
public:
    // A plain flag with no repaint of its own: whoever changes it must call update() on the card.
    bool filled = false;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!filled) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(kArcadeGold, 0.45), 1));
        p.setBrush(withAlpha(kArcadeGold, 0.10));
        // The half-pixel inset centres the 1 px pen on whole pixels and keeps the outline inside
        // the widget, where it would otherwise be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRoundStageCardRadius, kRoundStageCardRadius);
    }
};

// A tint starts stronger at the top (0.18) than the plain glow does (0.10); both fade to 0.02 at
// the bottom.
QLinearGradient fieldFill(const QRectF& f, std::optional<QColor> tint, QColor glow) {
    QLinearGradient g(f.topLeft(), f.bottomLeft());
    g.setColorAt(0, withAlpha(tint ? *tint : glow, tint ? 0.18 : 0.10));
    g.setColorAt(1, withAlpha(tint ? *tint : glow, 0.02));
    return g;
}

QPen fieldBorder(std::optional<QColor> tint, QColor accent) {
    return QPen(tint ? withAlpha(*tint, 0.55) : withAlpha(accent, 0.28), tint ? 2.5 : 1.5);
}

}  // namespace

// For a 1400 x 800 view, w is 1100, left is 150 + 16 = 166 and inner is 1068. If the pane were 360
// wide, it would start at x = 874 and the field would run 692 wide from x = 166, which leaves the
// 16 px gap. The field is 780 high from y = 4, the pane 768 high from y = 8.
StagePlaces StagePlaces::beside(QSize s) {
    const int w = std::min(s.width(), kBesideMaxWidth);
    const int left = (s.width() - w) / 2 + kSideInset;
    const int inner = w - 2 * kSideInset;
    const int pane = int(GameStageLayout::infoPaneWidthFor(w));
    const int top = kTopInset, bottom = s.height() - kBottomInset;
    // Right to left: the info pane at the start (right), the field at the end.
    return {QRect(left + inner - pane, top + kPaneTop, pane, bottom - top - kPaneTop - kPaneBottom),
            QRect(left, top, inner - pane - kPaneGap, bottom - top)};
}

// A view 800 wide gets a 600 wide column at x = 100; one of 600 or less is filled from edge to
// edge.
QRect StagePlaces::stackedColumn(QSize s) {
    const int w = std::min(s.width(), kStackedMaxWidth);
    return QRect((s.width() - w) / 2, 0, w, s.height());
}

void paintBesideField(QPainter& p, const QRect& field, std::optional<QColor> tint, QColor accent, QColor glow) {
    const QRectF f = QRectF(field).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(f, kFieldRadius, kFieldRadius);
    p.fillPath(path, fieldFill(f, tint, glow));
    p.setPen(fieldBorder(tint, accent));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// ---- PaneStageView

PaneStageView::PaneStageView(QWidget* info, QWidget* stage, QWidget* parent) : QWidget(parent), info_(info), stage_(stage) {
    // Reparenting hands both widgets to this view, which deletes them with itself, and makes their
    // geometry relative to it.
    info_->setParent(this);
    stage_->setParent(this);
}

void PaneStageView::resizeEvent(QResizeEvent*) { arrange(); }

// The order matters: beside_ is updated before besideChosen runs, so code called from there
// already reads the new arrangement, and the children are placed only afterwards. Because beside_
// starts false, a first stacked layout counts as no turn, while a first wide one does.
void PaneStageView::arrange() {
    const QSize s = size();
    const bool wide = GameStageLayout::isWide(QSizeF(s));
    const bool turned = wide != beside_;
    beside_ = wide;
    besideChosen(turned);
    if (beside_) {
        const StagePlaces places = StagePlaces::beside(s);
        field_ = places.field;
        info_->setGeometry(places.pane);
        stage_->setGeometry(stageBeside(field_));
    } else {
        // This branch leaves field_ to the subclass: arrangeStacked has to set it, or painting
        // would use the rectangle of the previous arrangement.
        arrangeStacked(s);
    }
    // The field is painted from field_ and not by a child widget, so a new rectangle needs a
    // repaint.
    update();
}

// ---- GameStageView

GameStageView::GameStageView(QWidget* info, QWidget* stage, ArcadePalette palette, double stageShare, QWidget* parent)
    : PaneStageView(info, stage, parent), palette_(palette), share_(stageShare) {
    setProperty("gameStageView", true);
}

void GameStageView::setTint(std::optional<QColor> tint) {
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

// The walk starts at the widget itself and stops at the first GameStageView, whose answer is final
// even if another view encloses it. A widget outside such a view, or a null one, gives false.
bool GameStageView::isBeside(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* view = qobject_cast<const GameStageView*>(w)) return view->isBeside();
    return false;
}

// The signal goes out in the middle of arrange(), before the pane and stage get their new
// geometry, so receivers can rely on isBeside() but not yet on sizes or fieldRect().
void GameStageView::besideChosen(bool turned) {
    if (turned) emit besideChanged(beside_);
}

// Width and height are capped separately, so the box need not be square: a 692 x 780 field leaves
// 668 x 756 after the margins, and the stage gets 668 x 720.
QRect GameStageView::stageBeside(const QRect& field) const {
    const QRect board = field.adjusted(12, 12, -12, -12);
    const int bw = std::min(board.width(), kBoardMax), bh = std::min(board.height(), kBoardMax);
    return QRect(board.center().x() - bw / 2, board.center().y() - bh / 2, bw, bh);
}

// The field takes its height from the bottom first and the pane gets the rest. With a view 800
// high and a field of 480, the pane is 800 - 480 - 4 - 8 = 308 high; where nothing is left it is
// held at 0 and never becomes negative.
void GameStageView::arrangeStacked(QSize s) {
    const QRect column = StagePlaces::stackedColumn(s);
    const int w = column.width(), left = column.left();
    const int fieldHeight = int(GameStageLayout::stackedFieldHeight(s.height(), share_));
    info_->setGeometry(QRect(left, kPaneTop, w, std::max(0, s.height() - fieldHeight - kPaneTop - kPaneBottom)));
    field_ = QRect(left, s.height() - fieldHeight, w, fieldHeight);
    stage_->setGeometry(field_.adjusted(8, 10, -8, -4));
}

void GameStageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (beside_) return paintBesideField(p, field_, tint_, palette_.accent, palette_.glow);
    // Stacked: the field rises from the bottom edge with rounded top corners, bordered on top.
    const QRectF f = QRectF(field_).adjusted(0.5, 0.5, -0.5, -0.5);
    // The top edge is a path of its own because it is used twice: joined to the bottom corners it
    // bounds the fill, and alone it takes the border, so the sides and the bottom stay without a
    // line.
    QPainterPath topEdge(QPointF(f.left(), f.top() + kFieldRadius));
    topEdge.quadTo(f.topLeft(), QPointF(f.left() + kFieldRadius, f.top()));
    topEdge.lineTo(f.right() - kFieldRadius, f.top());
    topEdge.quadTo(f.topRight(), QPointF(f.right(), f.top() + kFieldRadius));
    QPainterPath path(f.bottomLeft());
    path.connectPath(topEdge);
    path.lineTo(f.right(), f.bottom());
    path.closeSubpath();
    p.fillPath(path, fieldFill(f, tint_, palette_.glow));
    p.setPen(fieldBorder(tint_, palette_.accent));
    p.setBrush(Qt::NoBrush);
    p.drawPath(topEdge);
}

// ---- PlayerStageFrame

PlayerStageFrame::PlayerStageFrame(QWidget* board, QWidget* parent) : QWidget(parent), board_(board) {
    board_->setParent(this);
    bar_ = new PlayerTurnBar(this);
    bar_->hide();
}

// The mode can change without a resize, so the frame is arranged again here. Outside team mode the
// other arguments are ignored and the hidden bar keeps its last state.
void PlayerStageFrame::setTeams(bool teamMode, int turn, QList<int> balances, QList<int> streaks, std::optional<TurnVerdict> verdict) {
    teamMode_ = teamMode;
    bar_->setVisible(teamMode);
    if (teamMode) bar_->setTeams(turn, std::move(balances), std::move(streaks), std::move(verdict));
    arrange();
}

void PlayerStageFrame::resizeEvent(QResizeEvent*) { arrange(); }

void PlayerStageFrame::arrange() {
    if (!teamMode_) {
        board_->setGeometry(rect());
        return;
    }
    // The bar keeps its own height and only its width follows the frame. With a bar 46 high the
    // board starts at y = 52, and its height is held at 0 in a frame too low for both.
    const int h = bar_->height();
    bar_->setGeometry(0, 0, width(), h);
    board_->setGeometry(0, h + 6, width(), std::max(0, height() - h - 6));
}

// ---- FoundRootsStrip

FoundRootsStrip::FoundRootsStrip(std::function<void(QString)> openRoot, QWidget* parent)
    : QWidget(parent), openRoot_(std::move(openRoot)) {
    // Both arrangements live in the one layout and setRoots shows one at a time; the stretch below
    // keeps the visible one at the top.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 4);
    flow_ = new ChipFlow;
    layout->addWidget(flow_);
    line_ = new CentringScroller;
    line_->setFixedHeight(kLineHeight);
    line_->hide();
    layout->addWidget(line_);
    layout->addStretch(1);
}

// Reads found_ and slots_, so both must hold the new values before the call. Hidden chips are not
// carried over: only found ones enter the map, and the placeholders are made anew each time.
QList<QWidget*> FoundRootsStrip::makeChips(const QList<QWidget*>& shown, const QStringList& before) const {
    QHash<QString, ArcadeRootChip*> kept;
    for (QWidget* w : shown)
        if (auto* chip = qobject_cast<ArcadeRootChip*>(w); chip && chip->isFound()) kept.insert(chip->root(), chip);
    QList<QWidget*> chips;
    for (const QString& root : found_) {
        // take() removes the chip from the map, so a root listed twice cannot put the same widget
        // into the list twice.
        if (ArcadeRootChip* chip = kept.take(root)) {
            chips << chip;
            continue;
        }
        auto* chip = new ArcadeRootChip(root, true, false, false, [open = openRoot_, root] {
            if (open) open(root);
        });
        if (!before.contains(root)) chip->popIn();
        chips << chip;
    }
    // With 30 slots and 2 roots found, 28 would be hidden and the cap leaves 24. Fewer slots than
    // found roots gives 0.
    const int hidden = std::clamp(slots_ - int(found_.size()), 0, kMaxHidden);
    for (int i = 0; i < hidden; ++i) chips << new ArcadeRootChip(QString(), false, false, true, {});
    return chips;
}

// An unchanged state returns early and leaves the chips alone. slots_ starts at -1, so a first
// call with no roots and 0 slots still gets through.
void FoundRootsStrip::setRoots(const QStringList& found, int slotCount, bool wrap) {
    if (found == found_ && slotCount == slots_ && wrap == wrap_) return;
    const QStringList before = found_;
    // Chips stay within their arrangement; the change to one line at the round's end makes them
    // again, without a pop, since no root is new then.
    const QList<QWidget*> shown = wrap == wrap_ ? (wrap ? flow_->chips() : line_->items()) : QList<QWidget*>{};
    // The fields are overwritten only now, since the old roots and the old arrangement were needed
    // above to find the chips on show.
    found_ = found;
    slots_ = slotCount;
    wrap_ = wrap;
    flow_->setVisible(wrap);
    line_->setVisible(!wrap);
    if (wrap) {
        // The arrangement not in use is emptied, so chips exist in only one of the two.
        line_->setItems({});
        flow_->setChips(makeChips(shown, before));
        return;
    }
    flow_->setChips({});
    // The newest found root is kept in view.
    line_->setItems(makeChips(shown, before), found_.isEmpty() ? std::nullopt : std::optional<int>(int(found_.size()) - 1));
}

int FoundRootsStrip::chipCount() const { return int(wrap_ ? flow_->chips().size() : line_->items().size()); }

// Holds because makeChips puts exactly one chip per found root ahead of the hidden ones; beyond
// the cap it is less than the number of roots still to find.
int FoundRootsStrip::hiddenCount() const { return chipCount() - int(found_.size()); }

// ---- SolutionsReviewPanel

SolutionsReviewPanel::SolutionsReviewPanel(ArcadePalette palette, Actions actions, QWidget* parent)
    : QWidget(parent), palette_(palette), actions_(std::move(actions)) {
    auto* column = cardColumn(this, {16, 8, 16, 8}, 8);
    auto* header = new QHBoxLayout;
    headline_ = arcadeLabel(QString(), kReviewTitleSize, QFont::Black, Qt::white, false);
    auto* close = new QToolButton;
    close->setToolTip(QStringLiteral("إغلاق"));
    close->setAccessibleName(QStringLiteral("إغلاق"));
    close->setCursor(Qt::PointingHandCursor);
    close->setAutoRaise(true);
    close->setFixedSize(36, 36);
    auto* x = new AppIcon(QStringLiteral("x"), 20, [](const ThemeData&) { return QColor(Qt::white); }, close);
    // Without this the icon would take the presses that land on it, and the button beneath would
    // miss them.
    x->setAttribute(Qt::WA_TransparentForMouseEvents);
    // (36 - 20) / 2 = 8 centres the icon in the button.
    x->move(8, 8);
    connect(close, &QToolButton::clicked, this, [this] {
        if (actions_.close) actions_.close();
    });
    close_ = close;
    header->addWidget(headline_, 1);
    header->addWidget(close);
    column->addLayout(header);

    explanationCard_ = new ExplanationCard;
    auto* cardRow = new QHBoxLayout(explanationCard_);
    cardRow->setContentsMargins(12, 8, 8, 8);
    explanation_ = arcadeLabel(QString(), 14, QFont::Bold, kArcadeGold, false);
    auto* open = new QToolButton;
    open->setToolTip(QStringLiteral("صفحة الجذر"));
    open->setAccessibleName(QStringLiteral("صفحة الجذر"));
    open->setAutoRaise(true);
    open->setCursor(Qt::PointingHandCursor);
    open->setFixedSize(32, 32);
    auto* openIcon = new AppIcon(QStringLiteral("external-link"), 18, [](const ThemeData&) { return QColor::fromRgba(0xFFFFD166); }, open);
    openIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    openIcon->move(7, 7);
    // Reads selected_ at the moment of the click, so this one connection serves whichever root is
    // chosen later.
    connect(open, &QToolButton::clicked, this, [this] {
        if (!selected_.isEmpty()) openRootDetailFromGame(selected_);
    });
    openRoot_ = open;
    cardRow->addWidget(explanation_, 1);
    cardRow->addWidget(open);
    column->addWidget(explanationCard_);

    foundLabel_ = arcadeLabel(QString(), 13, QFont::Bold, withAlpha(Qt::white, 0.7), false);
    foundFlow_ = new ChipFlow;
    missedLabel_ = arcadeLabel(QString(), 13, QFont::Bold, withAlpha(Qt::white, 0.7), false);
    missedFlow_ = new ChipFlow;
    column->addSpacing(2);
    column->addWidget(foundLabel_);
    column->addWidget(foundFlow_);
    column->addWidget(missedLabel_);
    column->addWidget(missedFlow_);
    column->addSpacing(6);
    column->addWidget(new GameButton(QStringLiteral("جولة جديدة"), palette_, false, [this] {
        if (actions_.newRound) actions_.newRound();
    }));
    column->addStretch(1);
}

void SolutionsReviewPanel::setSolutions(const QStringList& found, const QStringList& missed, const QString& selected,
                                        const QString& meaning) {
    // Another root's card cross-fades into the new one.
    if (selected != selected_) FadeOutCover::over(explanationCard_);
    // Stored only after the comparison above, which needs the old selection; the cover is likewise
    // asked for before the card's text and look change.
    selected_ = selected;
    headline_->setText(countedTitle(QStringLiteral("جميع الحلول"), found.size() + missed.size()));
    if (selected.isEmpty()) {
        explanation_->setText(QStringLiteral("اضغط أي جذر لترى موضعه على اللوحة"));
        explanation_->setFont(cairoFont(kReviewHintSize, QFont::Normal));
        setTextColour(explanation_, withAlpha(Qt::white, 0.4));
        // The cast holds because the constructor makes this widget an ExplanationCard; the member
        // is a plain QWidget since that type is local to this source file.
        static_cast<ExplanationCard*>(explanationCard_)->filled = false;
        explanationCard_->update();
        openRoot_->hide();
    } else {
        // Only the displayed text uses the canonical form. selected_ keeps the root as given,
        // which is what the chips are compared with.
        QString text = AppUtils::splitRootLetters(canonicalGameRoot(selected));
        if (!meaning.isEmpty()) text += QStringLiteral(" — ") + meaning;
        explanation_->setText(text);
        explanation_->setFont(cairoFont(14, QFont::Bold));
        setTextColour(explanation_, kArcadeGold);
        static_cast<ExplanationCard*>(explanationCard_)->filled = true;
        explanationCard_->update();
        openRoot_->show();
    }
    // The same roots keep their chips, whose looks move to the new choice; other roots get new ones.
    auto show = [this, &selected](ChipFlow* flow, const QStringList& roots, bool found) {
        const QList<QWidget*>& shown = flow->chips();
        // Chips are kept only when the roots match in number and order: {a, b} against chips {b,
        // a} is rebuilt. A select handler that calls setSolutions again with the same lists
        // therefore leaves the pressed chip in place.
        bool same = shown.size() == roots.size();
        for (qsizetype i = 0; same && i < roots.size(); ++i) {
            auto* chip = qobject_cast<ArcadeRootChip*>(shown.at(i));
            same = chip && chip->root() == roots.at(i);
        }
        if (same) {
            for (QWidget* w : shown) {
                // The loop above has already checked the type of each chip, so a static cast is
                // enough.
                auto* chip = static_cast<ArcadeRootChip*>(w);
                chip->setLook(found, chip->root() == selected);
            }
            return;
        }
        QList<QWidget*> chips;
        for (const QString& root : roots)
            chips << new ArcadeRootChip(root, found, root == selected, false, [this, root] {
                // The root is captured by value because the chip lives on after the lists passed
                // to this call are gone.
                if (actions_.select) actions_.select(root);
            });
        flow->setChips(chips);
    };
    foundLabel_->setText(countedTitle(QStringLiteral("اكتشفتها"), found.size()));
    foundLabel_->setVisible(!found.isEmpty());
    foundFlow_->setVisible(!found.isEmpty());
    show(foundFlow_, found, true);
    missedLabel_->setText(countedTitle(QStringLiteral("فاتتك"), missed.size()));
    missedLabel_->setVisible(!missed.isEmpty());
    missedFlow_->setVisible(!missed.isEmpty());
    show(missedFlow_, missed, false);
}

QString SolutionsReviewPanel::headline() const { return headline_->text(); }

// Found roots come first, then the missed ones, the order in which the panel shows them.
QList<QWidget*> SolutionsReviewPanel::chips() const { return foundFlow_->chips() + missedFlow_->chips(); }

}  // namespace app
