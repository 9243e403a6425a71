#pragma once
// The strip of section tabs under the tools tab's app bar on the board: four equal segments in
// the board's order, each a disc with the section's icon and (where each quarter has room) its
// title. Arrow keys move the focus between segments (mirrored right to left) without selecting;
// a tap, Space or Enter selects.

#include "app/infrastructure/deep_links/deep_link_target.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>

namespace app {

class ToolsSectionSegment;

class ToolsSectionTabs : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kLabelQuarterFrom = 84;

    ToolsSectionTabs(ToolsSection section, std::function<void(ToolsSection)> onSelect, QWidget* parent = nullptr);

    void setSection(ToolsSection section);
    ToolsSection section() const { return section_; }
    bool showsLabels() const;
    // The segments in the board's order.
    const QList<ToolsSectionSegment*>& segments() const { return segments_; }
    // The focused segment's place in the board's order, or -1.
    int focusedIndex() const;
    void focusSegment(int index);
    // Arrow keys: whether the key was the strip's (it is also at either end).
    bool onKey(const QKeyEvent& event);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    ToolsSection section_;
    std::function<void(ToolsSection)> onSelect_;
    QList<ToolsSectionSegment*> segments_;
};

class ToolsSectionSegment : public PaintedButton {
    Q_OBJECT
public:
    // The pill
    static constexpr double kRadius = 20;
    static constexpr double kSelectedFill = 0.12;
    static constexpr int kPadLabels = 8, kPadDiscs = 4;
    static constexpr int kLabelGap = 6;
    static constexpr int kAnimateMs = 160;
    static constexpr double kHover = 0.10, kFocus = 0.18, kSplash = 0.16;
    // The disc
    static constexpr int kDisc = 24, kDiscIcon = 14;
    static constexpr double kDiscIdle = 0.32, kIconIdle = 0.85;

    ToolsSectionSegment(ToolsSection section, ToolsSectionTabs* strip);
    ToolsSection section() const { return section_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setShowsLabel(bool shows);
    bool showsLabel() const { return label_; }
    // 0 unselected … 1 selected, animated.
    double selection() const { return selection_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    ToolsSection section_;
    ToolsSectionTabs* strip_;
    bool selected_ = false;
    bool label_ = true;
    double selection_ = 0;
    platform::TweenRunner tween_{this};
};

}  // namespace app
