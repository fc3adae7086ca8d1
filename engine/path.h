// A typed polygon or polyline that puzzles read as geometry; never drawn or
// clicked.
#pragma once

#include "engine/sprite.h"

class CPath : public CSprite {
public:
    CPath();
    ~CPath() override = default;

    bool Load(MemFile* file) override;
    void OnLostDevice() override {}
    void OnResetDevice() override {}
    bool LoadImage(const char*) override { return false; }

    int16_t pathType = 0;  // 0 normal, 1 start, 2 end
};
