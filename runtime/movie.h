// A full-screen movie owned by a scene: "Movies\<name>.bik" streamed from
// disk into one video object, with the interface's skip prompt and optional
// subtitles. Whoever waits for the movie ("waitfor movie") hears of its end.
#pragma once

#include <memory>

#include "engine/bink_object.h"
#include "engine/event_sink.h"

class CMovie {
public:
    CMovie() = default;
    virtual ~CMovie() { Close(); }
    CMovie(const CMovie&) = delete;
    CMovie& operator=(const CMovie&) = delete;

    // False when the movie does not open; such a movie is finished at once.
    bool Open(const char* movieName);
    void Draw();
    // Subtitles and the skip prompt, over the scenes.
    void DrawOverlay();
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

protected:
    // The subtitle conversation, once its rows are read. Until the
    // conversations offer it, a movie has no subtitles.
    virtual bool StartSubtitles(const char* movieName) {
        (void)movieName;
        return false;
    }
    virtual void UpdateSubtitles(float dt) { (void)dt; }
    virtual void RenderSubtitles() {}
    virtual void CloseSubtitles() {}

private:
    std::unique_ptr<CBinkObject> video_;
    bool subtitles_ = false;
    bool reported_ = false;
};
