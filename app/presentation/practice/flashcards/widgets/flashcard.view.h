#pragma once
// One card of a flashcards deck: the prompt (the root, or its meanings) in a purple header, the
// answer parts under covers that the learner lifts one at a time (the root letter by letter),
// and, once all is shown, the self-rating. Wide from 720: the header becomes a side panel. The
// deck's keys reach the card through FlashcardKeys.

#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/presentation/practice/flashcards/models/flashcard.model.h"
#include "app/presentation/practice/flashcards/models/flashcard_keys.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace app {

class FlashcardsController;
class LetterRevealSection;
class RevealSection;

enum class FlashcardPart { root, conjugations, ayah, meaning };
QString flashcardPartTitle(FlashcardPart part);
// The answer parts of a card, top to bottom, in reveal order.
QList<FlashcardPart> flashcardRevealOrder(FlashcardFront front);
// The root's letters, blanks dropped.
QStringList flashcardRootLetters(const RootSearchResult& details);
// The letters shown one by one: only for a root entry of 2 to 4 letters.
std::optional<QStringList> flashcardSpelledLetters(const RootSearchResult& details);

class FlashcardView : public RoleSurface, public FlashcardKeyTarget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 720;
    enum class Body { loading, error, ready };
    enum class Rating { none, remembered, review };

    FlashcardView(int index, FlashcardsController* controller, FlashcardConfig config, std::function<void()> onNext,
                  FlashcardKeys* keys, QWidget* parent = nullptr);
    ~FlashcardView() override;

    // FlashcardKeyTarget.
    bool revealNextFromKeys() override { return revealNext(); }
    bool rateFromKeys(bool remembered) override;

    // One step of building the card at its present size while it is still hidden, so that
    // showing it later only shows it; true once it is built.
    bool prepareStep();

    bool revealNext();
    void revealAll();
    void reveal(FlashcardPart part);
    void revealNextLetter(int total);
    void rate(bool remembered);
    bool allRevealed() const;

    int index() const { return index_; }
    bool isWide() const { return wide_; }
    Body body() const { return body_; }
    Rating rating() const { return rating_; }
    bool isRevealed(FlashcardPart part) const { return revealed_.contains(int(part)); }
    int revealedLetters() const { return letters_; }
    RevealSection* section(FlashcardPart part) const { return sections_.value(int(part)); }
    LetterRevealSection* letterSection() const { return letterSection_; }
    QWidget* headerPanel() const { return header_; }
    QWidget* footer() const { return footer_; }
    // The card as the controller holds it now.
    const Flashcard* card() const;
    // When the card last changed its look (on the app clock; none before its first change); its
    // fades run on for a while after.
    std::optional<qint64> changedAtMs() const { return changedAtMs_; }

signals:
    // The card's look changes now (a part uncovered, a rating).
    void lookChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void rebuild();
    void beginBuild();
    bool continueBuild();
    void dropUnfinishedBuild();
    void refreshFooter();
    void touch();
    QWidget* buildHeader(const Flashcard& card);
    QWidget* buildReadyBody(const Flashcard& card);
    QWidget* buildAnswer(FlashcardPart part, const Flashcard& card);
    Body bodyOf(const Flashcard* card) const;

    int index_;
    QPointer<FlashcardsController> controller_;
    FlashcardConfig config_;
    std::function<void()> onNext_;
    FlashcardKeys* keys_;
    bool wide_ = false;
    bool built_ = false;
    Body body_ = Body::loading;
    QSet<int> revealed_;
    int letters_ = 0;
    Rating rating_ = Rating::none;
    std::optional<qint64> changedAtMs_;
    enum class BuildStage { none, parts, scroll, attach, done } buildStage_ = BuildStage::none;
    // The answer and its scroll area between the steps of a build.
    QWidget* pendingBody_ = nullptr;
    QScrollArea* pendingScroll_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* footer_ = nullptr;
    QVBoxLayout* footerLayout_ = nullptr;
    QHash<int, RevealSection*> sections_;
    LetterRevealSection* letterSection_ = nullptr;
};

}  // namespace app
