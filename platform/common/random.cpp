/*
 * Produces pseudo-random numbers from one shared seed, unless a source function is set, which then
 * answers instead and leaves the seed untouched.
 */
#include "platform/random.h"

#include <functional>
#include <utility>

#include "platform/testing/random_source.h"

namespace platform {
namespace {
uint32_t gSeed = 1;
std::function<int()>& Source() {
    static std::function<int()> source;
    return source;
}
}  // namespace

void SeedRandom(uint32_t seed) { gSeed = seed; }

int Random() {
    if (Source()) return Source()() & kRandMax;
    // Unsigned arithmetic wraps at 32 bits; seed 1 becomes 2745024, whose upper half gives 41.
    gSeed = gSeed * 214013u + 2531011u;
    return int((gSeed >> 16) & 0x7FFFu);
}

void SetRandomSource(std::function<int()> source) { Source() = std::move(source); }

}  // namespace platform
