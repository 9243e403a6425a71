#pragma once
// What a guest learned in journeys, kept for the whole run rather than in one journey's
// controller: a journey closed, or replaced by the sign-in route, still has its answers saved
// once the learner signs in. Saves that fail stay here for the next sign-in or the next restored
// connection.

#include "app/data/models/learning_group_ref.model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <utility>

namespace app {

class LearningService;

class JourneyGuestProgress : public QObject {
    Q_OBJECT
public:
    struct GroupLevel {
        LearningGroupRef ref;
        QStringList roots;
        double level = 0;
        bool operator==(const GroupLevel&) const = default;
    };
    using RootLevel = std::pair<QString, double>;

    // The one holder of the run, registered on first use.
    static JourneyGuestProgress& instance();

    const QList<RootLevel>& levels() const { return levels_; }
    const QList<GroupLevel>& groups() const { return groups_; }
    bool isEmpty() const { return levels_.isEmpty() && groups_.isEmpty(); }

    // One pair per root: the last level wins and moves to the end. Blank roots are skipped.
    void recordRoots(const QStringList& roots, double level);
    // One triple per reference.
    void recordGroup(const LearningGroupRef& ref, const QStringList& roots, double level);
    // An undone card.
    void removeRoot(const QString& root);

    // Watches the signed-in flag; on its next change to true the kept levels are saved.
    void armForSignIn();
    // Saves the groups first, then the roots in bulk per level (first-seen order), leaving out
    // the roots of groups that were saved. Shows "تم حفظ تقدمك بنجاح" only when every save
    // succeeded, else each failure's message; what failed is kept for a retry.
    QCoro::Task<> flush();

    // Forgets everything (tests, sign-out of a guest that never signed in is not a case).
    void clear();

private:
    void armRetry();
    LearningService* learning() const;

    QList<RootLevel> levels_;
    QList<GroupLevel> groups_;
    QMetaObject::Connection signInWatcher_;
    QMetaObject::Connection retrySignIn_;
    QMetaObject::Connection retryConnection_;
    bool flushing_ = false;
    bool again_ = false;
};

}  // namespace app
