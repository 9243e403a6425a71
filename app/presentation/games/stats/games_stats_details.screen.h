#pragma once
// "سجلّي في الألعاب": the player's totals and one row per game (played ones first, by points;
// then those not played yet, with the best score kept on this device), on the games' dark page.
// Pulling the list down reloads the statistics.

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace app {

class GameScaffold;

class GamesStatsDetailsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 600;
    explicit GamesStatsDetailsScreen(QWidget* parent = nullptr);
    // "invite", "skeleton", "retry" or "list".
    QString state() const { return state_; }
    QWidget* content() const { return content_; }
    GameScaffold* scaffold() const { return scaffold_; }
    // What the pull gesture runs.
    void refresh();

protected:
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void rebuild();
    GameScaffold* scaffold_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> content_;
    QString state_;
    bool asked_ = false;
    std::optional<double> dragStart_;
};

}  // namespace app
