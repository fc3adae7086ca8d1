/*
 * Plays one movie with its subtitles and tells the waiter once when it is over. Open builds the
 * video and looks for subtitle rows; Update then advances both, and Draw and DrawOverlay are
 * separate so that the text can go on top of what is drawn between them. The subtitles are a
 * CDialogue of the movie's own, and `subtitles_` records whether one was started.
 */
#include "runtime/movie.h"

#include <cstdio>

#include "engine/mem_file.h"
#include "engine/text_util.h"
#include "runtime/interface.h"
#include "runtime/node_data.h"

bool CMovie::Open(const char* movieName) {
    const char* name = movieName ? movieName : "";
    std::snprintf(path, sizeof path, "Movies\\%s.bik", name);
    MemFileHook(path);
    reported_ = false;
    if (!video_) {
        auto video = std::make_unique<CBinkObject>();
        video->typeTag = kTagMovie;  // streamed from disk, never preloaded
        // On failure the local object is destroyed and video_ stays empty, which Update treats as
        // a finished movie.
        if (!video->Create(path)) return false;
        video->visible = 1;
        video->position = {-16.0f, 72.0f, 0.0f};
        video->loop = 0;
        video_ = std::move(video);
    }
    // An object without a stream is dropped too, so a set video_ means there is something to play.
    if (!video_->Video()) {
        video_.reset();
        return false;
    }
    video_->SetVolume();
    skipPrompt[0] = '\0';
    if (gInterface) gInterface->GetText("skipmovie", skipPrompt);
    char textPath[300];
    std::snprintf(textPath, sizeof textPath, "text\\%s.txt", name);
    // The rows stay in the node's rows until the node changes, so a movie
    // played again reads them only once and shows each subtitle once.
    if (HasDialogueRows(name)) {
        subtitles_ = StartSubtitles(name);
    } else if (MemFile* file = OpenTextFile(textPath)) {
        ReadDialogueLines(file);
        MemClose(file);
        subtitles_ = StartSubtitles(name);
    }
    return true;
}

bool CMovie::Update(float dt) {
    // Starts as true so that a movie without a video ends, and is reported, at the first Update.
    bool finished = true;
    if (video_) {
        if (subtitles_) UpdateSubtitles(dt);
        finished = video_->AdvanceFrame(false);
    }
    if (finished && !reported_) {
        // Set before the report, so a listener that leads back into Update cannot cause a second
        // one. The waiter is then let go.
        reported_ = true;
        waiter.Report("waitfor", "movie");
        waiter.Reset();
    }
    return finished;
}

void CMovie::Draw() {
    if (video_) video_->Draw();
}

void CMovie::DrawOverlay() {
    if (subtitles_) RenderSubtitles();
    if (!gInterface) return;
    // Right-aligned and vertically centred in the top bar.
    gInterface->BeginText();
    gInterface->DrawTextInRect(9, CInterface::TextRect{0, 0, 790, 25}, 0, skipPrompt, 255, 0x2 | 0x4);
    gInterface->EndText();
}

void CMovie::SetPaused(bool on) {
    if (video_ && video_->Video()) video_->Video()->Pause(on);
}

void CMovie::OnLostDevice() {
    if (video_) video_->OnLostDevice();
}

void CMovie::OnResetDevice() {
    if (video_) video_->OnResetDevice();
}

void CMovie::Close() {
    // The destructor comes here as well, where the virtual call runs this class's version. Calling
    // Close again does no harm: the flag is down and both pointers are empty.
    if (subtitles_) CloseSubtitles();
    subtitles_ = false;
    subtitlePlayer_.reset();
    video_.reset();
}

bool CMovie::StartSubtitles(const char* movieName) {
    subtitlePlayer_ = std::make_unique<CDialogue>(true);
    // If no conversation starts, the player is dropped and false goes into `subtitles_`, so the
    // movie runs without text.
    if (subtitlePlayer_->StartConversation(movieName, -1)) return true;
    subtitlePlayer_.reset();
    return false;
}

void CMovie::UpdateSubtitles(float dt) {
    if (subtitlePlayer_) subtitlePlayer_->Update(dt);
}

void CMovie::RenderSubtitles() {
    if (subtitlePlayer_) subtitlePlayer_->Render();
}

void CMovie::CloseSubtitles() { subtitlePlayer_.reset(); }

void CMovie::StopSubtitles() {
    // Only a conversation on show is stopped. The player object stays, and Update goes on calling
    // it until Close.
    if (subtitlePlayer_ && subtitlePlayer_->shown) subtitlePlayer_->Stop();
}
