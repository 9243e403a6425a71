/*
 * Loads and saves the two tasbih counters, bringing stored values into range on reading only.
 */
#include "app/data/services/tasbih.service.h"

#include <algorithm>
#include <climits>

namespace app {

TasbihService::Counts TasbihService::load(int roundSize) const {
    Counts c;
    if (!storage_) return c;
    const qint64 count = SettingCodec<qint64>::read(*storage_, TasbihSettings::count.storageKey()).value_or(TasbihSettings::count.fallback);
    const qint64 rounds = SettingCodec<qint64>::read(*storage_, TasbihSettings::rounds.storageKey()).value_or(TasbihSettings::rounds.fallback);
    // With a roundSize of 33 a stored 40 becomes 32 and -5 becomes 0. roundSize must be at least
    // 1, or the clamp's bounds cross.
    c.count = int(std::clamp<qint64>(count, 0, roundSize - 1));
    // Limited while still 64-bit, so the cast to int cannot overflow.
    c.rounds = int(std::max<qint64>(0, std::min<qint64>(rounds, INT_MAX)));
    return c;
}

void TasbihService::save(Counts counts) {
    if (!storage_) return;
    SettingCodec<qint64>::write(*storage_, TasbihSettings::count.storageKey(), counts.count);
    SettingCodec<qint64>::write(*storage_, TasbihSettings::rounds.storageKey(), counts.rounds);
}

}  // namespace app
