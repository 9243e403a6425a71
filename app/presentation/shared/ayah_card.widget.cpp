#include "app/presentation/shared/ayah_card.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "platform/time/clock.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

namespace app {

namespace {

// The card.
constexpr int kCardMargin = 4;
constexpr int kTaggedRadius = 12;
constexpr int kPlainRadius = 4;
constexpr int kBorderWidth = 1;
constexpr double kBorderOpacity = 0.5;
constexpr int kHeaderSpace = 12;
constexpr int kTextSideSpace = 12;
constexpr int kTextVerticalSpace = 4;
constexpr double kDefaultFontSize = 18;
constexpr int kLongPressMs = 500;
// The study button.
constexpr int kStudyEndInset = 8;
constexpr int kStudyBottomInset = 4;
constexpr int kStudyIconSize = 17;
constexpr int kStudyPadding = 5;
constexpr int kStudyFadeMs = 120;
constexpr platform::CubicBezier kStudyFadeCurve{0, 0, 1, 1};  // linear
// The menu.
constexpr int kMenuIconSize = 16;
constexpr int kMenuGap = 8;
constexpr int kMenuLineHeight = 48;

const char* const kCopyIcon = "assets/icons/copy.svg";
const char* const kShareIcon = "assets/icons/share-2.svg";
const char* const kStudyIcon = "assets/icons/notebook-pen.svg";
const char* const kBookIcon = "assets/icons/book-open.svg";

QString icon(const char* path) { return assetPath(QString::fromLatin1(path)); }

// One menu line: an outline icon, a gap and the label.
QWidget* menuRow(const char* iconPath, const QString& label, const ThemeData& theme, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setLayoutDirection(Qt::RightToLeft);
    row->setFixedHeight(kMenuLineHeight);
    auto* layout = cardRow(row, {12, 0, 12, 0}, kMenuGap);
    const QString name = QFileInfo(QString::fromLatin1(iconPath)).completeBaseName();
    layout->addWidget(new AppIcon(name, kMenuIconSize, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }, row));
    auto* text = new QLabel(label, row);
    text->setFont(theme.textTheme.bodySmall.font());
    setTextTone(text, TextTone::onSurface);
    layout->addWidget(text, 1);
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

}  // namespace

AyahCardRoutes& AyahCardRoutes::instance() {
    static AyahCardRoutes routes;
    return routes;
}

// --- the verse text

AyahTextView::AyahTextView(QWidget* parent)
    : QWidget(parent), document_(std::make_unique<QTextDocument>()), shadowDocument_(std::make_unique<QTextDocument>()) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

namespace {
// Every width given to a document lays the whole verse out again, the same width too: a width is
// given only when it differs.
void fitDocument(QTextDocument& document, int width) {
    width = std::max(1, width);
    if (document.textWidth() != width) document.setTextWidth(width);
}

// The document's height at a narrower width, when its lines as laid out all fit that width: the
// words that went to a next line did not fit the wider one, so they break at the same places.
std::optional<int> heightWhenNarrowed(const QTextDocument& document, int width) {
    const qreal less = document.textWidth() - width;
    if (less < 0) return std::nullopt;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        if (!layout) return std::nullopt;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (line.naturalTextWidth() > line.width() - less) return std::nullopt;
        }
    }
    return int(std::ceil(document.size().height()));
}

bool spansHaveShadows(const QList<AyahSpan>& spans) {
    return std::any_of(spans.begin(), spans.end(), [](const AyahSpan& s) { return !s.shadows.isEmpty(); });
}
}  // namespace

AyahTextDraft::AyahTextDraft(QList<AyahSpan> spans_, Qt::Alignment alignment_, int width_)
    : spans(std::move(spans_)), alignment(alignment_), document(std::make_unique<QTextDocument>()), width(std::max(1, width_)) {
    // As a view fills its documents for its first width: the same lines, kept for drawing.
    fitDocument(*document, width);
    fillAyahDocument(*document, spans, alignment, false, true);
    if (spansHaveShadows(spans)) {
        shadowDocument = std::make_unique<QTextDocument>();
        fitDocument(*shadowDocument, width);
        fillAyahDocument(*shadowDocument, spans, alignment, true, true);
    }
    height = int(std::ceil(document->size().height()));
}

