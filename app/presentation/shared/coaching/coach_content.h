#pragma once
// The pieces the tours' content is made of: white titles and texts on the dark shade, the row of
// "later" and "next" buttons, a see-through scroll column and a titled panel of entries.

#include <QString>

#include <functional>

class QLabel;
class QScrollArea;
class QWidget;

namespace platform {
class CoachMarkController;
}

namespace app {

inline constexpr char kCoachLater[] = "سأراه لاحقاََ";
inline constexpr char kCoachNext[] = "التالي";

// The small headline style in white (extra bold where asked).
QLabel* coachTitle(const QString& text, bool extraBold = false);
// White body text; dimmed for explanations.
QLabel* coachText(const QString& text, Qt::Alignment alignment, bool dimmed, double lineHeight = 0);
// The action row, at the end of its line (or centred): "later" skips the tour, "next" runs
// onNext. laterLabel lets the reader's tour keep its own spelling.
QWidget* coachActions(platform::CoachMarkController& coach, std::function<void()> onNext, bool centred = false,
                      const QString& laterLabel = QString::fromUtf8(kCoachLater));
// A scroll column without a background whose bar shows when the content is taller than it.
QScrollArea* coachScroll(QWidget* content);

// One entry of a panel: an optional icon, its title and, under it, its dimmed description.
struct CoachEntry {
    QString title;
    QString description;
    QString icon;  // an icon file, tinted in the theme's secondary colour, or empty
};
QWidget* coachEntries(const QList<CoachEntry>& entries);

}  // namespace app
