// The in-game menu (box type 3): resume, options, help, back to the main
// menu.
#pragma once

#include "runtime/button_box.h"

class CMenuBox : public CButtonBox {
public:
    ~CMenuBox() override = default;
    void Open(int16_t type, const char* key) override;
    void OnLButtonDown(int16_t x, int16_t y) override;
};
