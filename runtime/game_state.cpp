#include "runtime/game_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/debug_log.h"
#include "engine/shell.h"
#include "platform/files.h"
#include "runtime/interface.h"

CGameState* gGameState = nullptr;

namespace {

constexpr const char* kPublisherFolder = "Corvalde Entertainment";
// Used when the title cannot name a folder.
constexpr const char* kFallbackFolder = "Velmora";

constexpr OptionsRecord kDefaultOptions = {0, 5, 7, 1, 5, 1, {}};

// The title comes from the content and becomes a folder name: it may not
// reach outside the publisher folder.
std::string TitleFolder() {
    std::string name;
    for (const char* p = gWindowTitle; *p && p < gWindowTitle + sizeof gWindowTitle; ++p)
        if (*p != '/' && *p != '\\') name += *p;
    if (name.empty() || name == "." || name == "..") return kFallbackFolder;
    return name;
}

std::string PublisherPath() { return platform::UserDataFolder() + "/" + kPublisherFolder; }
std::string SavePath() { return PublisherPath() + "/" + TitleFolder(); }
std::string OptionsPath() { return SavePath() + "/options.vlm"; }
std::string SlotPath(int slot) { return SavePath() + "/slot" + std::to_string(slot) + ".vlm"; }

// Charges are whole seconds in one byte.
uint8_t ChargeByte(float seconds) {
    if (!(seconds > 0.0f)) return 0;
    return uint8_t(std::min(seconds, 255.0f));
}

}  // namespace

CGameState::CGameState() : options(kDefaultOptions), profiles{} { gGameState = this; }

CGameState::~CGameState() {
    if (gGameState == this) gGameState = nullptr;
}

ProfileRecord& CGameState::CurrentProfile() {
    return profiles[options.currentProfile < kProfileCount ? options.currentProfile : 0];
}
const ProfileRecord& CGameState::CurrentProfile() const {
    return profiles[options.currentProfile < kProfileCount ? options.currentProfile : 0];
}

void CGameState::LoadOptions() {
    const std::string path = OptionsPath();
    if (!platform::IsRegularFile(path)) {
        if (!platform::CreateFolders(SavePath())) DebugLog("LoadOptions - CANNOT CREATE %s", SavePath().c_str());
        return;
    }
    OptionsRecord read;
    const long got = platform::ReadFileBounded(path, &read, sizeof read);
    if (got < 0) return;  // exists but does not open: the defaults stay
    options = read;
    if (got < long(sizeof read) || OptionsInvalid()) options = kDefaultOptions;
}

void CGameState::SaveOptions() {
    std::string error;
    if (!platform::WriteFileAtomic(OptionsPath(), &options, sizeof options, &error))
        DebugLog("SaveOptions - %s", error.c_str());
}

int16_t CGameState::LoadProfile() {
    ProfileRecord read;
    const long got = platform::ReadFileBounded(SlotPath(options.currentProfile), &read, sizeof read);
    if (got < 0) return 1;
    ProfileRecord& profile = CurrentProfile();
    profile = read;
    if (got < long(sizeof read) || ProfileInvalid()) {
        profile = ProfileRecord{};
        return 2;
    }
    if (gInterface) {
        gInterface->hintCharge = float(profile.hintCharge);
        gInterface->skipCharge = float(profile.skipCharge);
    }
    return 0;
}

void CGameState::SaveProfile() {
    ProfileRecord& profile = CurrentProfile();
    if (profile.name[0] == '\0') return;
    if (gInterface) {
        profile.hintCharge = ChargeByte(gInterface->hintCharge);
        profile.skipCharge = ChargeByte(gInterface->skipCharge);
    }
    std::string error;
    if (!platform::WriteFileAtomic(SlotPath(options.currentProfile), &profile, sizeof profile, &error))
        DebugLog("SaveProfile - %s", error.c_str());
}

