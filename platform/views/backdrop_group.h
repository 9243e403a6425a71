#pragma once
// One capture of what lies behind the glass surfaces of a window, shared by all of them in a
// frame: the window is rendered once (without the glass surfaces and what they hold), downscaled,
// and blurred once per distinct blur strength and colour matrix.

#include "platform/views/blur.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace platform {

class BackdropGroup : public QObject {
    Q_OBJECT
public:
    // The group of the window that holds w.
    static BackdropGroup* of(QWidget* w);
    // True while the group is rendering its capture: glass surfaces paint nothing then.
    static bool capturing() { return capturing_; }

    // The blurred backdrop under `glass`, in the glass widget's coordinates (scaled to fit its
    // rect). Null when there is nothing to capture.
    QImage backdropFor(QWidget* glass, double sigma, const std::optional<ColorMatrix>& matrix = {});
    int captureCount() const { return captures_; }
    // How much smaller the capture is than the window (cheap blur).
    static constexpr double kDownscale = 0.25;

private:
    explicit BackdropGroup(QWidget* window);
    void ensureCapture();
    QPointer<QWidget> window_;
    QImage capture_;
    QHash<QString, QImage> blurred_;
    // Every surface that asked for a backdrop: left out of the capture.
    QList<QPointer<QWidget>> surfaces_;
    bool valid_ = false;
    int captures_ = 0;
    static bool capturing_;
};

}  // namespace platform
