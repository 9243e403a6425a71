#pragma once
// The notice shown for roots whose words, when they refer to God, His names or attributes, are
// understood as befits Him: a chip in the root's header that opens it in a sheet, and a card in
// the meaning tab that folds open. Only for the roots of the fixed set, never for names and
// letters (carriesDivineAttributesNotice decides).

#include "app/presentation/shared/roots/root_name.widget.h"
#include "platform/views/ticker.h"

#include <QCoro/QCoroTask>

#include <QWidget>

namespace app {

class InkText;

extern const char kDivineAttributesNoticeTitle[];
extern const char kDivineAttributesNoticeText[];

// The accent of the notice's icon and text.
QColor divineNoticeAccent(const ThemeData& theme);

// The notice with its title through the shared information sheet; completes when it closes.
QCoro::Task<> showDivineAttributesNotice();

class DivineAttributesNoticeChip : public RootMeaningGlassChip {
    Q_OBJECT
public:
    explicit DivineAttributesNoticeChip(bool inPane, QWidget* parent = nullptr);
};

class DivineAttributesNoticeCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 240;
    explicit DivineAttributesNoticeCard(QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void toggle();
    // 0 folded .. 1 open, as drawn now.
    double openness() const { return openness_; }
    QWidget* header() const { return header_; }
    int bodyHeight() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void apply(double value);
    bool expanded_ = false;
    double openness_ = 0;
    QWidget* header_;
    QWidget* bodyBox_;
    InkText* body_;
    platform::TweenRunner tween_;
};

}  // namespace app
