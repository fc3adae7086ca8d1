#include "runtime/game_state.h"

#include <cmath>
#include <cstring>

#include "engine/debug_log.h"
#include "engine/disk_file.h"
#include "engine/player_message.h"
#include "platform/files.h"
#include "runtime/interface.h"
#include "runtime/player_words.h"

CGameState* gGameState = nullptr;

namespace {

constexpr OptionsRecord kDefaultOptions = {0, 5, 7, 1, 5, 1, {}};
constexpr const char* kPublisherFolder = "Corvalde Entertainment";
// Used when the title cannot be a folder name.
constexpr const char* kFallbackFolder = "Velmora";

// The title as one folder name: no path separators, never "." or "..".
std::string TitleFolderName(const std::string& title) {
    std::string name;
    for (char c : title)
        if (c != '/' && c != '\\') name.push_back(c);
    if (name.empty() || name == "." || name == "..") return kFallbackFolder;
    return name;
}

// A whole-second charge as a byte.
uint8_t ChargeByte(float seconds) {
    if (!(seconds > 0.0f)) return 0;  // also NaN
    if (seconds >= 255.0f) return 255;
    return static_cast<uint8_t>(std::trunc(seconds));
}

}  // namespace

void CGameState::Save(const std::string& path, const void* data, size_t length, const char* what) {
    // Once the game cannot go on, what it holds may be half changed (a node
    // that failed to start): the files keep the last good save.
    if (ContentErrorShown()) return;
    std::string error = "no save folder";
    if (!path.empty()) {
        if (platform::WriteFileAtomic(path, data, length, &error)) return;
        // The previous file stays as it was.
    }
    DebugLog("%s: %s: %s", what, path.c_str(), error.c_str());
    if (saveFailureTold_) return;
    saveFailureTold_ = true;
    // Playing on while every save fails would lose the player's progress.
    const std::string folder = SaveFolder();
    if (folder.empty()) {
        TellPlayer(PlayerWords(box_words::kNoSaveFolder));
        return;
    }
    const size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (file.empty()) file = "a save file";
    TellPlayer(PlayerWords(box_words::kSaveFailed, {file, MessagePath(folder), error}));
}

CGameState::CGameState(std::string windowTitle)
    : options(kDefaultOptions), profiles{}, windowTitle_(std::move(windowTitle)) {
    gGameState = this;
}

CGameState::~CGameState() {
    if (gGameState == this) gGameState = nullptr;
}

std::string CGameState::SaveFolder() const {
    const std::string base = platform::UserDataFolder();
    if (base.empty()) return std::string();
    return base + "/" + kPublisherFolder + "/" + TitleFolderName(windowTitle_);
}

std::string CGameState::OptionsPath() const {
    const std::string folder = SaveFolder();
    return folder.empty() ? folder : folder + "/options.vlm";
}

std::string CGameState::ProfilePath(int index) const {
    const std::string folder = SaveFolder();
    if (folder.empty() || index < 0 || index >= kProfileCount) return std::string();
    return folder + "/slot" + std::to_string(index) + ".vlm";
}

void CGameState::RemoveSaveLeftovers() {
    int removed = platform::RemoveWriteLeftovers(OptionsPath());
    for (int i = 0; i < kProfileCount; ++i) removed += platform::RemoveWriteLeftovers(ProfilePath(i));
    if (removed > 0) DebugLog("LoadOptions: removed %d unfinished save files", removed);
}

void CGameState::LoadOptions() {
    const std::string path = OptionsPath();
    if (path.empty()) return;
    // A save killed before its rename leaves its temporary file behind.
    RemoveSaveLeftovers();
    if (!DiskFileExists(path.c_str())) {
        const std::string folder = SaveFolder();
        if (!platform::CreateFolders(folder)) DebugLog("LoadOptions: cannot create %s", folder.c_str());
        return;
    }
    OptionsRecord loaded;
    const long n = platform::ReadFileBounded(path, &loaded, sizeof loaded);
    if (n == platform::kReadNotOpened) return;  // exists but does not open: the current values stay
    if (n != static_cast<long>(sizeof loaded)) {  // short, or not readable whole
        options = kDefaultOptions;
        return;
    }
    options = loaded;
    if (OptionsInvalid()) options = kDefaultOptions;
}

void CGameState::SaveOptions() { Save(OptionsPath(), &options, sizeof options, "SaveOptions"); }

