/*
 * Composes a learning group from two axes of options and turns the choice into roots for a
 * journey. A tile click goes through toggle, which edits one of two sets; refresh then carries the
 * sets and the busy flag to the tiles, the recipe line and the button, so no widget decides
 * anything itself. submit sends the matching tokens to the learning service and closes the sheet
 * with the suggested roots and the tokens asked for, which openComposedTopicGroupLearning hands to
 * the journey. The content is built at the first show or polish event, and refresh does nothing
 * before that.
 */
#include "app/presentation/groups/widgets/compose_topic_group.sheet.h"

#include "app/data/services/learning.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/presentation/groups/widgets/group_kit.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/infrastructure/widgets/islamic_icon_set.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>

namespace app {

// The sheet
constexpr double kComposeTopicGroupSheetRadius = 24;
constexpr int kGrabberWidth = 42, kGrabberHeight = 4;
constexpr double kGrabberOpacity = 0.45;
// kTopGapPanel is the top margin as a dialog, where there is no grabber; kAfterGrabber counts only
// as a bottom sheet.
constexpr int kAfterGrabber = 16, kTopGapPanel = 8;
constexpr int kSheetSide = 20, kSheetBottom = 20;
constexpr int kAfterHint = 18, kAfterAxisLabel = 8, kAfterTiles = 16, kAfterRecipe = 18;
constexpr int kTileGap = 10;
// The option tile
constexpr int kTileAnimMs = 200;
constexpr int kTileHeight = 64;
constexpr double kTileRadius = 16;
constexpr int kTileIconBox = 36, kTileIcon = 20;
constexpr double kTileIconBoxRadius = 11, kTileIconTint = 0.14;
constexpr int kTileCircle = 20;
constexpr double kTileShadowOpacity = 0.35;
constexpr int kTileShadowY = 6, kTileShadowBlur = 14;
constexpr int kTilePad = 10;
// The recipe
constexpr int kRecipeFadeMs = 180;
constexpr double kRecipeRadius = 14, kRecipeTint = 0.08;
constexpr int kRecipeIcon = 18, kRecipePad = 12;
// The button
constexpr int kButtonHeight = 48;

namespace {

// What one tile shows, plus its wire token. token and icon are read as Latin-1, title and subtitle
// as UTF-8, so Arabic text belongs only in the latter two. light and dark are the ends of the
// selected gradient; light also tints the shadow and the icon box, dark draws the tick.
struct OptionLook {
    const char* token;
    const char* title;
    const char* subtitle;
    const char* icon;
    QColor light, dark;
};

// The row order is a contract: build takes rows 0 and 1 for difficulty and 2 and 3 for frequency,
// and refresh lines up its flags with the same positions. Moving a row without changing both would
// make a tile toggle another value than the one it names.
const std::array<OptionLook, 4>& optionLooks() {
    static const std::array<OptionLook, 4> looks{{
        {"easy", "سهل", "جذور مألوفة وميسّرة", "smile", QColor(0x3C, 0xB4, 0x4B), QColor(0x23, 0x8B, 0x31)},
        {"hard", "صعب", "تحدٍّ أعلى لخبرتك", "mountain", QColor(0xF2, 0x5D, 0x5A), QColor(0xC9, 0x3B, 0x38)},
        {"most", "كثيرة التكرار", "الأكثر ورودًا في القرآن", "repeat", QColor(0x43, 0x63, 0xD8), QColor(0x2B, 0x3F, 0x9E)},
        {"least", "قليلة التكرار", "نادرة الورود ومميزة", "hourglass", QColor(0x8B, 0x54, 0xD6), QColor(0x5F, 0x3A, 0xA8)},
    }};
    return looks;
}

}  // namespace

// Whatever is not easy gives "hard", so a further enumerator would need its own branch. submit
// compares with these exact strings to sort the tokens by axis.
QString topicGroupToken(TopicGroupDifficulty value) {
    return value == TopicGroupDifficulty::easy ? QStringLiteral("easy") : QStringLiteral("hard");
}

// These tokens must stay different from the difficulty ones: submit takes each token that is
// neither easy nor hard for a frequency.
QString topicGroupToken(TopicGroupFrequency value) {
    return value == TopicGroupFrequency::most ? QStringLiteral("most") : QStringLiteral("least");
}

// Asks for the values one by one in a fixed order, since a QSet has no order to rely on; the same
// choice then always reads the same. Easy alone, with no frequency, gives "ستضمّ مجموعتك جذورًا
// سهلة، كثيرة وقليلة التكرار".
QString topicGroupRecipe(const QSet<TopicGroupDifficulty>& difficulties, const QSet<TopicGroupFrequency>& frequencies) {
    QStringList d, f;
    if (difficulties.contains(TopicGroupDifficulty::easy)) d << QStringLiteral("سهلة");
    if (difficulties.contains(TopicGroupDifficulty::hard)) d << QStringLiteral("صعبة");
    if (frequencies.contains(TopicGroupFrequency::most)) f << QStringLiteral("كثيرة التكرار");
    if (frequencies.contains(TopicGroupFrequency::least)) f << QStringLiteral("قليلة التكرار");
    // Picking both difficulties joins to the very words of the empty axis, "سهلة وصعبة". For the
    // frequency the two differ: both picked repeat the noun, "كثيرة التكرار وقليلة التكرار", while
    // the empty axis has the shorter form.
    const QString dp = d.isEmpty() ? QStringLiteral("سهلة وصعبة") : d.join(QStringLiteral(" و"));
    const QString fp = f.isEmpty() ? QStringLiteral("كثيرة وقليلة التكرار") : f.join(QStringLiteral(" و"));
    return QStringLiteral("ستضمّ مجموعتك جذورًا ") + dp + QStringLiteral("، ") + fp;
}

// --- The option tile ---------------------------------------------------------------------------

class ComposeOptionTile : public PaintedButton {
public:
    ComposeOptionTile(const OptionLook& look, QWidget* parent = nullptr) : PaintedButton(QString::fromUtf8(look.title), parent), look_(look) {
        setObjectName(QStringLiteral("composeTile-") + QLatin1String(look.token));
        // Without this setChecked would have no effect, and isChecked is half of the state that
        // setSelectedAnimated compares.
        setCheckable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The card takes 64 px and the rest is room for its shadow, which would otherwise be
        // clipped: 64 + 6 + 14 / 2 = 77 px in all.
        setFixedHeight(kTileHeight + kTileShadowY + kTileShadowBlur / 2);
        runner_ = new platform::TweenRunner(this);
    }
    // Moves the blend t_ to 0 or 1 from wherever it stands, so that a change in the middle of an
    // animation turns round without a jump.
    void setSelectedAnimated(bool on) {
        // refresh calls this on each tile for any change, so a tile at rest in the wanted state
        // must do nothing. The flag alone is not enough: a tile still on its way has the right
        // flag but not yet the right t_, and goes on to run from there.
        if (on == isChecked() && t_ == (on ? 1.0 : 0.0)) return;
        setChecked(on);
        const double target = on ? 1.0 : 0.0;
        if (reducedMotion()) {
            // A tween still running is stopped first, or its next tick would overwrite the final
            // t_.
            runner_->stop();
            t_ = target;
            update();
            return;
        }
        runner_->run(platform::Tween{t_, target, kTileAnimMs, platform::Curves::easeInOut}, [this](double v) {
            t_ = v;
            update();
        });
    }
    double progress() const { return t_; }
    QString token() const { return QString::fromLatin1(look_.token); }

protected:
    // QAbstractButton flips a checkable button here on a click. Left empty, the checked state
    // changes only through setSelectedAnimated and so follows the sheet's sets.
    void nextCheckState() override {}  // the sheet decides
    void paintEvent(QPaintEvent*) override {
        const ThemeData& th = AppTheme::of(this);
        const ColorScheme& s = th.colorScheme;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so that the 1 px outline falls on whole pixels. The height
        // is the card's and not the widget's; the strip below belongs to the shadow.
        const QRectF box(0.5, 0.5, width() - 1, kTileHeight - 1);
        const double t = t_;
        if (t > 0) {
            // The soft shadow is a stack of growing rounded boxes: i runs 7, 5, 3, 1, each box at
            // opacity 0.35 * t / 7 = 0.05 * t. Where all four overlap the shadow is darkest, and
            // it thins out towards the edge.
            for (int i = kTileShadowBlur / 2; i > 0; i -= 2) {
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(look_.light, kTileShadowOpacity * t / (kTileShadowBlur / 2.0)));
                p.drawRoundedRect(box.translated(0, kTileShadowY).adjusted(-i / 2.0, 0, i / 2.0, i / 2.0), kTileRadius + i / 2.0,
                                  kTileRadius + i / 2.0);
            }
        }
        // The unselected card under the selected gradient, blended by t.
        p.setPen(QPen(withAlpha(s.outlineVariant, 0.5 * (1 - t)), 1));
        p.setBrush(s.surface);
        p.drawRoundedRect(box, kTileRadius, kTileRadius);
        if (t > 0) {
            // The light end sits in the top corner on the circle's side, the dark end in the
            // bottom corner on the icon's side. Both swap with the layout direction.
            QLinearGradient g(rtl ? box.topLeft() : box.topRight(), rtl ? box.bottomRight() : box.bottomLeft());
            g.setColorAt(0, withAlpha(look_.light, t));
            g.setColorAt(1, withAlpha(look_.dark, t));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(box, kTileRadius, kTileRadius);
        }
        if (underMouse() && isEnabled()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(look_.light, 0.06));
            p.drawRoundedRect(box, kTileRadius, kTileRadius);
        }
        const QRectF inner = box.adjusted(kTilePad, 0, -kTilePad, 0);
        // QPainter does not mirror by itself: the icon box at the reading start and the circle at
        // the end are placed by hand for each direction.
        const QRectF iconBox(rtl ? inner.right() - kTileIconBox : inner.left(), box.center().y() - kTileIconBox / 2.0, kTileIconBox,
                             kTileIconBox);
        p.setPen(Qt::NoPen);
        p.setBrush(lerpColor(withAlpha(look_.light, kTileIconTint), withAlpha(Qt::white, 0.22), t));
        p.drawRoundedRect(iconBox, kTileIconBoxRadius, kTileIconBoxRadius);
        // (36 - 20) / 2 = 8 px on each side centres the icon in its box.
        const double io = (kTileIconBox - kTileIcon) / 2.0;
        OutlineIcon(QString::fromLatin1(look_.icon)).paint(p, iconBox.adjusted(io, io, -io, -io), lerpColor(look_.light, Qt::white, t));
        const QRectF circle(rtl ? inner.left() : inner.right() - kTileCircle, box.center().y() - kTileCircle / 2.0, kTileCircle,
                            kTileCircle);
        // The circle is not blended like the rest: the filled disc with the tick replaces the
        // empty ring as soon as t passes one half, in either direction.
        if (t > 0.5) {
            p.setBrush(Qt::white);
            p.setPen(Qt::NoPen);
            p.drawEllipse(circle);
            OutlineIcon(QStringLiteral("check")).paint(p, circle.adjusted(4, 4, -4, -4), look_.dark);
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(s.outline, 1.4));
            // Drawn in by half of the 1.4 px pen, so that the ring's outer edge matches the size
            // of the filled disc.
            p.drawEllipse(circle.adjusted(0.7, 0.7, -0.7, -0.7));
        }
        // left and right are edges on the screen, not reading start and end. The text keeps 8 px
        // from the icon box and 6 px from the circle, whichever side they are on.
        const double left = rtl ? circle.right() + 6 : iconBox.right() + 8;
        const double right = rtl ? iconBox.left() - 8 : circle.left() - 6;
        const Qt::Alignment align = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const QFont title = th.textTheme.titleSmall.withSize(13).withWeight(700).font();
        const QFont sub = th.textTheme.bodySmall.withSize(10.5).font();
        const int tH = QFontMetrics(title).height(), sH = QFontMetrics(sub).height();
        // Title and subtitle are centred as one block by their font heights, so larger fonts grow
        // the block evenly up and down.
        const double y = box.center().y() - (tH + sH) / 2.0;
        p.setFont(title);
        p.setPen(lerpColor(s.onSurface, Qt::white, t));
        drawPageText(p, QRectF(left, y, right - left, tH), align, QFontMetrics(title).elidedText(text(), Qt::ElideRight, int(right - left)), layoutDirection());
        p.setFont(sub);
        p.setPen(lerpColor(s.onSurfaceVariant, withAlpha(Qt::white, 0.9), t));
        drawPageText(p, QRectF(left, y + tH, right - left, sH), align,
                     QFontMetrics(sub).elidedText(QString::fromUtf8(look_.subtitle), Qt::ElideRight, int(right - left)), layoutDirection());
    }

