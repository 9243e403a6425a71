#pragma once
// The journey rail: a plan drawn as a vertical line down the start side with a diamond gem per
// stage and a card beside each. The one look of plans on the path screen, the plan builder and the
// plans sheet. Colours come from the rail accents of the theme at the view's place (violet in
// review plans); done stages are teal and the remaining roots gold everywhere.

#include "app/infrastructure/widgets/tap.widget.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace platform {
class ToggleSwitch;
}

namespace app {

enum class RailGemStyle { done, current, todo, gold, add };
enum class RailLink { none, idle, filled };

// What a gem holds, upright inside the turned square.
struct RailGemChild {
    enum class Kind { none, text, check, star, plus };
    Kind kind = Kind::none;
    QString text;
    static RailGemChild number(int n) { return {Kind::text, QString::number(n)}; }
    static RailGemChild check() { return {Kind::check, {}}; }
    static RailGemChild star() { return {Kind::star, {}}; }
    static RailGemChild plus() { return {Kind::plus, {}}; }
};

// The gem's rounded square of the given side turned 45° about centre, grown by `grow` on every
// side (its halos and shadows are the grown shapes).
QPainterPath railGemOutline(double size, QPointF centre, double grow = 0);

// A square of the given side turned 45° into a diamond; the widget leaves room for its halos.
class RailGem : public QWidget {
    Q_OBJECT
public:
    RailGem(RailGemStyle style, double size, RailGemChild child = {}, QWidget* parent = nullptr);
    RailGemStyle style() const { return style_; }
    double gemSize() const { return size_; }
    // The diamond's bounding square (corner to corner), centred in the widget.
    QRectF diamondRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RailGemStyle style_;
    double size_;
    RailGemChild child_;
};

// One half of the rail's line beside a gem.
class RailSegment : public QWidget {
    Q_OBJECT
public:
    explicit RailSegment(RailLink link, QWidget* parent = nullptr);
    RailLink link() const { return link_; }
    // The bar's width as painted (0 for none).
    static double barWidth(RailLink link);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RailLink link_;
};

// A gem column at the start side (line halves above and below, the gem over both), 10 of space,
// then the card over the rest of the width with the gap under it. The halves span the gap too,
// so the lines of consecutive rows join into one.
class RailRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 38;
    static constexpr int kCardGap = 10;
    // Room at the start edge for the halos of a large gem, which a row would otherwise clip.
    static constexpr int kStartInset = 12;

    RailRow(RailGem* gem, QWidget* card, RailLink above, RailLink below, int gapBelow, QWidget* parent = nullptr);
    RailGem* gem() const { return gem_; }
    QWidget* card() const { return card_; }
    RailSegment* upper() const { return upper_; }
    RailSegment* lower() const { return lower_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int cardHeightFor(int cardWidth) const;
    void place();

    RailGem* gem_;
    QPointer<QWidget> card_;
    RailSegment* upper_;
    RailSegment* lower_;
    int gap_;
};

// The dashed card that adds a stage.
class RailAddCard : public ActionTapWidget {
    Q_OBJECT
public:
    RailAddCard(QString title, QString subtitle, std::function<void()> onTap = {}, QWidget* parent = nullptr);
    bool isTappable() const { return bool(onTap_); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_, subtitle_;
};

// The compact gold switch that takes the remaining roots in or out of a plan.
class RailRemainderSwitch : public QWidget {
    Q_OBJECT
public:
    RailRemainderSwitch(bool value, std::function<void(bool)> onChanged = {}, QString label = {}, QWidget* parent = nullptr);
    bool value() const;
    void setValue(bool value);
    platform::ToggleSwitch* toggle() const { return toggle_; }
    QSize sizeHint() const override;

private:
    platform::ToggleSwitch* toggle_;
    bool silent_ = false;  // setValue: the change is not the user's
};

// The height of one line of text in this font as it is laid out: the theme's family list leads
// with a Latin face whose metrics are shorter than the Arabic face's, and a box sized by them cuts
// the dots under a final "ي" and the tops of tall letters.
double laidLineHeight(const QFont& font);

}  // namespace app
