#pragma once
// The membership cards. `VelvetMembershipCard` is the learner's own level on the roots home
// (158 high, a loading look while the stars are unknown); `GemMembershipCard` is one level of
// the membership screen's carousel (128 high), told apart by its status against the learner's
// level. Both wear the level's palette, a jewel (or the painted crest when its picture does not
// load), the progress line and bar, a corner tag, and hold still under reduced motion.

#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/presentation/membership/membership.open.h"
#include "app/data/models/membership_level.model.h"
#include "app/presentation/membership/widgets/membership_effects.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QPixmap>

#include <optional>

namespace app {

struct ThemeData;

enum class CardStatus { current, passed, locked, invitation };

struct TierPalette {
    QRgb gradientStart, gradientEnd;
    // Where the gradient runs, as alignments (−1..1 across and down); `directional` reads x from
    // the start side (the right in a right-to-left layout).
    QPointF begin, end;
    bool directional;
    QRgb titleColor, lineColor, accentColor;
    static const TierPalette& of(MembershipLevel level);
    // The glow under the card, none for the plainer levels.
    static std::optional<VelvetGlowPainter> glowOf(MembershipLevel level);
};

// The shared pieces of the two cards.
struct MembershipCardTexts {
    // With a next level: (stars − threshold) / (next − threshold); without: stars / 56; in 0..1.
    static double fraction(MembershipLevel level, int stars);
    // "★ 7 من 56 · بقي 13 للذهبي", or "… · اكتملت الأوسمة" at the last level.
    static QString progressLine(MembershipLevel level, int stars);
    static QString cornerTag(CardStatus status, MembershipLevel level);
    static QRgb cornerTagColor(CardStatus status);
};

class MembershipCardBase : public PaintedButton {
    Q_OBJECT
public:
    static constexpr qint64 kBarMs = 700;
    static constexpr double kBarHeight = 4, kBarMaxWidth = 190;
    MembershipLevel shownLevel() const { return level_; }
    int stars() const { return stars_; }
    double shownBar() const { return bar_; }
    // Whether anything on it moves now (float, sheen or pulse).
    bool isMoving() const { return ticker_.isActive(); }
    // Where the jewel is drawn now (its square moved by the float), for tests.
    QRectF jewelRect() const { return jewelAt_; }
    // Whether the jewel is the painted crest (its picture did not load).
    bool jewelIsCrest() const { return crest_; }
    // The shadows the host paints under the card (it leaves room for them).
    static constexpr double kShadowRoom = kMembershipCardShadowRoom;
    void paintShadows(QPainter& p, const QRectF& at) const;
    // The host's fade of the whole card (a new star count cross-fades it in).
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

protected:
    MembershipCardBase(MembershipLevel level, int stars, std::optional<QString> name, int height, QWidget* parent);
    // Starts the frame clock when the card has moving parts and motion is allowed.
    void setMoving(bool moving);
    qint64 elapsed() const { return ticker_.isActive() ? ticker_.elapsed() : 0; }
    bool still() const;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

    // The layers: the still one is cached; the moving ones are drawn every frame.
    virtual void paintStill(QPainter& p, const ThemeData& theme) = 0;
    virtual void paintMoving(QPainter& p, const ThemeData& theme) = 0;
    QPainterPath bodyPath() const;
    double radius_ = 21;

    // Helpers for the subclasses.
    void paintGradientBody(QPainter& p) const;
    void paintBar(QPainter& p, double right, double y, double width, double fraction, QColor track, QColor from, QColor to) const;
    void paintJewel(QPainter& p, const QRectF& square, double size, bool floating);
    void paintCornerTag(QPainter& p, CardStatus status) const;
    void animateBar(double target);
    // One line at most w wide, scaled down to fit (to 60% at least), then cut.
    static void drawFitted(QPainter& p, QFont font, const QRectF& r, const QString& text, QColor color);

    MembershipLevel level_;
    int stars_;
    std::optional<QString> name_;

private:
    platform::Ticker ticker_{this};
    bool wantsMotion_ = false;
    double opacity_ = 1;
    double bar_ = 0;
    platform::TweenRunner barRunner_{this};
    QPixmap still_;
    quint64 stillKey_ = 0;
    QPixmap jewel_;
    QString jewelKey_;
    bool crest_ = false;
    QRectF jewelAt_;
};

class VelvetMembershipCard : public MembershipCardBase {
    Q_OBJECT
public:
    static constexpr int kHeight = 158;
    VelvetMembershipCard(MembershipLevel level, int stars, std::optional<QString> name, bool pending, QWidget* parent = nullptr);
    QString title() const;
    QString smallLabel() const;
    QString progressLine() const { return MembershipCardTexts::progressLine(level_, stars_); }
    double fraction() const { return MembershipCardTexts::fraction(level_, stars_); }
    bool isPending() const { return pending_; }
    QSize sizeHint() const override { return {360, kHeight}; }

protected:
    void paintStill(QPainter& p, const ThemeData& theme) override;
    void paintMoving(QPainter& p, const ThemeData& theme) override;

private:
    struct Column {
        double top, labelH, titleH, lineH;
    };
    Column column() const;
    bool pending_;
};

class GemMembershipCard : public MembershipCardBase {
    Q_OBJECT
public:
    static constexpr int kHeight = 128;
    GemMembershipCard(MembershipLevel level, CardStatus status, int stars, std::optional<QString> name, QWidget* parent = nullptr);
    CardStatus status() const { return status_; }
    QString title() const;
    QString smallLabel() const;
    QString line() const;
    QSize sizeHint() const override { return {320, kHeight}; }

protected:
    void paintStill(QPainter& p, const ThemeData& theme) override;
    void paintMoving(QPainter& p, const ThemeData& theme) override;

private:
    bool plain() const { return level_ == MembershipLevel::member; }
    CardStatus status_;
};

// "قيد التطوير" on its gold strip, regular or compact.
struct DevRibbon {
    static QSizeF sizeOf(const QFont& base, bool compact);
    static void paint(QPainter& p, const QFont& base, QPointF topRight, bool compact);
};

// A box around one membership card that paints the card's shadows, leaving room for them.
class CardShadowBox : public QWidget {
    Q_OBJECT
public:
    CardShadowBox(QWidget* card, QMargins margins, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* card_;
};

}  // namespace app