void CGameState::Hold(int index, const std::string& path, const std::string& reason) {
    held_[index] = true;
    DebugLog("LoadProfile: cannot read %s (%s); it is left as it is", path.c_str(), reason.c_str());
    // A folder that cannot be read holds every file in it: one box names it.
    const std::string folder = SaveFolder();
    const std::string folderProblem = platform::FolderReadProblem(folder);
    if (!folderProblem.empty()) {
        if (folderTold_) return;
        folderTold_ = true;
        TellPlayer(PlayerWords(box_words::kUnreadableSaves, {MessagePath(folder), folderProblem}));
        return;
    }
    if (heldTold_[index]) return;
    heldTold_[index] = true;
    TellPlayer(PlayerWords(box_words::kUnreadableSave, {MessagePath(path), reason}));
}

int16_t CGameState::LoadProfile() {
    const int index = CurrentProfileIndex();
    const std::string path = ProfilePath(index);
    if (path.empty()) return kProfileMissing;
    ProfileRecord loaded;
    std::string error;
    const long n = platform::ReadFileBounded(path, &loaded, sizeof loaded, &error);
    held_[index] = false;
    if (n == platform::kReadMissing) return kProfileMissing;
    ProfileRecord& profile = CurrentProfile();
    if (n == platform::kReadNotOpened || n == platform::kReadFailed) {
        // Not an empty slot: a new player written there would replace a save
        // that may read again once the fault has passed.
        profile = ProfileRecord{};
        Hold(index, path, error);
        return kProfileUnreadable;
    }
    if (n != static_cast<long>(sizeof loaded)) {  // short
        profile = ProfileRecord{};
        return kProfileDamaged;
    }
    profile = loaded;
    // A free slot has no file: a file without a name (a slot of zeros) is
    // damaged, not a nameless player who could never be saved.
    if (ProfileInvalid() || profile.name[0] == '\0') {
        profile = ProfileRecord{};
        return kProfileDamaged;
    }
    if (gInterface != nullptr) {
        gInterface->hintCharge = static_cast<float>(profile.hintCharge);
        gInterface->skipCharge = static_cast<float>(profile.skipCharge);
    }
    // Read only: a saved place is judged when the player goes back to it.
    return kProfileLoaded;
}

void CGameState::SaveProfile() {
    ProfileRecord& profile = CurrentProfile();
    if (profile.name[0] == '\0') return;  // a free slot is never written
    const int index = CurrentProfileIndex();
    if (held_[index]) {
        DebugLog("SaveProfile: slot %d could not be read and is not written", index);
        return;
    }
    if (gInterface != nullptr) {
        profile.hintCharge = ChargeByte(gInterface->hintCharge);
        profile.skipCharge = ChargeByte(gInterface->skipCharge);
    }
    Save(ProfilePath(index), &profile, sizeof profile, "SaveProfile");
}

bool CGameState::ProfileHeld(int index) const { return index >= 0 && index < kProfileCount && held_[index]; }

void CGameState::MoveProfile(int from, int to) {
    if (from < 0 || from >= kProfileCount || to < 0 || to >= kProfileCount) return;
    if (from == to) return;  // copying then zeroing "from" would lose the profile
    if (held_[from] || held_[to]) {
        DebugLog("MoveProfile: slot %d could not be read and is not moved or replaced", held_[from] ? from : to);
        return;
    }
    profiles[to] = profiles[from];
    profiles[from] = ProfileRecord{};
    const std::string fromPath = ProfilePath(from);
    if (!fromPath.empty() && DiskFileExists(fromPath.c_str()) &&
        !platform::RenameFile(fromPath, ProfilePath(to)))
        DebugLog("MoveProfile: cannot rename %s", fromPath.c_str());
}

void CGameState::DeleteProfile() {
    CurrentProfile() = ProfileRecord{};
    const std::string path = ProfilePath(CurrentProfileIndex());
    if (held_[CurrentProfileIndex()]) {
        DebugLog("DeleteProfile: %s could not be read and is not removed", path.c_str());
        return;
    }
    if (!path.empty() && DiskFileExists(path.c_str()) && !platform::RemoveFile(path))
        DebugLog("DeleteProfile: cannot remove %s", path.c_str());
}

void CGameState::ResetProfile() {
    CurrentProfile() = ProfileRecord{};
    if (gInterface != nullptr) {
        gInterface->hintCharge = 0.0f;
        gInterface->skipCharge = 0.0f;
    }
}

