/*
 * Draws one game's card and runs its callback when it is clicked or activated by key. A press or
 * release goes through setPressed, which starts the ticker; each tick moves the scale and asks for
 * a repaint. While the scale differs from 1, paintEvent draws the face directly under a transform;
 * at rest it copies a stored picture, redrawn when its key changes. Both ways end in paintFace, so
 * anything new the face depends on must also go into that key.
 */
#include "app/presentation/games/widgets/game_card.h"

#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"
#include "platform/accessibility/semantics.h"

#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace app {

namespace {

// The card
const QColor kCardFill = QColor(0x1B, 0x19, 0x36);
constexpr double kPressedScale = 0.95;
constexpr qint64 kPressMs = 140;
constexpr double kAccentBarShare = 0.48;
constexpr int kAccentBarHeight = 4;
// The texts
constexpr int kTitleSize = 15;
constexpr int kStripSize = 12;

}  // namespace

GameCard::GameCard(const GameInfo& game, std::optional<qint64> bestScore, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), game_(game), best_(bestScore), onTap_(std::move(onTap)) {
    platform::routeKeyPresses(this);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(game_.title);
    // The arts are a dozen pictures: each is read and decoded once a run, not for every card of
    // every section switch.
    static QHash<QString, QPixmap> arts;
    const QString path = assetPath(game_.image);
    auto known = arts.constFind(path);
    // A picture that can't be read is stored as a null pixmap too, so it isn't tried again for the
    // next card; paintFace then falls back to the icon.
    if (known == arts.cend()) known = arts.insert(path, QPixmap(path));
    art_ = *known;
    press_ = new platform::Ticker(this);
    connect(press_, &platform::Ticker::tick, this, [this](qint64 ms) {
        const double t = std::clamp(double(ms) / kPressMs, 0.0, 1.0);
        const double to = pressed_ ? kPressedScale : 1.0;
        // Eases from the scale at which the press or release began, not from a fixed end. The
        // clamp above holds a late tick at the target instead of past it.
        scale_ = scaleFrom_ + (to - scaleFrom_) * platform::Curves::easeOut.transform(t);
        if (t >= 1) press_->stop();
        update();
    });
}

void GameCard::setPressed(bool pressed) {
    pressed_ = pressed;
    // Starting from the scale shown now keeps a quick release smooth: let go at 0.97, and the card
    // grows from 0.97 rather than jumping to 0.95 first.
    scaleFrom_ = scale_;
    press_->start();
}

void GameCard::setBestScore(std::optional<qint64> best) {
    if (best == best_) return;
    best_ = best;
    // No need to drop the stored face here: the best score is part of its key, so the next paint
    // redraws it.
    update();
}

QString GameCard::scoreStripText(std::optional<qint64> best) {
    // A best of 0 or less counts as no score yet and gets the invitation to play.
    if (best && *best > 0) return QStringLiteral("أفضل نتيجة: ") + gameNumber(*best);
    return QStringLiteral("العب الآن!");
}

double GameCard::radiusFor(QSizeF size) {
    // The shorter side after taking off 20 across and 70 down sets the rounding. A 172 x 212 card
    // gives min(152, 142) = 142, so 0.19 * 142 + 10 = 36.98; a tiny card stops at 10.
    const double a = std::max(0.0, std::min(size.width() - 20, size.height() - 70));
    return 0.19 * a + 10;
}

void GameCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (scale_ != 1) {
        // Pressed: drawn straight at its scale, a few frames long.
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving the origin to the middle and back makes the card shrink about its centre: at
        // 0.95, a 180 wide card draws in by 4.5 on each side.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale_, scale_);
        p.translate(-width() / 2.0, -height() / 2.0);
        paintFace(p);
        return;
    }
    // At rest the face is the same picture in every frame (a switch to the hub, a backdrop
    // captured under the glass): drawn once for its size, focus and best score, then copied.
    const qreal dpr = devicePixelRatioF();
    // No score and a score of -1 share a key, which is harmless as both draw the same strip.
    const QString key = QStringLiteral("%1x%2@%3|%4|%5").arg(width()).arg(height()).arg(dpr).arg(hasFocus()).arg(best_.value_or(-1));
    if (key != faceKey_ || face_.isNull()) {
        // Sized in device pixels to stay sharp: 180 x 220 at a ratio of 1.5 makes 270 x 330. With
        // the ratio set on the pixmap, paintFace still works in the widget's own units.
        face_ = QPixmap((QSizeF(size()) * dpr).toSize());
        face_.setDevicePixelRatio(dpr);
        // A new pixmap's contents are undefined, and the margin and corners around the card must
        // stay see-through.
        face_.fill(Qt::transparent);
        QPainter f(&face_);
        f.setLayoutDirection(layoutDirection());  // as a painter on the card starts
        f.setFont(font());
        f.setRenderHint(QPainter::Antialiasing);
        f.setRenderHint(QPainter::SmoothPixmapTransform);
        paintFace(f);
        faceKey_ = key;
        ++faceRenders_;
    }
    p.drawPixmap(0, 0, face_);
}

