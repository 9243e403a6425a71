#pragma once
// The reader's side menu: a frosted panel from the start edge with the reader's secondary
// features in one card (verse search, going to a surah or juz, the docked index on wide windows,
// the khatma, view options, word colouring, the reciter, listening options) over the app's
// common drawer footer. Choosing an entry closes the drawer, then opens the feature.

#include <QWidget>

namespace app {

class MushafNavRow;

class MushafDrawer : public QWidget {
    Q_OBJECT
public:
    // The header
    static constexpr QMargins kHeaderPadding{24, 12, 12, 8};  // start, top, end, bottom
    static constexpr int kLogo = 46;
    static constexpr int kCloseIcon = 20;
    // The menu
    static constexpr int kHeaderGap = 8;
    static constexpr int kCardInset = 16;
    static constexpr QMargins kCardPadding{12, 2, 12, 2};
    static constexpr int kEntryIcon = 17;
    static constexpr int kFooterGap = 16;

    explicit MushafDrawer(QWidget* parent = nullptr);

    // The menu's rows, in order.
    QList<MushafNavRow*> entries() const;
    QStringList entryTitles() const;
    QWidget* closeButton() const { return close_; }
    QString logoAsset() const { return logo_; }

private:
    void choose(void (*action)());
    QWidget* close_ = nullptr;
    QString logo_;
};

}  // namespace app
