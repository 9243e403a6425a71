#pragma once
// The card of the single-root deck: the root's name with its actions fan, its short meanings,
// its counts, the start of its meaning with the meaning's source, and a way to its page. A
// revision card not yet turned face up hides the name or the meaning behind a reveal cover; a
// dragged card tints itself and shows the move that releasing it would make. Also the meaning
// preview with its read-on fade, the pulsing placeholder of a meaning that loads, and the one
// picker of the definition source a card shows.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/infrastructure/errors/failures.h"
#include "app/presentation/shared/journey/journey_moves.h"

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QPainter;
class QVBoxLayout;

namespace app {

class GestureHintBadge;
class LearningJourneyController;
class MeaningMarkdownView;
struct ThemeData;

struct DragHint {
    QColor color;
    QString icon;
    QString label;
    SwipeDeckAction move;
    bool operator==(const DragHint&) const = default;
};
// The hint of a drag: none below 12 px, none towards the back move.
std::optional<DragHint> dragHintFor(QPointF offset, bool revisionSession);

class MeaningSkeleton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPulseMs = 950;
    explicit MeaningSkeleton(QWidget* parent = nullptr);
};

class MeaningPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeHeight = 56;
    struct Options {
        QString text;
        QString sourceLabel;
        std::function<void()> onOpen;
        std::function<void()> onPickSource;
        bool pending = false;
        std::optional<Failure> failure;  // the fetch failed and the card has no text of its own
        std::function<void()> onRetry;
    };
    explicit MeaningPreview(Options options, QWidget* parent = nullptr);
    bool isOverflowing() const { return overflowing_; }
    QWidget* sourcePill() const { return pill_; }
    QWidget* readOnBar() const { return bar_; }
    MeaningMarkdownView* textView() const { return view_; }
    bool hasChevron() const { return bool(o_.onPickSource); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void checkOverflow();
    Options o_;
    QWidget* pill_ = nullptr;
    QWidget* area_ = nullptr;
    QWidget* fade_ = nullptr;
    QWidget* bar_ = nullptr;
    MeaningMarkdownView* view_ = nullptr;
    qsizetype budget_ = 0;
    bool overflowing_ = false;
    // The focus came by the keyboard: the preview is tinted (a click shows nothing more).
    bool keyFocus_ = false;
};

class RootNameCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 520;
    static constexpr int kMaxHeightInPane = 540;
    struct Options {
        RootSearchResult root;
        LearningJourneyController* controller = nullptr;
        QPointF dragOffset;
        std::function<void()> onOpenReading;
        bool revealed = false;
        std::function<void()> onReveal;
        bool meaningFirst = false;
        bool meaningInPane = false;
    };
    explicit RootNameCard(Options options, QWidget* parent = nullptr);

    // The offset the deck moves the card by; true when the card's look changed.
    bool setDragOffset(QPointF offset);
    std::optional<DragHint> hint() const { return hint_; }
    bool isHidden() const;
    bool meaningCovered() const { return isHidden() && !o_.meaningFirst; }
    bool rootCovered() const { return isHidden() && o_.meaningFirst; }
    MeaningPreview* preview() const { return preview_; }
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void buildFace();
    void rebuildPreview();
    void placeBadge();
    void paintFrame(QPainter& p, const ThemeData& t, bool revision) const;
    Options o_;
    QString frameKey_;
    QPixmap frame_;
    std::optional<DragHint> hint_;
    QWidget* face_ = nullptr;
    QVBoxLayout* faceColumn_ = nullptr;
    int previewSlot_ = -1;
    QPointer<MeaningPreview> preview_;
    std::optional<bool> previewKey_;
    GestureHintBadge* badge_ = nullptr;
};

// Opens the definition source picker for the root (one at a time in the whole program);
// completes when it has closed.
QCoro::Task<> openMeaningSourcePicker(QWidget* context, LearningJourneyController* controller, RootSearchResult root);
// Whether a picker is open or loading.
bool isMeaningSourcePickerOpen();

}  // namespace app
