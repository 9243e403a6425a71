/*
 * Draws one note as a card and turns clicks into the actions its owner supplied. The constructor
 * picks the root or the Quran content from the note's type; a Quran card gets a nested text card
 * that edits, while the rest of the card runs the tap action. The menu goes through runEdit and
 * runDelete, as the nested card does for editing. A card holds a copy of its note and its selected
 * state for life, so a change means a new card.
 */
#include "app/presentation/notes/widgets/note_cards.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/notes/notes.layout.h"
#include "app/presentation/notes/widgets/note_sheet.widget.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace app {

namespace {

// The cards.
constexpr int kCardRadius = 12;
constexpr int kCardPadding = 14;
constexpr int kCardSpacing = 6;
// Wider than the 1 wide hairline of an unselected root card. Half of it, 0.75, falls outside the
// outline and fits the 1 pixel inset in paintEvent.
constexpr double kSelectedBorder = 1.5;
constexpr int kBookmarkSize = 24;
constexpr int kTextLines = 2;
// The inner text card of a Quran note.
constexpr int kInnerRadius = 10;
constexpr int kInnerPadding = 10;

// An inner card of the success surface that runs the edit action when tapped.
class InnerTextCard : public QFrame {
public:
    // The text sits in a child that clamps it to two lines; the parent card adds this widget only
    // when there is text.
    InnerTextCard(const QString& text, std::function<void()> tap) : tap_(std::move(tap)) {
        setObjectName(QStringLiteral("noteInnerText"));
        setCursor(Qt::PointingHandCursor);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(kInnerPadding, kInnerPadding, kInnerPadding, kInnerPadding);
        l->addWidget(new ClampedText(text, appTextTheme().bodySmall, kTextLines));
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::of(this).appColors.successSurface);
        p.drawRoundedRect(QRectF(rect()), kInnerRadius, kInnerRadius);
    }
    // Does not pass the event to the base class, so it stays accepted and does not reach the
    // NoteCard around it: a click here edits without also opening or selecting the note. The rect
    // test drops a press that is released outside.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && tap_) tap_();
    }

private:
    std::function<void()> tap_;
};

}  // namespace

// Any type other than ROOT is built as a Quran card. Actions may be left empty; each is checked
// before it is called.
NoteCard::NoteCard(const NoteModel& note, bool selected, NoteCardActions actions, QWidget* parent)
    : QFrame(parent), note_(note), selected_(selected), actions_(std::move(actions)) {
    setObjectName(note.type == EntryType::ROOT ? QStringLiteral("rootNoteCard") : QStringLiteral("quranNoteCard"));
    setCursor(Qt::PointingHandCursor);
    if (note.type == EntryType::ROOT) buildRoot();
    else buildQuran();
    onThemeChanged(this);
}

// Makes a fresh menu at each click, which deletes itself on closing. It is shown with popup, which
// returns at once, so the choice arrives later through the two actions; with the card as their
// context, they do not fire once it is gone. The menu opens at the button's lower edge.
QWidget* NoteCard::menuButton() {
    auto* b = new IconButton(QStringLiteral("ellipsis-vertical"), 20, 36);
    b->setObjectName(QStringLiteral("noteMenu"));
    b->setToolTip(QStringLiteral("خيارات"));
    connect(b, &QAbstractButton::clicked, this, [this, b] {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setLayoutDirection(Qt::RightToLeft);
        menu->addAction(QStringLiteral("تعديل"), this, [this] { runEdit(); });
        menu->addAction(QStringLiteral("حذف"), this, [this] { runDelete(); });
        menu->popup(b->mapToGlobal(QPoint(0, b->height())));
    });
    return b;
}

// The word "جذر" stands as the title when the note has no root, and a note without text gets no
// second line.
void NoteCard::buildRoot() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kCardPadding, kCardPadding, kCardPadding / 2, kCardPadding);
    auto* col = new QVBoxLayout;
    col->setSpacing(kCardSpacing);
    const QString root = note_.content.root.value_or(QString());
    col->addWidget(textLabel(root.isEmpty() ? QStringLiteral("جذر") : root, appTextTheme().titleMedium.withWeight(700),
                             TextTone::onSurface));
    if (!note_.text().isEmpty()) col->addWidget(new ClampedText(note_.text(), appTextTheme().bodySmall, kTextLines));
    row->addLayout(col, 1);
    row->addWidget(menuButton(), 0, Qt::AlignTop);
}

// The surah name may be just the number when the names are not loaded yet, as noteSurahName does
// not wait. With a loaded verse the card previews it; without one it falls back to the verse
// number, 0 if that is missing too.
void NoteCard::buildQuran() {
    auto* col = cardColumn(this, {kCardPadding, kCardPadding / 2, kCardPadding / 2, kCardPadding}, kCardSpacing);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new AppIcon(QStringLiteral("bookmark"), kBookmarkSize,
                                  [](const ThemeData& th) { return th.colorScheme.secondary; }));
    header->addWidget(textLabel(noteSurahName(note_.content.surah), appTextTheme().titleSmall.withWeight(700), TextTone::onSurface), 1);
    header->addWidget(menuButton());
    col->addLayout(header);
    if (note_.content.ayah) {
        col->addWidget(new NoteVersePreview(*note_.content.ayah));
    } else {
        col->addWidget(textLabel(QStringLiteral("آية ") + AppUtils::toArabicNumbers(note_.content.aya.value_or(0)),
                                 appTextTheme().bodyMedium, TextTone::onSurfaceVariant));
    }
    if (!note_.text().isEmpty()) col->addWidget(new InnerTextCard(note_.text(), [this] { runEdit(); }));
}

void NoteCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const ColorScheme& s = t.colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for border and shadow. On a card of 300 by 100 the box spans 1 to 299
    // across and 1 to 98 down; the shadow, moved down by 1.5, ends at 99.5 and is not cut off.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
    const bool quran = note_.type == EntryType::QURAN;
    if (!quran) {
        // The elevated card's soft shadow.
        QColor shadow = s.shadow.isValid() ? s.shadow : QColor(Qt::black);
        shadow.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawRoundedRect(box.translated(0, 1.5), kCardRadius, kCardRadius);
    }
    p.setBrush(quran ? s.secondaryContainer : s.surface);
    // The selected border replaces the usual outline of both kinds: a hairline for root cards,
    // none for Quran cards.
    if (selected_) p.setPen(QPen(s.primary, kSelectedBorder));
    else p.setPen(quran ? Qt::NoPen : QPen(t.appColors.hairline, 1));
    p.drawRoundedRect(box, kCardRadius, kCardRadius);
}

void NoteCard::mouseReleaseEvent(QMouseEvent* e) {
    // The tap can make the owner rebuild the list this card is in. The base call below still uses
    // the card, so the owner must delete it later, not at once.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && actions_.tap) actions_.tap();
    QFrame::mouseReleaseEvent(e);
}

}  // namespace app
