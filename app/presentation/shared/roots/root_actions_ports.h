#pragma once
// What the root actions need of parts that live elsewhere, as interfaces those parts implement
// and register in the service registry: the notes of roots, the share sheet, the root index's
// lens of the user's groups, the add-to-group picker and the group sheet. The user's groups themselves are held by
// the group service. Each is looked up when used; a missing one makes its action do
// nothing harmful.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_ayah.model.h"

#include <QStringList>

#include <QCoro/QCoroTask>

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

// The picker that puts a root into one of the signed-in learner's groups.
class AddRootToGroupPort {
public:
    virtual ~AddRootToGroupPort() = default;
    virtual void showPicker(const QString& root, bool review) = 0;
};

// The picker for a signed-in learner, the sign-in sheet for a guest.
void openAddRootToGroup(const QString& root, bool review = false);

// The group sheet for a new group of hand-picked roots; true when a group was saved.
class GroupSheetPort {
public:
    virtual ~GroupSheetPort() = default;
    virtual QCoro::Task<bool> showNewCustomGroup(QStringList initialRoots) = 0;
};

}  // namespace app
