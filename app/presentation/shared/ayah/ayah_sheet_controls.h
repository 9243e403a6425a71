/*
 * Declares Qt widgets that take a GlassPalette at construction and paint themselves, with their
 * sizes and opacities kept as constants in each class. The tappable ones are handed a
 * std::function, so the owner decides what a tap does and the widget holds display state only. The
 * single-action controls build on shared button classes, while the tab strip and the spinner are
 * plain widgets that mix in the glass element. The tab strip can change its selection and root
 * availability later through setters; the active and has-action flags of the buttons have no
 * setter here.
 */
#pragma once
// The small controls of the verse study sheet, drawn from the glass look: the quick-view tab
// strip, the round header actions, the previous and next word buttons, the accent "more details"
// button, the play card that floats over the sheet's list, and the spinner of loading states.

#include "app/presentation/shared/glass/mushaf_glass_views.h"

#include "platform/views/ticker.h"

#include <QList>

#include <functional>

namespace app {

// The tab strip starts with a list of three shown values, as many as there are tabs here, so
// adding a tab means looking at that list too.
enum class QuickViewTab { root, ayah, i3rab };

class QuickViewTabs : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kInset = 4;
    static constexpr double kRadius = 14;
    static constexpr double kPillRadius = 11;
    static constexpr int kPillGap = 2;
    static constexpr qint64 kAnimationMs = 160;
    static constexpr double kDisabledOpacity = 0.45;

    QuickViewTabs(GlassPalette spec, QuickViewTab selected, bool rootEnabled, std::function<void(QuickViewTab)> onTap,
                  QWidget* parent = nullptr);
    QuickViewTab selected() const { return selected_; }
    void setSelected(QuickViewTab tab);
    // Root is the one tab that can be switched off; the strip has no such switch for the other
    // two.
    void setRootEnabled(bool enabled);
    bool rootEnabled() const { return rootEnabled_; }
    QRectF pillRect(QuickViewTab tab) const;
    static QString labelOf(QuickViewTab tab);
    QSize sizeHint() const override;
    // A minimum width of 0 lets a layout squeeze the strip as narrow as it must, while 40 stays
    // the least height it asks for.
    QSize minimumSizeHint() const override { return {0, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QuickViewTab selected_;
    bool rootEnabled_;
    std::function<void(QuickViewTab)> onTap_;
    QList<double> shown_{0, 0, 0};
    platform::TweenRunner runner_;
};

class HeaderAction : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr int kSize = 34;
    static constexpr int kIcon = 17;
    static constexpr double kActiveAlpha = 0.16;
    // An icon file drawn in its own colours is never tinted.
    HeaderAction(GlassPalette spec, QString icon, std::function<void()> onTap, QString tooltip, bool active,
                 bool ownColors = false, QWidget* parent = nullptr);
    bool isActive() const { return active_; }
    QString iconName() const { return icon_; }
    bool ownColors() const { return ownColors_; }
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    bool active_;
    bool ownColors_;
};

class WordNavButton : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr int kSize = 34;
    static constexpr int kIcon = 20;
    static constexpr double kDisabledAlpha = 0.35;
    WordNavButton(GlassPalette spec, QString icon, std::function<void()> onTap, QWidget* parent = nullptr);
    bool hasAction() const { return hasAction_; }
    QColor iconColor() const;
    QSize sizeHint() const override { return {kSize, kSize}; }
    // Repeating the size hint as the minimum tells a crowded row not to shrink the button below 34
    // by 34.
    QSize minimumSizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    bool hasAction_;
};

class AccentActionButton : public MushafLabelButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;
    static constexpr double kRadius = 14;
    static constexpr double kFillAlpha = 0.10;
    static constexpr double kBorderAlpha = 0.55;
    static constexpr int kChevron = 16;
    static constexpr double kDisabledOpacity = 0.45;
    AccentActionButton(GlassPalette spec, QString label, std::function<void()> onTap, QWidget* parent = nullptr);
    bool hasAction() const { return hasAction_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool hasAction_;
};

// The card that plays the verse: the whole card is one tap target.
class GlassPlayCard : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 68;
    static constexpr double kRadius = 20;
    static constexpr int kPadding = 12;
    static constexpr int kSquare = 42;
    static constexpr double kSquareRadius = 12;
    static constexpr int kIcon = 20;
    static constexpr int kChip = 28;
    static constexpr int kChipIcon = 14;
    static constexpr int kGap = 12;
    static constexpr double kBlurSigma = 18;
    GlassPlayCard(GlassPalette spec, bool blurs, std::function<void()> onTap, QWidget* parent = nullptr);
    // A solid palette overrides the caller's wish: with blurs set to true and a solid palette this
    // is still false, so both conditions must hold before the backdrop counts as blurred.
    bool blursBackdrop() const { return blurs_ && !spec().solid; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool blurs_;
};

// A turning arc of stroke 2 in the accent, centred in its box.
class GlassSpinner : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kSize = 22;
    static constexpr double kStroke = 2;
    // The box height is given apart from kSize, so the widget can fill the space of the content it
    // stands in for without changing the size constant.
    GlassSpinner(GlassPalette spec, int boxHeight, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    platform::Ticker* ticker_;
};

}  // namespace app
