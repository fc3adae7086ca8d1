/*
 * Plays sounds by script name along two paths: names containing "music" or "ambient" become
 * streams opened from loose files, and other names become copies of samples loaded once through
 * the file cache. Play picks the path and records what it started in a list, which Stop, the
 * volume setters and the pause calls then walk. Update has to run regularly, since it alone
 * removes copies that ended by themselves and tells their waiters. A sample is unloaded only when
 * no listed sound carries its name, so UnloadSamples depends on that clearing. When the output did
 * not open, soundOk stays false and playing does nothing.
 */
#include "engine/sound_manager.h"

#include <algorithm>
#include <optional>

#include "engine/debug_log.h"
#include "engine/file_cache.h"
#include "engine/mem_file.h"
#include "engine/names.h"
#include "platform/files.h"

CSoundManager* gSoundManager = nullptr;

namespace {

// Script names have no length bound, so the matching works on whole strings
// (NamesEqual, NameContains, NameEndsWith).

// The name without its extension; names shorter than four stay whole.
std::string WithoutExtension(const std::string& name) {
    // Drops the last four characters whatever they are: "rain.wav" gives "rain", and a name of
    // exactly four gives an empty string.
    return name.size() >= 4 ? name.substr(0, name.size() - 4) : name;
}

bool IsStreamName(const std::string& name) {
    return NameContains(name, "music") || NameContains(name, "ambient");
}

// A stream from a loose content file ("sounds\music\x.mp3", any letter
// case on disk); 0 when there is no such file or it does not open.
platform::StreamId OpenLooseStream(platform::Audio* audio, const std::string& contentPath) {
    MemFileHook(contentPath.c_str());
    const std::optional<std::string> path = platform::ResolveContentPath(contentPath.c_str());
    return path ? audio->OpenStream(*path) : 0;
}

float Clamp01(float value) { return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; }

}  // namespace

CSoundManager::CSoundManager() {
    // Set even when the output fails to open, so callers still find a manager; its methods then
    // return early on soundOk.
    gSoundManager = this;
    audio_ = platform::GetAudio();
    soundOk = audio_ != nullptr && audio_->OpenOutput();
}

CSoundManager::~CSoundManager() {
    if (soundOk) {
        for (auto& stream : streams_) audio_->CloseStream(stream->stream);
        // Copies go before the samples they were made from, and a sample goes before the file
        // block it was loaded from.
        for (auto& sound : sounds_) {
            audio_->HaltCopy(sound->copy);
            audio_->UnloadCopy(sound->copy);
        }
        for (auto& sample : samples_) {
            audio_->UnloadSample(sample->sample);
            CFileCache::FreeFile(sample->data);
        }
        audio_->CloseOutput();
    }
    // A manager created later has taken over the global, and destroying this one must not clear
    // it.
    if (gSoundManager == this) gSoundManager = nullptr;
}

// The loop flag and the waiter serve sample copies only; a stream name goes to PlayStream without
// them, so its waiter is never told.
bool CSoundManager::Play(const char* name, int loop, int /*spare*/, SinkRef waiter) {
    if (!soundOk || name == nullptr) return false;
    const std::string asked(name);
    if (IsStreamName(asked)) return PlayStream(asked);

    const platform::CopyId copy = GetSample(asked);
    if (copy == 0) return false;
    auto sound = std::make_unique<PlayingSound>();
    sound->name = asked;
    sound->loop = loop;
    sound->copy = copy;
    sound->waiter = std::move(waiter);
    sounds_.push_back(std::move(sound));
    // The level is set before the copy starts, so that its beginning is not heard at another
    // volume.
    SetSampleVolume(copy, NameContains(asked, "music") ? musicVolume_ : effectsVolume_);
    audio_->PlayCopy(copy, loop != 0);
    return true;
}

