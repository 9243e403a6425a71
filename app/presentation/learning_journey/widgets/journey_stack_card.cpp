/*
 * Builds the card that shows one root and the card that shows a domain shared by several roots.
 * Plain functions first turn the root's data into display strings, trimming them and choosing
 * fallbacks; the constructors then lay those strings out once, from top to bottom, and do not
 * rebuild them. A card for different data is therefore a new card, made through the two factory
 * functions at the end. The root card paints its own background, stripe and outline, while the
 * domain card leaves its surface to RoleSurface.
 */
#include "app/presentation/learning_journey/widgets/journey_stack_card.h"

#include "app/presentation/learning_journey/learning_journey.open.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/journey/journey_moves.h"
#include "app/presentation/learning_journey/widgets/meaning_markdown.h"
#include "app/presentation/roots/roots.open.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "app/presentation/shared/roots/root_name.widget.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "platform/async/detach.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace app {

namespace {

// The card
constexpr int kCardRadius = 18;
constexpr int kCardPadding = 16;
constexpr int kCardSpacing = 10;
constexpr double kStripeWidth = 4;
// The value is read as ARGB, so the leading FF makes the stripe opaque. It is the same in every
// theme.
constexpr QRgb kStripeColor = 0xFFFF8D28;
// The contents
constexpr int kMaxTags = 8;
constexpr int kMaxForms = 6;
constexpr int kTagGap = 6;
constexpr double kAyahFontSize = 16;
// The domain card
constexpr int kDomainRadius = 16;
constexpr int kDomainPaddingH = 16;
constexpr int kDomainPaddingV = 12;
constexpr double kDomainFillAlpha = 0.10;
constexpr double kDomainBorderAlpha = 0.45;
constexpr double kDomainLineHeight = 1.6;

// Serves as the figurative card's label, as the info button's tooltip and as the sheet's title, so
// a change here shows in all three. The bytes are UTF-8 and must be read with fromUtf8.
const char kMajaziTitle[] = "المعنى المجازي المشترك";
const char kMajaziBody[] =
    "المعنى المجازي المشترك هو رابط دلالي مقترح بين مجموعة من الجذور، يُستخدم للتأمل والتعلّم، ولا يعني وجود اشتراك "
    "لغوي ثابت أو ملزم بينها.";

// Removes the marks wherever they stand in the word, so the pair that
// differenceCoreMeaningMarkdown puts around it is the only one and cannot be closed early. The
// parameter is a copy, so the caller's word stays as it was.
QString withoutLemmaBrackets(QString word) {
    word.remove(QChar(kLemmaOpen));
    word.remove(QChar(kLemmaClose));
    return word;
}

}  // namespace

QStringList journeyTagLabels(const RootSearchResult& root) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& meaning : root.semanticMeanings) {
        if (seen.contains(meaning)) continue;
        seen.insert(meaning);
        const QString t = meaning.trimmed();
        // Blank meanings are passed over before the limit is tested, so they do not use up a
        // place: ten distinct meanings of which two are blank still give eight tags.
        if (t.isEmpty()) continue;
        out << t;
        if (out.size() == kMaxTags) break;
    }
    return out;
}

// A root without this text gives an empty string, which the callers treat as nothing to show.
QString journeyCoreMeaningBody(const RootSearchResult& root) { return root.lisan.value_or(QString()).trimmed(); }

// Names the first form only. With no forms, or a blank first one, the bare heading is used, so it
// never ends in a loose space.
QString journeyInflectionHeading(const RootSearchResult& root) {
    if (!root.formList.isEmpty()) {
        const QString first = root.formList.first().root.trimmed();
        if (!first.isEmpty()) return QStringLiteral("التصريف ") + first;
    }
    return QStringLiteral("التصريف");
}

