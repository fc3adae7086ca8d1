// Where a save file keeps what the playthroughs read back from it: the bytes
// of the profile record, as the game writes it.
#pragma once

#include <cstddef>

#include "runtime/game_state.h"

namespace playthrough {

inline constexpr size_t kSaveSize = sizeof(ProfileRecord);
inline constexpr size_t kLastLocationOffset = offsetof(ProfileRecord, lastLocation);
inline constexpr size_t kTagsOffset = offsetof(ProfileRecord, tags);
inline constexpr size_t kTagCount = sizeof(ProfileRecord::tags);
inline constexpr size_t kNodeOffset = offsetof(ProfileRecord, node);

}  // namespace playthrough
