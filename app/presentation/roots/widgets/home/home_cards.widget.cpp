#include "app/presentation/roots/widgets/home/home_cards.widget.h"

#include "app/data/models/learning_days.model.h"
#include "app/data/models/learning_level_progression.model.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/roots/widgets/home/daily_harvest.sheet.h"
#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"
#include "platform/navigation/nav.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The legend.
constexpr double kLegendDot = 8, kLegendGap = 14, kLegendDotGap = 5, kLegendText = 10.5;
constexpr QRgb kGold = 0xFFC9A227;
// The guest card.
constexpr int kGuestPad = 16, kGuestBottom = 14, kGuestButton = 44;
constexpr double kCardRadius = 20, kGuestButtonRadius = 14;
// The membership card.
constexpr double kVelvetRadius = 21;
constexpr int kVelvetStart = 18, kVelvetTop = 14, kVelvetJewelRoom = 108, kSocket = 72, kSocketTop = 23 + 20, kSocketEnd = 12 + 20;
constexpr double kBarHeight = 4, kBarMaxWidth = 190;
constexpr qint64 kBarMs = 700, kPulseMs = 1400;
constexpr int kTotalStars = 56;
// The progress card.
constexpr double kRuleAlpha = 0.07;
constexpr int kRuleInsetX = 14, kRuleInsetY = 11;
constexpr double kRingStroke = 4.5;
constexpr QRgb kStreak = 0xFFC07A10, kAmber = 0xFFE0A100;

