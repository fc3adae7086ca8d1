// The help box (box type 5): four pages with ok, previous and next.
#pragma once

#include "runtime/button_box.h"

constexpr int kHelpPages = 4;

class CHelpBox : public CButtonBox {
public:
    ~CHelpBox() override;
    void Open(int16_t type, const char* key) override;
    void Render() override;
    void OnLButtonDown(int16_t x, int16_t y) override;
    void OnLostDevice() override;
    void OnResetDevice() override;

    int16_t page = 0;
    CSprite* pages[kHelpPages] = {};
};
