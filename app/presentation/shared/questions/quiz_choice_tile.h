#pragma once
// The answer tile of a multiple-choice question: a letter badge at the start and the choice's
// text below it, coloured by its state (open, waiting for the verdict, right, wrong). The
// quizzes and the competition exams lay their choices out with it and share its letter and
// state rules.

#include "app/data/models/root_question.model.h"
#include "platform/registry/rx.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;

namespace app {

enum class ChoiceTileState { idle, loading, correct, wrong };

inline constexpr QRgb kChoiceGreen = 0xFF1DB88A;
inline constexpr QRgb kChoiceRed = 0xFFEF4444;

// "أ", "ب", "ج", "د", "هـ", "و" for indexes 0 to 5, then the number index + 1.
QString quizChoiceLetter(int index);

// The state of one choice: open while the question is, then the selected one waits, the right
// one turns green and a wrong pick red; every other tile stays open-looking.
ChoiceTileState quizChoiceState(bool questioning, bool hasResult, bool resultCorrect, const QString& correctChoice,
                                const QString& selectedChoiceId, const QString& choiceId);

class QuizChoiceTile : public QAbstractButton {
    Q_OBJECT
public:
    QuizChoiceTile(RootQuestionChoice choice, ChoiceTileState state, QString badgeLabel, std::function<void()> onTap,
                   QWidget* parent = nullptr);

    const RootQuestionChoice& choice() const { return choice_; }
    ChoiceTileState state() const { return state_; }
    QString badgeLabel() const { return badge_; }
    void setState(ChoiceTileState state);
    // The pop's current scale (1 at rest).
    double scale() const { return scale_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    struct Colors {
        QColor fill, border, text, badgeFill, badgeBorder;
    };
    Colors colorsOf(ChoiceTileState state) const;
    int textHeight(int width) const;

    RootQuestionChoice choice_;
    ChoiceTileState state_;
    std::optional<ChoiceTileState> from_;  // the state being blended away from
    double blend_ = 1;
    QString badge_;
    std::function<void()> onTap_;
    double scale_ = 1;
    platform::TweenRunner colorTween_{this};
    platform::TweenRunner popTween_{this};
    platform::Ticker spin_{this};
};

// A question's choices in rows of two, the first of a pair at the start side and an odd last one
// filling its row. The tiles are made anew only for a new question; their states follow the feed.
class ChoicesGrid : public QWidget {
    Q_OBJECT
public:
    struct Feed {
        const platform::Rx<std::optional<RootQuestion>>* question = nullptr;
        // What else moves the tiles' states.
        QList<const platform::RxBase*> restateOn;
        std::function<void(const QString& choiceId)> tap;
        std::function<ChoiceTileState(const QString& choiceId)> stateOf;
        // An object name for each tile ("%1" is its index); none when empty.
        QString tileName;
        // Both columns share the width alike, whatever the tiles' texts.
        bool evenColumns = false;
    };

    ChoicesGrid(Feed feed, int gap, QWidget* parent = nullptr);
    QList<QuizChoiceTile*> tiles() const { return tiles_; }

private:
    void rebuild();
    void restate();

    Feed feed_;
    QGridLayout* grid_;
    QList<QuizChoiceTile*> tiles_;
    std::optional<qint64> builtFor_;
};

}  // namespace app
