#pragma once
// Conversations, portraits and subtitles. Only what the shell, the event loop
// and the start of a node use exists so far; the bodies do nothing yet.

#include <cstdint>

class CDialogue;
extern CDialogue* gDialogue;

class CDialogue {
public:
    CDialogue();
    virtual ~CDialogue();
    virtual void Update(float dt);
    virtual void Render();
    virtual void OnLostDevice();
    virtual void OnResetDevice();

    // A left click while a command of the main loop runs (a shown
    // conversation moves on with it).
    virtual void OnClick(int16_t x, int16_t y);
    // Hides the conversation at once without completing anything.
    virtual void Stop();
    // The alpha of the conversation text, 0 when none is shown.
    virtual int16_t GetTextAlpha() const;
    // The two-answer choice box is up.
    virtual bool IsChoiceShown() const;

    // A conversation is active.
    bool shown = false;
};
