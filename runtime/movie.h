// A full-screen movie owned by a scene: "Movies\<name>.bik" streamed from
// disk into one video object, with the interface's skip prompt and optional
// subtitles. Whoever waits for the movie ("waitfor movie") hears of its end.
#pragma once

#include <memory>

#include "engine/bink_object.h"
#include "engine/event_sink.h"
#include "runtime/dialogue.h"

class CMovie {
public:
    CMovie() = default;
    virtual ~CMovie() { Close(); }
    CMovie(const CMovie&) = delete;
    CMovie& operator=(const CMovie&) = delete;

    // False when the movie does not open; such a movie is finished at once.
    bool Open(const char* movieName);
    void Draw();
    // Subtitles and the skip prompt, over the scenes and the dialogue.
    virtual void DrawOverlay();
    // True once the last frame has been shown (at once without a video);
    // the waiter hears "waitfor movie" the first time.
    bool Update(float dt);
    // The pause host stops and restarts the movie's clock.
    void SetPaused(bool on);
    void OnLostDevice();
    void OnResetDevice();
    void Close();

    CBinkObject* Video() const { return video_.get(); }

    char path[256] = {};
    char skipPrompt[32] = {};
    SinkRef waiter;

    // The subtitle player, while the movie has subtitles.
    CDialogue* Subtitles() const { return subtitlePlayer_.get(); }
    // Hides the subtitles at once (a new node starts).
    void StopSubtitles();

protected:
    // The subtitles: a conversation in movie mode over the rows just read.
    virtual bool StartSubtitles(const char* movieName);
    virtual void UpdateSubtitles(float dt);
    virtual void RenderSubtitles();
    virtual void CloseSubtitles();

private:
    std::unique_ptr<CBinkObject> video_;
    std::unique_ptr<CDialogue> subtitlePlayer_;
    bool subtitles_ = false;
    bool reported_ = false;
};