void AyahTextView::adopt(std::unique_ptr<AyahTextDraft> draft) {
    spans_ = std::move(draft->spans);
    alignment_ = draft->alignment;
    heights_.clear();
    measure_.reset();
    hasShadows_ = bool(draft->shadowDocument);
    document_ = std::move(draft->document);
    if (hasShadows_) shadowDocument_ = std::move(draft->shadowDocument);
    heights_.insert(draft->width, draft->height);
    filled_ = true;
    updateGeometry();
    QWidget::update();
}

void AyahTextView::setSpans(QList<AyahSpan> spans, Qt::Alignment alignment) {
    spans_ = std::move(spans);
    alignment_ = alignment;
    heights_.clear();
    measure_.reset();
    hasShadows_ = spansHaveShadows(spans_);
    filled_ = false;
    updateGeometry();
    QWidget::update();
}

void AyahTextView::fillFor(int width) const {
    if (filled_) return;
    filled_ = true;
    // The painted documents keep their shaped lines: a repaint then draws without shaping. The
    // old verse goes first, so that the new width lays nothing out.
    document_->clear();
    fitDocument(*document_, width);
    fillAyahDocument(*document_, spans_, alignment_, false, true);
    if (hasShadows_) {
        shadowDocument_->clear();
        fitDocument(*shadowDocument_, width);
        fillAyahDocument(*shadowDocument_, spans_, alignment_, true, true);
    }
}

int AyahTextView::heightForWidth(int width) const {
    // Layouts ask for the same few widths again and again; each answer is a full layout of the verse.
    width = std::max(1, width);
    if (const auto known = heights_.constFind(width); known != heights_.cend()) return *known;
    fillFor(width);
    if (heights_.size() > 32) heights_.clear();
    // The document keeps the view's own width, which its paint needs: a hint's width a little
    // narrower is read from the lines there are, and another width is laid out aside.
    const bool laidOut = document_->textWidth() > 0 && document_->begin().layout() && document_->begin().layout()->lineCount() > 0;
    if (laidOut) {
        if (const std::optional<int> h = heightWhenNarrowed(*document_, width)) {
            heights_.insert(width, *h);
            return *h;
        }
    }
    const bool sized = testAttribute(Qt::WA_Resized);
    QTextDocument* target = document_.get();
    if (laidOut && (sized ? width != this->width() : width < document_->textWidth())) {
        if (!measure_) {
            measure_ = std::make_unique<QTextDocument>();
            fillAyahDocument(*measure_, spans_, alignment_);
        }
        target = measure_.get();
    }
    fitDocument(*target, width);
    const int h = int(std::ceil(target->size().height()));
    heights_.insert(width, h);
    return h;
}

// The hint lays nothing out: a layout gives the view its width and asks its height for it (the
// hint's own height counts nowhere there), and a layout at the hint's width before the view's
// own would be one more of the whole verse. Once laid out, the height at that width.
QSize AyahTextView::sizeHint() const {
    constexpr int kHintWidth = 320;
    if (const auto known = heights_.constFind(int(document_->textWidth())); known != heights_.cend()) return {kHintWidth, *known};
    if (spans_.isEmpty()) return {kHintWidth, 0};
    const TextStyle& style = spans_.first().style;
    const QFontMetricsF metrics(style.font());
    qsizetype letters = 0;
    for (const AyahSpan& span : spans_) letters += span.text.size();
    const double margin = filled_ ? document_->documentMargin() : 0;  // a filled verse has none
    const double perLine = std::max(1.0, kHintWidth - 2 * margin);
    const int lines = std::max(1, int(std::ceil(double(letters) * metrics.averageCharWidth() / perLine)));
    return {kHintWidth, int(std::ceil(lines * std::max(style.lineHeightPx(), metrics.height()) + 2 * margin))};
}
QSize AyahTextView::minimumSizeHint() const { return {60, 0}; }

