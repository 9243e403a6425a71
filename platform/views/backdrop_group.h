#pragma once
// One capture of what lies behind the glass surfaces of a window, shared by all of them in a
// frame: the window is rendered once (without the glass surfaces and what they hold), downscaled,
// and blurred once per distinct blur strength and colour matrix. Only the parts the surfaces show
// (with what their blur reaches) are rendered: a bar's pills over a long page need a strip of it.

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
    // How many times a capture was blurred.
    int blurCount() const { return blurs_; }
    // How much smaller the capture is than the window (cheap blur).
    static constexpr double kDownscale = 0.25;
    // `part` of a blurred capture drawn up to `size` (bilinear).
    static QImage drawnUp(const QImage& blurred, const QRect& part, QSize size);

private:
    explicit BackdropGroup(QWidget* window);
    // Makes sure the capture holds `need` (in the capture's pixels).
    void ensureCapture(const QRect& need);
    void paintCapture(const QRegion& parts);
    QPointer<QWidget> window_;
    QImage capture_;
    QRegion painted_;  // the capture's pixels rendered this turn
    QHash<QString, QImage> blurred_;
    // The last few backdrops given for each glass size and blur, newest first, with the capture's
    // pixels each came from: a frame whose pixels under the glass did not change gets its picture
    // again without a blur, and so does one whose pixels came back to an earlier picture's (a bar
    // over sections switched back and forth).
    struct Given {
        QImage source;
        QImage backdrop;
    };
    QHash<QString, QList<Given>> given_;
    static constexpr int kGivenKept = 16;
    static constexpr int kGivenPerGlass = 4;
    // Every surface that asked for a backdrop (left out of the capture), with how far its blur
    // reached when it last asked, in the capture's pixels.
    struct Surface {
        QPointer<QWidget> widget;
        int reach = 0;
    };
    QList<Surface> surfaces_;
    bool valid_ = false;
    int captures_ = 0;
    int blurs_ = 0;
    static bool capturing_;
};

}  // namespace platform
