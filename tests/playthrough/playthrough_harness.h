// Plays the real program the way a player does: the sample game's content is
// made with the real tools, then WinMain runs on the real SDL platform
// (headless window, OpenGL renderer, audio on the dummy driver) with a
// scripted clock and input. A script is a list of steps taken at the idle
// passes of the message loop: actions (input, checks) run at once, waits hold
// the script until their condition is true, failing the test when it takes
// longer than their frame budget.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace playthrough {

class ScriptedHost;

struct Point {
    int x = 0;
    int y = 0;
};

class Script {
public:
    Script& Do(std::string what, std::function<void()> action);
    // Holds the script until `done` is true, at most `maxFrames` frames.
    Script& Until(std::string what, std::function<bool()> done, int maxFrames);
    Script& Frames(int count);
    Script& Move(int x, int y);
    // Moves to the point, lets two frames pass (so what is under the pointer
    // notices it), then presses and releases the left button.
    Script& Click(int x, int y);
    // The same at a point found when the step is reached (where a card lies,
    // say); no click at all when `where` gives none.
    Script& ClickAt(std::string what, std::function<std::optional<Point>()> where);
    // The same with the right button.
    Script& RightClick(int x, int y);
    // A drag in parts: Press moves to the point, lets two frames pass and
    // presses the left button; Move carries it; Release lets it go there.
    Script& Press(int x, int y);
    Script& Release(int x, int y);
    Script& Key(uint32_t virtualKey);
    // The window loses the focus and gets it back at once (the game would
    // otherwise wait in the message queue for it).
    Script& LoseFocus();
    // Types the characters (a box takes them; "\r" is Enter).
    Script& Type(const std::string& text);
    // The last step: the game ends by itself within `maxFrames` frames (it
    // cannot go on), which would otherwise fail the script.
    Script& GameEnds(std::string what, int maxFrames);

private:
    friend class Game;
    struct Step {
        std::string what;
        std::function<void()> action;  // an action step when set
        std::function<bool()> done;    // else a wait
        int maxFrames = 0;
        bool gameEnds = false;  // the game ending while it waits is its end
    };
    std::vector<Step> steps_;
    ScriptedHost* host_ = nullptr;  // while the game plays
};

class Game {
public:
    // Makes the sample game's content in a new temporary folder, which
    // becomes the working directory; the save folder is below it.
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Runs the program until the script has ended (then its window is
    // closed) or a step has failed. Returns WinMain's result.
    int Play(Script& script, uint32_t frameMilliseconds = 16);

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path SaveFolder() const;
    // The bytes of a save slot, empty when it was never written.
    std::vector<uint8_t> ReadSlot(int slot) const;
    // The bytes of a file of the save folder, empty when there is none.
    std::vector<uint8_t> ReadFile(const std::string& name) const;
    // Writes a save slot, as a game saved earlier left it (the save folder
    // is made when it is not there yet).
    void WriteSlot(int slot, const std::vector<uint8_t>& bytes) const;

private:
    std::filesystem::path folder_;
    std::filesystem::path oldWorkingDir_;
    struct Env;
    std::unique_ptr<Env> env_;
};

// The last frame shown, read back from the renderer (0xAARRGGBB, 800 x 600);
// empty when it cannot be read.
std::vector<uint32_t> ReadFrame();
// The name of the renderer the game's window draws with, empty without one.
std::string RendererName();
// Whether a pixel of a frame is within `tolerance` of an RGB colour in every
// channel.
bool PixelNear(const std::vector<uint32_t>& frame, int x, int y, uint32_t rgb, int tolerance = 12);

}  // namespace playthrough