QFont fontOf(const QWidget* w, double px, int weight) {
    QFont f = AppTheme::of(w).font();
    f.setPixelSize(int(std::round(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QColor alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

QColor muted(const ThemeData& t) {
    return t.colorScheme.onSurfaceVariant.isValid() ? t.colorScheme.onSurfaceVariant : t.colorScheme.onSurface;
}

struct Palette {
    QRgb start, end, title, line, accent;
};
Palette paletteOf(HomeMembershipLevel level) {
    switch (level) {
        case HomeMembershipLevel::silver: return {0xFFD6DBE1, 0xFFAEB6BF, 0xFF29323C, 0xFF4A5663, 0xFF56728A};
        case HomeMembershipLevel::gold: return {0xFFEBCB56, 0xFFC69B1E, 0xFF3B2C05, 0xFF63500E, 0xFF8A6A16};
        case HomeMembershipLevel::diamond: return {0xFF26282C, 0xFF0F1113, 0xFFEAF4F9, 0xFF9EB4C0, 0xFF7FD4EF};
        case HomeMembershipLevel::member: break;
    }
    return {0xFFF6F4F0, 0xFFDBD6CD, 0xFF3A3630, 0xFF6B655B, 0xFF9A8F7E};
}

struct Tier {
    QString label, word;
    int threshold;
    std::optional<int> next;
    QString toward;
};
Tier tierOf(HomeMembershipLevel level) {
    switch (level) {
        case HomeMembershipLevel::silver: return {QStringLiteral("فضي"), QStringLiteral("العضوية الفضية"), 5, 20, QStringLiteral("للذهبية")};
        case HomeMembershipLevel::gold: return {QStringLiteral("ذهبي"), QStringLiteral("العضوية الذهبية"), 20, 40, QStringLiteral("للماسية")};
        case HomeMembershipLevel::diamond: return {QStringLiteral("ماسي"), QStringLiteral("العضوية الماسية"), 40, std::nullopt, QString()};
        case HomeMembershipLevel::member: break;
    }
    return {QStringLiteral("عضو"), QStringLiteral("العضوية"), 0, 5, QStringLiteral("للفضية")};
}

// One quarter of the progress card: painted by a function, one button for assistive technology.
class Quarter : public QAbstractButton {
public:
    using Paint = std::function<void(QPainter&, const QWidget*)>;
    Quarter(QString spoken, QColor wash, Paint paint, QWidget* parent)
        : QAbstractButton(parent), wash_(wash), paint_(std::move(paint)) {
        setAccessibleName(spoken);
        setCursor(Qt::PointingHandCursor);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) p.fillRect(rect(), alpha(wash_, isDown() ? 0.10 : 0.05));
        paint_(p, this);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QColor wash_;
    Paint paint_;
};

void drawTexts(QPainter& p, const QWidget* w, QRectF box, const QString& title, const QString& subtitle, QColor ink, QColor sub) {
    const QFont tf = fontOf(w, 13, 800), sf = fontOf(w, 10, 500);
    const double th = QFontMetricsF(tf).height(), sh = QFontMetricsF(sf).height();
    const double top = box.top() + (box.height() - th - 1 - sh) / 2;
    p.setFont(tf);
    p.setPen(ink);
    p.drawText(QRectF(box.left(), top, box.width(), th), Qt::AlignRight | Qt::AlignVCenter,
               QFontMetricsF(tf).elidedText(title, Qt::ElideRight, box.width()));
    p.setFont(sf);
    p.setPen(sub);
    p.drawText(QRectF(box.left(), top + th + 1, box.width(), sh), Qt::AlignRight | Qt::AlignVCenter,
               QFontMetricsF(sf).elidedText(subtitle, Qt::ElideRight, box.width()));
}

}  // namespace

HomeLevelLegend::HomeLevelLegend(QWidget* parent) : QWidget(parent) {
    setFixedHeight(18);
    onThemeChanged(this);
}

void HomeLevelLegend::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = fontOf(this, kLegendText, 600);
    const QFontMetricsF m(f);
    const QStringList labels{QStringLiteral("قراءة"), QStringLiteral("فهم بسيط"), QStringLiteral("فهمت جيداً")};
    const QColor colours[3] = {t.colorScheme.primary, QColor::fromRgba(kGold), t.appColors.success};
    double total = kLegendGap * 2;
    for (const QString& l : labels) total += kLegendDot + kLegendDotGap + m.horizontalAdvance(l);
    double x = (width() + total) / 2;
    p.setFont(f);
    for (int i = 0; i < 3; ++i) {
        const double tw = m.horizontalAdvance(labels[i]);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        p.drawEllipse(QRectF(x - kLegendDot, (height() - kLegendDot) / 2, kLegendDot, kLegendDot));
        p.setPen(muted(t));
        p.drawText(QRectF(x - kLegendDot - kLegendDotGap - tw, 0, tw, height()), Qt::AlignCenter, labels[i]);
        x -= kLegendDot + kLegendDotGap + tw + kLegendGap;
    }
}

HomeGuestCard::HomeGuestCard(QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(kGuestPad, kGuestPad, kGuestPad, kGuestBottom);
    col->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("رحلتك لم تبدأ بعد"), this);
    title->setFont(fontOf(this, 15, 800));
    setTextTone(title, TextTone::onSurface);
    col->addWidget(title);
    auto* text = new QLabel(QStringLiteral("سجّل الدخول لتبدأ بتعلّم الجذور، وستنمو شجرتك مع كل جذر تتقنه."), this);
    text->setWordWrap(true);
    text->setFont(fontOf(this, 12, 500));
    setTextTone(text, TextTone::onSurfaceVariant);
    col->addWidget(text);
    col->addSpacing(10);
    auto* button = new Quarter(QStringLiteral("تسجيل الدخول"), Qt::white, [](QPainter& p, const QWidget* w) {
        const ThemeData& t = AppTheme::of(w);
        p.setPen(Qt::NoPen);
        p.setBrush(t.colorScheme.primary);
        p.drawRoundedRect(QRectF(w->rect()), kGuestButtonRadius, kGuestButtonRadius);
        p.setFont(fontOf(w, 14, 800));
        p.setPen(t.colorScheme.onPrimary);
        p.drawText(w->rect(), Qt::AlignCenter, QStringLiteral("تسجيل الدخول"));
    }, this);
    button->setText(QStringLiteral("تسجيل الدخول"));
    button->setFixedHeight(kGuestButton);
    connect(button, &QAbstractButton::clicked, this, [] {
        if (auto* nav = platform::Nav::tryInstance()) {
            QCoro::Task<QVariant> pushed = nav->push(QStringLiteral("/auth"));
            Q_UNUSED(pushed);
        }
    });
    signIn_ = button;
    col->addWidget(button);
    onThemeChanged(this);
}

void HomeGuestCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(alpha(t.colorScheme.outlineVariant, 0.6), 1));
    p.setBrush(alpha(t.colorScheme.surface, t.isDark() ? 0.72 : 0.94));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

