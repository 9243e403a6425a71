#pragma once
// What the user has already been shown once: the onboarding, the welcome and intro screens, the
// tutorial steps and the name confirmation after a sign-in. Each is a declared setting in the
// app's main key-value container; a flag that cannot be read counts as not yet shown.

#include "app/data/repositories/settings_declarations.h"
#include "app/infrastructure/navigation/route_names.h"  // kFinishedOnboardingKey

namespace app {

namespace CoachSettings {
inline const Setting<bool> finishedOnboarding{kFinishedOnboardingKey, false};
inline const Setting<bool> journeyTutorialSeen{"seen_single_journey_tutorial", false};
inline const Setting<bool> familiarVocabularySeen{"seen_familiar_vocabulary", false};
inline const Setting<bool> membershipIntroSeen{"seen_membership_intro", false};
inline const Setting<bool> practiceHubWelcomeSeen{"seen_practice_hub_welcome", false};
// A reader tour step, by the step's id.
inline const KeyedSetting<bool> readerTourStepSeen{"mushaf_tut_", false};
// A flow tutorial step: its id is the whole key.
inline const KeyedSetting<bool> flowTutorialStepSeen{"", false};
// The name confirmation offered after a sign-in, by the user's id or else e-mail.
inline const KeyedSetting<bool> nameConfirmed{"confirmed_name_", false};
}  // namespace CoachSettings

class CoachService {
public:
    explicit CoachService(StorageProvider* storage) : settings_(storage) {}
    // Over the registered main container, or none (nothing is shown as seen, nothing is kept).
    static CoachService app();

    bool isOpen() const { return settings_.isOpen(); }
    bool seen(const Setting<bool>& flag) const { return settings_.get(flag); }
    void markSeen(const Setting<bool>& flag) { settings_.set(flag, true); }
    bool seen(const KeyedSetting<bool>& flag, const QString& id) const { return settings_.get(flag, id); }
    void markSeen(const KeyedSetting<bool>& flag, const QString& id) { settings_.set(flag, id, true); }

private:
    SettingStore settings_;
};

}  // namespace app