// Finds the sample by name or loads it, then returns a new copy, which the caller must unload; 0
// means nothing to play.
platform::CopyId CSoundManager::GetSample(const std::string& name) {
    if (!soundOk) return 0;
    for (auto& sample : samples_)
        if (NamesEqual(sample->name, name)) return audio_->CopySample(sample->sample);

    if (gFileCache == nullptr) return 0;
    std::string path = name;  // the cache may rewrite the extension in place
    int32_t size = 0;
    uint8_t* data = gFileCache->LoadFile(path.data(), &size);
    const platform::SampleId id = data != nullptr && size > 0 ? audio_->LoadSample(data, size_t(size)) : 0;
    if (id == 0) {
        // Played as silence; the log says which sound is missing or damaged.
        DebugLog("CSoundManager::GetSample - CANNOT LOAD SOUND - %s", name.c_str());
        CFileCache::FreeFile(data);
        return 0;
    }
    auto sample = std::make_unique<LoadedSample>();
    sample->name = name;
    sample->sample = id;
    // The entry now owns the block, which is freed only after the sample is unloaded.
    sample->data = data;
    samples_.push_back(std::move(sample));
    return audio_->CopySample(id);
}

// Tries the name as given, then once with the other extension: a missing "x.mp3" is looked for as
// "x.wav". Other extensions get no second try. Asking twice for one name opens two streams.
bool CSoundManager::PlayStream(const std::string& name) {
    if (!soundOk || name.empty()) return false;
    std::string path = name;
    platform::StreamId stream = OpenLooseStream(audio_, path);
    if (stream == 0) {
        if (NameEndsWith(path, ".mp3"))
            path.replace(path.size() - 4, 4, ".wav");
        else if (NameEndsWith(path, ".wav"))
            path.replace(path.size() - 4, 4, ".mp3");
        else
            path.clear();
        stream = path.empty() ? 0 : OpenLooseStream(audio_, path);
        if (stream == 0) {
            DebugLog("CSoundManager::PlayStream - CANNOT OPEN STREAM - %s", name.c_str());
            return false;
        }
    }
    audio_->StartStream(stream);
    audio_->SetStreamVolume(stream, NameContains(path, "music") ? musicVolume_ : effectsVolume_);
    auto playing = std::make_unique<PlayingStream>();
    // The asked name is kept, not the path that opened, so later calls with the script's name
    // still match.
    playing->name = name;
    playing->stream = stream;
    streams_.push_back(std::move(playing));
    return true;
}

// Later entries move down one place, so a loop that closes a stream must look at the same index
// again.
void CSoundManager::CloseStream(size_t index) {
    audio_->CloseStream(streams_[index]->stream);
    streams_.erase(streams_.begin() + std::ptrdiff_t(index));
}

// The entry's waiter is dropped with it and is not told: only a copy that ends by itself reports.
void CSoundManager::StopSound(size_t index) {
    audio_->HaltCopy(sounds_[index]->copy);
    audio_->UnloadCopy(sounds_[index]->copy);
    sounds_.erase(sounds_.begin() + std::ptrdiff_t(index));
}

// Stops a single match, the oldest, looking through the streams before the sounds.
void CSoundManager::Stop(const char* text) {
    if (!soundOk || text == nullptr || *text == '\0') return;
    const std::string part(text);
    for (size_t i = 0; i < streams_.size(); ++i) {
        if (NameContains(streams_[i]->name, part)) {
            CloseStream(i);
            return;
        }
    }
    for (size_t i = 0; i < sounds_.size(); ++i) {
        if (NameContains(sounds_[i]->name, part)) {
            StopSound(i);
            return;
        }
    }
}

// Streams match without their extension, so asking for "x.wav" finds a stream started as "x.mp3";
// sample names must match whole.
bool CSoundManager::IsPlaying(const char* name) {
    if (!soundOk || name == nullptr) return false;
    const std::string asked(name);
    const std::string stem = WithoutExtension(asked);
    for (auto& stream : streams_)
        if (NamesEqual(WithoutExtension(stream->name), stem)) return true;
    for (auto& sound : sounds_)
        if (NamesEqual(sound->name, asked))
            return audio_->GetCopyStatus(sound->copy) == platform::CopyStatus::Playing;
    return false;
}

