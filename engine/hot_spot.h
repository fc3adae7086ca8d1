// An invisible clickable area that shows another object and plays a sound
// while the pointer is over it, and plays a sound when clicked.
#pragma once

#include <string>

#include "engine/sprite.h"

class CHotSpot : public CSprite {
public:
    CHotSpot();
    ~CHotSpot() override = default;

    void Update(float dt) override;
    void OnClick() override;
    bool Load(MemFile* file) override;
    bool LoadImage(const char*) override { return false; }

    void HideMouseOver();
    bool ClickSoundAllowed();

    std::string mouseOverObject;
    std::string mouseOverSound;
    std::string clickSound;
    uint8_t pointerOver = 0;

private:
    // The highlight object in the current scene; null for none or "particles".
    CGameObject* FindMouseOverObject() const;
};
