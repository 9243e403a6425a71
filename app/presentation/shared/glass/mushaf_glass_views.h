#pragma once
// The glass kit's static elements: the grabber, the card, the sheet title with its start and end
// controls, the section title, the mini label, the hairline (the kit's), the value badge and the round icon
// button. Each draws only from its glass look.

#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/glass/mushaf_glass_element.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace app {

class MushafGrabber : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr QSizeF kBar{40, 4};
    static constexpr double kRadius = 4;
    static constexpr double kAlpha = 0.35;
    explicit MushafGrabber(GlassPalette spec, QWidget* parent = nullptr);
    QSize sizeHint() const override { return kBar.toSize(); }
    QColor barColor() const { return withAlpha(spec().mutedText, kAlpha); }

protected:
    void paintEvent(QPaintEvent*) override;
};

// A card of the kit's glass in the reader's look: its shadow (none when solid), fill and rim.
class MushafGlassCard : public GlassBase, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr double kRadius = 20;
    // Room kept round the card for its shadow, whether or not one is drawn, so the layout holds.
    static constexpr QMargins kShadowRoom{8, 2, 8, 12};
    MushafGlassCard(GlassPalette spec, QWidget* content, QMargins padding, QWidget* parent = nullptr);
    QRectF cardRect() const { return shapeRect(); }
    QWidget* content() const { return child(); }
    bool isOpaque() const override { return spec().solid; }

protected:
    void paintGlass(QPainter& p, const QRectF& shape) override;
    void paintOpaque(QPainter& p, const QRectF& shape) override;
    double cornerRadius(const QRectF&) const override { return kRadius; }
};

class MushafSheetTitle : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr double kLetterSpacing = -0.2;
    static constexpr int kEdgeInset = 14;
    MushafSheetTitle(GlassPalette spec, QString title, QWidget* leading = nullptr, QWidget* trailing = nullptr,
                     QWidget* parent = nullptr);
    QString title() const { return title_; }
    QWidget* leading() const { return leading_; }
    QWidget* trailing() const { return trailing_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where the title is drawn: centred on the full width.
    QRectF titleRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QString title_;
    QPointer<QWidget> leading_, trailing_;
};

class MushafSectionTitle : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kStartInset = 4;
    static constexpr int kTile = 26;
    static constexpr double kTileRadius = 9;
    static constexpr int kIcon = 15;
    static constexpr int kGap = 9;
    MushafSectionTitle(GlassPalette spec, QString icon, QString title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_, title_;
};

class MushafMiniLabel : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kIcon = 14;
    static constexpr int kGap = 6;
    MushafMiniLabel(GlassPalette spec, QString text, QString icon = {}, Qt::Alignment align = Qt::AlignCenter,
                    QWidget* parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_, icon_;
    Qt::Alignment align_;
};

// A label in the muted ink of the glass look; the ink (and the font, when given) is set again at
// each new look and after a style sheet repolish, which puts back the palette of its last polish.
class MushafMutedText : public QLabel, public MushafGlassElement {
    Q_OBJECT
public:
    using FontOf = std::function<QFont(const GlassPalette&)>;
    MushafMutedText(GlassPalette spec, QString text, FontOf font = {}, QWidget* parent = nullptr);

protected:
    void specChanged() override { applyLook(); }
    void changeEvent(QEvent* e) override;

private:
    void applyLook();
    FontOf font_;
};

// The line between the rows of a card: the kit's hairline in the glass look around it.
Hairline* mushafHairline(QWidget* parent = nullptr);

class MushafValueBadge : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr double kFillAlpha = 0.14;
    static constexpr QMargins kPadding{10, 3, 10, 3};
    static constexpr int kWeight = 800;
    MushafValueBadge(GlassPalette spec, QString text, QWidget* parent = nullptr);
    void setText(QString text);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TextStyle style() const;
    QString text_;
};

// Shared by the round buttons of the kit: a hover and press wash over a painted face.
class MushafGlassButton : public QAbstractButton, public MushafGlassElement {
    Q_OBJECT
public:
    MushafGlassButton(GlassPalette spec, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    // The wash over a shape while hovered or pressed, in the given ink.
    void paintWash(QPainter& p, const QPainterPath& shape, const QColor& ink) const;
};

// A glass button that paints its own label, which is also what a screen reader says.
class MushafLabelButton : public MushafGlassButton {
    Q_OBJECT
public:
    MushafLabelButton(GlassPalette spec, QString label, std::function<void()> onTap, QWidget* parent = nullptr);
    QString label() const { return label_; }

protected:
    QString label_;
};

class GlassIconButton : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr int kSize = 32;
    static constexpr int kDefaultIcon = 16;
    // The icon's colour: muted text unless given (read from the glass look at paint time).
    using InkOf = std::function<QColor(const GlassPalette&)>;
    GlassIconButton(GlassPalette spec, QString icon, std::function<void()> onTap, QString tooltip,
                    int iconSize = kDefaultIcon, InkOf ink = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kSize, kSize}; }
    QString iconName() const { return icon_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    int iconSize_;
    InkOf ink_;
};

}  // namespace app
