#include "app/presentation/tools/tools_gateway.h"

#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "app/presentation/prayer/prayer.tab.h"
#include "platform/accessibility/semantics.h"
#include "platform/views/blur.h"
#include "platform/time/clock.h"
#include "platform/time/clock_switch.h"
#include "platform/views/curves.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace app {

namespace {

QFont titleFont(const ThemeData& t) {
    QFont f = t.font();
    f.setPixelSize(int(appTextTheme().bodyMedium.size));
    f.setWeight(QFont::ExtraBold);
    return f;
}

QFont subtitleFont(const ThemeData& t) {
    QFont f = t.font();
    // Pixel sizes are whole: 10.5 rounds up, which keeps the Arabic marks clear.
    f.setPixelSize(int(std::ceil(MedallionCard::kSubtitleSize)));
    return f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The dashed ring

int DashedCirclePainter::dashesFor(const QRectF& area) {
    const double r = std::min(area.width(), area.height()) / 2 - kStroke / 2;
    const double length = 2 * std::numbers::pi * r;
    return length <= 0 ? 0 : int(std::ceil(length / kEvery));
}

void DashedCirclePainter::paint(QPainter& p, const QRectF& area) const {
    const QPointF c = area.center();
    const double r = std::min(area.width(), area.height()) / 2 - kStroke / 2;
    if (r <= 0) return;
    const double length = 2 * std::numbers::pi * r;
    QPen pen(color, kStroke);
    pen.setCapStyle(Qt::RoundCap);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // From the outline's start point (the right, as a path's oval begins), dashes while the start
    // lies before the end.
    for (double at = 0; at < length; at += kEvery) {
        const double a0 = at / r, a1 = std::min(at + kDash, length) / r;
        QPainterPath dash(QPointF(c.x() + r * std::cos(a0), c.y() + r * std::sin(a0)));
        dash.lineTo(c.x() + r * std::cos((a0 + a1) / 2), c.y() + r * std::sin((a0 + a1) / 2));
        dash.lineTo(c.x() + r * std::cos(a1), c.y() + r * std::sin(a1));
        p.drawPath(dash);
    }
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// The medallion: its own widget, so that the orbiting dot repaints it alone.

class MedallionOrbit;

// The frames of every running orbit, from one timer: the dots of a gateway move in the same
// frame and are painted in one pass. The dot travels about 26 pixels a second: 25 frames a
// second move it about a pixel a step, and every frame more would wake and paint the idle page
// for nothing.
class OrbitFrames {
public:
    static constexpr qint64 kFrameMs = 40;
    static OrbitFrames& instance() {
        static OrbitFrames frames;
        return frames;
    }
    OrbitFrames() {
        // A test's virtual clock may go while a frame waits on it: the frames move to the new one.
        platform::onClockSwitch([this] {
            ++generation_;
            return std::function<void()>([this] {
                if (!orbits_.isEmpty()) schedule();
            });
        });
    }
    void add(MedallionOrbit* orbit) {
        orbits_.append(orbit);
        if (orbits_.size() == 1) schedule();
    }
    void remove(MedallionOrbit* orbit) {
        orbits_.removeAll(orbit);
        if (orbits_.isEmpty()) ++generation_;  // the frame already asked for finds nobody
    }

private:
    void schedule();
    QList<MedallionOrbit*> orbits_;
    quint64 generation_ = 0;
    QObject context_;
};

class MedallionOrbit : public QWidget {
public:
    MedallionOrbit(ToolsSection section, double phase, QWidget* parent) : QWidget(parent), section_(section), phase_(phase) {
        setObjectName(QStringLiteral("tools.medallion.") + toolsSectionSlug(section));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(MedallionCard::kBox, MedallionCard::kBox);
        onThemeChanged(this);
    }
    ~MedallionOrbit() override { setRunning(false); }
    void setRunning(bool on) {
        if (on == running_) return;
        running_ = on;
        if (on) {
            lastFrameAt_ = platform::Clock::current().elapsedMs();
            OrbitFrames::instance().add(this);
        } else {
            OrbitFrames::instance().remove(this);
        }
    }
    bool running() const { return running_; }
    // One frame of the orbit: the dot moves on by the time passed since the last one.
    void frame(qint64 now) {
        const qint64 passed = std::max<qint64>(0, now - lastFrameAt_);  // 0 across a change of clock
        lastFrameAt_ = now;
        // Inside a paused subtree (a hidden tab) the dot stands still, its time too.
        if (platform::Ticker::isMuted(this)) return;
        const QRect before = dotBounds();
        value_ = std::fmod(value_ + double(passed) / MedallionCard::kTurnMs, 1.0);
        // Only the dot moves: what lies under its old and new places is painted again.
        update(before.united(dotBounds()));
    }
    double value() const { return value_; }
    void setScale(double s) {
        scale_ = s;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = AppTheme::of(this);
        const ToolsSectionStyle& style = toolsSectionStyle(section_);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        p.translate(c);
        p.scale(scale_, scale_);
        p.translate(-c);
        // The ring, the disc and its icon stay as they are while the dot turns: drawn once for
        // their colours, at rest; a press's scaling draws them anew.
        const QColor page = theme.scaffoldBackground.isValid() ? theme.scaffoldBackground : theme.colorScheme.surface;
        const qreal dpr = devicePixelRatioF();
        if (scale_ != 1 || p.paintEngine()->type() != QPaintEngine::Raster) {
            paintFace(p, style, page);
        } else {
            if (face_.isNull() || faceAccent_ != style.accent || facePage_ != page || face_.devicePixelRatio() != dpr) {
                face_ = QPixmap((QSizeF(size()) * dpr).toSize());
                face_.setDevicePixelRatio(dpr);
                face_.fill(Qt::transparent);
                QPainter fp(&face_);
                fp.setRenderHint(QPainter::Antialiasing);
                paintFace(fp, style, page);
                faceAccent_ = style.accent;
                facePage_ = page;
            }
            p.drawPixmap(0, 0, face_);
        }
        // The dot on the ring's top, turned about the centre.
        const QColor dotColor = style.glow.value_or(style.accent);
        p.save();
        p.translate(c);
        p.rotate((value_ + phase_) * 360.0);
        const QPointF dot = dotAtTop();
        const double glowRadius = MedallionCard::kDot / 2.0 + MedallionCard::kDotGlowBlur;
        QRadialGradient glow(dot, glowRadius);
        glow.setColorAt(0, fadedBy(dotColor, MedallionCard::kDotGlowOpacity));
        glow.setColorAt(1, fadedBy(dotColor, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(dot, glowRadius, glowRadius);
        p.setBrush(dotColor);
        p.drawEllipse(dot, MedallionCard::kDot / 2.0, MedallionCard::kDot / 2.0);
        p.restore();
    }

private:
    // The dot's centre before its turn, from the ring's centre.
    static QPointF dotAtTop() { return QPointF(0, -MedallionCard::kBox / 2.0 + DashedCirclePainter::kStroke / 2); }

    // Where the dot and its glow are drawn now, with a pixel to spare for the antialiasing.
    QRect dotBounds() const {
        const double a = (value_ + phase_) * 2 * std::numbers::pi;
        const QPointF top = dotAtTop();
        const QPointF turned(top.x() * std::cos(a) - top.y() * std::sin(a), top.x() * std::sin(a) + top.y() * std::cos(a));
        const QPointF at = QPointF(width() / 2.0, height() / 2.0) + turned * scale_;
        const double r = (MedallionCard::kDot / 2.0 + MedallionCard::kDotGlowBlur) * scale_ + 1;
        return QRectF(at - QPointF(r, r), QSizeF(2 * r, 2 * r)).toAlignedRect();
    }

    void paintFace(QPainter& p, const ToolsSectionStyle& style, const QColor& page) {
        const QPointF c(width() / 2.0, height() / 2.0);
        const QRectF box(0, 0, MedallionCard::kBox, MedallionCard::kBox);
        const DashedCirclePainter ring{fadedBy(style.accent, MedallionCard::kRingOpacity)};
        ring.paint(p, box);
        // The disc, its shadow and its border in the page's colour.
        const double d = MedallionCard::kDisc;
        const QRectF disc(c.x() - d / 2, c.y() - d / 2, d, d);
        if (shadow_.isNull() || shadowColor_ != style.accent) {
            shadowColor_ = style.accent;
            shadow_ = platform::shadowImage(disc.size(), d / 2, fadedBy(style.accent, MedallionCard::kDiscShadowOpacity),
                                            MedallionCard::kDiscShadowBlur / 2, int(MedallionCard::kDiscShadowBlur));
        }
        const double pad = MedallionCard::kDiscShadowBlur;
        p.drawImage(QPointF(disc.x() - pad, disc.y() - pad + MedallionCard::kDiscShadowDy), shadow_);
        p.setPen(Qt::NoPen);
        p.setBrush(page);
        p.drawEllipse(disc);
        QLinearGradient g(disc.topLeft(), disc.bottomRight());
        g.setColorAt(0, style.accent);
        g.setColorAt(1, style.accentDeep);
        p.setBrush(g);
        const double b = MedallionCard::kDiscBorder;
        p.drawEllipse(disc.adjusted(b, b, -b, -b));
        const double ic = MedallionCard::kDiscIcon;
        p.drawPixmap(QRectF(c.x() - ic / 2, c.y() - ic / 2, ic, ic).toRect(), style.icon(Qt::white, int(ic), devicePixelRatioF()));
    }

    ToolsSection section_;
    double phase_;
    double value_ = 0;
    double scale_ = 1;
    bool running_ = false;
    qint64 lastFrameAt_ = 0;
    QImage shadow_;
    QColor shadowColor_;
    QPixmap face_;
    QColor faceAccent_, facePage_;
};

void OrbitFrames::schedule() {
    platform::Clock::current().singleShot(kFrameMs, &context_, [this, run = generation_] {
        if (run != generation_ || orbits_.isEmpty()) return;
        const qint64 now = platform::Clock::current().elapsedMs();
        // A copy: a frame may stop an orbit.
        for (MedallionOrbit* orbit : QList<MedallionOrbit*>(orbits_))
            if (orbits_.contains(orbit)) orbit->frame(now);
        if (!orbits_.isEmpty()) schedule();
    });
}

// ---------------------------------------------------------------------------------------------
// The card

MedallionCard::MedallionCard(ToolsSection section, double phase, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), section_(section), phase_(phase), onTap_(std::move(onTap)) {
    platform::routeKeyPresses(this);
    const ToolsSectionStyle& style = toolsSectionStyle(section);
    setObjectName(QStringLiteral("tools.gateway.") + toolsSectionSlug(section));
    setAccessibleName(style.title);
    setAccessibleDescription(style.subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    medallion_ = new MedallionOrbit(section, phase, this);
    // One button: its title names it, its subtitle describes it.
    platform::declareSemantics(this, platform::Semantics::button([this] {
        if (onTap_) onTap_();
    }));
    onThemeChanged(this);
    connect(&AppTheme::instance().reduceMotion, &platform::RxBase::changed, this, [this] { syncOrbit(); });
    syncOrbit();
}

QWidget* MedallionCard::medallion() const { return medallion_; }
double MedallionCard::orbitValue() const { return medallion_->value(); }
bool MedallionCard::isOrbiting() const { return medallion_->running(); }

// A card out of sight (a page laid over its tab) keeps its dot where it is.
void MedallionCard::syncOrbit() { medallion_->setRunning(!reducedMotion() && isVisible()); }

int MedallionCard::heightForWidth(int) const {
    const ThemeData& t = AppTheme::of(this);
    const double title = QFontMetricsF(titleFont(t)).height();
    const double subtitle = kSubtitleLines * kSubtitleBoxLine;
    return int(std::ceil(kOverhang + kTopMargin + kPadTop + kTitleGap + title + kSubtitleGap + subtitle + kPadBottom));
}

QSize MedallionCard::sizeHint() const { return {200, heightForWidth(200)}; }
QSize MedallionCard::minimumSizeHint() const { return {kBox + 2 * kPadSide, heightForWidth(kBox)}; }

QRectF MedallionCard::cardRect() const {
    return QRectF(0, kOverhang + kTopMargin, width(), height() - kOverhang - kTopMargin).adjusted(1, 0, -1, -kShadowBlur / 2 - 1);
}

void MedallionCard::resizeEvent(QResizeEvent*) {
    const QRectF card = cardRect();
    medallion_->move(int(std::round(card.center().x() - kBox / 2.0)), int(std::round(card.top() - kBox / 2.0)));
}

// The card is drawn once for its size, colours, faces and focus, and kept: the medallion's dot
// repaints a little of it every frame.
void MedallionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Drawn into anything but pixels (a recording, a picture), the card draws itself whole.
    if (p.paintEngine()->type() != QPaintEngine::Raster) return paintCard(p);
    const ThemeData& theme = AppTheme::of(this);
    const ToolsSectionStyle& style = toolsSectionStyle(section_);
    const LayerKey key{{theme.colorScheme.surface.rgba(), theme.colorScheme.onSurface.rgba(), theme.colorScheme.onSurfaceVariant.rgba(),
                        style.accent.rgba()},
                       titleFont(theme), subtitleFont(theme), devicePixelRatioF(), size(), hasFocus(), layoutDirection()};
    if (layer_.isNull() || !(key == layerKey_)) {
        layerKey_ = key;
        layer_ = QPixmap((QSizeF(size()) * key.dpr).toSize());
        layer_.setDevicePixelRatio(key.dpr);
        layer_.fill(Qt::transparent);
        QPainter lp(&layer_);
        paintCard(lp);
    }
    p.drawPixmap(0, 0, layer_);
}

void MedallionCard::paintCard(QPainter& p) {
    const ThemeData& theme = AppTheme::of(this);
    const ToolsSectionStyle& style = toolsSectionStyle(section_);
    // A painter starts left to right whatever its widget says: the description's trailing
    // commas and full stops would land at the start of its lines.
    p.setLayoutDirection(layoutDirection());
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    const double pad = kShadowBlur;
    if (shadowFor_ != card.size().toSize() || shadow_.isNull()) {
        shadowFor_ = card.size().toSize();
        shadow_ = platform::shadowImage(card.size(), kRadius, fadedBy(style.accent, kShadowOpacity), kShadowBlur / 2, int(pad));
    }
    p.drawImage(QPointF(card.x() - pad, card.y() - pad + kShadowDy), shadow_);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    p.fillPath(shape, theme.colorScheme.surface);
    if (hasFocus()) p.fillPath(shape, fadedBy(style.accent, 0.08));
    // The section's icon behind the text, cut by the card at its end and bottom edges.
    p.save();
    p.setClipPath(shape);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double wx = rtl ? card.left() - kWatermarkEnd : card.right() + kWatermarkEnd - kWatermark;
    const QRectF mark(wx, card.bottom() + kWatermarkBottom - kWatermark, kWatermark, kWatermark);
    p.drawPixmap(mark.toRect(), style.icon(fadedBy(style.accent, kWatermarkOpacity), kWatermark, devicePixelRatioF()));
    p.restore();
    p.setPen(QPen(fadedBy(style.accent, kBorderOpacity), kBorderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    // The title and the three-line description, centred.
    const QRectF text = card.adjusted(kPadSide, kPadTop, -kPadSide, -kPadBottom);
    const QFont tf = titleFont(theme);
    const QFontMetricsF tm(tf);
    p.setFont(tf);
    p.setPen(theme.colorScheme.onSurface);
    const QRectF titleBox(text.left(), text.top() + kTitleGap, text.width(), tm.height());
    // Not clipped to the line: the dots under a final yeh reach below the font's descent.
    drawPageText(p, titleBox, Qt::AlignCenter | Qt::TextDontClip, tm.elidedText(style.title, Qt::ElideRight, text.width()), layoutDirection());
    const QFont sf = subtitleFont(theme);
    const QColor muted = theme.colorScheme.onSurfaceVariant.isValid() ? theme.colorScheme.onSurfaceVariant : theme.colorScheme.onSurface;
    QTextLayout layout(style.subtitle, sf);
    QTextOption option(Qt::AlignHCenter);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const double line = kSubtitleSize * kSubtitleLine;
    const double boxTop = titleBox.bottom() + kSubtitleGap;
    const double boxHeight = kSubtitleLines * kSubtitleBoxLine;
    layout.beginLayout();
    QList<QTextLine> lines;
    while (true) {
        QTextLine l = layout.createLine();
        if (!l.isValid()) break;
        l.setLineWidth(text.width());
        lines << l;
    }
    layout.endLayout();
    const int shown = std::min<int>(int(lines.size()), kSubtitleLines);
    const double used = shown * line;
    double y = boxTop + std::max(0.0, (boxHeight - used) / 2);
    p.setPen(muted);
    p.setFont(sf);
    for (int i = 0; i < shown; ++i) {
        const QTextLine& l = lines[i];
        QString part = style.subtitle.mid(l.textStart(), l.textLength());
        if (i == shown - 1 && lines.size() > shown)
            part = QFontMetricsF(sf).elidedText(style.subtitle.mid(l.textStart()), Qt::ElideLeft, text.width());
        drawPageText(p, QRectF(text.left(), y, text.width(), line), Qt::AlignCenter | Qt::TextDontClip, part.trimmed(), layoutDirection());
        y += line;
    }
}

void MedallionCard::setPressed(bool pressed) {
    if (pressed == pressed_) return;
    pressed_ = pressed;
    const double target = pressed ? kPressedScale : 1.0;
    if (reducedMotion()) {
        scale_ = target;
        medallion_->setScale(scale_);
        return;
    }
    press_.run(platform::Tween{scale_, target, kPressMs, platform::Curves::easeOut}, [this](double v) {
        scale_ = v;
        medallion_->setScale(v);
    });
}

void MedallionCard::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) setPressed(true);
}

void MedallionCard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const bool inside = rect().contains(e->position().toPoint());
    setPressed(false);
    if (inside && onTap_) onTap_();
}

void MedallionCard::keyPressEvent(QKeyEvent* e) {
    const bool activate = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
    if (activate && !(e->modifiers() & ~Qt::KeypadModifier)) {
        platform::runKeyPress(this, onTap_);
        return e->accept();
    }
    QWidget::keyPressEvent(e);
}

void MedallionCard::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LayoutDirectionChange) update();
    QWidget::changeEvent(e);
}

void MedallionCard::showEvent(QShowEvent*) { syncOrbit(); }

void MedallionCard::hideEvent(QHideEvent*) { syncOrbit(); }

// ---------------------------------------------------------------------------------------------
// The gateway

double ToolsGatewayView::phaseOf(ToolsSection section) {
    switch (section) {
    case ToolsSection::progress: return 0;
    case ToolsSection::learning: return 0.25;
    case ToolsSection::challenges: return 0.5;
    case ToolsSection::muslimTools: return 0.75;
    }
    return 0;
}

double ToolsGatewayView::bottomRoom(const QWidget* context) {
    const std::optional<ShellInsetsData> shell = ShellInsets::maybeOf(context);
    return (shell ? shell->navTop() : double(kBottomOutsideShell)) + kBottomGap;
}

ToolsGatewayView::ToolsGatewayView(double topInset, QWidget* parent) : QWidget(parent), topInset_(topInset) {
    setObjectName(QStringLiteral("tools.gateway"));
    setLayoutDirection(Qt::RightToLeft);
    area_ = plainScrollArea(this);
    content_ = new QWidget;
    auto* outer = new QHBoxLayout(content_);
    outer->setSpacing(0);
    column_ = new QWidget(content_);
    column_->setObjectName(QStringLiteral("tools.gateway.column"));
    column_->setMaximumWidth(kColumn);
    auto* col = cardColumn(column_, {0, 0, 0, 0}, 0);
    prayer_ = new PrayerHeroCard(column_);
    col->addWidget(prayer_);
    col->addSpacing(kCardGap - MedallionCard::kOverhang);
    const auto pair = [this, col](ToolsSection first, ToolsSection second) {
        auto* row = cardRow(nullptr, {0, 0, 0, 0}, kPairGap);
        // Right to left: the first of a row stands on the right.
        row->addWidget(makeMedallion(first), 1, Qt::AlignTop);
        row->addWidget(makeMedallion(second), 1, Qt::AlignTop);
        col->addLayout(row);
    };
    pair(ToolsSection::progress, ToolsSection::learning);
    col->addSpacing(kRowGap - MedallionCard::kOverhang);
    pair(ToolsSection::challenges, ToolsSection::muslimTools);
    col->addStretch(1);
    outer->addWidget(column_, 1);
    area_->setWidget(content_);
    content_->setAutoFillBackground(false);
    place();
}

MedallionCard* ToolsGatewayView::makeMedallion(ToolsSection section) {
    auto* card = new MedallionCard(section, phaseOf(section), [section] {
        if (ToolsController* tools = ToolsController::to()) tools->openSection(section);
    });
    medallions_.append(card);
    return card;
}

MedallionCard* ToolsGatewayView::medallion(ToolsSection section) const {
    for (MedallionCard* m : medallions_)
        if (m->section() == section) return m;
    return nullptr;
}

void ToolsGatewayView::place() {
    const double w = area_->viewport()->width() > 0 ? area_->viewport()->width() : width();
    // Wider than 600: the column stays 560 and centred.
    const double excess = w > 600 ? (w - 600) / 2 : 0;
    content_->layout()->setContentsMargins(int(kSide + excess), int(topInset_ + kTopGap), int(kSide + excess), int(bottomRoom(this)));
}

void ToolsGatewayView::resizeEvent(QResizeEvent*) {
    area_->setGeometry(rect());
    place();
}

void ToolsGatewayView::showEvent(QShowEvent*) { place(); }

}  // namespace app
