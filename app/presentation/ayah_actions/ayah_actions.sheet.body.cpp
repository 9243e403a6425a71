// The sheet's list: the root tab (header with the word's place, the root preview between the word
// buttons, "تفاصيل أكثر") and the two book tabs (the verse as tappable words, then its book).
#include "app/presentation/ayah_actions/ayah_actions.sheet.h"

#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/ayah/ayah_root_preview.controller.h"
#include "app/presentation/shared/ayah/ayah_book_section.widget.h"
#include "app/presentation/ayah_actions/widgets/root_quick_preview.widget.h"
#include "app/presentation/shared/glass/mushaf_glass_views.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/infrastructure/widgets/ink_text.widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace app {


namespace {

const char* const kRootTitle = "الجذر";
const char* const kVerseTitle = "نص الآية";
const char* const kMoreDetails = "تفاصيل أكثر";
const char* const kOpenBracket = "﴿";
const char* const kCloseBracket = "﴾";

// What differs between the two book tabs; sourceTab builds both from the same code and picks one
// of the two constants below. The type and icon are read with fromLatin1 and so must stay plain
// ASCII, while the Arabic texts are read with fromUtf8.
struct SourceTabLook {
    const char* type;
    const char* title;
    const char* pickerTitle;
    const char* emptyText;
    const char* icon;
};
constexpr SourceTabLook kTafsirTab{"tafsir", "التفسير", "اختيار التفسير", "لا يوجد تفسير متاح لهذه الآية", "book"};
constexpr SourceTabLook kI3rabTab{"3olom", "علوم القرآن", "علوم القرآن", "لا يوجد محتوى متاح لهذه الآية", "languages"};

// One word of the verse: the current one bold in the accent; a word with a base can be tapped.
class VerseWordButton : public QAbstractButton {
public:
    // A word that can't be tapped is disabled, so it sends no clicks, shows no hover and stays out
    // of the tab order. The brackets around the verse use the same class in that state.
    VerseWordButton(QString text, TextStyle style, QColor ink, bool tappable, std::function<void()> onTap)
        : text_(std::move(text)), style_(std::move(style)), ink_(ink) {
        setObjectName(QStringLiteral("verseWord"));
        setAccessibleName(text_);
        setEnabled(tappable);
        setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(tappable ? Qt::TabFocus : Qt::NoFocus);
        // Calling an empty std::function throws, so the signal is connected only when there is
        // something to run.
        if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
    }
    QSize sizeHint() const override {
        // Rounded up so that a fractional width doesn't cut the last letter, with 2 pixels to
        // spare: a text 40.3 wide asks for 41 + 2 = 43. The minimum is the same size, which keeps
        // layouts from squeezing a word.
        return {int(std::ceil(glass_paint::lineWidth(text_, style_))) + 2, int(std::ceil(glass_paint::lineHeight(style_)))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() && isEnabled()) p.fillRect(rect(), withAlpha(ink_, 0.08));
        glass_paint::drawLine(p, rect(), text_, style_.withColor(ink_), Qt::AlignCenter);
    }
    // Painting reads underMouse(), so the hover tint appears and goes only if entering and leaving
    // ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString text_;
    TextStyle style_;
    QColor ink_;
};

}  // namespace

QWidget* AyahActionsBottomSheet::body() const { return body_; }
RootQuickPreviewBody* AyahActionsBottomSheet::rootPreview() const { return rootPreview_; }

// Holds the words but not the brackets. Each rebuildBody replaces these buttons, so a caller
// shouldn't keep the pointers across a change of word or tab.
QList<QAbstractButton*> AyahActionsBottomSheet::verseWordButtons() const {
    QList<QAbstractButton*> out;
    for (const auto& b : verseWords_)
        if (b) out << b.data();
    return out;
}

// The list can change height while the sheet itself does not, for instance when the header grows,
// so its own resizes are watched. The event is passed on, never swallowed.
bool AyahActionsBottomSheet::eventFilter(QObject* watched, QEvent* e) {
    if (watched == listHost_ && e->type() == QEvent::Resize) placePlayCard();
    return QWidget::eventFilter(watched, e);
}