void AyahTextView::paintEvent(QPaintEvent*) {
    fillFor(width());
    fitDocument(*document_, width());
    if (hasShadows_) fitDocument(*shadowDocument_, width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (hasShadows_) {
        const QList<TextShadow>* shadows = nullptr;
        for (const AyahSpan& s : spans_) {
            if (!s.shadows.isEmpty()) {
                shadows = &s.shadows;
                break;
            }
        }
        if (shadows) {
            p.save();
            p.translate(shadows->first().offset);
            shadowDocument_->drawContents(&p);
            p.restore();
        }
    }
    document_->drawContents(&p);
}

// --- the study button

AyahStudyButton::AyahStudyButton(std::function<void()> action, QWidget* parent)
    : QWidget(parent), action_(std::move(action)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("ayahStudyButton"));
    button_->setToolTip(QStringLiteral("ادرس الآية"));
    button_->setIconSize({kStudyIconSize, kStudyIconSize});
    const int side = kStudyIconSize + 2 * kStudyPadding;
    button_->setFixedSize(side, side);
    // The app style sheet gives the floating variant its surface and this button its round shape:
    // a sheet of its own would be parsed and matched again for every card made.
    button_->setProperty("variant", "floating");
    retint();
    onThemeChanged(this, [this] { retint(); });
    button_->installEventFilter(this);
    layout->addWidget(button_);
    connect(button_, &QToolButton::clicked, this, [this] {
        if (action_) action_();
    });

    opacity_ = new QGraphicsOpacityEffect(this);
    opacity_->setOpacity(0);
    setGraphicsEffect(opacity_);
    fade_ = new platform::TweenRunner(this);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    adjustSize();
}

void AyahStudyButton::retint() {
    button_->setIcon(platform::SvgIcon::icon(icon(kStudyIcon), AppTheme::of(this).colorScheme.primary,
                                             {kStudyIconSize, kStudyIconSize}));
}

void AyahStudyButton::setVisibleByCard(bool visible) {
    if (cardVisible_ == visible) return;
    cardVisible_ = visible;
    update();
}

bool AyahStudyButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        focused_ = event->type() == QEvent::FocusIn;
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void AyahStudyButton::update() {
    const double target = shown() ? 1.0 : 0.0;
    // Hidden, it lets the pointer through to the card.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown());
    fade_->stop();
    if (AppTheme::instance().reduceMotion.peek()) {
        opacity_->setOpacity(target);
        return;
    }
    fade_->run(platform::Tween{opacity_->opacity(), target, kStudyFadeMs, kStudyFadeCurve},
               [this](double v) { opacity_->setOpacity(v); });
}

// --- the card

AyahCard::AyahCard(AyahCardDraft draft, QWidget* parent) : AyahCard(std::move(draft.settings), parent, std::move(draft.text)) {}

AyahCard::AyahCard(AyahCardSettings settings, QWidget* parent) : AyahCard(std::move(settings), parent, nullptr) {}