void CGameState::MoveProfile(int from, int to) {
    if (from < 0 || from >= kProfileCount || to < 0 || to >= kProfileCount || from == to) return;
    profiles[to] = profiles[from];
    profiles[from] = ProfileRecord{};
    const std::string fromPath = SlotPath(from);
    if (platform::IsRegularFile(fromPath) && !platform::RenameFile(fromPath, SlotPath(to)))
        DebugLog("MoveProfile - CANNOT RENAME %s", fromPath.c_str());
}

void CGameState::DeleteProfile() {
    CurrentProfile() = ProfileRecord{};
    const std::string path = SlotPath(options.currentProfile);
    if (platform::IsRegularFile(path)) platform::RemoveFile(path);
}

void CGameState::ResetProfile() {
    CurrentProfile() = ProfileRecord{};
    if (gInterface) {
        gInterface->hintCharge = 0.0f;
        gInterface->skipCharge = 0.0f;
    }
}

void CGameState::ResetNodeProgress() {
    ProfileRecord& p = CurrentProfile();
    std::memset(p.lastLocation, 0, sizeof p.lastLocation);
    std::memset(p.tags, 0, sizeof p.tags);
    std::memset(p.convFlags, 0, sizeof p.convFlags);
    std::memset(p.itemStates, 0, sizeof p.itemStates);
}

bool CGameState::OptionsInvalid() const {
    const OptionsRecord& o = options;
    if (o.currentProfile > 4 || o.musicVolume > 11 || o.soundVolume > 11 || o.fullscreen > 1 || o.gamma > 11 ||
        o.ownCursor > 1)
        return true;
    return std::any_of(std::begin(o.reserved), std::end(o.reserved), [](uint8_t b) { return b != 0; });
}

bool CGameState::ProfileInvalid() const {
    const ProfileRecord& p = CurrentProfile();
    if (p.node > 20 || p.counterA > 25 || p.counterB > 25 || p.tutorialsSkipped > 1) return true;
    if (std::any_of(std::begin(p.convFlags), std::end(p.convFlags), [](uint8_t b) { return b > 1; })) return true;
    return std::any_of(std::begin(p.itemStates), std::end(p.itemStates), [](uint8_t b) { return b > 5; });
}

int CGameState::GetNode() const { return CurrentProfile().node; }
void CGameState::SetNode(int node) { CurrentProfile().node = uint8_t(node); }
int CGameState::GetTutorialsSkipped() const { return CurrentProfile().tutorialsSkipped; }
void CGameState::SetTutorialsSkipped(int value) { CurrentProfile().tutorialsSkipped = uint8_t(value); }

void CGameState::GetLastLocation(char* out, size_t outSize) const {
    if (!out || outSize == 0) return;
    const ProfileRecord& p = CurrentProfile();
    const size_t n = std::min(strnlen(p.lastLocation, sizeof p.lastLocation), outSize - 1);
    std::memcpy(out, p.lastLocation, n);
    out[n] = '\0';
}

void CGameState::SetLastLocation(const char* scene) {
    ProfileRecord& p = CurrentProfile();
    std::memset(p.lastLocation, 0, sizeof p.lastLocation);
    if (scene) std::snprintf(p.lastLocation, sizeof p.lastLocation, "%s", scene);
}

int CGameState::GetTagValue(int index) const {
    return index >= 0 && index < 64 ? CurrentProfile().tags[index] : 0;
}
void CGameState::SetTagValue(int index, int value) {
    if (index >= 0 && index < 64) CurrentProfile().tags[index] = uint8_t(value);
}
int CGameState::GetConvFlag(int index) const {
    return index >= 0 && index < 32 ? CurrentProfile().convFlags[index] : 0;
}
void CGameState::SetConvStatus(int index, int value) {
    if (index >= 0 && index < 32) CurrentProfile().convFlags[index] = uint8_t(value);
}
int CGameState::GetItemState(int index) const {
    return index >= 0 && index < 16 ? CurrentProfile().itemStates[index] : 0;
}
void CGameState::SetItemState(int index, int value) {
    if (index >= 0 && index < 16) CurrentProfile().itemStates[index] = uint8_t(value);
}
