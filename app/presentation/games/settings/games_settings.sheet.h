#pragma once
// The games settings sheet: the player's name (local, or the server name with its yearly change),
// the sound effects, their theme and vibration, on the games' dark panel.

#include "app/presentation/games/games.tab.h"
#include "app/data/models/challenge.model.h"
#include "app/presentation/games/settings/game_player_profile.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace app {

class ProgressRing;

// The line under the name field.
QString playerNameHint(std::optional<ChallengesError> error, PlayerNameMode mode, const std::optional<GamePlayerName>& record);
// "5 آذار 2027": day, month name and year of the local date.
QString unlockDateAr(const QDateTime& date);
// What the player reads about a refused change; a busy refusal reads nothing.
QString playerNameRefusalText(const PlayerNameRefused& refusal);

// The sheet's panel (exposed for tests and screenshots).
class GamesSettingsSheet : public QWidget {
    Q_OBJECT
public:
    explicit GamesSettingsSheet(QWidget* parent = nullptr);
    // The sheet takes the height its rows need; the presenter caps it and the panel scrolls.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* content_ = nullptr;
};

// The player's name: the header, the field, its hint, a notice, and the save or retry button.
class PlayerNameField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 28;

    explicit PlayerNameField(QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QLabel* hint() const { return hint_; }
    QLabel* notice() const { return notice_; }
    QAbstractButton* saveButton() const { return save_; }
    QAbstractButton* retryButton() const { return retry_; }
    const QString& committedName() const { return committed_; }
    // Asks before a server name change; tests answer it.
    std::function<QCoro::Task<bool>(QString)> confirm;

private:
    void rebuild();
    QString computeCommitted() const;
    void syncField(const QString& committed);
    void onTextChanged(const QString& text);
    void submit();
    QCoro::Task<> saveServerName(QString name);
    void updateSaveButton();

    GamePlayerProfile* profile_ = nullptr;
    QString committed_;
    std::optional<PlayerNameRefused> refusal_;
    bool saved_ = false;
    bool syncing_ = false;

    QWidget* headerIcon_ = nullptr;
    ProgressRing* loading_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* notice_ = nullptr;
    QAbstractButton* save_ = nullptr;
    ProgressRing* saving_ = nullptr;
    QAbstractButton* retry_ = nullptr;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace app
