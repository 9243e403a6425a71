#include "app/presentation/games/odd_one_out/widgets/odd_option_board.h"

#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "platform/views/svg_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

namespace {

const QColor kGreen = QColor::fromRgba(0xFF4ADE80);
const QColor kRed = QColor::fromRgba(0xFFF87171);
const QColor kGold = QColor::fromRgba(0xFFFFD166);
constexpr int kTileMargin = 5;
constexpr int kTileRadius = 16;
constexpr int kIcon = 18;
constexpr int kLabelSize = 26;
constexpr int kBannerInset = 16;
constexpr int kBannerRadius = 14;

QColor at(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

QFont cairo(double size, QFont::Weight weight) {
    QFont f(QStringLiteral("Cairo"));
    f.setPixelSize(int(size));
    f.setWeight(weight);
    return f;
}

}  // namespace

// --- OddOptionTile ----------------------------------------------------------------------------

OddOptionTile::OddOptionTile(ArcadePalette palette, QWidget* parent) : QAbstractButton(parent), palette_(palette) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(kMinHeight);
    setFocusPolicy(Qt::NoFocus);
}

void OddOptionTile::setInputs(const QString& root, OddTileState state, bool highlighted, std::optional<QColor> glow) {
    // Plain text: a root is never read as markup.
    shown_ = AppUtils::splitRootLetters(canonicalGameRoot(root));
    state_ = state;
    highlighted_ = highlighted;
    glow_ = glow;
    setAccessibleName(shown_);
    setEnabled(state != OddTileState::eliminated);
    update();
}

void OddOptionTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath path;
    path.addRoundedRect(r, kTileRadius, kTileRadius);
    // The glow under the tile.
    if (state_ == OddTileState::intruder || state_ == OddTileState::idle) {
        const QColor g = state_ == OddTileState::intruder ? kGreen : palette_.glow;
        p.setPen(QPen(at(g, state_ == OddTileState::intruder ? 0.45 : 0.2), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(-0.5, 1, 0.5, 1.5), kTileRadius, kTileRadius);
    }
    QLinearGradient fill(0, 0, 0, height());
    switch (state_) {
    case OddTileState::intruder:
        fill.setColorAt(0, at(kGreen, 0.32));
        fill.setColorAt(1, at(kGreen.darker(160), 0.32));
        p.fillPath(path, fill);
        break;
    case OddTileState::wrongPick:
        fill.setColorAt(0, at(kRed, 0.30));
        fill.setColorAt(1, at(kRed.darker(160), 0.30));
        p.fillPath(path, fill);
        break;
    case OddTileState::idle:
        fill.setColorAt(0, at(palette_.accent, 0.85));
        fill.setColorAt(1, at(palette_.shade, 0.85));
        p.fillPath(path, fill);
        break;
    case OddTileState::member:
    case OddTileState::eliminated: break;
    }
    QColor border;
    double width = 1.2;
    switch (state_) {
    case OddTileState::wrongPick: border = kRed; break;
    case OddTileState::intruder:
        border = kGreen;
        width = 2;
        break;
    case OddTileState::member:
    case OddTileState::eliminated: border = at(Qt::white, 0.4); break;
    case OddTileState::idle: border = palette_.accent; break;
    }
    if (highlighted_) {
        border = kGold;
        width = 2;
    }
    p.setPen(QPen(border, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);

    QColor ink = Qt::white;
    switch (state_) {
    case OddTileState::idle: ink = Qt::white; break;
    case OddTileState::eliminated: ink = at(Qt::white, 0.4); break;
    case OddTileState::member: ink = at(Qt::white, 0.7); break;
    case OddTileState::intruder: ink = kGreen; break;
    case OddTileState::wrongPick: ink = kRed; break;
    }
    // The icon at the top end corner.
    QString icon;
    if (state_ == OddTileState::intruder) icon = QStringLiteral("check");
    else if (state_ == OddTileState::wrongPick) icon = QStringLiteral("x");
    else if (state_ == OddTileState::eliminated) icon = QStringLiteral("minus");  // the blocked sign of the icon set
    if (!icon.isEmpty()) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF box(rtl ? 10 : width - 10 - kIcon, 10, kIcon, kIcon);
        platform::SvgIcon::paint(p, appIconPath(icon), ink, box);
    }
    // The label, scaled down to fit.
    QFont f = cairo(kLabelSize, QFont::Black);
    const QRectF text = r.adjusted(12, 6, -12, -6);
    const double wide = QFontMetricsF(f).horizontalAdvance(shown_);
    if (wide > text.width() && wide > 0) f.setPixelSize(std::max(10, int(std::floor(kLabelSize * text.width() / wide))));
    p.setFont(f);
    if (state_ == OddTileState::eliminated) p.setOpacity(0.45);
    if (state_ == OddTileState::idle && glow_) {
        p.setPen(at(*glow_, 0.55));
        p.drawText(text.translated(0, 1.5), Qt::AlignCenter, shown_);
    }
    p.setPen(ink);
    p.drawText(text, Qt::AlignCenter, shown_);
}

