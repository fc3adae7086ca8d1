// Tests script the program's random generator; an empty function restores
// the sequence.
#pragma once

#include <functional>

namespace platform {

void SetRandomSource(std::function<int()> source);

}  // namespace platform