void CGameState::ResetNodeProgress() {
    ProfileRecord& profile = CurrentProfile();
    std::memset(profile.lastLocation, 0, sizeof profile.lastLocation);
    std::memset(profile.tags, 0, sizeof profile.tags);
    std::memset(profile.convFlags, 0, sizeof profile.convFlags);
    std::memset(profile.itemStates, 0, sizeof profile.itemStates);
}

bool CGameState::OptionsInvalid() const {
    const OptionsRecord& o = options;
    if (o.currentProfile >= kProfileCount || o.musicVolume > 11 || o.soundVolume > 11 || o.fullscreen > 1 ||
        o.gamma > 11 || o.ownCursor > 1)
        return true;
    for (uint8_t b : o.reserved)
        if (b != 0) return true;
    return false;
}

bool CGameState::ProfileInvalid() const {
    const ProfileRecord& p = CurrentProfile();
    for (uint8_t flag : p.convFlags)
        if (flag > 1) return true;
    for (uint8_t state : p.itemStates)
        if (state > 5) return true;
    return p.node > 20 || p.counterA > 25 || p.counterB > 25 || p.tutorialsSkipped > 1;
}

int CGameState::GetNode() const { return CurrentProfile().node; }
void CGameState::SetNode(int node) { CurrentProfile().node = static_cast<uint8_t>(node); }
int CGameState::GetTutorialsSkipped() const { return CurrentProfile().tutorialsSkipped; }
void CGameState::SetTutorialsSkipped(int value) { CurrentProfile().tutorialsSkipped = static_cast<uint8_t>(value); }

void CGameState::GetLastLocation(char* out, size_t outSize) const {
    if (out == nullptr || outSize == 0) return;
    const char* field = CurrentProfile().lastLocation;
    // A loaded field may fill all 16 bytes.
    size_t length = strnlen(field, sizeof CurrentProfile().lastLocation);
    if (length >= outSize) length = outSize - 1;
    std::memcpy(out, field, length);
    out[length] = '\0';
}

void CGameState::SetLastLocation(const char* scene) {
    ProfileRecord& profile = CurrentProfile();
    std::memset(profile.lastLocation, 0, sizeof profile.lastLocation);
    if (scene == nullptr) return;
    std::memcpy(profile.lastLocation, scene, strnlen(scene, sizeof profile.lastLocation - 1));
}

int CGameState::GetTagValue(int index) const {
    if (index < 0 || index >= static_cast<int>(sizeof CurrentProfile().tags)) return 0;
    return CurrentProfile().tags[index];
}
void CGameState::SetTagValue(int index, int value) {
    if (index < 0 || index >= static_cast<int>(sizeof CurrentProfile().tags)) return;
    CurrentProfile().tags[index] = static_cast<uint8_t>(value);
}

int CGameState::GetConvFlag(int index) const {
    if (index < 0 || index >= static_cast<int>(sizeof CurrentProfile().convFlags)) return 0;
    return CurrentProfile().convFlags[index];
}
void CGameState::SetConvStatus(int index, int value) {
    if (index < 0 || index >= static_cast<int>(sizeof CurrentProfile().convFlags)) return;
    CurrentProfile().convFlags[index] = static_cast<uint8_t>(value);
}

int CGameState::GetItemState(int index) const {
    if (index < 0 || index >= static_cast<int>(sizeof CurrentProfile().itemStates)) return 0;
    return CurrentProfile().itemStates[index];
}
void CGameState::SetItemState(int index, int value) {
    if (index < 0 || index >= static_cast<int>(sizeof CurrentProfile().itemStates)) return;
    CurrentProfile().itemStates[index] = static_cast<uint8_t>(value);
}

// The boxes and the main menu set the index directly; an index out of range
// falls back to the first profile, in memory and on disk alike, instead of
// reaching past the array.
int CGameState::CurrentProfileIndex() const {
    return options.currentProfile < kProfileCount ? options.currentProfile : 0;
}
ProfileRecord& CGameState::CurrentProfile() { return profiles[CurrentProfileIndex()]; }
const ProfileRecord& CGameState::CurrentProfile() const { return profiles[CurrentProfileIndex()]; }

std::string CGameState::ProfileName(int index) const {
    if (index < 0 || index >= kProfileCount) return std::string();
    const char* name = profiles[index].name;
    return std::string(name, strnlen(name, sizeof profiles[index].name));
}
