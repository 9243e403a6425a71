#pragma once
// One card of the learning launcher, painted: the icon chip with the count at the other end, the
// title, the subtitle (or the "ف ع ل" formula in compact cards), the progress bar that fills when
// it is shown, a faint watermark of the letter or icon, and a shimmering skeleton while loading.
// A count that could not be fetched shows its cause in place of the count and a retry in place
// of the progress bar.

#include "app/presentation/tools/screens/learning.screen.h"
#include "platform/views/ticker.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace app {

// The pieces of a subtitle or formula line: plain text, or a character drawn in the accent.
struct HighlightRun {
    QString text;
    bool highlighted = false;
    bool operator==(const HighlightRun&) const = default;
};
// The formula "ف ع ل" with the card's letter highlighted.
QList<HighlightRun> formulaRuns(const std::optional<QString>& letter);
// The subtitle: with a letter and a "(", the part after the last "(" is taken grapheme by
// grapheme and each one equal to the letter is highlighted.
QList<HighlightRun> subtitleRuns(const QString& subtitle, const std::optional<QString>& letter);

class RootCard : public QWidget {
    Q_OBJECT
public:
    // The card
    static constexpr double kPressedScale = 0.98;
    static constexpr int kPressMs = 140;
    static constexpr double kRadius = 16;
    static constexpr double kShadowAlpha = 0.13, kShadowDy = 4, kShadowBlur = 14;
    static constexpr double kBorderAlpha = 0.22;
    // The watermark
    static constexpr double kWatermarkEndOverhang = 12, kWatermarkBottomOverhang = 16;
    static constexpr double kWatermarkLetterCompact = 60, kWatermarkLetter = 68, kWatermarkIcon = 68;
    static constexpr double kWatermarkAlpha = 0.08;
    // The content
    static constexpr double kInsetCompact = 10, kInset = 12;
    static constexpr double kTitleGapCompact = 9, kTitleGap = 8;
    static constexpr double kTitleSizeCompact = 12.5;
    static constexpr double kSubtitleGap = 2;
    static constexpr double kSubtitleSize = 11, kSubtitleLineHeight = 1.45;
    static constexpr double kFormulaLetterSpacing = 2;
    // The icon chip
    static constexpr double kChipCompact = 38, kChip = 34;
    static constexpr double kChipRadiusCompact = 12, kChipRadius = 10;
    static constexpr double kChipShadowAlpha = 0.35;
    static constexpr double kChipLetterCompact = 20, kChipLetter = 18, kChipIcon = 18;
    // The count block
    static constexpr double kCountSizeCompact = 15, kCountSize = 17, kCountLineHeight = 1.1;
    static constexpr double kUnitSize = 9.5;
    static constexpr double kCountBoneWidth = 30, kCountBoneHeight = 11, kCountBoneRadius = 5.5;
    static constexpr double kFailureIcon = 18;
    // The progress row
    static constexpr double kTrackHeight = 4, kTrackAlpha = 0.12, kPercentGap = 7;
    static constexpr double kPercentBoneWidth = 22, kPercentBoneHeight = 8;
    static constexpr int kProgressMs = 850;
    // The skeleton
    static constexpr double kSkeletonBaseAlpha = 0.12, kSkeletonHighlightAlpha = 0.34;
    static constexpr int kShimmerMs = 1150;

    RootCard(RootCardData data, bool compact, std::function<void()> onTap, QWidget* parent = nullptr);

    const RootCardData& data() const { return data_; }
    void setData(RootCardData data);
    void setOnRetry(std::function<void()> retry) { onRetry_ = std::move(retry); }
    // Shown while the card holds a failure.
    QPushButton* retryButton() const { return retry_; }
    // The failure's title and text as the card draws them (empty without a failure).
    QString failureTitle() const;
    QString failureText() const;
    bool isCompact() const { return compact_; }
    bool isPressed() const { return pressed_; }
    // The progress drawn now (animated towards the data's).
    double shownProgress() const { return shownProgress_; }
    // The percentage text drawn now.
    QString percentText() const;
    void click();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void syncRetry();
    void setPressed(bool pressed);
    void animateProgress();
    void syncShimmer();
    void paintSkeleton(QPainter& p, const QRectF& card);
    void paintContent(QPainter& p, const QRectF& card);

    RootCardData data_;
    bool compact_;
    std::function<void()> onTap_;
    std::function<void()> onRetry_;
    QPushButton* retry_ = nullptr;
    bool pressed_ = false;
    double pressT_ = 0;  // 0 at rest, 1 fully pressed
    double shownProgress_ = 0;
    platform::TweenRunner pressRunner_{this};
    platform::TweenRunner progressRunner_{this};
    platform::Ticker shimmer_{this};
};

}  // namespace app
