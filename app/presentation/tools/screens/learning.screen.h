#pragma once
// The learning launcher: one card per learning feature (single roots, pairs, familiar words, word
// and image, and the five families of difference groups), each counting from the learner's data,
// under a featured carousel (the competition and the practice hub). A tap opens the feature
// after its checks: nothing to learn says so, pairs and difference groups ask the journey scope
// first and open the journey with one argument map.

#include "app/data/models/difference_learning_group.model.h"
#include "app/data/models/duo_learning_pair.model.h"
#include "app/data/models/learning_group_ref.model.h"
#include "app/infrastructure/errors/failures.h"
#include "app/presentation/groups/groups.tab.h"
#include "app/presentation/learning_journey/learning_journey.open.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class QScrollArea;

namespace app {

class FeaturedLearningCarousel;
class LearningService;
class RootCard;

enum class RootCategory { single, binary, familiar, wordImage, difference };
enum class LearningLauncherTier { stacked, wide };

struct RootCardData {
    RootCategory category = RootCategory::single;
    std::optional<DifferenceType> differenceType;
    QString title;
    QString subtitle;
    QString countText;  // empty: no count
    QString unit;
    double progress = 0;
    QColor accent;
    QColor deep;
    QString icon;  // an outline icon of the icon package
    std::optional<QString> letter;
    bool showProgress = true;
    bool loading = false;
    // Why the count could not be fetched: the card says so and offers a retry instead of a count.
    std::optional<Failure> failure;
    bool operator==(const RootCardData&) const = default;
};

// The "/learning-journey" arguments with their keys in the order the journey documents them.
using JourneyArguments = QList<std::pair<QString, QVariant>>;
QVariantMap toVariantMap(const JourneyArguments& arguments);

class LearningScreen : public QWidget {
    Q_OBJECT
public:
    // The page
    static constexpr double kTopGap = 24, kOutsideShellBottom = 56;
    static constexpr double kSideInset = 16;
    // The tiers
    static constexpr double kWideFrom = 1040;
    static constexpr int kWideColumns = 6;
    static constexpr double kWideCap = 1200, kStackedCap = 600;
    // The cards block
    static constexpr double kRowGap = 12, kBlockBottomGap = 20;
    static constexpr double kTileHeight = 160, kTileMaxWidth = 200, kTileSpacing = 12;
    static constexpr double kLetterRowSpacing = 8;

    // The shipped seed's number of roots: the single card counts against it.
    static int rootsTotal();

    explicit LearningScreen(double topInset, QWidget* parent = nullptr);
    ~LearningScreen() override;

    double topInset() const { return topInset_; }
    bool isLoadingProgress() const { return progressLoading_; }
    static LearningLauncherTier tierFor(double width);

    // The six cards of the main grid and the three of the letter row, from what the service holds.
    static QList<RootCardData> learningCards(const LearningService& service, bool progressLoading = false);
    static QList<RootCardData> faalCards(const LearningService& service);
    static RootCardData singleCardData(const LearningService& service, bool progressLoading);
    static RootCardData binaryCardData(const LearningService& service);
    static RootCardData wordImageCardData(const LearningService& service);
    static RootCardData differenceCardData(const LearningService& service, QColor deep, QString icon, QString subtitle,
                                           DifferenceType type, std::optional<QString> letter = std::nullopt);
    static RootCardData familiarCardData();

    // Pair transforms.
    static QList<DuoLearningPair> duosWithRoots(const QList<DuoLearningPair>& pairs);
    static QList<QStringList> chunksFromDuos(const QList<DuoLearningPair>& pairs);
    static QList<RootGroupBrowseEntry> browseEntriesFromDuos(const QList<DuoLearningPair>& pairs);
    static bool matchesSelectedStatuses(const QStringList& roots, const QSet<LearningJourneyRootStatus>& statuses,
                                        const LearningService& service);

    static JourneyArguments pairJourneyArguments(const QString& title, const QList<QStringList>& chunks,
                                                 const QList<qint64>& duoIds, bool reviewMode,
                                                 const LearningJourneyScopeSelection& selection);
    static JourneyArguments differenceJourneyArguments(const QString& title, const QList<QStringList>& chunks,
                                                       DifferenceType type, const QList<DifferenceLearningGroup>& groups,
                                                       bool reviewMode, const LearningJourneyScopeSelection& selection);

    // The card widgets in their order (main grid, then the letter row).
    QList<RootCard*> cards() const { return cards_; }
    FeaturedLearningCarousel* carousel() const { return carousel_; }
    QScrollArea* scrollArea() const { return scroll_; }

    QCoro::Task<> onCardTap(RootCardData card);
    // Fetches again what a card counts.
    static void retryCard(const RootCardData& card);
    QCoro::Task<QVariant> openPracticeHub();

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void refresh();
    QCoro::Task<> ensureProgress();
    void fetchAllDifferenceGroups();
    QCoro::Task<std::optional<LearningJourneyScopeSelection>> resolveBinaryOrDifferenceScope();
    QCoro::Task<> openPairs(RootCardData card);
    QCoro::Task<> openDifference(RootCardData card);
    void rebuildCards();
    void relayout();
    double bottomInset() const;

    double topInset_;
    bool progressLoading_ = false;
    bool refreshed_ = false;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    FeaturedLearningCarousel* carousel_ = nullptr;
    QList<RootCard*> cards_;
    // Ends with the screen: a tap flow still awaiting looks at it after each step.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
