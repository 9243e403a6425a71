/*
 * Turns a list of round entries into a score line and a column of coloured rows, between a closing
 * header and a new-round button. Data comes in through setEntries, which rewrites the score on
 * each call but rebuilds the rows only when the entries differ from the copy it kept. A row
 * settles its verdict, colours and texts once, in its constructor, so a changed entry needs a new
 * row. Clicks leave through the callbacks in Actions, each tested for emptiness before it is
 * called.
 */
#include "app/presentation/games/quranic/widgets/quranic_recap_panel.h"

#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The header
constexpr int kTitleSize = 16;
constexpr double kCountSize = 12.5;
constexpr double kFaint = 0.6;
// The rows
constexpr int kRowGap = 8;
constexpr int kRowRadius = 14;
// This and the border value are shares of the verdict colour's own alpha, not absolute opacities.
constexpr double kRowFill = 0.08;
constexpr double kRowBorder = 0.35;
constexpr int kVerdictIcon = 20;
constexpr int kQuranicRecapPanelRootSize = 16;
constexpr double kExplanationSize = 12.5;
constexpr double kExplanationOpacity = 0.7;
constexpr double kUnsortedOpacity = 0.4;
// The truth badge
constexpr int kBadgeSize = 11;
constexpr int kBadgePadX = 8;

// Roots and explanations are shown as typed, never read as markup.
QLabel* plainLabel(const QString& text, double size, QFont::Weight weight, QColor colour) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setFont(cairoFont(size, weight));
    setTextColour(l, colour);
    return l;
}

QToolButton* iconButton(const QString& icon, const QString& tip, QColor colour, int size) {
    auto* b = new QToolButton;
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    // The 14 extra pixels are 7 on each side, which is why the glyph is moved to (7, 7): an 18
    // pixel icon is centred in a 32 pixel button.
    b->setFixedSize(size + 14, size + 14);
    auto* glyph = new AppIcon(icon, size, [colour](const ThemeData&) { return colour; }, b);
    // The glyph is a child lying over the button, so without this it would take the clicks meant
    // for the button.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    glyph->move(7, 7);
    return b;
}

// The pill that says whether the root occurs in the Quran.
class TruthBadge : public QLabel {
public:
    TruthBadge(const QString& text, QColor colour) : QLabel(text), colour_(colour) {
        setTextFormat(Qt::PlainText);
        setFont(cairoFont(kBadgeSize, QFont::Black));
        setContentsMargins(kBadgePadX, 0, kBadgePadX, 0);
        setAlignment(Qt::AlignCenter);
        setTextColour(this, colour);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the one-pixel outline inside the widget instead of having its
        // outer half cut off.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Border and fill scale with the text colour's alpha, so a faded badge fades as a whole:
        // white at 0.6 gets a 0.3 border and a 0.072 fill.
        p.setPen(QPen(withAlpha(colour_, colour_.alphaF() * 0.5), 1));
        p.setBrush(withAlpha(colour_, colour_.alphaF() * 0.12));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // The painter must end before QLabel opens its own on the same widget. The base call comes
        // last so that the text lands on top of the pill.
        p.end();
        QLabel::paintEvent(e);
    }

private:
    QColor colour_;
};

// The empty case must be tested before the dereference. After that a verdict is plain equality, so
// a root outside the Quran put in the outside box is false == false and counts as right.
RecapVerdict verdictOf(const QuranicRecapEntry& e) {
    if (!e.placedInQuran) return RecapVerdict::unsorted;
    return *e.placedInQuran == e.inQuran ? RecapVerdict::right : RecapVerdict::wrong;
}

}  // namespace

// --- QuranicRecapRow --------------------------------------------------------------------------

