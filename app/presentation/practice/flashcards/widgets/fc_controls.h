#pragma once
// The small controls of the flashcards look, shared by the configuration and session screens:
// the purple header band with its app bar, section cards, a segmented choice, the gradient
// button, and the flashcards palette.

#include "app/infrastructure/services/game_haptics.service.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/infrastructure/widgets/tap.widget.h"
#include "platform/views/ticker.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace app {

namespace FcPalette {
inline const QColor kAccent{0xB1, 0x66, 0xF2};
inline const QColor kDeepPurple{0x5C, 0x1B, 0x9E};
inline const QColor kViolet{0x8E, 0x2B, 0xD9};
inline const QColor kDarkPurple{0x2C, 0x0E, 0x52};
inline const QColor kRemembered{0x1D, 0xB8, 0x8A};
}  // namespace FcPalette

// A haptic tap: the registered backend's, a no-op where the platform has none.
void fcHaptic(HapticImpact impact);

// The header band: the feature hero in the flashcards gradient.
QWidget* FcHero(QWidget* content);

// A back link, the centred title and a spacer that keeps it centred.
class FcHeroAppBar : public QWidget {
    Q_OBJECT
public:
    FcHeroAppBar(const QString& title, std::function<void()> onBack, QWidget* parent = nullptr);
    QWidget* backLink() const { return back_; }

private:
    QWidget* back_;
};

// The soft card of the flashcards look: the soft surface inside a hairline.
RoleSurface::Look fcSoftCardLook(double radius);

// A card with an icon tile and a title above its content.
class FcSectionCard : public RoleSurface {
    Q_OBJECT
public:
    FcSectionCard(const QString& icon, const QString& title, QWidget* content, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return body_; }

private:
    QVBoxLayout* body_;
};

// Equal segments in a shaded track; a highlight slides under the selected one (from the start
// side). Tapping any segment reports its value, the selected one included.
class FcSegmented : public QWidget {
    Q_OBJECT
public:
    using Option = std::pair<QVariant, QString>;
    FcSegmented(QList<Option> options, QVariant selected, std::function<void(QVariant)> onChanged,
                QWidget* parent = nullptr);
    void setSelected(const QVariant& value);
    int selectedIndex() const;
    // The rectangle of segment i in widget coordinates.
    QRect segmentRect(int i) const;
    const QList<Option>& options() const { return options_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<Option> options_;
    QVariant selected_;
    std::function<void(QVariant)> onChanged_;
    double highlight_ = 0;  // the highlight's segment position
    platform::TweenRunner runner_{this};
};

// A full-width gradient button; without an action it is drawn faded and does nothing.
class FcGradientButton : public ActionTapWidget {
    Q_OBJECT
public:
    FcGradientButton(const QString& label, const QString& icon, std::function<void()> action = {},
                     QWidget* parent = nullptr);
    void setAction(std::function<void()> action);
    bool isActive() const { return bool(onTap_); }
    QString label() const { return label_; }
    void click() { tapped(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_, icon_;
};

}  // namespace app
