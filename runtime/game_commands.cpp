// Commands that change the profile, the options' gamma, the node and the
// program itself, and the sound commands.
#include <string>

#include "engine/display_device.h"
#include "engine/names.h"
#include "engine/shell_services.h"
#include "engine/sound_manager.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/node_data.h"
#include "runtime/scene_commands.h"

namespace {

// The highest counter and node values a save file accepts; anything more
// would make the next start throw the profile away.
constexpr int kMaxCounter = 25;
constexpr int kMaxNode = 20;

void CountUp(uint8_t& counter) {
    if (counter < kMaxCounter) ++counter;
}

bool CountA(CEventLoop&, const EventRecord&) {
    if (gGameState != nullptr) CountUp(gGameState->CurrentProfile().counterA);
    return true;
}

bool CountB(CEventLoop&, const EventRecord&) {
    if (gGameState != nullptr) CountUp(gGameState->CurrentProfile().counterB);
    return true;
}

bool ValidNode(int node) { return node >= 0 && node <= kMaxNode; }

// 'node set n' moves the profile to node n without loading it; 'node n'
// starts node n; 'node' alone continues the saved game.
bool Node(CEventLoop&, const EventRecord& record) {
    if (NamesEqual(record.first, "set")) {
        const int node = ReadDecimalInt(record.second);
        if (gGameState == nullptr || !ValidNode(node)) return true;
        gGameState->SetNode(node);
        gGameState->ResetNodeProgress();
        return true;
    }
    if (record.first[0] == '\0') {
        StartNode(-1);
        return true;
    }
    const int node = ReadDecimalInt(record.first);
    if (ValidNode(node)) StartNode(int16_t(node));
    return true;
}

bool Gamma(CEventLoop&, const EventRecord&) {
    if (gGameState != nullptr) SetGamma(gGameState->options.gamma);
    return true;
}

bool Quit(CEventLoop&, const EventRecord&) {
    if (CShellServices* shell = GetShellServices()) shell->CloseMainWindow();
    return true;
}

bool Reset(CEventLoop&, const EventRecord&) {
    if (gGameState != nullptr) gGameState->ResetProfile();
    return true;
}

bool Music(CEventLoop&, const EventRecord& record) {
    if (gSoundManager != nullptr)
        gSoundManager->Play(("sounds\\music\\" + std::string(record.first) + ".mp3").c_str(), 1, -1, SinkRef());
    return true;
}

// "sound" waits for the sample's end; "sounda" does not, though the sample
// still tells this loop.
bool PlaySample(CEventLoop& loop, const EventRecord& record, bool wait) {
    if (gSoundManager == nullptr) return true;
    std::string path = std::string("sounds\\") + record.first;
    if (!NameContains(path, ".wav") && !NameContains(path, ".mp3")) path += ".wav";
    if (path.size() > 259) path.resize(259);
    const bool looping = NamesEqual(record.second, "loop");
    if (!gSoundManager->Play(path.c_str(), looping ? 1 : 0, -1, loop.Ref())) return true;
    return !wait;
}
bool Sound(CEventLoop& loop, const EventRecord& record) { return PlaySample(loop, record, true); }
bool SoundAsync(CEventLoop& loop, const EventRecord& record) { return PlaySample(loop, record, false); }

bool Stop(CEventLoop&, const EventRecord& record) {
    if (gSoundManager != nullptr) gSoundManager->Stop(record.first);
    return true;
}

const CommandRow kGameRows[] = {
    {.word = "acount", .handler = CountA},
    {.word = "bcount", .handler = CountB},
    {.word = "node", .handler = Node},
    {.word = "gamma", .handler = Gamma},
    {.word = "quit", .handler = Quit},
    {.word = "reset", .handler = Reset},
};

const CommandRow kSoundRows[] = {
    {.word = "musica", .handler = Music},
    {.word = "sound", .handler = Sound, .blocks = true},
    {.word = "sounda", .handler = SoundAsync},
    {.word = "stop", .handler = Stop},
};

}  // namespace

const CommandTable kGameCommandTable{"game", kGameRows};
const CommandTable kSoundCommandTable{"sound", kSoundRows};
