// The name field (box types 7 and 8): type 7 names the first profile, type
// 8 a new profile for the profile box stacked beneath it.
#pragma once

#include "runtime/button_box.h"

constexpr size_t kNameSize = 32;  // at most 31 characters
// Seconds between two flips of the caret.
constexpr float kCaretBlink = 0.33f;

class CNameBox : public CButtonBox {
public:
    ~CNameBox() override;
    void Open(int16_t type, const char* key) override;
    void Update(float dt) override;
    void Render() override;
    void OnChar(uint8_t c) override;
    void OnAccept() override;
    void OnLostDevice() override;
    void OnResetDevice() override;

    char name[kNameSize] = {};
    BoxRect nameRect;
    CSprite* caret = nullptr;
    float caretTimer = 0.0f;
    int16_t caretVisible = 0;

private:
    // Appends the character when the rules and the field's width allow it.
    void Type(char c);
    int32_t NameWidth(const char* text) const;
};