private:
    OptionLook look_;
    double t_ = 0;
    platform::TweenRunner* runner_;
};

// --- The recipe line ---------------------------------------------------------------------------

class CrossFadeLabel : public QWidget {
public:
    explicit CrossFadeLabel(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("composeRecipe"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The text wraps, so the height follows from the width: the policy's flag and
        // hasHeightForWidth both tell the layout to ask for it.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        runner_ = new platform::TweenRunner(this);
        onThemeChanged(this, [this] { updateGeometry(); });
    }
    // Keeps the previous text to fade it out under the new one. t_ is the new text's share: at
    // 0.25 the old text is drawn at opacity 0.75 and the new one at 0.25.
    void setText(const QString& text) {
        // refresh hands over the recipe even when only the busy flag has changed; the same text
        // must not start the fade again.
        if (text == text_) return;
        old_ = text_;
        text_ = text;
        updateGeometry();
        // The first text has nothing to fade from and stands at once, as does any text under
        // reduced motion.
        if (old_.isEmpty() || reducedMotion()) {
            t_ = 1;
            update();
            return;
        }
        t_ = 0;
        runner_->run(platform::Tween{0, 1, kRecipeFadeMs, platform::Curves::linear}, [this](double v) {
            t_ = v;
            update();
        });
    }
    QString text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    // Room for the text is the width less both paddings, the icon and a gap of 8: at 360 that is
    // 360 - 24 - 18 - 8 = 310 px. The icon sets the least height, 18 + 24 = 42 px. The 10000 only
    // leaves the wrapped text unbounded downwards, and max(1, ...) keeps the rectangle valid at
    // tiny widths.
    int heightForWidth(int w) const override {
        const QFontMetrics fm(font());
        const int room = std::max(1, w - 2 * kRecipePad - kRecipeIcon - 8);
        const int a = fm.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, text_).height();
        return std::max(a, kRecipeIcon) + 2 * kRecipePad;
    }
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& th = AppTheme::of(this);
        const QColor accent = th.appColors.primary;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(accent, kRecipeTint));
        p.drawRoundedRect(QRectF(rect()), kRecipeRadius, kRecipeRadius);
        const QRectF icon(rtl ? width() - kRecipePad - kRecipeIcon : kRecipePad, kRecipePad, kRecipeIcon, kRecipeIcon);
        OutlineIcon(QStringLiteral("sparkles")).paint(p, icon, accent);
        // The same width that heightForWidth measures with; changing the padding or the gap in one
        // place only would let the text outgrow its box.
        const QRectF textBox(rtl ? kRecipePad : kRecipePad + kRecipeIcon + 8, kRecipePad, width() - 2 * kRecipePad - kRecipeIcon - 8,
                             height() - 2 * kRecipePad);
        const int flags = Qt::TextWordWrap | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        QFont f = th.textTheme.bodyMedium.withWeight(600).font();
        p.setFont(f);
        // old_ keeps its value after the fade, so t_ decides whether it is still drawn.
        if (t_ < 1 && !old_.isEmpty()) {
            p.setOpacity(1 - t_);
            p.setPen(accent);
            drawPageText(p, textBox, flags, old_, layoutDirection());
        }
        p.setOpacity(t_);
        p.setPen(accent);
        drawPageText(p, textBox, flags, text_, layoutDirection());
    }

