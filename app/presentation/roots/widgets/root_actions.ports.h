#pragma once
// What the root actions need of parts that live elsewhere, as interfaces those parts implement
// and register in the service registry: the notes of roots, the share sheet, the learner's
// group list (the tools hub holds it), the root index's lens of the user's groups, and the group
// sheet. Each is looked up when used; a missing one makes its action do nothing harmful.

#include "app/data/models/group.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_ayah.model.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/rx.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class RootNotesPort {
public:
    virtual ~RootNotesPort() = default;
    virtual bool hasNoteForRoot(const QString& root) const = 0;
    // The add-note dialog when the root has no note yet, else the edit dialog of its note.
    virtual void handleNoteTap(const QString& root, bool review) = 0;
};

class RootSharePort {
public:
    virtual ~RootSharePort() = default;
    virtual void showRootShareSheet(const RootSearchResult& result, const std::optional<QuranAyah>& witness) = 0;
};

// The root index's copy of the user's groups.
class UserGroupsLensPort {
public:
    virtual ~UserGroupsLensPort() = default;
    virtual QCoro::Task<> refreshUserGroups() = 0;
};

// The group sheet for a new group of hand-picked roots; true when a group was saved.
class GroupSheetPort {
public:
    virtual ~GroupSheetPort() = default;
    virtual QCoro::Task<bool> showNewCustomGroup(QStringList initialRoots) = 0;
};

// The learner's groups as the tools hub holds them: the list the screens read without
// reloading, and its loading flag. The tools controller takes this role once it exists; until
// then one holder over the group service serves the whole run. The groups belong to the user
// who is signed in: signing out empties the list and drops answers still on their way.
class UserGroupsHolder {
public:
    UserGroupsHolder();
    virtual ~UserGroupsHolder();
    platform::Rx<QList<GroupModel>> groups;
    platform::Rx<bool> isLoadingGroups{false};
    // The newest fetch's failure, until one succeeds: the list is then not known.
    platform::Rx<std::optional<Failure>> groupsFailure;

    // The learner's own groups: neither the service's system groups nor the progress group.
    virtual QList<GroupModel> userGroups() const;
    // Loads the list through the group service; a failure shows its text, leaves the list empty
    // and is kept in groupsFailure.
    virtual QCoro::Task<> fetchGroups();
    // The first group with this id gets the new roots and count; false when none has it.
    bool replaceGroupRoots(qint64 id, const QStringList& roots);

    // The registered holder, or the run's own one (registered on first use).
    static UserGroupsHolder* instance();

private:
    void forgetUser();

    std::unique_ptr<QObject> watch_;
    quint64 request_ = 0;
};

}  // namespace app
