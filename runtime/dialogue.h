#pragma once
// Conversations of the node data: one row at a time in the bottom bar with
// the speaker's portrait, optional voice-over, two-answer choices and the
// rows' scripts. Built in movie mode, the same class plays a movie's
// subtitles by time.

#include <cstdint>
#include <memory>
#include <vector>

class CDialogue;
class CEventLoop;
class CSprite;
struct DialogueRow;
extern CDialogue* gDialogue;

class CDialogue {
public:
    explicit CDialogue(bool movieMode = false);
    virtual ~CDialogue();
    CDialogue(const CDialogue&) = delete;
    CDialogue& operator=(const CDialogue&) = delete;

    virtual void Update(float dt);
    virtual void Render();
    virtual void OnLostDevice();
    virtual void OnResetDevice();

    // The choice box picture, loaded once.
    void LoadBox();
    // False when the conversation has no row to show. `variant` picks the
    // row of a generic conversation (1 the first; -1 one of the first three
    // at random).
    bool StartConversation(const char* name, int variant);
    // A left click while a command of the main loop runs (a shown
    // conversation moves on with it).
    virtual void OnClick(int16_t x, int16_t y);
    // Hides the conversation at once without completing anything.
    virtual void Stop();
    // The alpha of the conversation text, 0 when none is shown.
    virtual int16_t GetTextAlpha() const;
    // The two-answer choice box is up.
    virtual bool IsChoiceShown() const;

    // Fade states of the two text slots.
    enum : int16_t { kHidden = 0, kShown = 1, kFadingIn = 2, kFadingOut = 3 };
    // Choice box states.
    enum : int16_t { kNoChoice = 0, kChoiceIn = 1, kChoiceUp = 2, kChoiceOut = 3 };

    struct Rect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
    };

    const DialogueRow* currentRow = nullptr;
    const DialogueRow* previousRow = nullptr;
    Rect textRect;
    Rect choiceRect{178, 326, 798, 526};
    char currentPortraitName[32] = {};
    CSprite* currentPortrait = nullptr;
    int16_t currentState = kHidden;
    float currentFade = 0.0f;
    char previousPortraitName[32] = {};
    CSprite* previousPortrait = nullptr;
    int16_t previousState = kHidden;
    float previousFade = 0.0f;
    std::vector<std::unique_ptr<CSprite>> portraitCache;
    std::unique_ptr<CSprite> boxPicture;
    std::unique_ptr<CEventLoop> privateLoop;
    bool waiting = false;
    // A conversation is active.
    bool shown = false;
    int16_t rowPosition = 0;
    bool generic = false;
    char conversationName[16] = {};
    char voicePath[65] = {};
    int16_t choiceState = kNoChoice;
    int16_t hoveredAnswer = -1;
    float choiceAlpha = 0.0f;
    const DialogueRow* firstAnswer = nullptr;
    const DialogueRow* secondAnswer = nullptr;
    bool movieMode = false;
    float movieTime = 0.0f;

    // Steps of a conversation, open to tests.
    void ShowLine(const DialogueRow* row);
    void NextLine(bool runScript);
    void EndLine();
    void EndConversation();
    // The portrait picture's name for a speaker.
    void ResolvePortrait(const char* speaker, char (&out)[32]) const;
    CSprite* GetPortrait(const char* name);
    // The answer strip under the pointer: 0, 1 or -1.
    int16_t HitTestChoice() const;

private:
    // The rows of the current conversation, in file order.
    std::vector<const DialogueRow*> ConversationRows() const;
    void PlayVoice(const DialogueRow& row);
    int16_t SlotAlpha(int16_t state, float fade) const;
    void DrawRowText(const DialogueRow& row, int16_t alpha);
};
