#pragma once
// What share of the Quran's roots the user has learned, overall and in five groups by how often
// the roots occur (over 40 times down to once): a segmented bar with a legend. The figures come
// from the root index's list of all roots, the user's levels and the server's count of roots per
// group (asked once). A tap opens the full heatmap.

#include "app/data/models/learning_progress.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/presentation/progress/widgets/jewel.widget.h"
#include "platform/views/ticker.h"

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;

namespace app {


struct WordsGroup {
    QString label;
    Jewel jewel;
    std::optional<qint64> equal, greaterThan, smallerThan;
    bool isRange = false;

    bool matches(const RootModel& root) const;
    RootsHeatmapSectionModel toRequestModel() const;
    static const QList<WordsGroup>& all();
};

struct WordsGroupStat {
    int learned = 0;
    int total = 0;
    double fraction() const { return total < 1 ? 0 : std::clamp(double(learned) / total, 0.0, 1.0); }
};

class WordsJourneyBody;

class WordsJourneyCard : public JewelCard {
    Q_OBJECT
public:
    explicit WordsJourneyCard(QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    // The root index held no roots after its load, or the progress could not be fetched: the
    // card offers the load again.
    bool needsRetry() const { return !loading_ && (roots_.isEmpty() || countUnknown_); }
    // The progress could not be fetched: no learned count or share is claimed.
    bool countUnknown() const { return countUnknown_; }
    QString failureText() const;
    const QList<WordsGroupStat>& groups() const { return stats_; }
    int learned() const { return learned_; }
    int total() const { return total_; }
    QString percentLabel() const;
    static QString percentLabel(int learned, int total);
    QString legendText(int group) const;
    QPushButton* retryButton() const { return retry_; }
    // The shown fraction of a group's segment (animated).
    double shownFraction(int group) const;

protected:
    void showEvent(QShowEvent*) override;

private:
    QCoro::Task<> loadData();
    void recount();

    WordsJourneyBody* body_ = nullptr;
    QPushButton* retry_ = nullptr;
    bool started_ = false;
    bool loading_ = true;
    bool fetching_ = false;
    QList<RootModel> roots_;
    std::optional<QList<RootsHeatmapSectionModel>> sections_;
    QList<WordsGroupStat> stats_;
    int learned_ = 0;
    int total_ = 0;
    bool countUnknown_ = false;
    QList<double> from_, to_;
    double fillT_ = 1;
    platform::TweenRunner fillRunner_;

    friend class WordsJourneyBody;
};

}  // namespace app
