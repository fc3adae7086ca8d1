// Stand-ins until the file cache, game state and event loop are merged.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/file_cache.h"
#include "engine/sound_manager.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "sound_test_support.h"

CFileCache* gFileCache = nullptr;
CGameState* gGameState = nullptr;
CEventLoop* gEventLoop = nullptr;

CFileCache::CFileCache() { gFileCache = this; }
CFileCache::~CFileCache() {
    if (gFileCache == this) gFileCache = nullptr;
}
uint8_t* CFileCache::LoadFile(char* path, int32_t* outSize) {
    std::string name(path);
    const std::string folder = name.substr(0, name.find('\\'));
    const std::vector<uint8_t> archive = soundtest::ReadFile("data/" + folder + ".dat");
    if (archive.size() < 32) return nullptr;
    const uint32_t count = archive[0] | archive[1] << 8;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = &archive[32 + 288 * i];
        if (strcasecmp(reinterpret_cast<const char*>(e), path) != 0) continue;
        const uint32_t offset = e[256] | e[257] << 8 | e[258] << 16 | uint32_t(e[259]) << 24;
        const uint32_t stored = e[260] | e[261] << 8 | e[262] << 16 | uint32_t(e[263]) << 24;
        uint8_t* block = static_cast<uint8_t*>(std::malloc(stored ? stored : 1));
        std::memcpy(block, &archive[offset], stored);
        *outSize = int32_t(stored);
        return block;
    }
    return nullptr;
}
void CFileCache::FreeFile(void* block) { std::free(block); }

CGameState::CGameState() : options{}, profiles{} { gGameState = this; }
CGameState::~CGameState() {
    if (gGameState == this) gGameState = nullptr;
}

CEventLoop::CEventLoop() {
    if (gEventLoop == nullptr) gEventLoop = this;
}
CEventLoop::~CEventLoop() {
    if (gSoundManager != nullptr) gSoundManager->ForgetWaiter(this);
    if (gEventLoop == this) gEventLoop = nullptr;
}
void CEventLoop::EventDone(const char*, const char*) {}
