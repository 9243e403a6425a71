#pragma once
// How the player's sheets stand over the reader: modal bottom sheets at most 640 wide whose glass
// shell draws its own surface. A sheet sized by its content grows and shrinks with it; one given
// a share of the window's height can be dragged by its top between two shares, and dragged
// further down it closes.

#include <QString>
#include <QVariant>
#include <QWidget>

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

class MushafSheetShell;

// The scrolled content of a sheet: it paints the part of its shell's surface that lies under it,
// since the scroll area between them shows nothing of the shell.
class MushafSheetScrollBody : public QWidget {
public:
    explicit MushafSheetScrollBody(MushafSheetShell** shell) : shell_(shell) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MushafSheetShell** shell_;
};

}  // namespace app
