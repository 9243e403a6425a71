#pragma once
// The khatma sheet: how far the user's complete reading has come (the bookmark page out of 604,
// drawn as the edge of a book that fills from the right), and three ways into the reader:
// continue from the bookmark (or start a new khatma), the last page read, or a surah or juz from
// the index. None of them moves the bookmark. It works inside the reader and from outside it.

#include "app/data/models/quran/quran_facts.h"
#include "app/infrastructure/widgets/painted_button.widget.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

namespace platform {
class TweenRunner;
}

namespace app {

// The values the sheet shows for a bookmark.
struct KhatmaProgress {
    std::optional<int> bookmark;
    bool hasBookmark() const { return bookmark.has_value(); }
    double progress() const;
    int percent() const;
    int pagesDone() const;
    int pagesLeft() const { return quran::kPageCount - pagesDone(); }
    // "صفحات" for 3 to 10 pages left, "صفحة" otherwise.
    static QString pageWord(int pagesLeft);
    // The Arabic ordinal of the juz holding a page; empty outside 1..604.
    static QString juzNameFor(int page);
};

class MushafJourneyBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 78;
    static constexpr qint64 kEntranceMs = 800;
    static constexpr double kLabelsFrom = 0.45;
    static constexpr double kInnerFrom = 48;
    static constexpr double kEndFrom = 130;
    static constexpr quint32 kGreen = 0xFF2E9E46;

    explicit MushafJourneyBar(KhatmaProgress progress, QWidget* parent = nullptr);
    void setProgress(KhatmaProgress progress);
    // The entrance value 0..1.
    double entrance() const { return t_; }
    // What the labels say now (empty when not drawn).
    QString innerLabel() const;
    QStringList endLabel() const;
    QSize sizeHint() const override { return {300, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    bool showsEnd() const;
    KhatmaProgress progress_;
    platform::TweenRunner* entranceTween_;
    double t_ = 0;
    bool entered_ = false;
};

class KhatmaPrimaryAction : public PaintedButton {
    Q_OBJECT
public:
    static constexpr double kRadius = 16;
    static constexpr QMargins kPadding{14, 13, 14, 13};
    static constexpr int kTile = 34;
    static constexpr double kTileRadius = 11;
    static constexpr int kIcon = 17;
    static constexpr int kGap = 10;
    static constexpr int kChevronCircle = 24;
    static constexpr int kChevron = 13;

    KhatmaPrimaryAction(QString icon, QString title, QString subtitle, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_, title_, subtitle_;
};

class KhatmaaSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxHeightShare = 0.62;
    static constexpr int kSide = 20;
    static constexpr int kTop = 10;
    static constexpr int kBottomExtra = 18;

    explicit KhatmaaSheet(QWidget* parent = nullptr);

    // Shows the sheet (a bottom sheet on narrow windows, a dialog on wide ones).
    static void show();

    MushafJourneyBar* journey() const { return journey_; }
    KhatmaPrimaryAction* primaryAction() const { return primary_; }
    QString subtitleText() const { return subtitle_; }
    QList<QAbstractButton*> rows() const;

protected:
    void showEvent(QShowEvent*) override;

private:
    void rebuild();
    void navigate(const QString& source, int page);
    std::optional<int> builtFor_;
    QWidget* body_ = nullptr;
    MushafJourneyBar* journey_ = nullptr;
    KhatmaPrimaryAction* primary_ = nullptr;
    QString subtitle_;
};

}  // namespace app
