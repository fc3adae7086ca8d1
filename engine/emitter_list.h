// A scene's emitters: updated in the order they were added, the finished
// ones deleted unless kept, drawn over the whole screen.
#pragma once

#include <memory>
#include <vector>

#include "engine/emitter.h"

class CEmitterList {
public:
    CEmitterList() = default;
    ~CEmitterList() { Clear(); }
    CEmitterList(const CEmitterList&) = delete;
    CEmitterList& operator=(const CEmitterList&) = delete;

    void Update(float dt);
    void Render();
    // The list owns the emitter from now on; null is ignored.
    void Add(CBaseEmitter* emitter);
    void Remove(CBaseEmitter* emitter);
    // Deletes every emitter, the last added first.
    void Clear();
    void OnLostDevice();
    void OnResetDevice();

    size_t Count() const { return emitters_.size(); }
    CBaseEmitter* At(size_t i) const { return emitters_[i].get(); }

private:
    std::vector<std::unique_ptr<CBaseEmitter>> emitters_;
};
