#pragma once
// What a leaderboard shows without rows, and the small notes inside a list: the sign-in
// invitation, the empty and error states on one centred message layout, the inline error, the
// list's footer and the pulsing placeholder of a first load.

#include "app/data/models/challenge.model.h"
#include "platform/views/ticker.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

struct LeaderboardFailureTexts {
    QString title;
    QString explanation;
};
LeaderboardFailureTexts leaderboardFailureTexts(ChallengesError error);

class LeaderboardMessage : public QWidget {
    Q_OBJECT
public:
    // button: a GameButton placed under the text, or null.
    LeaderboardMessage(const QString& iconName, QColor color, const QString& title, const QString& text,
                       QWidget* button = nullptr, QWidget* parent = nullptr);
};

// The invitation's words on both boards and for a signed-out error.
extern const QString kLeaderboardSignInText;
// Opens "/auth".
QWidget* leaderboardSignInInvite(const QString& text);
// With a refresh action, the quiet "تحديث" button.
QWidget* leaderboardEmptyState(const QString& title, const QString& text, std::function<void()> refresh = {});
QWidget* leaderboardErrorState(ChallengesError error, std::function<void()> retry);

class LeaderboardInlineError : public QWidget {
    Q_OBJECT
public:
    LeaderboardInlineError(ChallengesError error, std::function<void()> retry, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

class LeaderboardListFooter : public QWidget {
    Q_OBJECT
public:
    LeaderboardListFooter(bool hasMore, bool loadingMore, std::optional<ChallengesError> moreError,
                          std::function<void()> loadMore, QWidget* parent = nullptr);
};

class LeaderboardSkeleton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 58;
    static constexpr int kGap = 8;
    static constexpr int kRadius = 16;
    static constexpr qint64 kPulseMs = 1100;

    explicit LeaderboardSkeleton(int rows = 7, QWidget* parent = nullptr);
    // 0..1..0 every 2 × 1100 ms.
    double pulse() const;
    bool isPulsing() const { return ticker_.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int rows_;
    platform::Ticker ticker_{this};
};

}  // namespace app
