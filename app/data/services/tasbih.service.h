#pragma once
// The free tasbih's count within its round and the rounds completed, kept across runs in the
// main key-value container under the two settings declared here.

#include "app/data/repositories/settings_declarations.h"

#include <memory>

namespace app {

namespace TasbihSettings {
inline const Setting<qint64> count{"tasbih_count", 0};
inline const Setting<qint64> rounds{"tasbih_rounds", 0};
}  // namespace TasbihSettings

class TasbihService {
public:
    explicit TasbihService(std::shared_ptr<StorageProvider> storage) : storage_(std::move(storage)) {}

    struct Counts {
        int count = 0;
        int rounds = 0;
    };
    // A missing or non-numeric value reads as 0; the count stays below one round.
    Counts load(int roundSize) const;
    // Not awaited: a failed write leaves the counts in memory.
    void save(Counts counts);

private:
    std::shared_ptr<StorageProvider> storage_;
};

}  // namespace app
