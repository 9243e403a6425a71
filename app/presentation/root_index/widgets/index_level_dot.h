#pragma once
// The learning-level marks of the root index: the rung a level folds into, the 11-pixel dot that
// shows it, and the hover tooltip the index panels use.

#include "app/data/models/learning_progress.model.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace app {

// Halves away from zero, clamped to 0..3: none and 0 give 0, 0.5 and 1 give 1, 4 gives 3.
int indexLevelRung(LearningLevel level);
// The fill of rungs 1 to 3; none for rung 0 (drawn as a ring).
std::optional<QColor> indexRungColor(int rung);
// "لم تبدأ", "قراءة", "فهم", "تمكّن".
QString indexRungName(int rung);

class IndexLevelDot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 11;
    explicit IndexLevelDot(LearningLevel level = std::nullopt, QWidget* parent = nullptr);
    void setLevel(LearningLevel level);
    int rung() const { return indexLevelRung(level_); }
    QSize sizeHint() const override;

    // Paints a dot of that rung with its top-left corner at `at` (rows paint it without a widget).
    static void paint(QPainter& p, QPointF at, int rung, const QWidget* themeOf);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LearningLevel level_;
};

// The child with a tooltip that shows after the pointer rests on it 400 ms (on the platform
// clock); taps and long presses do not show it.
class IndexTooltip : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kWaitMs = 400;
    IndexTooltip(QString message, bool enabled, QWidget* child, QWidget* parent = nullptr);
    void setMessage(QString message) { message_ = std::move(message); }
    bool isShowing() const { return showing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cancel();
    QString message_;
    bool enabled_;
    QWidget* child_;
    std::optional<quint64> timer_;
    bool showing_ = false;
};

}  // namespace app