AyahCard::AyahCard(AyahCardSettings settings, QWidget* parent, std::unique_ptr<AyahTextDraft> text)
    : QFrame(parent), settings_(std::move(settings)), draftText_(std::move(text)) {
    setObjectName(QStringLiteral("ayahCard"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_Hover, true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The header and the verse sit in the card's own layout: a widget between them would answer
    // its size hint with the verse laid out once more at the hint's width, for every card made.
    auto* layout = cardColumn(this, {kCardMargin, kCardMargin, kCardMargin, kCardMargin}, 0);

    if (settings_.sourceTag) {
        header_ = new QLabel(QStringLiteral("سورة ") + settings_.ayah.surahName.value_or(QString()), this);
        header_->setAlignment(Qt::AlignCenter);
        header_->setContentsMargins(kHeaderSpace, kHeaderSpace, kHeaderSpace, 0);
        header_->setAttribute(Qt::WA_TransparentForMouseEvents);
        setTextTone(header_, TextTone::onSurfaceVariant);
        layout->addWidget(header_);
    }
    text_ = new AyahTextView(this);
    auto* textBox = new QVBoxLayout;
    textBox->setContentsMargins(kTextSideSpace, kTextVerticalSpace, kTextSideSpace, kTextVerticalSpace);
    textBox->addWidget(text_);
    layout->addLayout(textBox);
    layout->addStretch(1);

    if (settings_.onStudy) {
        study_ = new AyahStudyButton(settings_.onStudy, this);
        study_->raise();
    }
    applyLook();
    onThemeChanged(this, [this] { applyLook(); });
}

AyahCard::~AyahCard() { cancelLongPress(); }

void AyahCard::cancelLongPress() {
    if (longPress_) platform::Clock::current().cancel(longPress_);
    longPress_ = 0;
}

namespace {
QList<AyahSpan> cardSpans(const AyahCardSettings& s, const QWidget* context) {
    AyahSpansOptions options;
    options.context = context;
    options.highlightColor = s.highlightColor;
    return buildAyahSpans(s.ayah, s.fontSize.value_or(kDefaultFontSize), options);
}
// The verse's width in a card of this width: inside the card's margins and the text's own.
int cardTextWidth(int cardWidth) { return cardWidth - 2 * kCardMargin - 2 * kTextSideSpace; }
int cardHeightOfText(int textHeight) { return textHeight + 2 * kCardMargin + 2 * kTextVerticalSpace; }
}  // namespace

AyahCardDraft AyahCard::draft(AyahCardSettings settings, int width, const QWidget* context) {
    AyahCardDraft d;
    d.width = width;
    // A source header's height is the label's: only the verse is laid out ahead.
    if (!settings.sourceTag) {
        d.text = std::make_unique<AyahTextDraft>(cardSpans(settings, context), settings.textAlign.value_or(Qt::AlignLeading),
                                                 cardTextWidth(width));
        d.height = cardHeightOfText(d.text->height);
    }
    d.settings = std::move(settings);
    return d;
}

// The verse spans carry their colours, so they are built again when the theme settles.
void AyahCard::applyLook() {
    const ThemeData& theme = AppTheme::of(this);
    if (header_) header_->setFont(theme.textTheme.bodyMedium.font());
    QList<AyahSpan> spans = cardSpans(settings_, this);
    const Qt::Alignment alignment = settings_.textAlign.value_or(Qt::AlignLeading);
    if (std::unique_ptr<AyahTextDraft> draft = std::move(draftText_); draft && draft->spans == spans && draft->alignment == alignment)
        return text_->adopt(std::move(draft));
    text_->setSpans(std::move(spans), alignment);
}

void AyahCard::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    const QColor highlight = settings_.highlightColor.value_or(theme.colorScheme.primary);
    QColor border = highlight;
    border.setAlphaF(border.alphaF() * kBorderOpacity);
    const double radius = settings_.sourceTag ? kTaggedRadius : kPlainRadius;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF body = QRectF(rect()).marginsRemoved(QMarginsF(kCardMargin, kCardMargin, kCardMargin, kCardMargin));
    if (settings_.showBorder) {
        body.adjust(kBorderWidth / 2.0, kBorderWidth / 2.0, -kBorderWidth / 2.0, -kBorderWidth / 2.0);
        p.setPen(QPen(border, kBorderWidth));
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(settings_.backgroundColor.value_or(theme.colorScheme.surface));
    p.drawRoundedRect(body, radius, radius);
}

void AyahCard::copyToClipboard() {
    QGuiApplication::clipboard()->setText(settings_.ayah.uthmani);
    GetSnackbars::shortSnackbar(QStringLiteral("تم النسخ إلى الحافظة"));
}

void AyahCard::openInMushaf() {
    if (auto& push = AyahCardRoutes::instance().pushMushaf)
        push(QStringLiteral("ayah_card"), settings_.ayah.page, settings_.ayah.verseKey);
}

void AyahCard::share() {
    if (auto& shareAyah = AyahCardRoutes::instance().shareAyah) shareAyah(settings_.ayah, settings_.rootShareData);
}

void AyahCard::run(Action action) {
    switch (action) {
    case Action::copy: copyToClipboard(); break;
    case Action::share: share(); break;
    case Action::openInMushaf: openInMushaf(); break;
    case Action::study:
        if (settings_.onStudy) settings_.onStudy();
        break;
    }
}

QMenu* AyahCard::buildMenu() {
    const ThemeData& theme = AppTheme::of(this);
    auto* menu = new QMenu(this);
    menu->setLayoutDirection(Qt::RightToLeft);
    auto add = [&](const char* iconPath, const QString& label, Action action) {
        auto* item = new QWidgetAction(menu);
        item->setDefaultWidget(menuRow(iconPath, label, theme, menu));
        item->setText(label);
        connect(item, &QAction::triggered, this, [this, action] { run(action); });
        menu->addAction(item);
    };
    add(kCopyIcon, QStringLiteral("نسخ الآية"), Action::copy);
    add(kShareIcon, QStringLiteral("مشاركة الآية"), Action::share);
    if (settings_.onStudy) add(kStudyIcon, QStringLiteral("ادرس الآية"), Action::study);
    if (!settings_.onTap) add(kBookIcon, QStringLiteral("فتح في المصحف"), Action::openInMushaf);
    return menu;
}

void AyahCard::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        pressed_ = true;
        longPressed_ = false;
        pressPos_ = e->position().toPoint();
        cancelLongPress();
        longPress_ = platform::Clock::current().singleShot(kLongPressMs, this, [this] {
            longPress_ = 0;
            longPressed_ = true;
            share();
        });
    }
    QFrame::mousePressEvent(e);
}

