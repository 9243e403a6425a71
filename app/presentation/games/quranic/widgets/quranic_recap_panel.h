#pragma once
// What was right, after a Quranic sort round: one row per card in card order with the verdict of
// the player's box, the root, whether it occurs in the Quran and its explanation; a root of the
// Quran opens its page from its row.

#include "app/presentation/shared/games/arcade.style.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace app {

struct QuranicRecapEntry {
    QString root;
    bool inQuran = false;
    std::optional<bool> placedInQuran;  // none: not sorted
    QString explanation;
    bool operator==(const QuranicRecapEntry&) const = default;
};

enum class RecapVerdict { right, wrong, unsorted };

class QuranicRecapRow : public QWidget {
    Q_OBJECT
public:
    QuranicRecapRow(const QuranicRecapEntry& entry, std::function<void(QString)> openRoot, QWidget* parent = nullptr);
    RecapVerdict verdict() const { return verdict_; }
    QString rootText() const;
    QString truthText() const;
    QString explanationText() const;
    QWidget* openControl() const { return open_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    RecapVerdict verdict_;
    QColor colour_;
    QLabel* root_ = nullptr;
    QLabel* truth_ = nullptr;
    QLabel* explanation_ = nullptr;
    QWidget* open_ = nullptr;
};

class QuranicRecapPanel : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> close;
        std::function<void()> newRound;
        std::function<void(QString)> openRoot;
    };
    QuranicRecapPanel(ArcadePalette palette, Actions actions, QWidget* parent = nullptr);
    void setEntries(const QList<QuranicRecapEntry>& entries, int correct);
    const QList<QuranicRecapRow*>& rows() const { return rows_; }
    QString countText() const;
    QWidget* closeControl() const { return close_; }
    QWidget* newRoundButton() const { return newRound_; }

private:
    ArcadePalette palette_;
    Actions actions_;
    QList<QuranicRecapEntry> entries_;
    QList<QuranicRecapRow*> rows_;
    QLabel* count_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QWidget* close_ = nullptr;
    QWidget* newRound_ = nullptr;
};

}  // namespace app
