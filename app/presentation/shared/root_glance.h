#pragma once
// A small read-only look at a root: its short meaning and how often it occurs in the Quran, from
// the offline root pool and never from the network. Once the pool is warm a glance answers from
// memory, so it shows its text in its very first frame.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class RootPoolService;

struct RootGlanceData {
    std::optional<QString> meaning;
    std::optional<qint64> occurrences;
};

class RootGlance : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString root;
        std::optional<int> maxLines;
        QWidget* heading = nullptr;  // taken over
    };
    enum class State { loading, empty, shown };

    explicit RootGlance(Options options, QWidget* parent = nullptr);
    ~RootGlance() override;

    // Another root replaces the shown one (the same root keeps its result).
    void setRoot(const QString& root);
    State state() const { return state_; }
    QString meaningText() const { return meaning_; }
    QString countText() const { return count_; }

    // Process-wide: set by each warm-up, true once the pool and its meanings were loaded.
    static bool poolWarm();
    static void setPoolWarmForTesting(bool warm);
    static RootGlanceData read(RootPoolService& pool, const QString& root);

private:
    void load();
    QCoro::Task<> warm(QString root, int serial);
    void present(const RootGlanceData& data);
    void clearBody();

    Options o_;
    State state_ = State::loading;
    QString meaning_, count_;
    QWidget* body_ = nullptr;
    QPointer<QWidget> heading_;
    int serial_ = 0;
};

}  // namespace app