VelvetMembershipCard::VelvetMembershipCard(HomeMembershipLevel level, int stars, std::optional<QString> name, bool pending,
                                           QWidget* parent)
    : QAbstractButton(parent), level_(pending ? HomeMembershipLevel::member : level), stars_(stars), name_(std::move(name)),
      pending_(pending) {
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    const Tier tier = tierOf(level_);
    setAccessibleName(pending_ ? QStringLiteral("عضويتك، جارٍ التحميل")
                               : QStringLiteral("عضويتك: ") + tier.label + QStringLiteral("، ") + QString::number(stars_) +
                                     QStringLiteral(" نجمة من ") + QString::number(kTotalStars));
    const bool still = AppTheme::instance().reduceMotion.peek();
    if (still || pending_) bar_ = fraction();
    else
        barRunner_.run(platform::Tween{0, fraction(), kBarMs, platform::Curves::easeOutCubic}, [this](double v) {
            bar_ = v;
            update();
        });
    if (pending_ && !still) {
        connect(&pulse_, &platform::Ticker::tick, this, [this] { update(); });
        pulse_.start();
    }
    onThemeChanged(this);
}

QString VelvetMembershipCard::title() const {
    if (name_) return *name_;
    if (pending_) return QStringLiteral("عضويتك");
    return tierOf(level_).label;
}

double VelvetMembershipCard::fraction() const {
    const Tier t = tierOf(level_);
    const double f = t.next ? double(stars_ - t.threshold) / (*t.next - t.threshold) : double(stars_) / kTotalStars;
    return std::clamp(f, 0.0, 1.0);
}

QString VelvetMembershipCard::progressLine() const {
    const Tier t = tierOf(level_);
    const QString head = QStringLiteral("★ ") + QString::number(stars_) + QStringLiteral(" من ") + QString::number(kTotalStars);
    if (t.next) return head + QStringLiteral(" · بقي ") + QString::number(*t.next - stars_) + " " + t.toward;
    return head + QStringLiteral(" · اكتملت الأوسمة");
}

