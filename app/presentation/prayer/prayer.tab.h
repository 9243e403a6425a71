#pragma once
// The prayer card at the top of the tools gateway and the next-prayer chip beside the board's
// tabs. Both read the registered PrayerController and compute no times; a tap on either opens
// the Muslim tools section. Only the countdown repaints each second: the card and the chip follow
// the slow values (times, loading, next key) and the countdown alone follows the time left.

#include "app/data/models/prayer.model.h"
#include "app/infrastructure/widgets/tap.widget.h"
#include "platform/views/ticker.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace app {

class PrayerController;
class PrayerRemaining;

// One painted face of the card: the full card for given times and next key, the same in
// skeleton form, or the fallback row.
class PrayerHeroFace : public QWidget {
    Q_OBJECT
public:
    enum class Kind { card, skeleton, fallback };

    PrayerHeroFace(Kind kind, std::function<void()> onTap, QWidget* parent = nullptr);

    // The times and next key shown (the card only).
    void setDay(std::optional<PrayerTimesModel> times, std::optional<QString> nextKey);
    Kind kind() const { return kind_; }
    const std::optional<QString>& nextKey() const { return nextKey_; }
    // What the band and the date line say now.
    QString headingText() const;
    QString hijriText() const;
    QString gregorianText() const;
    QString dayArtLabel() const;
    QString dayArtAsset() const;
    std::chrono::milliseconds shownRemaining() const;
    // The sky's three stops and the glow, as painted now.
    QList<QColor> skyStops() const;
    std::optional<QColor> glowColor() const;
    // Where the countdown is drawn: the only part repainted each second.
    QRect countdownRect() const;
    QRect bandRect() const;
    bool isShimmering() const { return shimmer_.isActive(); }

    int heightForWidth(int w) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void paintFrame(QPainter& p, const QRectF& card);
    void paintSky(QPainter& p, const QRectF& card);
    void paintDateLine(QPainter& p, const QRectF& row);
    void paintDayArt(QPainter& p, const QRectF& row);
    void paintBand(QPainter& p, const QRectF& band);
    void paintFallback(QPainter& p, const QRectF& card);
    void paintShimmer(QPainter& p, const QRectF& card);
    void syncShimmer();
    void syncAccessibleName();
    double cardHeight() const;

    Kind kind_;
    std::function<void()> onTap_;
    std::optional<PrayerTimesModel> times_;
    std::optional<QString> nextKey_;
    PrayerRemaining* remaining_ = nullptr;
    platform::Ticker shimmer_{this};
    double shimmerPhase_ = 0;
    bool pressed_ = false;
    bool hovered_ = false;
    QImage shadow_;
    QSize shadowFor_;
    QColor shadowColor_;
    QImage bandShadow_;
    QSize bandShadowFor_;
};

// The card itself: the skeleton while the first times load, the fallback when loading ended
// without times, otherwise the full card. A reload keeps the shown times until new ones arrive.
// Where a tap on the card or the chip leads (the Muslim tools section); set by the tools tab that
// hosts them (registerToolsPorts), empty until then.
std::function<void()>& prayerToolsOpener();

class PrayerHeroCard : public QWidget {
    Q_OBJECT
public:
    explicit PrayerHeroCard(QWidget* parent = nullptr);

    // Opens the Muslim tools section through the opener the tools tab sets.
    static void openMore();
    // "skeleton", "fallback" or "card".
    QString state() const;
    PrayerHeroFace* face() const { return face_; }
    // How many times the face was made (it is made again only when the state changes).
    int facesMade() const { return facesMade_; }

    int heightForWidth(int w) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void refresh();

    QPointer<PrayerController> controller_;
    PrayerHeroFace* face_ = nullptr;
    int facesMade_ = 0;
};

// The compact next-prayer chip: the prayer's icon, its name and the countdown, in a widget of
// its own so that its change each second repaints nothing else. No space at all without a label.
class PrayerNextChip : public ActionTapWidget {
    Q_OBJECT
public:
    explicit PrayerNextChip(QWidget* parent = nullptr);

    // Hours (at least two digits), minutes and seconds: "03:05:09", "100:00:00".
    static QString formatRemaining(std::chrono::milliseconds remaining);
    // The name of the next entry, or none without times or a known next key.
    std::optional<QString> label() const { return label_; }
    QString remainingText() const;
    int repaints() const { return repaints_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void refresh();
    void syncAccessibleName();
    double timeWidth() const;

    QPointer<PrayerController> controller_;
    PrayerRemaining* remaining_ = nullptr;
    std::optional<QString> label_;
    std::optional<QString> key_;
    bool hovered_ = false;
    int repaints_ = 0;
};

// The Muslim tools section's page: the prayer times and tools, or null when the prayer controller
// is not registered (it comes with the shell's binding).
QWidget* makePrayerPage(double topInset, QWidget* parent);

}  // namespace app
