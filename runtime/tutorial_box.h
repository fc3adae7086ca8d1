// The tutorial panel: a title, a text of the node data's tutorial rows, an
// optional arrow pointing at a part of the screen, and skip (no more
// tutorials for this profile) and continue. The interface owns it and
// drives it; it fades out while the interface's tutorialClosing is set.
#pragma once

#include "runtime/button_box.h"

class CTutorialBox : public CButtonBox {
public:
    ~CTutorialBox() override;
    // (x, y) in content coordinates, -1 for a centred panel; `clock` 1 to 12
    // points the arrow like a clock's hour hand, -1 for none.
    void Open(int16_t type, const char* key, bool horizontalPanel, int16_t x, int16_t y, int16_t clock);
    using CButtonBox::Open;
    void Update(float dt) override;
    void Render() override;
    void OnAccept() override;
    void OnCancel() override;
    void OnLostDevice() override;
    void OnResetDevice() override;

    bool HitTestPanel(int16_t x, int16_t y) const;
    // Where the arrow is drawn; false without an arrow.
    bool ArrowPlace(int32_t& x, int32_t& y) const;

    uint8_t horizontal = 0;
    CSprite* arrow = nullptr;
    int16_t arrowClock = -1;
};