private:
    QString text_, old_;
    double t_ = 1;
    platform::TweenRunner* runner_;
};

// --- The sheet ---------------------------------------------------------------------------------

ComposeTopicGroupSheet::ComposeTopicGroupSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("composeTopicGroupSheet"));
    setLayoutDirection(Qt::RightToLeft);
    // paintEvent fills only the rounded shape, so the corners outside it have to stay transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    onThemeChanged(this);
}

// alive_ holds the only strong reference; submit keeps a weak one. Resetting it tells a request
// still under way that the sheet is gone.
ComposeTopicGroupSheet::~ComposeTopicGroupSheet() { alive_.reset(); }

bool ComposeTopicGroupSheet::event(QEvent* e) {
    // Built once it sits in its sheet, so that it knows whether it is a bottom sheet.
    if (!built_ && (e->type() == QEvent::Show || e->type() == QEvent::Polish)) {
        // Set before build: the refresh at the end of build returns early while the flag is false,
        // and an event that arrives during the build must not start a second one.
        built_ = true;
        build();
    }
    return QWidget::event(e);
}

void ComposeTopicGroupSheet::build() {
    const bool bottom = AppSheetScope::of(this) == AppSheetPresentation::bottom;
    auto* outer = cardColumn(this, {});
    auto* scroll = plainScrollArea();
    auto* content = new QWidget;
    auto* col = cardColumn(content, QMargins(kSheetSide, bottom ? 10 : kTopGapPanel, kSheetSide, kSheetBottom), 0);
    if (bottom) {
        auto* grabber = new SheetGrabber(QMargins());
        grabber->setObjectName(QStringLiteral("composeGrabber"));
        grabber->setFixedSize(kGrabberWidth, kGrabberHeight);
        col->addWidget(grabber, 0, Qt::AlignHCenter);
        col->addSpacing(kAfterGrabber);
    }
    auto* title = textLabel(QStringLiteral("أنشئ مجموعتك الخاصة"), appTextTheme().titleMedium.withWeight(700), TextTone::onSurface,
                            Qt::AlignLeading);
    col->addWidget(title);
    col->addSpacing(4);
    col->addWidget(textLabel(QStringLiteral("حدّد المستوى والتكرار وسنجهّز مجموعتك"), appTextTheme().bodySmall,
                             TextTone::onSurfaceVariant, Qt::AlignLeading));
    col->addSpacing(kAfterHint);
    // Adds a heading and its two tiles; first is 0 for difficulty and 2 for frequency. It captures
    // the locals by reference, so it may run only inside build.
    auto axis = [&](const QString& label, int first) {
        auto* heading = textLabel(label, appTextTheme().labelLarge.withWeight(700), TextTone::onSurface, Qt::AlignLeading, false);
        col->addWidget(heading);
        col->addSpacing(kAfterAxisLabel);
        auto* row = new QHBoxLayout;
        row->setSpacing(kTileGap);
        for (int k = first; k < first + 2; ++k) {
            auto* tile = new ComposeOptionTile(optionLooks().at(size_t(k)));
            // Appended in the order easy, hard, most, least, on which refresh and tiles() rely.
            tiles_ << tile;
            row->addWidget(tile, 1);
            connect(tile, &QAbstractButton::clicked, this, [this, k] {
                // The choices must not move while a request made from them is under way.
                if (busy_) return;
                if (k < 2) toggle(k == 0 ? TopicGroupDifficulty::easy : TopicGroupDifficulty::hard);
                else toggle(k == 2 ? TopicGroupFrequency::most : TopicGroupFrequency::least);
            });
        }
        col->addLayout(row);
        col->addSpacing(kAfterTiles);
    };
    axis(QStringLiteral("المستوى"), 0);
    axis(QStringLiteral("التكرار"), 2);
    recipe_ = new CrossFadeLabel;
    col->addWidget(recipe_);
    col->addSpacing(kAfterRecipe);
    submit_ = new PillButton(QStringLiteral("أنشئ المجموعة وابدأ"), PillButton::Look::filled,
                             [](const ThemeData& t) { return t.appColors.primary; }, [](const ThemeData&) { return QColor(Qt::white); },
                             kButtonHeight);
    submit_->setObjectName(QStringLiteral("composeSubmit"));
    connect(submit_, &QAbstractButton::clicked, this, [this] {
        // submit is a coroutine and runs on after this handler has returned; a press during a
        // running request ends at its first check.
        platform::detach(submit());
    });
    col->addWidget(submit_);
    if (bottom) col->addSpacing(int(GetSizes::bottomPadding()));
    col->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    content_ = content;
    // Only now do tiles, recipe and button all exist, so this first call gives them their starting
    // state.
    refresh();
    // The frame asked for a size before the content stood: it asks again.
    updateGeometry();
}

