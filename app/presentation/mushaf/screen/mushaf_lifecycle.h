#pragma once
// What the reader does for as long as it is open, beside its pages: it keeps the screen awake,
// applies its system UI mode, starts the guided tour a moment after it appears, and keeps the
// page theme on the brightness the app shows (the platform's, in the system mode). When the
// reader closes it lets the screen sleep, drops the shaped line layouts and restores the system
// chrome. Owned by the reader screen; it ends with it.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace app {

class MushafColorConfigService;
class MushafViewController;
enum class MushafBrightness;

class MushafLifecycle : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTourDelayMs = 900;

    // Any of the services may be missing (a test that shows a bare reader).
    MushafLifecycle(QWidget* screen, MushafViewController* view, MushafColorConfigService* colors);
    ~MushafLifecycle() override;

    // The brightness last handed to the colour configuration (none before the first).
    std::optional<MushafBrightness> lastBrightness() const { return lastBrightness_; }

private:
    void syncBrightness();

    QPointer<QWidget> screen_;
    QPointer<MushafViewController> view_;
    MushafColorConfigService* colors_;
    std::optional<MushafBrightness> lastBrightness_;
};

}  // namespace app