// Chooses in order: the forms with their counts, else the semantic difference, else a fixed
// sentence, so the section is not left blank when the root has no forms. Forms a and b counted 3
// and 2 read "a (3)، b (2)".
QString journeyInflectionBody(const RootSearchResult& root) {
    if (root.formList.isEmpty()) {
        const QString d = root.semanticDifference.value_or(QString()).trimmed();
        return d.isEmpty() ? QStringLiteral("لا توجد معلومات تصريف إضافية.") : d;
    }
    QStringList parts;
    // mid() stops at the end of a shorter list, so fewer than kMaxForms forms need no check.
    for (const MorphologicalForm& f : root.formList.mid(0, kMaxForms))
        parts << f.root + QStringLiteral(" (") + QString::number(f.count) + QStringLiteral(")");
    return parts.join(QStringLiteral("، "));
}

// Makes data text show literally where Markdown would read it as emphasis or a link.
QString escapeDifferenceMarkdown(const QString& text) {
    QString s = text;
    // Backslashes must be doubled first. For "a*b" the result is "a\*b"; were this step last, it
    // would double the added backslash as well and the star would be live again.
    s.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    s.replace(QLatin1String("*"), QLatin1String("\\*"));
    s.replace(QLatin1String("_"), QLatin1String("\\_"));
    s.replace(QLatin1String("["), QLatin1String("\\["));
    s.replace(QLatin1String("]"), QLatin1String("\\]"));
    return s;
}

// Joins the root's core meaning and one paragraph per item. The core text goes in as it is, so its
// own Markdown still works, while the differences are escaped.
QString differenceCoreMeaningMarkdown(const RootSearchResult& root, const QList<DifferenceItem>& items) {
    QString buffer;
    const QString core = journeyCoreMeaningBody(root);
    if (!core.isEmpty()) buffer += core + QLatin1Char('\n');
    for (const DifferenceItem& item : items) {
        const QString w = item.word.trimmed();
        const QString d = item.difference.trimmed();
        // An item is dropped only when both halves are blank; a difference without its word is
        // still shown, and so is a word without a difference.
        if (w.isEmpty() && d.isEmpty()) continue;
        // The blank line starts a new Markdown paragraph. It is added only after earlier text, so
        // the first item does not begin with empty lines.
        if (!buffer.isEmpty()) buffer += QStringLiteral("\n\n");
        if (w.isEmpty()) {
            buffer += escapeDifferenceMarkdown(d);
        } else {
            buffer += QChar(kLemmaOpen) + withoutLemmaBrackets(w) + QChar(kLemmaClose);
            if (!d.isEmpty()) buffer += QStringLiteral(" — ") + escapeDifferenceMarkdown(d);
        }
    }
    // Drops the newline left after the core text when no item followed it.
    return buffer.trimmed();
}

