// The base of every full-screen screen and mini-game a scene can own: the
// operations through which the scene, the interface and the script drive
// it (the base ones do nothing), and the instruction card, a picture and a
// text shown in the inventory's close-up box until the first left press.
#pragma once

#include <cstdint>
#include <memory>

class CGameObject;
class CScene;
class CSprite;

class CPuzzle {
public:
    CPuzzle();
    virtual ~CPuzzle();
    CPuzzle(const CPuzzle&) = delete;
    CPuzzle& operator=(const CPuzzle&) = delete;

    // The card fades in and out, only while the owner is the current scene
    // and no box is up.
    virtual void Update(float dt);
    // The card, while there is one.
    virtual void Render();
    virtual void RenderTop() {}
    // A fully shown card starts fading out.
    virtual void OnLButtonDown(uint16_t x, uint16_t y);
    virtual void OnRButtonDown(uint16_t, uint16_t) {}
    virtual void OnLButtonUp(uint16_t, uint16_t) {}
    virtual void OnKeyDown(uint8_t) {}
    virtual void OnLostDevice();
    virtual void OnResetDevice();
    virtual void OnAction(const char*, const char*) {}
    virtual bool TestCondition(const char*) { return false; }
    // Stores the owner; subclasses also copy the name, read their node
    // puzzle row and show their card.
    virtual void Init(const char* word, CScene* scene);
    virtual CGameObject* GetHintObject() { return nullptr; }
    virtual void OnSceneExit() {}
    virtual void Suspend() {}
    virtual void OnSceneReenter() {}
    // Takes the bar's buttons away while it answers true.
    virtual bool BlocksInterface() { return false; }

    // Starts a card with this picture (from any state).
    void ShowOverlay(const char* picturePath);

    CSprite* Card() const { return card_.get(); }
    CScene* Owner() const { return owner_; }

    // 0 no card, 1 fading in, 2 shown, 3 fading out.
    int16_t cardState = 0;
    float cardAlpha = 0.0f;
    char name[16] = {};
    // The instruction text of the card.
    char text[256] = {};
    // The inventory bar stays shown and usable over the puzzle.
    uint8_t showInterface = 0;
    // Spare fields for the subclasses.
    int16_t state = 0;
    float value = 0.0f;

private:
    std::unique_ptr<CSprite> card_;
    CScene* owner_ = nullptr;
};

// The puzzle a word of a scene's puzzle line makes, or null when the word
// makes none. The puzzles' word table defines it (puzzles/puzzle_words.cpp),
// so the runtime drives puzzles without knowing their classes.
CPuzzle* MakePuzzle(const char* word);