void GameCard::paintFace(QPainter& p) {
    // The margin of 4 leaves room for the glow, whose widest ring reaches 3 out and sits 1 lower.
    const QRectF card = QRectF(rect()).adjusted(4, 4, -4, -4);
    const double radius = std::min(radiusFor(card.size()), card.height() / 2);
    // A soft glow in the game's colour around the card.
    p.setPen(Qt::NoPen);
    // Drawn from the widest ring inwards at 0.05, 0.10 and 0.15 opacity; they overlap, so the glow
    // is strongest next to the card.
    for (int ring = 3; ring >= 1; --ring) {
        p.setBrush(withAlpha(game_.color, 0.05 * (4 - ring)));
        p.drawRoundedRect(card.adjusted(-ring, -ring + 1, ring, ring + 1), radius + ring, radius + ring);
    }
    p.setBrush(kCardFill);
    p.setPen(QPen(withAlpha(game_.color, hasFocus() ? 0.9 : 0.45), hasFocus() ? 2 : 1));
    p.drawRoundedRect(card, radius, radius);

    // Leaves 70 below the art for the title, the strip and the bar; a 172 x 212 card gets a 144 x
    // 128 box.
    const QRectF artBox(card.left() + 14, card.top() + 14, card.width() - 28, card.height() - 84);
    if (!art_.isNull()) {
        // Smooth scaling is costly, and a pressed card paints its face in every frame, so the
        // fitted copy is reused.
        if (fittedFor_ != artBox.size().toSize()) {
            fittedFor_ = artBox.size().toSize();
            const qreal dpr = devicePixelRatioF();
            fitted_ = art_.scaled(fittedFor_ * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            fitted_.setDevicePixelRatio(dpr);
        }
        const QSizeF shown = fitted_.deviceIndependentSize();
        p.drawPixmap(QPointF(artBox.center().x() - shown.width() / 2.0, artBox.center().y() - shown.height() / 2.0), fitted_);
    } else {
        // Without its art the game shows its outline icon, large, in its colour.
        QSvgRenderer svg(appIconPath(game_.iconName));
        const double side = std::min(artBox.width(), artBox.height()) * 0.6;
        const int px = int(side);
        QImage icon(QSize{px, px}, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        {
            QPainter ip(&icon);
            svg.render(&ip);
            // SourceIn keeps only the icon's coverage, so the fill replaces whatever colours the
            // SVG has with the game's.
            ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
            ip.fillRect(icon.rect(), game_.color);
        }
        p.drawImage(QPointF(artBox.center().x() - side / 2, artBox.center().y() - side / 2), icon);
    }
    p.setFont(cairoFont(kTitleSize, QFont::Black));
    p.setPen(Qt::white);
    const QRectF titleBox(card.left() + 10, card.bottom() - 66, card.width() - 20, 24);
    p.drawText(titleBox, Qt::AlignCenter, p.fontMetrics().elidedText(game_.title, Qt::ElideRight, int(titleBox.width())));
    p.setFont(cairoFont(kStripSize, QFont::Bold));
    const bool hasBest = best_ && *best_ > 0;
    p.setPen(hasBest ? kArcadeGold : withAlpha(Qt::white, 0.7));
    p.drawText(QRectF(card.left() + 10, card.bottom() - 40, card.width() - 20, 20), Qt::AlignCenter,
               scoreStripText(best_));
    QLinearGradient bar(0, 0, card.width() * kAccentBarShare, 0);
    bar.setColorAt(0, game_.color);
    bar.setColorAt(1, game_.deepColor);
    const double barWidth = card.width() * kAccentBarShare;
    p.setPen(Qt::NoPen);
    p.setBrush(bar);
    p.drawRoundedRect(QRectF(card.center().x() - barWidth / 2, card.bottom() - kAccentBarHeight - 6, barWidth, kAccentBarHeight), 2, 2);
}

void GameCard::mousePressEvent(QMouseEvent* e) {
    setPressed(true);
    e->accept();
}

void GameCard::mouseReleaseEvent(QMouseEvent* e) {
    const bool inside = rect().contains(e->position().toPoint());
    // The card starts growing back even when the pointer was released outside, where the tap is
    // dropped.
    setPressed(false);
    if (inside && onTap_) onTap_();
}

void GameCard::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && onTap_) return platform::runKeyPress(this, onTap_);
    QWidget::keyPressEvent(e);
}

}  // namespace app