void VelvetMembershipCard::paintEvent(QPaintEvent*) {
    const Palette pal = paletteOf(level_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(body.topRight(), body.bottomLeft());
    g.setColorAt(0, QColor::fromRgba(pal.start));
    g.setColorAt(1, QColor::fromRgba(pal.end));
    p.setPen(QPen(alpha(Qt::white, 0.10), 1));
    p.setBrush(g);
    p.drawRoundedRect(body, kVelvetRadius, kVelvetRadius);

    // The text column at the start side (right), leaving the jewel's room at the end.
    const double right = width() - kVelvetStart, left = kVelvetStart + kVelvetJewelRoom;
    const double w = right - left;
    double y = kVelvetTop + 18;
    if (level_ != HomeMembershipLevel::member && !pending_) {
        p.setFont(fontOf(this, 10.5, 800));
        p.setPen(QColor::fromRgba(pal.accent));
        p.drawText(QRectF(left, y, w, 16), Qt::AlignRight | Qt::AlignVCenter, tierOf(level_).word);
        y += 20;
    }
    p.setFont(fontOf(this, 21, 800));
    p.setPen(QColor::fromRgba(pal.title));
    p.drawText(QRectF(left, y, w, 30), Qt::AlignRight | Qt::AlignVCenter, QFontMetricsF(p.font()).elidedText(title(), Qt::ElideRight, w));
    y += 35;
    if (pending_) {
        const double v = pulse_.isActive() ? double(pulse_.elapsed() % (2 * kPulseMs)) / kPulseMs : 0;
        auto pulse = [&](double width, double height, double phase, double top) {
            double t = std::fmod(v + phase * 2, 2.0);
            t = t > 1 ? 2 - t : t;
            const double o = 0.18 + 0.16 * platform::Curves::easeInOut.transform(t);
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(QColor::fromRgba(pal.line), o));
            p.drawRoundedRect(QRectF(right - width, top, width, height), height / 2, height / 2);
        };
        pulse(132, 11, 0, y);
        pulse(190, 4, 0.3, y + 20);
    } else {
        p.setFont(fontOf(this, 11, 700));
        p.setPen(QColor::fromRgba(pal.line));
        p.drawText(QRectF(left, y, w, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(progressLine(), Qt::ElideRight, w));
        y += 25;
        const double bw = std::min(kBarMaxWidth, w);
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(QColor::fromRgba(pal.title), 0.16));
        p.drawRoundedRect(QRectF(right - bw, y, bw, kBarHeight), 2, 2);
        if (bar_ > 0) {
            QLinearGradient bg(right, 0, right - bw, 0);
            bg.setColorAt(0, QColor::fromRgba(pal.accent));
            bg.setColorAt(1, QColor::fromRgba(pal.title));
            p.setBrush(bg);
            p.drawRoundedRect(QRectF(right - bw * bar_, y, bw * bar_, kBarHeight), 2, 2);
        }
    }
    // The socket where a jewel will sit (the member level and the loading look), else a crest-like gem.
    const QPointF c(kSocketEnd + kSocket / 2.0, kSocketTop + kSocket / 2.0 - 20);
    const double u = kSocket / 100.0;
    QPen dash(alpha(QColor::fromRgba(pal.line), 0.55), 3.2 * u, Qt::SolidLine, Qt::RoundCap);
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 16; ++i) {
        const double a0 = i * M_PI / 8;
        p.drawArc(QRectF(c.x() - 44 * u, c.y() - 44 * u, 88 * u, 88 * u), int(-qRadiansToDegrees(a0) * 16),
                  int(-qRadiansToDegrees(0.2159844949342983) * 16));
    }
    if (level_ != HomeMembershipLevel::member && !pending_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(pal.accent));
        QPainterPath gem;
        gem.moveTo(c + QPointF(-14 * u * 2, -10 * u * 2));
        gem.lineTo(c + QPointF(14 * u * 2, -10 * u * 2));
        gem.lineTo(c + QPointF(21 * u * 2, 0));
        gem.lineTo(c + QPointF(0, 24 * u * 2));
        gem.lineTo(c + QPointF(-21 * u * 2, 0));
        gem.closeSubpath();
        p.drawPath(gem);
    } else {
        QPen spark(alpha(QColor::fromRgba(pal.line), 0.55), 2.6 * u, Qt::SolidLine, Qt::RoundCap);
        p.setPen(spark);
        QPainterPath s;
        s.moveTo(c.x(), c.y() - 18 * u);
        s.cubicTo(c.x() + 2.5 * u, c.y() - 6 * u, c.x() + 6 * u, c.y() - 2.5 * u, c.x() + 18 * u, c.y());
        s.cubicTo(c.x() + 6 * u, c.y() + 2.5 * u, c.x() + 2.5 * u, c.y() + 6 * u, c.x(), c.y() + 18 * u);
        s.cubicTo(c.x() - 2.5 * u, c.y() + 6 * u, c.x() - 6 * u, c.y() + 2.5 * u, c.x() - 18 * u, c.y());
        s.cubicTo(c.x() - 6 * u, c.y() - 2.5 * u, c.x() - 2.5 * u, c.y() - 6 * u, c.x(), c.y() - 18 * u);
        p.drawPath(s);
    }
    if (!pending_) {
        // The corner tag at the top-start corner.
        const QString tag = QStringLiteral("درجتك الحالية");
        const QFont f = fontOf(this, 9.5, 800);
        const double tw = QFontMetricsF(f).horizontalAdvance(tag) + 16;
        QPainterPath tagPath;
        const QRectF r(width() - tw, 0, tw, 20);
        tagPath.moveTo(r.topLeft());
        tagPath.lineTo(r.topRight() + QPointF(-kVelvetRadius, 0));
        tagPath.quadTo(r.topRight(), r.topRight() + QPointF(0, kVelvetRadius * 0.9));
        tagPath.lineTo(r.bottomRight());
        tagPath.lineTo(r.bottomLeft() + QPointF(12, 0));
        tagPath.quadTo(r.bottomLeft(), r.bottomLeft() + QPointF(0, -12));
        tagPath.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xEB2E9E3C));
        p.drawPath(tagPath);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, tag);
    }
}

DailyRing::DailyRing(int learnedToday, int goal, QColor colour, QWidget* parent)
    : QWidget(parent), today_(learnedToday), goal_(std::max(1, goal)), colour_(colour) {
    setFixedSize(kSize, kSize);
    const double target = std::clamp(double(today_) / goal_, 0.0, 1.0);
    if (AppTheme::instance().reduceMotion.peek()) progress_ = target;
    else
        runner_.run(platform::Tween{0, target, kFillMs, platform::Curves::easeOutCubic}, [this](double v) {
            progress_ = v;
            update();
        });
    onThemeChanged(this);
}

