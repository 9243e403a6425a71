#pragma once
// The games hub's record of the player: the statistics card (sign-in invite, skeleton, retry,
// totals, first round or nothing, by the controller's state) and the standing section with the
// top three players of the overall board (or why it could not be loaded, with a retry) and the
// way to the whole board.

#include <QPointer>
#include <QWidget>

namespace app {

class GamesStatsCard : public QWidget {
    Q_OBJECT
public:
    explicit GamesStatsCard(QWidget* parent = nullptr);
    // "none", "invite", "skeleton", "retry", "totals" or "firstRound".
    QString state() const { return state_; }
    QWidget* content() const { return content_; }
    // Whether the card shows anything ("none" shows nothing).
    bool hasContent() const { return content_ != nullptr; }

signals:
    // After each rebuild: what the card shows may have come or gone.
    void contentChanged();

protected:
    void showEvent(QShowEvent*) override;

private:
    void rebuild();
    QPointer<QWidget> content_;
    QString state_;
    bool asked_ = false;
};

class HubStandingSection : public QWidget {
    Q_OBJECT
public:
    explicit HubStandingSection(QWidget* parent = nullptr);
    int podiumRows() const { return rows_; }
    // The standing could not be loaded: the section shows why, with a retry.
    bool isFailed() const { return failed_; }

private:
    void rebuild();
    QPointer<QWidget> content_;
    int rows_ = 0;
    bool failed_ = false;
};

// The retry message of a statistics failure, and of the standing's.
QString statsRetryMessage(int error);
QString standingRetryMessage(int error);

}  // namespace app