// Makes the whole page again from tab_, wordIndex_ and spec_, and swaps it into the scroll area.
// Whoever changes one of these calls it afterwards; before build() has made the scroll area it
// does nothing.
void AyahActionsBottomSheet::rebuildBody() {
    if (!scroll_) return;
    keepFocusOutOf(scroll_->widget());
    verseWords_.clear();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ayahActionsBody"));
    page->setAutoFillBackground(false);
    // The cards keep room for their shadow inside their own bounds, so that room is taken off the
    // side padding here. Section headers and the details button add it back as their own margin,
    // which lines them up with the visible card edges.
    auto* col = cardColumn(page,
                           {kSidePadding - MushafGlassCard::kShadowRoom.left(), 0,
                            kSidePadding - MushafGlassCard::kShadowRoom.right(),
                            int(mushafSheetBottomInset(this)) + kListBottomExtra},
                           kRowGap);
    QWidget* tab = tab_ == QuickViewTab::root ? rootTab() : sourceTab(tab_ == QuickViewTab::ayah);
    col->addWidget(tab);
    col->addStretch(1);
    // Read before the swap, while the scroll bar still describes the old page.
    const int scrollTop = scroll_->widget() ? scroll_->verticalScrollBar()->value() : 0;
    // setWidget deletes the page it replaces at once. Taking the page out first and using
    // deleteLater matters because a tapped word lives in it: its click runs selectWord, goToWord
    // and then this method, and the button must outlive its own signal.
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(page);
    if (old) old->deleteLater();
    body_ = page;
    // Word steps keep the reading place; a new tab starts at the top.
    scroll_->verticalScrollBar()->setValue(tab_ == QuickViewTab::root ? 0 : scrollTop);
    placePlayCard();
}

// With a badge, the title takes the free width and pushes the badge to the far end; without one, a
// trailing stretch keeps the title at the start.
QWidget* AyahActionsBottomSheet::sectionHeader(const QString& icon, const QString& title, const QString& badge) {
    auto* row = new QWidget;
    auto* l = cardRow(row, {MushafGlassCard::kShadowRoom.left(), 0, MushafGlassCard::kShadowRoom.right(), 0}, 8);
    l->addWidget(new MushafSectionTitle(spec_, icon, title), badge.isEmpty() ? 0 : 1);
    if (!badge.isEmpty()) {
        auto* b = new MushafValueBadge(spec_, badge);
        b->setObjectName(QStringLiteral("sectionBadge"));
        l->addWidget(b, 0, Qt::AlignVCenter);
    } else {
        l->addStretch(1);
    }
    return row;
}

QWidget* AyahActionsBottomSheet::rootTab() {
    auto* box = new QWidget;
    auto* col = cardColumn(box, {0, 0, 0, 0}, kRowGap);
    const int count = int(actions_->studyWords.size());
    // The index counts from 0 and the badge from 1: wordIndex_ 2 of 5 words reads "3/5". With
    // fewer than two words there is nothing to step through, so the badge is empty and both button
    // makers below stay unset.
    badge_ = count >= 2 ? QStringLiteral("%1/%2").arg(wordIndex_ + 1).arg(count) : QString();
    col->addWidget(sectionHeader(QStringLiteral("whole-word"), QString::fromUtf8(kRootTitle), badge_));

    RootQuickPreviewBody::ButtonMaker previous, next;
    if (count >= 2) {
        QPointer<AyahActionsBottomSheet> self(this);
        const GlassPalette spec = spec_;
        const int index = wordIndex_;
        previous = [self, spec, index] {
            std::function<void()> tap;
            // On the first word the button is still made, but without an action; the last word
            // does the same for the next button. The index is fixed when the page is made, which
            // holds because goToWord rebuilds the page.
            if (index > 0) tap = [self, index] { if (self) self->goToWord(index - 1); };
            auto* b = new WordNavButton(spec, QStringLiteral("chevron-right"), tap);
            b->setObjectName(QStringLiteral("previousWord"));
            return b;
        };
        next = [self, spec, index, count] {
            std::function<void()> tap;
            if (index < count - 1) tap = [self, index] { if (self) self->goToWord(index + 1); };
            auto* b = new WordNavButton(spec, QStringLiteral("chevron-left"), tap);
            b->setObjectName(QStringLiteral("nextWord"));
            return b;
        };
    }
    auto* preview = new RootQuickPreviewBody(spec_, actions_->tag, previous, next);
    rootPreview_ = preview;
    col->addWidget(new MushafGlassCard(spec_, preview, QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding)));

    std::function<void()> open;
    if (const auto word = currentWord()) {
        QPointer<AyahActionsBottomSheet> self(this);
        // The word is copied into the closure because currentWord() returns a temporary. Without a
        // current word the button gets no action.
        open = [self, w = *word] {
            if (self && self->actions_->openRoot) self->actions_->openRoot(w);
        };
    }
    auto* more = new AccentActionButton(spec_, QString::fromUtf8(kMoreDetails), open);
    more->setObjectName(QStringLiteral("moreDetails"));
    auto* moreRow = new QHBoxLayout;
    moreRow->setContentsMargins(MushafGlassCard::kShadowRoom.left(), 0, MushafGlassCard::kShadowRoom.right(), 0);
    moreRow->addWidget(more);
    col->addLayout(moreRow);
    return box;
}

