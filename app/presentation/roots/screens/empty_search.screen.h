#pragma once
// The roots home shown while no root is open: the learner's tree (a tap opens the full tree),
// the legend of its levels, the guest card or the learner's board (membership and progress,
// side by side on wide layouts, an endless carousel that turns every 10 s otherwise), the
// shortcuts into the Quran and into learning. A pulsing skeleton stands in until the data the
// home needs has arrived, at most 2.5 s after the roots controller started.

#include "app/presentation/roots/screens/search_details/root_details.layout.h"
#include "app/presentation/roots/widgets/tree/roots_tree.widget.h"
#include "platform/views/ticker.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace platform {
class Effect;
}

class QScrollArea;
class QVBoxLayout;

namespace app {



// The carousel of the two board cards: page 10000 first, even pages the membership card, odd
// the progress card; it advances every 10 s unless the user is moving it or motion is reduced.
class HomeBoardCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstPage = 10000;
    static constexpr qint64 kTickMs = 10000, kSlideMs = 420;
    HomeBoardCarousel(std::function<QWidget*()> first, std::function<QWidget*()> second, QWidget* parent = nullptr);
    int currentPage() const;
    bool hasTimer() const { return timer_ != 0; }
    QWidget* pages() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void arm();
    void tick();
    QWidget* view_;
    quint64 timer_ = 0;
    bool dragging_ = false;
};

class EmptySearchScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmptySearchScreen(QWidget* parent = nullptr);
    ~EmptySearchScreen() override;

    bool isShowingContent() const { return showingContent_; }
    bool isReady() const;
    RootsTree* tree() const { return tree_.data(); }
    QWidget* content() const { return content_; }
    QScrollArea* scroll() const { return scroll_; }
    HomeBoardCarousel* carousel() const { return carousel_; }
    // The star count shown on the membership card (cached per user), none while unknown.
    std::optional<int> shownStars() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    // The board's room: under the shell's top chrome, above its bottom dock.
    QMargins insets() const;
    void applyInsets();
    void rebuild();
    QWidget* buildContent(const HomeLayout& layout);
    QWidget* buildSkeleton(const HomeLayout& layout);
    void crossFade(QWidget* next);

    QScrollArea* scroll_ = nullptr;
    QWidget* host_ = nullptr;
    QWidget* content_ = nullptr;
    QPointer<RootsTree> tree_;
    HomeBoardCarousel* carousel_ = nullptr;
    bool showingContent_ = false;
    std::optional<HomeLayout> layout_;
    QObject* watch_ = nullptr;
    platform::Effect* insetsEffect_ = nullptr;
    QMargins insets_;
    bool pendingRebuild_ = false;
    // The star count the last board showed.
    bool shownStarsKnown_ = false;
    std::optional<int> shownStarsBefore_;
};

}  // namespace app