QSize ComposeTopicGroupSheet::sizeHint() const {
    // The whole content, not a scroll area's capped guess: the dialog then shows its button; the
    // frame still caps the height to the window, and the content scrolls below that.
    if (content_) return content_->sizeHint();
    // Until build has run there is no content to measure.
    return QWidget::sizeHint();
}

void ComposeTopicGroupSheet::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool bottom = AppSheetScope::of(this) == AppSheetPresentation::bottom;
    QPainterPath shape;
    const QRectF r = rect();
    if (bottom) {
        // Only the upper corners are rounded: each curve runs from 24 px down the side to 24 px
        // along the top, with the corner itself as its control point.
        shape.moveTo(r.bottomLeft());
        shape.lineTo(r.left(), r.top() + kComposeTopicGroupSheetRadius);
        shape.quadTo(r.topLeft(), QPointF(r.left() + kComposeTopicGroupSheetRadius, r.top()));
        shape.lineTo(r.right() - kComposeTopicGroupSheetRadius, r.top());
        shape.quadTo(r.topRight(), QPointF(r.right(), r.top() + kComposeTopicGroupSheetRadius));
        shape.lineTo(r.bottomRight());
        shape.closeSubpath();
    } else {
        shape.addRoundedRect(r, kComposeTopicGroupSheetRadius, kComposeTopicGroupSheetRadius);
    }
    p.fillPath(shape, t.colorScheme.surface);
    Q_UNUSED(kGrabberOpacity);  // the shared grabber draws itself in the muted colour
}