// The verse follows the current word, so stepping into another verse changes both the badge and
// the words. The book section receives only the tag; tapTab and goToWord ask the controller under
// that tag for the verse's books.
QWidget* AyahActionsBottomSheet::sourceTab(bool tafsir) {
    const SourceTabLook& look = tafsir ? kTafsirTab : kI3rabTab;
    auto* box = new QWidget;
    auto* col = cardColumn(box, {0, 0, 0, 0}, kRowGap);
    verseBadge_ = currentVerseKey();
    col->addWidget(sectionHeader(QStringLiteral("quote"), QString::fromUtf8(kVerseTitle), verseBadge_));
    const QMargins padding(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    col->addWidget(new MushafGlassCard(spec_, verseWords(), padding));
    col->addWidget(sectionHeader(QString::fromLatin1(look.icon), QString::fromUtf8(look.title), {}));
    auto* section = new AyahBookSection(spec_, actions_->tag, QString::fromLatin1(look.type),
                                        QString::fromUtf8(look.pickerTitle), QString::fromUtf8(look.emptyText));
    col->addWidget(new MushafGlassCard(spec_, section, padding));
    return box;
}

QWidget* AyahActionsBottomSheet::verseWords() {
    const AppTextStyles& styles = AppTheme::of(this).appTextStyles;
    const TextStyle quran = styles.quranText.withSize(kVerseWordSize).withHeight(1.6);
    // value() gives an empty list for a verse that isn't in the map, which leads to the plain text
    // below.
    const QList<QuranWord> words = actions_->wordsByVerse.value(currentVerseKey());
    if (words.isEmpty()) {
        // No words of that verse on the page: its text alone.
        auto* text = new InkText(actions_->displayText.trimmed(), quran,
                                 [ink = spec_.text](const ThemeData&) { return ink; });
        text->setObjectName(QStringLiteral("versePlainText"));
        text->setWrap(true);
        // AlignAbsolute stops Qt from mirroring AlignRight to the left in a right-to-left layout.
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
        return text;
    }
    auto* wrap = new QWidget;
    wrap->setObjectName(QStringLiteral("verseWords"));
    wrap->setLayoutDirection(Qt::RightToLeft);
    auto* flow = new FlowLayout(wrap, kVerseWordGap, 2, Qt::AlignRight);
    const TextStyle bracket = styles.bookText.withSize(kBracketSize).withColor(spec_.mutedText);
    auto addBracket = [&](const char* glyph) {
        auto* b = new VerseWordButton(QString::fromUtf8(glyph), bracket, spec_.mutedText, false, {});
        b->setObjectName(QStringLiteral("verseBracket"));
        flow->addWidget(b);
    };
    addBracket(kOpenBracket);
    const auto current = currentWord();
    QPointer<AyahActionsBottomSheet> self(this);
    for (const QuranWord& w : words) {
        // The end-of-verse entry is left out; the brackets frame the verse instead.
        if (w.type == WordType::end) continue;
        // Compared by location, not by text, since the same word can occur more than once in a
        // verse.
        const bool isCurrent = current && current->location == w.location;
        // A missing base and one of blanks only both count as no base.
        const bool tappable = !w.base.value_or(QString()).trimmed().isEmpty();
        const TextStyle style = isCurrent ? quran.withWeight(700) : quran;
        std::function<void()> tap;
        // Captured by value, as the loop variable is gone when the tap comes. selectWord then
        // looks the word up in studyWords by location.
        if (tappable) tap = [self, w] { if (self) self->selectWord(w); };
        auto* b = new VerseWordButton(w.text, style, isCurrent ? spec_.accent : spec_.text, tappable, tap);
        b->setProperty("location", w.location);
        b->setProperty("current", isCurrent);
        verseWords_ << b;
        flow->addWidget(b);
    }
    addBracket(kCloseBracket);
    return wrap;
}

}  // namespace app
