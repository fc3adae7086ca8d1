// Options and the five player profiles, each stored whole as a file of its
// own in the per-user save folder.
#pragma once

#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct OptionsRecord {
    uint8_t currentProfile;  // 0..4
    uint8_t musicVolume;     // tenths, 0..11
    uint8_t soundVolume;     // tenths, 0..11
    uint8_t fullscreen;      // 0 or 1
    uint8_t gamma;           // 0..11, 5 neutral
    uint8_t ownCursor;       // 0 or 1
    uint8_t reserved[26];
};

struct ProfileRecord {
    char name[32];
    char lastLocation[16];
    uint8_t tags[64];
    uint8_t convFlags[32];
    uint8_t itemStates[16];
    uint8_t node;
    uint8_t counterA;
    uint8_t counterB;
    uint8_t tutorialsSkipped;
    uint8_t hintCharge;
    uint8_t skipCharge;
};
#pragma pack(pop)

static_assert(sizeof(OptionsRecord) == 32);
static_assert(sizeof(ProfileRecord) == 166);

constexpr int kProfileCount = 5;

// What CGameState::LoadProfile found in the current profile's save file.
enum ProfileLoadResult : int16_t {
    kProfileLoaded = 0,
    kProfileMissing = 1,  // no file: an empty slot
    kProfileDamaged = 2,  // short or out of range: the record is zeroed
    // There but not readable (no permission, a disk error, a folder in its
    // place): not an empty slot. The record is zeroed and the slot is held.
    kProfileUnreadable = 3,
};

class CGameState;
extern CGameState* gGameState;

class CGameState {
public:
    // The window title names the last folder of the save folder.
    explicit CGameState(std::string windowTitle = std::string());
    virtual ~CGameState();

    void LoadOptions();
    void SaveOptions();
    int16_t LoadProfile();
    void SaveProfile();
    void MoveProfile(int from, int to);
    void DeleteProfile();
    void ResetProfile();
    void ResetNodeProgress();
    bool OptionsInvalid() const;
    bool ProfileInvalid() const;

    int GetNode() const;
    void SetNode(int node);
    int GetTutorialsSkipped() const;
    void SetTutorialsSkipped(int value);
    void GetLastLocation(char* out, size_t outSize) const;
    void SetLastLocation(const char* scene);
    int GetTagValue(int index) const;
    void SetTagValue(int index, int value);
    int GetConvFlag(int index) const;
    void SetConvStatus(int index, int value);
    int GetItemState(int index) const;
    void SetItemState(int index, int value);

    // The current profile index, the first profile when the one stored is
    // out of range; memory and disk both use it.
    int CurrentProfileIndex() const;
    ProfileRecord& CurrentProfile();
    const ProfileRecord& CurrentProfile() const;

    // A slot whose save file could not be read when it was last loaded. Its
    // file is never written, moved or removed, so a save that only failed to
    // read (a disk error, a permission) is still there once that passes.
    bool ProfileHeld(int index) const;

    // The name of a profile as text; the field may fill all 32 bytes without
    // a terminating zero. Empty for a free slot or a bad index.
    std::string ProfileName(int index) const;
    // The folder the options and save files live in (no trailing slash),
    // empty when there is no per-user data folder.
    std::string SaveFolder() const;
    std::string OptionsPath() const;
    std::string ProfilePath(int index) const;

    OptionsRecord options;
    ProfileRecord profiles[kProfileCount];

private:
    std::string windowTitle_;
    // The player hears of the first save that fails in a run; later
    // failures are only logged.
    bool saveFailureTold_ = false;
    bool held_[kProfileCount] = {};
    // The player hears of each unreadable file once a run.
    bool heldTold_[kProfileCount] = {};
    // Or of the save folder, when it is the folder that cannot be read.
    bool folderTold_ = false;
    void Hold(int index, const std::string& path, const std::string& reason);
    void RemoveSaveLeftovers();
    void Save(const std::string& path, const void* data, size_t length, const char* what);
};