// The tile class is only forward declared in the header, so callers get a fresh list of base
// pointers; the widgets still belong to the sheet.
QList<QAbstractButton*> ComposeTopicGroupSheet::tiles() const {
    QList<QAbstractButton*> out;
    for (ComposeOptionTile* t : tiles_) out << t;
    return out;
}

QString ComposeTopicGroupSheet::recipe() const { return topicGroupRecipe(difficulties_, frequencies_); }

// The list is never empty, as an axis without a pick counts as both its values. No pick at all
// gives easy, hard, most, least; hard alone gives hard, most, least. Picking none or both on an
// axis therefore makes the same request.
QStringList ComposeTopicGroupSheet::submitTokens() const {
    QStringList out;
    for (TopicGroupDifficulty d : {TopicGroupDifficulty::easy, TopicGroupDifficulty::hard})
        if (difficulties_.isEmpty() || difficulties_.contains(d)) out << topicGroupToken(d);
    for (TopicGroupFrequency f : {TopicGroupFrequency::most, TopicGroupFrequency::least})
        if (frequencies_.isEmpty() || frequencies_.contains(f)) out << topicGroupToken(f);
    return out;
}

// The values of an axis do not exclude each other: one, both or none may be on. busy_ is not
// looked at here but in the tiles' click handler.
void ComposeTopicGroupSheet::toggle(TopicGroupDifficulty value) {
    if (difficulties_.contains(value)) difficulties_.remove(value);
    else difficulties_.insert(value);
    refresh();
}

