/*
 * Builds the widgets that go on a tour's dark shade: titles, texts, a button row, a scroll area
 * and a list of titled entries. Each function hands back a widget for the caller to place in a
 * layout. Fonts and accent colours are read from the app's theme at the moment of the call, and
 * nothing here updates a widget when the theme changes later.
 */
#include "app/presentation/shared/coaching/coach_content.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "platform/views/coach_marks.h"
#include "platform/views/css_color.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// The content sits on the shade in every theme: white ink, dimmed explanations.
constexpr int kDimAlpha = 190;
constexpr int kInk = 4;           // room for the last Arabic letter's ink
constexpr int kButtonGap = 8;
constexpr int kEntryGap = 14;
constexpr int kEntryIcon = 32;
constexpr int kNextRadius = 18;

// alpha runs from 0 to 255, so 255 is full white and kDimAlpha about three quarters.
QString inkSheet(int alpha) { return QStringLiteral("QLabel { color: rgba(255,255,255,%1); background: transparent; }").arg(alpha); }

}  // namespace

QLabel* coachTitle(const QString& text, bool extraBold) {
    auto* label = new QLabel(text);
    TextStyle style = AppTheme::of(nullptr).textTheme.headlineSmall;
    if (extraBold) style = style.withWeight(800);
    label->setFont(style.font());
    label->setWordWrap(true);
    label->setContentsMargins(kInk, 0, kInk, 0);
    label->setStyleSheet(inkSheet(255));
    return label;
}

QLabel* coachText(const QString& text, Qt::Alignment alignment, bool dimmed, double lineHeight) {
    auto* label = new QLabel;
    TextStyle style = AppTheme::of(nullptr).textTheme.bodyLarge;
    label->setFont(style.font());
    label->setWordWrap(true);
    label->setContentsMargins(kInk, 0, kInk, 0);
    label->setAlignment(alignment);
    label->setStyleSheet(inkSheet(dimmed ? kDimAlpha : 255));
    // A line height needs HTML, since QLabel has no such setting of its own: a factor of 1.5
    // becomes 150%. The text is escaped so that it shows as written, and it is filled in last so
    // that percent signs in it are not taken for placeholders.
    if (lineHeight > 0) {
        label->setTextFormat(Qt::RichText);
        label->setText(QStringLiteral("<div style=\"line-height:%1%\">%2</div>").arg(int(lineHeight * 100)).arg(text.toHtmlEscaped()));
    } else {
        // Set explicitly, because QLabel's automatic format would read text that looks like HTML
        // as markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
    }
    return label;
}

QWidget* coachActions(platform::CoachMarkController& coach, std::function<void()> onNext, bool centred,
                      const QString& laterLabel) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("coach.actions"));
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // the buttons keep their height in a short band
    auto* box = cardRow(row, {0, 0, 0, 0}, kButtonGap);
    auto* later = new QPushButton(laterLabel);
    later->setObjectName(QStringLiteral("coach.later"));
    later->setAutoDefault(true);  // Enter presses it when it has the keys, as Space does
    later->setCursor(Qt::PointingHandCursor);
    // Every state is spelled out: the app's button rules (a 50 px pill, a hover fill) must not
    // reach these buttons on the shade.
    later->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none; outline: none; min-height: 0;"
                                        " padding: 8px 12px; font-size: 14px; font-weight: 600; }"
                                        "QPushButton:hover { background: rgba(255,255,255,26); border-radius: 6px; }"
                                        "QPushButton:focus { border: 1px solid rgba(255,255,255,160); border-radius: 6px; }"));
    auto* next = new QPushButton(QString::fromUtf8(kCoachNext));
    next->setObjectName(QStringLiteral("coach.next"));
    next->setProperty("coachDefault", true);
    next->setCursor(Qt::PointingHandCursor);
    const ThemeData& t = AppTheme::of(nullptr);
    next->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; outline: none; border-radius: %3px; min-height: 0;"
                                       " padding: 8px 22px; font-size: 14px; font-weight: 600; }"
                                       "QPushButton:hover { background: %4; }"
                                       "QPushButton:focus { border: 2px solid white; }")
                            .arg(platform::cssColor(t.colorScheme.onSecondary), platform::cssColor(t.colorScheme.secondary))
                            .arg(kNextRadius)
                            .arg(platform::cssColor(t.colorScheme.secondary.lighter(110))));
    next->setAutoDefault(true);
    // The row reads from the start: with the stretch first, the buttons land at its end.
    box->addStretch(1);
    box->addWidget(later);
    box->addWidget(next);
    // A second stretch equal to the first splits the free width between both sides, which centres
    // the pair.
    if (centred) box->addStretch(1);
    // coach is held by reference, so it must outlive the row's clicks. Skipping does not run
    // onNext, so nothing that onNext records is recorded.
    QObject::connect(later, &QPushButton::clicked, row, [&coach] { coach.skip(); });
    // An empty onNext is allowed and makes the button do nothing; moving the tour on is left to
    // onNext.
    QObject::connect(next, &QPushButton::clicked, row, [onNext = std::move(onNext)] {
        if (onNext) onNext();
    });
    return row;
}

// content should already have its layout, as QScrollArea expects before setWidget, and belongs to
// the scroll area from then on.
QScrollArea* coachScroll(QWidget* content) {
    auto* scroll = plainScrollArea();
    scroll->setObjectName(QStringLiteral("coach.scroll"));
    // The selectors reach both the scroll area and the content inside its viewport, so the shade
    // shows through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    content->setAutoFillBackground(false);
    content->setAttribute(Qt::WA_TranslucentBackground);
    scroll->setWidget(content);
    return scroll;
}

QWidget* coachEntries(const QList<CoachEntry>& entries) {
    auto* list = new QWidget;
    auto* column = cardColumn(list, {0, 0, 0, 0}, kEntryGap);
    const QColor accent = AppTheme::of(nullptr).colorScheme.secondary;
    for (const CoachEntry& e : entries) {
        auto* item = new QVBoxLayout;
        item->setSpacing(2);
        if (!e.icon.isEmpty()) item->addWidget(new platform::SvgIconView(e.icon, accent, kEntryIcon), 0, Qt::AlignLeading);
        auto* title = coachText(e.title, Qt::AlignLeading | Qt::AlignVCenter, false);
        QFont f = title->font();
        // The label's style sheet sets no font, so the weight set here takes effect.
        f.setWeight(QFont::Bold);
        title->setFont(f);
        item->addWidget(title);
        // AlignAbsolute pins the description to the physical right whatever the layout direction,
        // while the title's AlignLeading follows it.
        item->addWidget(coachText(e.description, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, true));
        column->addLayout(item);
    }
    // Takes the height left over, so the entries stay together at the top.
    column->addStretch(1);
    return list;
}

}  // namespace app