void CSoundManager::Update(float /*dt*/) {
    if (!soundOk) return;
    // Reap first, tell afterwards: a waiter may start or stop sounds, or go
    // away while an earlier one is told (its reference then drops the report).
    std::vector<SinkRef> toTell;
    for (size_t i = 0; i < sounds_.size();) {
        PlayingSound& sound = *sounds_[i];
        // A copy halted by PauseAll has not ended; without the paused test it could be removed and
        // its waiter told too early.
        if (!sound.paused && audio_->GetCopyStatus(sound.copy) == platform::CopyStatus::Done) {
            // The waiter is moved out first, because the erase below destroys the entry that holds
            // it.
            if (sound.waiter) toTell.push_back(std::move(sound.waiter));
            audio_->UnloadCopy(sound.copy);
            sounds_.erase(sounds_.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    for (const SinkRef& waiter : toTell) waiter.Report("sound", nullptr);
}

// Stopping all wins over any scene's claim; with no scene everything is kept.
bool CSoundManager::WantedLoop(const std::string& name, bool all, const CMusicClaims* scene) {
    if (all) return false;
    return scene == nullptr || scene->IsSceneMusic(name.c_str());
}

void CSoundManager::StopUnusedLoops(bool all, const CMusicClaims* scene) {
    if (!soundOk) return;
    for (size_t i = 0; i < streams_.size();) {
        if (!WantedLoop(streams_[i]->name, all, scene))
            CloseStream(i);
        else
            ++i;
    }
    for (size_t i = 0; i < sounds_.size();) {
        // One-shot sounds play to their end even when all loops are stopped.
        if (sounds_[i]->loop != 0 && !WantedLoop(sounds_[i]->name, all, scene))
            StopSound(i);
        else
            ++i;
    }
}

// Paused copies count too, as do ended ones that Update has not yet removed, because their copies
// still exist.
bool CSoundManager::IsInstancePlaying(const std::string& name) const {
    for (auto& sound : sounds_)
        if (NamesEqual(sound->name, name)) return true;
    return false;
}

void CSoundManager::UnloadSamples(bool all) {
    if (!soundOk) return;
    for (size_t i = 0; i < samples_.size();) {
        LoadedSample& sample = *samples_[i];
        // Without `all`, only names containing "vo" are dropped. A sample still in use stays until
        // a later call.
        if (!IsInstancePlaying(sample.name) && (all || NameContains(sample.name, "vo"))) {
            audio_->UnloadSample(sample.sample);
            CFileCache::FreeFile(sample.data);
            samples_.erase(samples_.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

void CSoundManager::SetSampleVolume(platform::CopyId copy, float volume) {
    if (soundOk && copy != 0) audio_->SetCopyVolume(copy, volume, 0.5f);
}

void CSoundManager::ReapplyVolumes() {
    if (!soundOk) return;
    for (auto& stream : streams_)
        audio_->SetStreamVolume(stream->stream,
                                NameContains(stream->name, "music") ? musicVolume_ : effectsVolume_);
    for (auto& sound : sounds_)
        SetSampleVolume(sound->copy, NameContains(sound->name, "music") ? musicVolume_ : effectsVolume_);
}

void CSoundManager::ApplyVolumes(int musicLevel, int effectsLevel) {
    if (!soundOk) return;
    // The options file accepts up to 11 tenths.
    effectsVolume_ = Clamp01(float(effectsLevel) / 10.0f);
    // Level 7 gives 0.7; level 11 gives 1.1, which is cut to 1.0.
    musicVolume_ = Clamp01(float(musicLevel) / 10.0f);
    ReapplyVolumes();
}

void CSoundManager::SetMusicVolume(float volume) {
    // Stored even without sound output, unlike the levels given to ApplyVolumes.
    musicVolume_ = Clamp01(volume);
    ReapplyVolumes();
}

void CSoundManager::SetEffectsVolume(float volume) {
    effectsVolume_ = Clamp01(volume);
    ReapplyVolumes();
}

void CSoundManager::PauseAll() {
    if (!soundOk) return;
    for (auto& stream : streams_) audio_->PauseStream(stream->stream, true);
    for (auto& sound : sounds_) {
        if (sound->paused) continue;  // keep the place of the first pause
        // Read before the halt, while the copy is still at the place to return to.
        sound->position = audio_->GetCopyPosition(sound->copy);
        sound->paused = true;
        audio_->HaltCopy(sound->copy);
    }
}

void CSoundManager::ResumeAll() {
    if (!soundOk) return;
    for (auto& stream : streams_) audio_->PauseStream(stream->stream, false);
    // Only the copies PauseAll halted: one started during the pause plays on.
    for (auto& sound : sounds_) {
        if (!sound->paused) continue;
        // The place is set before playing, so a copy halted at 1500 ms goes on from there; its
        // loop flag has to be given again.
        audio_->SetCopyPosition(sound->copy, sound->position);
        sound->paused = false;
        audio_->PlayCopy(sound->copy, sound->loop != 0);
    }
}