void ComposeTopicGroupSheet::toggle(TopicGroupFrequency value) {
    if (frequencies_.contains(value)) frequencies_.remove(value);
    else frequencies_.insert(value);
    refresh();
}

// The one way from the state to the widgets: whoever changes a set or busy_ must call it
// afterwards, or the screen keeps showing the old state.
void ComposeTopicGroupSheet::refresh() {
    if (!built_) return;
    const std::array<bool, 4> on{difficulties_.contains(TopicGroupDifficulty::easy), difficulties_.contains(TopicGroupDifficulty::hard),
                                 frequencies_.contains(TopicGroupFrequency::most), frequencies_.contains(TopicGroupFrequency::least)};
    for (int k = 0; k < tiles_.size(); ++k) {
        tiles_[k]->setSelectedAnimated(on[size_t(k)]);
        tiles_[k]->setEnabled(!busy_);
    }
    if (recipe_) recipe_->setText(recipe());
    if (submit_) {
        submit_->setBusy(busy_);
        submit_->setEnabled(!busy_);
    }
}

// Asks for roots and closes the sheet with them. Once busy_ is set, each early return on a sheet
// that still lives clears it and refreshes first; otherwise tiles and button would stay disabled.
QCoro::Task<> ComposeTopicGroupSheet::submit() {
    if (busy_) co_return;
    // Kept in the coroutine's frame, which can outlive the sheet. It has to be weak: a strong copy
    // would hold the flag itself, and expired() could never turn true.
    std::weak_ptr<bool> alive = alive_;
    // The pressed button is disabled while the request runs: the focus stays in the sheet, so
    // that Escape still closes it.
    setFocus(Qt::OtherFocusReason);
    busy_ = true;
    refresh();
    QStringList difficulties, frequencies;
    // Splits the flat list by axis and keeps its order: easy, hard, most becomes {easy, hard} and
    // {most}.
    for (const QString& token : submitTokens())
        (token == QLatin1String("easy") || token == QLatin1String("hard") ? difficulties : frequencies) << token;
    auto learning = platform::tryFindShared<LearningService>();
    if (!learning) {
        busy_ = false;
        refresh();
        co_return;
    }
    auto asking = learning->fetchTopicGroupSuggestion(difficulties + frequencies);
    const Result<QStringList> result = co_await std::move(asking);
    // The learner may have closed the sheet during the wait, so no member may be touched before
    // this check.
    if (alive.expired()) co_return;
    if (!result) {
        busy_ = false;
        refresh();
        // After refresh, as a disabled button cannot take the focus that was moved to the sheet at
        // the start.
        if (submit_) submit_->setFocus(Qt::OtherFocusReason);
        GetSnackbars::shortSnackbar(Message::fromFailure(result.error()).toString());
        co_return;
    }
    // An answer without roots is no failure, but no journey could start on it; the sheet stays
    // open for another choice.
    if (result->isEmpty()) {
        busy_ = false;
        refresh();
        GetSnackbars::shortSnackbar(QStringLiteral("لا توجد جذور لهذا التكوين"));
        co_return;
    }
    // The options carry the tokens as sent, so an axis left empty travels as both its values.
    // busy_ stays set, which keeps a second request from starting while the sheet closes.
    closeAppSheet(this, QVariant::fromValue(TopicGroupComposeResult{*result, TopicGroupComposeOptions{difficulties, frequencies}}));
}

QCoro::Task<std::optional<TopicGroupComposeResult>> showComposeTopicGroupSheet() {
    AppSheetOptions options = AppSheetOptions::selfDrawn();
    // The sheet paints its own surface, so the frame's radius has to be the one that paintEvent
    // uses.
    options.shapeRadius = kComposeTopicGroupSheetRadius;
    options.dialogMaxWidth = ComposeTopicGroupSheet::kMaxDialogWidth;
    auto asking = askInSheet<TopicGroupComposeResult>([] { return new ComposeTopicGroupSheet; }, options);
    co_return co_await std::move(asking);
}

QCoro::Task<> openComposedTopicGroupLearning() {
    auto showing = showComposeTopicGroupSheet();
    const std::optional<TopicGroupComposeResult> result = co_await std::move(showing);
    // No result means that the sheet was dismissed; a journey also needs at least one root.
    if (!result || result->roots.isEmpty()) co_return;
    auto opening = openLearningJourneyForComposedTopicGroup(result->roots, result->options);
    co_await std::move(opening);
}

}  // namespace app