// Options are moved into o_ first, and everything below reads from o_, not from the parameter,
// which is empty-handed by then. Fonts are taken from the theme at this moment.
JourneyStackCard::JourneyStackCard(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
    setObjectName(QStringLiteral("journeyStackCard"));
    setAttribute(Qt::WA_StyledBackground, false);
    onThemeChanged(this);
    const ThemeData& t = AppTheme::of(this);
    auto* col = cardColumn(this,
                           {kCardPadding + int(kStripeWidth), kCardPadding, kCardPadding, kCardPadding}, kCardSpacing);

    // Header: the name and its count at the start, the details button at the end.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* nameCol = new QVBoxLayout;
    nameCol->setSpacing(2);
    RootNameWidget::Options name;
    name.text = o_.root.root;
    name.style = t.textTheme.headlineSmall.withWeight(900);
    name.textAlign = Qt::AlignLeading;
    name.spacedLetters = true;
    name.showAddToGroup = true;
    nameCol->addWidget(new RootNameWidget(name));
    // A root without a count is shown with the phrase for zero rather than with the line left out.
    QLabel* count = textLabel(arabicCount(o_.root.occurrencesCount.value_or(0), nouns::recurrence()),
                              t.textTheme.bodySmall, TextTone::onSurfaceVariant, Qt::AlignLeading);
    count->setObjectName(QStringLiteral("stackCardCount"));
    nameCol->addWidget(count);
    header->addLayout(nameCol, 1);
    QPushButton* details = journeyButton(QStringLiteral("تفاصيل أكثر"), QStringLiteral("arrow-left"), "outlined", true);
    details->setObjectName(QStringLiteral("stackCardDetails"));
    // Passing this as the context ends the connection with the card, so the lambda cannot run on a
    // destroyed one.
    connect(details, &QPushButton::clicked, this, [this] { openRootDetails(); });
    header->addWidget(details, 0, Qt::AlignTop);
    col->addLayout(header);

    const QStringList tags = journeyTagLabels(o_.root);
    // The box is made only when there are tags; an empty one would still add the column's spacing
    // and leave a gap.
    if (!tags.isEmpty()) {
        auto* tagBox = new QWidget;
        tagBox->setObjectName(QStringLiteral("stackCardTags"));
        auto* flow = new FlowLayout(tagBox, kTagGap, kTagGap);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& tag : tags) flow->addWidget(new AppChip(AppChip::Options{tag}));
        col->addWidget(tagBox);
    }

    col->addWidget(textLabel(QStringLiteral("المعنى المحوري للجذر"), t.textTheme.titleSmall.withWeight(700), TextTone::primary,
                             Qt::AlignLeading));
    // What counts is whether the list is present, not whether it has items: a present but empty
    // list still takes this branch and yields just the core meaning.
    if (o_.differenceItems)
        meaning_ = journeyMarkdownBody(differenceCoreMeaningMarkdown(o_.root, *o_.differenceItems), true);
    else
        meaning_ = journeyMarkdownBody(journeyCoreMeaningBody(o_.root));
    col->addWidget(meaning_);

    if (!o_.hideInflection) {
        QLabel* heading = textLabel(journeyInflectionHeading(o_.root), t.textTheme.titleSmall.withWeight(700),
                                    TextTone::primary, Qt::AlignLeading);
        heading->setObjectName(QStringLiteral("stackCardInflectionHeading"));
        col->addWidget(heading);
        QLabel* body = textLabel(journeyInflectionBody(o_.root), meaningStyle(t), TextTone::onSurfaceVariant,
                                 Qt::AlignLeading);
        body->setObjectName(QStringLiteral("stackCardInflection"));
        col->addWidget(body);
    }

    if (o_.ayah) {
        AyahCardSettings settings;
        settings.ayah = *o_.ayah;
        settings.sourceTag = QStringLiteral("learning-journey");
        settings.fontSize = kAyahFontSize;
        settings.textAlign = Qt::AlignLeading;
        // The verse card takes the page's background colour, which sets it apart from the surface
        // colour this card is filled with.
        settings.backgroundColor = t.scaffoldBackground;
        auto* ayah = new AyahCard(settings);
        ayah->setObjectName(QStringLiteral("stackCardAyah"));
        col->addWidget(ayah);
    }
}

// The cast gives null when the body is not a MeaningMarkdownView, and the result is then an empty
// string.
QString JourneyStackCard::meaningMarkdown() const {
    if (auto* view = qobject_cast<MeaningMarkdownView*>(meaning_)) return view->meaning();
    return {};
}

void JourneyStackCard::openRootDetails() {
    // The app:: prefix is required: inside this method the bare name finds the method itself,
    // which takes no arguments. A root without a name is passed on as an empty string.
    platform::detach(app::openRootDetails(o_.root.root.value_or(QString()), o_.root.category));
}

void JourneyStackCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the centre of the 1-wide outline on pixel centres, keeping it
    // sharp and inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, kCardRadius, kCardRadius);
    p.fillPath(shape, t.colorScheme.surface);
    // The accent stripe on the start edge, clipped to the card's corners.
    p.save();
    // The stripe is a plain rectangle only 4 wide against a corner radius of 18, so without the
    // clip its ends would stick out past the rounded corners.
    p.setClipPath(shape);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a card 300 wide r runs from 0.5 to 299.5, so the stripe covers 295.5 to 299.5 in
    // right-to-left layout and 0.5 to 4.5 otherwise.
    const QRectF stripe = rtl ? QRectF(r.right() - kStripeWidth, r.top(), kStripeWidth, r.height())
                              : QRectF(r.left(), r.top(), kStripeWidth, r.height());
    p.fillRect(stripe, QColor::fromRgba(kStripeColor));
    // The clip must go before the outline is drawn, or the outer half of the line would be cut
    // away. Drawing the outline last also keeps it visible over the stripe.
    p.restore();
    p.setPen(QPen(t.colorScheme.outlineVariant, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

// The card counts as figurative only when a type is given and it is not diff; a missing type gets
// the ordinary label and no info button. One accent colours everything: the fill at 0.10 alpha,
// the border at 0.45, the label and the icon at full strength.
DifferenceDomainCard::DifferenceDomainCard(QString domain, QColor accent, std::optional<DifferenceType> type, QWidget* parent)
    : RoleSurface({kDomainRadius, [accent](const ThemeData&) { return withAlpha(accent, kDomainFillAlpha); },
                   [accent](const ThemeData&) { return withAlpha(accent, kDomainBorderAlpha); }},
                  parent),
      domain_(std::move(domain)), figurative_(type && *type != DifferenceType::diff) {
    setObjectName(QStringLiteral("differenceDomainCard"));
    const ThemeData& t = AppTheme::of(this);
    auto* col = cardColumn(this, {kDomainPaddingH, kDomainPaddingV, kDomainPaddingH, kDomainPaddingV}, 6);
    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(4);
    // This stretch and the matching one after the last item centre the label, together with the
    // info button when there is one.
    labelRow->addStretch(1);
    const QColor a = accent;
    // The new variable hides the method of the same name from its own initialiser on, hence
    // this->. The call relies on figurative_, already set in the initialiser list.
    auto* label = new InkText(this->label(), t.textTheme.labelLarge.withWeight(800), [a](const ThemeData&) { return a; });
    label->setObjectName(QStringLiteral("domainLabel"));
    labelRow->addWidget(label);
    if (figurative_) {
        auto* info = new IconButton(QStringLiteral("info"), 16, 26, [a](const ThemeData&) { return a; });
        info->setObjectName(QStringLiteral("domainInfo"));
        info->setToolTip(QString::fromUtf8(kMajaziTitle));
        connect(info, &IconButton::clicked, this, [this] { showMajaziInfoSheet(); });
        info_ = info;
        labelRow->addWidget(info);
    }
    labelRow->addStretch(1);
    col->addLayout(labelRow);
    QLabel* text = textLabel(domain_, t.textTheme.bodyLarge.withWeight(700).withHeight(kDomainLineHeight), TextTone::onSurface,
                             Qt::AlignCenter);
    text->setObjectName(QStringLiteral("domainText"));
    col->addWidget(text);
}

// Follows figurative_ alone, so the wording always agrees with whether the info button is present.
QString DifferenceDomainCard::label() const {
    return figurative_ ? QString::fromUtf8(kMajaziTitle) : QStringLiteral("المعنى المشترك");
}

void DifferenceDomainCard::showMajaziInfoSheet() {
    platform::detach(showInfoSheet(QString::fromUtf8(kMajaziBody), QString::fromUtf8(kMajaziTitle)));
}

// An absent ayah leaves out the verse section, and absent differenceItems select the plain core
// meaning. With a null parent the caller has to place or own the card.
QWidget* makeJourneyRootCard(RootSearchResult root, std::optional<QuranAyah> ayah, bool hideInflection,
                             std::optional<QList<DifferenceItem>> differenceItems, QWidget* parent) {
    JourneyStackCard::Options o;
    o.root = std::move(root);
    o.ayah = std::move(ayah);
    o.hideInflection = hideInflection;
    o.differenceItems = std::move(differenceItems);
    return new JourneyStackCard(std::move(o), parent);
}

QWidget* makeDifferenceDomainCard(QString domain, QColor accent, std::optional<DifferenceType> type, QWidget* parent) {
    return new DifferenceDomainCard(std::move(domain), accent, type, parent);
}

}  // namespace app