void AyahCard::mouseMoveEvent(QMouseEvent* e) {
    if (pressed_ && (e->position().toPoint() - pressPos_).manhattanLength() > QApplication::startDragDistance()) {
        pressed_ = false;
        cancelLongPress();
    }
    QFrame::mouseMoveEvent(e);
}

void AyahCard::mouseReleaseEvent(QMouseEvent* e) {
    const bool tap = e->button() == Qt::LeftButton && pressed_ && !longPressed_ && rect().contains(e->position().toPoint());
    pressed_ = false;
    cancelLongPress();
    if (tap) {
        if (settings_.onTap) settings_.onTap();
        else openInMushaf();
    }
    QFrame::mouseReleaseEvent(e);
}

void AyahCard::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = buildMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void AyahCard::enterEvent(QEnterEvent* e) {
    setHovered(true);
    QFrame::enterEvent(e);
}

void AyahCard::leaveEvent(QEvent* e) {
    setHovered(false);
    QFrame::leaveEvent(e);
}

void AyahCard::setHovered(bool hovered) {
    if (!settings_.onStudy || hovered_ == hovered) return;
    hovered_ = hovered;
    if (study_) study_->setVisibleByCard(hovered_);
}

void AyahCard::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    placeStudyButton();
}

void AyahCard::placeStudyButton() {
    if (!study_) return;
    study_->adjustSize();
    // The end edge is the left one in a right-to-left card.
    const int x = layoutDirection() == Qt::RightToLeft ? kCardMargin + kStudyEndInset
                                                       : width() - kCardMargin - kStudyEndInset - study_->width();
    const int y = height() - kCardMargin - kStudyBottomInset - study_->height();
    study_->move(x, y);
    study_->raise();
}

}  // namespace app