void DailyRing::paintRing(QPainter& p, QRectF box, double progress, QColor main, QColor track) {
    const double s = std::min(box.width(), box.height());
    const double r = (s - kRingStroke) / 2;
    const QRectF circle(box.center().x() - r, box.center().y() - r, 2 * r, 2 * r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(track, kRingStroke));
    p.drawEllipse(circle);
    if (progress > 0) {
        p.setPen(QPen(main, kRingStroke, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(circle, 90 * 16, int(-progress * 360 * 16));
    }
}

void DailyRing::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRing(p, QRectF(rect()), progress_, colour_, alpha(colour_, t.isDark() ? 0.2 : 0.14));
    if (today_ >= goal_) {
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("check")), colour_, QRectF((kSize - 19) / 2.0, (kSize - 19) / 2.0, 19, 19));
    } else {
        p.setFont(fontOf(this, 15, 800));
        p.setPen(t.colorScheme.onSurface);
        p.drawText(rect(), Qt::AlignCenter, QString::number(today_));
    }
}

ProgressCard::Rings ProgressCard::ringsOf(const QList<ProgressLevel>& progress) {
    Rings r;
    for (const ProgressLevel& p : progress) {
        double level = p.level.value_or(0);
        if (level == 0.5) level = 2;
        if (level >= 4) ++r.mastery;
        else if (level >= 3) ++r.understanding;
        else if (level >= 2) ++r.reading;
    }
    return r;
}

ProgressCard::ProgressCard(int learnedCount, QList<ProgressLevel> progress, int learnedToday, int dailyGoal, QWidget* parent)
    : QWidget(parent), count_(learnedCount), today_(learnedToday), goal_(std::max(1, dailyGoal)),
      streak_(countConsecutiveLearningDays(progress)), rings_(ringsOf(progress)) {
    setFixedHeight(kHeight);
    const ThemeData& theme = AppTheme::of(this);
    const QColor green = treeLevelColor(2, theme.isDark());
    stats_ = new Quarter(statsSpokenLabel(), theme.colorScheme.onSurface, [this](QPainter& p, const QWidget* w) {
        const ThemeData& t = AppTheme::of(w);
        const QRectF r = QRectF(w->rect()).adjusted(6, 8, -6, -8);
        p.setFont(fontOf(w, 24, 800));
        p.setPen(t.colorScheme.onSurface);
        p.drawText(QRectF(r.left(), r.top(), r.width(), 30), Qt::AlignCenter, QString::number(count_));
        p.setFont(fontOf(w, 10.5, 500));
        p.setPen(muted(t));
        p.drawText(QRectF(r.left(), r.top() + 30, r.width(), 16), Qt::AlignCenter, progressWordLabel(count_));
        const QFont f = fontOf(w, 10, 800);
        const QString days = QString::number(streak_) + " " + progressDayLabel(streak_);
        const double tw = QFontMetricsF(f).horizontalAdvance(days), total = 12 + 2 + tw;
        const double x = (w->width() + total) / 2;  // right to left: the flame leads
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("flame")), QColor::fromRgba(kStreak), QRectF(x - 12, r.top() + 51, 12, 12));
        p.setFont(f);
        p.setPen(QColor::fromRgba(kStreak));
        p.drawText(QRectF(x - total, r.top() + 50, tw, 14), Qt::AlignCenter, days);
    }, this);
    map_ = new Quarter(QStringLiteral("خريطة الجذور، تقدّمك في ") + QString::number(kQuranicRootCount) + QStringLiteral(" جذرًا، يفتح الخريطة"),
                       theme.colorScheme.primary, [this](QPainter& p, const QWidget* w) {
        const ThemeData& t = AppTheme::of(w);
        const bool dark = t.isDark();
        const double total = kQuranicRootCount;
        const QRectF box(w->width() - 10 - 50, (w->height() - 44) / 2.0, 50, 44);
        const double shares[3] = {(rings_.reading + rings_.understanding + rings_.mastery) / total,
                                  (rings_.understanding + rings_.mastery) / total, rings_.mastery / total};
        for (int i = 0; i < 3; ++i) {
            const QColor c = treeLevelColor(i == 0 ? 1 : 2, dark);
            const double inset = i * 7;
            QPainter& pp = p;
            const QRectF b = box.adjusted(3 + inset, inset, -3 - inset, -inset);
            DailyRing::paintRing(pp, b, shares[i], i == 2 ? treeLevelColor(2, dark) : c, alpha(c, 0.16));
        }
        drawTexts(p, w, QRectF(10, 11, w->width() - 10 - 50 - 6 - 10, w->height() - 22), QStringLiteral("خريطة الجذور"),
                  QStringLiteral("قراءة · فهم · تمكّن"), t.colorScheme.onSurface, muted(t));
    }, this);
    mission_ = new Quarter(missionSpokenLabel(), green, [this](QPainter& p, const QWidget* w) {
        const ThemeData& t = AppTheme::of(w);
        drawTexts(p, w, QRectF(10, 12, w->width() - 10 - 50 - 6 - 10, w->height() - 24), QStringLiteral("مهمّة اليوم"),
                  missionSubtitle(), t.colorScheme.onSurface, muted(t));
    }, this);
    ring_ = new DailyRing(today_, goal_, green, mission_);
    ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(mission_, &QAbstractButton::clicked, this, [this] {
        QCoro::Task<> showing = showDailyHarvestSheet(goal_);
        Q_UNUSED(showing);
    });
    // Badges and stars come with the achievements; until they exist here the quarter says so.
    star_ = new Quarter(QStringLiteral("الأوسمة، قيد التطوير"), theme.colorScheme.primary, [](QPainter& p, const QWidget* w) {
        const ThemeData& t = AppTheme::of(w);
        p.setFont(fontOf(w, 26, 400));
        p.setPen(QColor::fromRgba(kAmber));
        p.drawText(QRectF(w->width() - 10 - 50, 0, 50, w->height()), Qt::AlignCenter, QStringLiteral("★"));
        drawTexts(p, w, QRectF(10, 12, w->width() - 10 - 50 - 6 - 10, w->height() - 24), QStringLiteral("الأوسمة"),
                  QStringLiteral("قيد التطوير"), t.colorScheme.onSurface, muted(t));
    }, this);
    star_->setEnabled(false);
    onThemeChanged(this);
}