// --- OddOptionBoard ---------------------------------------------------------------------------

OddOptionBoard::OddOptionBoard(ArcadePalette palette, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), palette_(palette), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("oddOptionBoard"));
    setMinimumHeight(2 * (OddOptionTile::kMinHeight + 2 * kTileMargin));
}

OddTileState OddOptionBoard::stateOf(const Inputs& in, int i) {
    if (in.revealed) {
        if (i == in.intruderIndex) return OddTileState::intruder;
        if (i == in.chosenIndex) return OddTileState::wrongPick;
        return OddTileState::member;
    }
    return in.eliminated.contains(i) ? OddTileState::eliminated : OddTileState::idle;
}

void OddOptionBoard::setInputs(const Inputs& in) {
    while (tiles_.size() < in.options.size()) {
        auto* tile = new OddOptionTile(palette_, this);
        const int i = int(tiles_.size());
        connect(tile, &QAbstractButton::clicked, this, [this, i] {
            if (onTap_) onTap_(i);
        });
        tiles_ << tile;
        tile->show();
    }
    while (tiles_.size() > in.options.size()) delete tiles_.takeLast();
    for (int i = 0; i < tiles_.size(); ++i)
        tiles_[i]->setInputs(in.options.at(i), stateOf(in, i), in.revealed && in.options.at(i) == in.highlightedRoot,
                             in.glow);
    place();
}

void OddOptionBoard::resizeEvent(QResizeEvent*) { place(); }

void OddOptionBoard::place() {
    const int n = int(tiles_.size());
    if (n == 0) return;
    const int rows = (n + 1) / 2;
    const double cellW = width() / 2.0;
    const double cellH = double(height()) / rows;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < n; ++i) {
        const int row = i / 2;
        // The first option at the start side of its row.
        const int col = rtl ? 1 - i % 2 : i % 2;
        const QRectF cell(col * cellW, row * cellH, cellW, cellH);
        tiles_[i]->setGeometry(cell.adjusted(kTileMargin, kTileMargin, -kTileMargin, -kTileMargin).toRect());
    }
}

// --- RelationBanner ---------------------------------------------------------------------------

RelationBanner::RelationBanner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("relationBanner"));
    setFixedHeight(kHeight);
}

void RelationBanner::setInputs(bool revealed, const QString& summary, Outcome outcome) {
    revealed_ = revealed;
    summary_ = summary;
    outcome_ = outcome;
    update();
}

QString RelationBanner::verdictText() const {
    if (!revealed_) return {};
    switch (outcome_) {
    case Outcome::right: return QStringLiteral("أصبت! هذا هو الدخيل");
    case Outcome::wrong: return QStringLiteral("ليس هو — الدخيل مُعلَّم بالأخضر");
    case Outcome::none: break;
    }
    return QStringLiteral("انتهى الوقت — هذا هو الدخيل");
}

void RelationBanner::paintEvent(QPaintEvent*) {
    if (!revealed_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = outcome_ == Outcome::right ? kGreen : outcome_ == Outcome::wrong ? kRed : kGold;
    const QRectF r = QRectF(rect()).adjusted(kBannerInset + 0.5, 0.5, -kBannerInset - 0.5, -0.5);
    p.setPen(QPen(at(c, 0.45), 1));
    p.setBrush(at(c, 0.12));
    p.drawRoundedRect(r, kBannerRadius, kBannerRadius);
    const QString relation = relationText();
    const QRectF inner = r.adjusted(12, 3, -12, -3);
    const double top = relation.isEmpty() ? inner.height() : inner.height() * 0.55;
    QFont vf = cairo(12.5, QFont::Black);
    p.setFont(vf);
    p.setPen(c);
    p.drawText(QRectF(inner.left(), inner.top(), inner.width(), top), Qt::AlignCenter,
               QFontMetricsF(vf).elidedText(verdictText(), Qt::ElideRight, inner.width()));
    if (!relation.isEmpty()) {
        QFont rf = cairo(11.5, QFont::Normal);
        p.setFont(rf);
        p.setPen(at(Qt::white, 0.7));
        p.drawText(QRectF(inner.left(), inner.top() + top, inner.width(), inner.height() - top), Qt::AlignCenter,
                   QFontMetricsF(rf).elidedText(relation, Qt::ElideRight, inner.width()));
    }
}

}  // namespace app