QuranicRecapRow::QuranicRecapRow(const QuranicRecapEntry& e, std::function<void(QString)> openRoot, QWidget* parent)
    : QWidget(parent), verdict_(verdictOf(e)) {
    QString icon;
    switch (verdict_) {
    case RecapVerdict::right:
        colour_ = kArcadeGreen;
        icon = QStringLiteral("circle-check");
        break;
    case RecapVerdict::wrong:
        colour_ = kArcadeRed;
        icon = QStringLiteral("circle-x");
        break;
    case RecapVerdict::unsorted:
        colour_ = withAlpha(Qt::white, kUnsortedOpacity);
        icon = QStringLiteral("circle-minus");
        break;
    }
    auto* row = cardRow(this, {12, 10, 10, 10}, 10);
    // A local copy lets the icon's callback hold the colour by value instead of capturing the row.
    const QColor iconColour = colour_;
    row->addWidget(new AppIcon(icon, kVerdictIcon, [iconColour](const ThemeData&) { return iconColour; }), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    // The label shows the canonical root split into letters, while the open button below hands on
    // the entry's root unchanged.
    root_ = plainLabel(AppUtils::splitRootLetters(canonicalGameRoot(e.root)), kQuranicRecapPanelRootSize, QFont::Black, Qt::white);
    truth_ = new TruthBadge(e.inQuran ? QStringLiteral("ورد في القرآن") : QStringLiteral("لم يرد"), e.inQuran ? kArcadeGold : withAlpha(Qt::white, kFaint));
    head->addWidget(root_);
    head->addWidget(truth_, 0, Qt::AlignVCenter);
    head->addStretch(1);
    texts->addLayout(head);
    explanation_ = plainLabel(e.explanation, kExplanationSize, QFont::DemiBold, withAlpha(Qt::white, kExplanationOpacity));
    // Wrapping lets a long explanation add height to the row instead of forcing it wider.
    explanation_->setWordWrap(true);
    texts->addWidget(explanation_);
    row->addLayout(texts, 1);
    // Rows for roots outside the Quran get no button and leave open_ null, so callers of
    // openControl() must expect null.
    if (e.inQuran) {
        QToolButton* open = iconButton(QStringLiteral("external-link"), QStringLiteral("صفحة الجذر"), kArcadeGold, 18);
        const QString root = e.root;
        connect(open, &QToolButton::clicked, this, [openRoot, root] {
            if (openRoot) openRoot(root);
        });
        row->addWidget(open, 0, Qt::AlignVCenter);
        open_ = open;
    }
}

QString QuranicRecapRow::rootText() const { return root_->text(); }
QString QuranicRecapRow::truthText() const { return truth_->text(); }
QString QuranicRecapRow::explanationText() const { return explanation_->text(); }

void QuranicRecapRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = colour_;
    const double base = c.alphaF();
    p.setPen(QPen(withAlpha(c, base * kRowBorder), 1));
    p.setBrush(withAlpha(c, base * kRowFill));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRowRadius, kRowRadius);
}

// --- QuranicRecapPanel ------------------------------------------------------------------------

QuranicRecapPanel::QuranicRecapPanel(ArcadePalette palette, Actions actions, QWidget* parent)
    : QWidget(parent), palette_(palette), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("quranicRecap"));
    auto* column = cardColumn(this, {16, 8, 16, 12}, 6);
    auto* header = new QHBoxLayout;
    header->addWidget(plainLabel(QStringLiteral("ماذا كان الصواب؟"), kTitleSize, QFont::Black, Qt::white), 1);
    QToolButton* close = iconButton(QStringLiteral("x"), QStringLiteral("إغلاق"), Qt::white, 20);
    connect(close, &QToolButton::clicked, this, [this] {
        if (actions_.close) actions_.close();
    });
    close_ = close;
    header->addWidget(close);
    column->addLayout(header);
    count_ = plainLabel(QString(), kCountSize, QFont::Bold, withAlpha(Qt::white, kFaint));
    column->addWidget(count_);
    column->addSpacing(4);
    // The rows have a layout of their own, so setEntries can swap them without disturbing the
    // button below.
    list_ = new QVBoxLayout;
    list_->setSpacing(kRowGap);
    column->addLayout(list_);
    column->addSpacing(8);
    newRound_ = new GameButton(QStringLiteral("جولة جديدة"), palette_, false, [this] {
        if (actions_.newRound) actions_.newRound();
    });
    column->addWidget(newRound_, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

QString QuranicRecapPanel::countText() const { return count_->text(); }

// The score is written before the equality check because the number of correct answers is a
// separate argument and may change while the entries stay the same.
void QuranicRecapPanel::setEntries(const QList<QuranicRecapEntry>& entries, int correct) {
    count_->setText(QStringLiteral("أصبت في ") + QString::number(correct) + QStringLiteral(" من ") + arabicCount(entries.size(), nouns::root(), ArabicCase::genitive));
    // Equal entries keep their row widgets. A first call with an empty list also ends here, with
    // no rows to build.
    if (entries == entries_) return;
    entries_ = entries;
    for (QuranicRecapRow* r : rows_) {
        list_->removeWidget(r);
        r->hide();
        // Deletion waits for the event loop, so a row whose click led to this call is not
        // destroyed while its handler still runs. Hiding it keeps it off the screen until then.
        r->deleteLater();
    }
    rows_.clear();
    for (const QuranicRecapEntry& e : entries) {
        // The row starts without a parent; adding it to the layout makes the panel its owner. Rows
        // follow the entries one to one, so rows_ and entries_ share their indexes.
        auto* row = new QuranicRecapRow(e, actions_.openRoot);
        list_->addWidget(row);
        rows_ << row;
    }
}

}  // namespace app
