#pragma once
// The floating capsule through which the learner rates how well they understand the root: a
// one-line glass pill that unfolds into three rating segments and folds again after a rating or
// six seconds.

#include "platform/views/ticker.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

class GlassPill;

struct RatingLevel {
    int level;
    QString label;
    QColor shade500, shade700;
};
// The three levels in order: "قرأت الجذر", "فهم بسيط", "فهمت جيداً".
const QList<RatingLevel>& ratingLevels();

class DockSegment : public QWidget {
    Q_OBJECT
public:
    DockSegment(RatingLevel level, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    QString label() const { return level_.label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    RatingLevel level_;
    bool selected_;
    std::function<void()> onTap_;
};

class LevelCapsule : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kFoldAfterMs = 6000;
    static constexpr int kUnfoldedWidth = 300;
    static constexpr int kResizeMs = 240;
    LevelCapsule(std::optional<int> level, std::function<void(int)> onPick, QWidget* parent = nullptr);
    ~LevelCapsule() override;

    void setLevel(std::optional<int> level);
    std::optional<int> level() const { return level_; }
    bool isUnfolded() const { return unfolded_; }
    void unfold();
    void fold();
    QString foldedText() const;
    QList<DockSegment*> segments() const;
    QWidget* pill() const;
    QSize sizeHint() const override;
    // The size of the form shown, which the drawn size moves to.
    QSize targetSize() const;
    bool isResizing() const { return resize_.isRunning(); }

signals:
    void sizeChanged();

private:
    void rebuild();
    void cancelTimer();
    std::optional<int> level_;
    std::function<void(int)> onPick_;
    bool unfolded_ = false;
    quint64 timer_ = 0;
    GlassPill* folded_ = nullptr;
    GlassPill* unfoldedPill_ = nullptr;
    // The drawn size while it moves between the two forms.
    platform::TweenRunner resize_{this};
    std::optional<QSizeF> from_;
    std::optional<QSizeF> drawn_;
};

}  // namespace app
