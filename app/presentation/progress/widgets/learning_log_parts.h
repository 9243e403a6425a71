#pragma once
// The painted pieces of the learning log card: the streak pill, the format button with its
// turning icon, the three-way view toggle, a root's row, chip and tile, the level chip, the
// empty-day panel and the loading placeholder.

#include "app/infrastructure/widgets/tap.widget.h"
#include "platform/views/ticker.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace app {

class LogStreakPill : public QWidget {
    Q_OBJECT
public:
    explicit LogStreakPill(QWidget* parent = nullptr);
    void setDays(int days);
    int days() const { return days_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int days_ = 0;
};

// Names the format it switches to: "شهر" with a month grid, "أسبوع" with a week row.
class LogFormatButton : public ActionTapWidget {
    Q_OBJECT
public:
    static constexpr int kSwapMs = 300;
    explicit LogFormatButton(std::function<void()> onTap, QWidget* parent = nullptr);
    void setShowsMonth(bool month);  // true: "شهر"
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool month_ = false;
    double swap_ = 1;
    platform::TweenRunner runner_;
};

class LogViewToggle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRaiseMs = 200;
    explicit LogViewToggle(std::function<void(int)> onPick, QWidget* parent = nullptr);
    void setCurrent(int index);
    int current() const { return current_; }
    QRect segmentRect(int index) const;
    QSize sizeHint() const override { return {3 * 34 + 6, 32}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    std::function<void(int)> onPick_;
    int current_ = 1;
    double raisedAt_ = 1;  // where the raised segment stands (animated)
    platform::TweenRunner runner_;
};

// One root of the day in one of the three views.
class LogRootItem : public TapWidget {
    Q_OBJECT
public:
    enum class Kind { row, chip, tile };
    LogRootItem(Kind kind, QString root, double level, std::function<void(LogRootItem*)> onTap, QWidget* parent = nullptr);
    const QString& root() const { return root_; }
    double level() const { return level_; }
    Kind kind() const { return kind_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void tapped() override {
        if (onTap_) onTap_(this);
    }

private:
    Kind kind_;
    QString root_;
    double level_;
    std::function<void(LogRootItem*)> onTap_;
};

// The mastery name on a tint of the mastery colour.
class LogLevelChip : public QWidget {
    Q_OBJECT
public:
    LogLevelChip(double level, QWidget* parent = nullptr);
    // A chip of a fixed colour (the flip card's badge, drawn on the card's own gradient).
    LogLevelChip(double level, QColor color, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double level_;
    std::optional<QColor> color_;
};

class LogEmptyDay : public QWidget {
    Q_OBJECT
public:
    explicit LogEmptyDay(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {300, 120}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

class LogSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit LogSkeleton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace app
