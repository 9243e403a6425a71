#pragma once
// How the player's sheets stand over the reader: modal bottom sheets at most 640 wide whose glass
// shell draws its own surface. A sheet sized by its content grows and shrinks with it; one given
// a share of the window's height can be dragged by its top between two shares, and dragged
// further down it closes.

#include <QString>
#include <QVariant>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

struct MushafPlayerSheetHeight {
    double initial = 0.72;
    double min = 0.45;
    double max = 0.9;
};

inline constexpr int kMushafPlayerSheetMaxWidth = 640;

QCoro::Task<QVariant> showMushafPlayerSheet(QString name, std::optional<MushafPlayerSheetHeight> height,
                                            std::function<QWidget*()> build);
// Closes the sheet that holds the widget.
void closeMushafPlayerSheet(const QWidget* inside);
// Where a sheet being built resolves its look: the navigator's root, else the active window.
QWidget* mushafPlayerSheetContext();

}  // namespace app

namespace app {

// The scrolled content of a sheet. It paints nothing of its own: the shell's glass shows through
// it and the scroll area around it.
class MushafSheetScrollBody : public QWidget {
public:
    MushafSheetScrollBody() { setAttribute(Qt::WA_TranslucentBackground); }

    // A plain scroll area that shows the shell through it, holding this body. The body stays
    // unfilled: setWidget turns the fill on, which a translucent body never paints, yet Qt then
    // takes it for opaque, leaves the shell unpainted under it and moves it by copying its
    // pixels, dragging the shell's rounded edge and the page seen through the glass along.
    QScrollArea* intoScrollArea();
    // Its column: the padding's sides and top, the foot clear of the bottom inset by footExtra
    // more, and no spacing of its own.
    QVBoxLayout* column(const QMargins& padding, int footExtra);
};

}  // namespace app