QString ProgressCard::missionSubtitle() const {
    if (goalReached()) return QStringLiteral("أنجزت ") + QString::number(today_) + QStringLiteral(" اليوم");
    return QString::number(today_) + QStringLiteral(" من ") + QString::number(goal_);
}

QString ProgressCard::missionSpokenLabel() const {
    return QStringLiteral("مهمّة اليوم، أنجزت ") + QString::number(today_) + QStringLiteral(" من ") + QString::number(goal_) +
           QStringLiteral("، يفتح تعلّمك اليوم");
}

QString ProgressCard::statsSpokenLabel() const {
    return QString::number(count_) + " " + progressWordLabel(count_) + QStringLiteral("، ") + QString::number(streak_) + " " +
           progressDayLabel(streak_) + QStringLiteral("، يفتح الإحصائيات");
}

void ProgressCard::resizeEvent(QResizeEvent*) {
    const int w = width() / 2, h = height() / 2;
    // Right to left: the first quarter of each row at the right.
    stats_->setGeometry(width() - w, 0, w, h);
    map_->setGeometry(0, 0, width() - w, h);
    mission_->setGeometry(width() - w, h, w, height() - h);
    star_->setGeometry(0, h, width() - w, height() - h);
    ring_->move(mission_->width() - 10 - 50 + 3, (mission_->height() - DailyRing::kSize) / 2);
}

void ProgressCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green = treeLevelColor(2, t.isDark());
    const QColor border = goalReached() ? alpha(green, t.isDark() ? 0.45 : 0.35) : alpha(t.colorScheme.outlineVariant, 0.6);
    p.setPen(QPen(border, 1));
    p.setBrush(alpha(t.colorScheme.surface, t.isDark() ? 0.72 : 0.94));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    const QColor rule = alpha(t.colorScheme.onSurface, kRuleAlpha);
    p.setPen(QPen(rule, 1));
    p.drawLine(QPointF(kRuleInsetX, height() / 2.0), QPointF(width() - kRuleInsetX, height() / 2.0));
    p.drawLine(QPointF(width() / 2.0, kRuleInsetY), QPointF(width() / 2.0, height() / 2.0 - kRuleInsetY));
    p.drawLine(QPointF(width() / 2.0, height() / 2.0 + kRuleInsetY), QPointF(width() / 2.0, height() - kRuleInsetY));
}

}  // namespace app
