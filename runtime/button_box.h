// A modal box: a centred picture with a message from the interface text
// table, up to five picture buttons, a fade in and a fade out. The plain box
// and the base of the menu, help, options, profile, name and tutorial boxes;
// the pause host (runtime/pause_menu.h) opens, drives and deletes them.
#pragma once

#include <cstddef>
#include <cstdint>

class CSprite;

// Screen pixels; a point on the right or bottom edge is outside.
struct BoxRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

constexpr int kBoxButtons = 5;
constexpr size_t kBoxMessageSize = 512;
// Alpha units per second of a box's fade.
constexpr float kBoxFadeSpeed = 1000.0f;

struct BoxButton {
    CSprite* normal = nullptr;
    CSprite* highlight = nullptr;
    CSprite* disabled = nullptr;
};

class CButtonBox {
public:
    CButtonBox() = default;
    virtual ~CButtonBox();
    CButtonBox(const CButtonBox&) = delete;
    CButtonBox& operator=(const CButtonBox&) = delete;

    virtual void Open(int16_t type, const char* key);
    virtual void Update(float dt);
    virtual void Render();
    virtual void OnLButtonDown(int16_t x, int16_t y);
    virtual void OnLButtonUp(int16_t x, int16_t y);
    virtual void OnChar(uint8_t c);
    // The enabled button under the point, or -1.
    virtual int16_t HitTest(int16_t x, int16_t y);
    virtual void OnAccept();
    virtual void OnCancel();
    virtual void OnLostDevice();
    virtual void OnResetDevice();

    void PlayClickSound();
    void PlayOverSound();

    CSprite* background = nullptr;
    BoxButton buttons[kBoxButtons];
    uint8_t active = 0;
    float alpha = 0.0f;
    int16_t buttonCount = 0;
    int16_t hoveredButton = -1;
    int16_t type = 0;
    char message[kBoxMessageSize] = {};
    BoxRect buttonRects[kBoxButtons];
    BoxRect textRect;
    uint8_t buttonDisabled[kBoxButtons] = {};

protected:
    // Input counts only on a fully shown box that is in front.
    bool TakesInput() const { return alpha == 255.0f && active != 0; }
    // The message of a text key, cut to the message field; empty for none.
    void SetMessage(const char* key);
    // Creates the background when the box has none and centres it on the
    // screen; false when it has no picture.
    void PlaceBackground(const char* path);
    // Opens a box with no message on a fresh background from `path`,
    // centred, fading in from nothing.
    void OpenOnBackground(int16_t boxType, const char* path);
    // Loads button `index`'s pictures (any may be null) and places its top
    // left corner at (left, top); the rectangle takes the picture's size.
    void SetButton(int index, const char* normal, const char* highlight, const char* disabled, int32_t left,
                   int32_t top);
    // The background's top-left corner and size (0 without a picture).
    int32_t BoxX() const;
    int32_t BoxY() const;
    int32_t BoxWidth() const;
    int32_t BoxHeight() const;
    // The fade towards 255, or towards 0 while `closing`; then hovering.
    void Fade(float dt, bool closing);
    void UpdateHover();
    void RenderButtons();
};

// A plain picture made from a path; null only when memory runs out. A
// picture that does not load draws nothing and has size 0.
CSprite* MakeBoxPicture(const char* path);
// Width and height of a picture that may be null.
int32_t PictureWidth(const CSprite* sprite);
int32_t PictureHeight(const CSprite* sprite);
void DrawBoxPicture(CSprite* sprite, float x, float y, float alpha);
// The mouse position cut to integers.
int16_t BoxMouseX();
int16_t BoxMouseY();
