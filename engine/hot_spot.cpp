/*
 * Tracks whether the pointer is over a clickable area and reacts only when that changes: entering
 * shows the highlight object and plays a sound, leaving hides the object. The pointerOver flag
 * carries this state between Update calls, and HideMouseOver forces the leaving half. The object
 * is looked up by name at each use, so no pointer to it is kept.
 */
#include "engine/names.h"
#include "engine/hot_spot.h"

#include <algorithm>

#include "engine/object_services.h"
#include "engine/sound_manager.h"
#include "engine/text_util.h"
#include "engine/window_state.h"

CHotSpot::CHotSpot() {
    typeTag = kTagHotSpot;
    position = {400.0f, 300.0f, 5000.0f};
    defaultCursor = 1;
}

CGameObject* CHotSpot::FindMouseOverObject() const {
    if (mouseOverObject.empty() || NamesEqual(mouseOverObject.c_str(), "particles")) return nullptr;
    CObjectServices* services = GetObjectServices();
    return services ? services->FindObject(mouseOverObject.c_str()) : nullptr;
}

void CHotSpot::Update(float dt) {
    CSprite::Update(dt);
    CObjectServices* services = GetObjectServices();
    // While interaction is off or the pause is shown, pointerOver and the highlight stay as they
    // are.
    if (!services || !services->CanInteract() || services->PauseShown()) return;
    // Clamped before narrowing, so 40000 becomes 32767 instead of wrapping to a negative
    // coordinate.
    const auto pointer = [](float value) { return int16_t(std::clamp(TruncToInt(value), -32768, 32767)); };
    // Conditions are evaluated only under the pointer, and an area whose event stops holding
    // counts as left.
    const bool over = PointInside(pointer(gMouseX), pointer(gMouseY), true) && HasEvent();
    if (over && !pointerOver) {
        pointerOver = 1;
        if (CGameObject* object = FindMouseOverObject()) object->Show();
        if (gSoundManager && !mouseOverSound.empty()) gSoundManager->Play(mouseOverSound.c_str(), 0, -1, nullptr);
    } else if (!over && pointerOver) {
        pointerOver = 0;
        if (CGameObject* object = FindMouseOverObject()) object->Hide();
    }
}

void CHotSpot::HideMouseOver() {
    if (!pointerOver) return;
    pointerOver = 0;
    if (CGameObject* object = FindMouseOverObject()) object->Hide();
}

// A "map_click" sound needs a current event that contains "scene "; other sounds are not
// restricted.
bool CHotSpot::ClickSoundAllowed() {
    if (!ContainsNoCase(clickSound.c_str(), "map_click")) return true;
    std::string script;
    return GetEvent(&script, false) && script.find("scene ") != std::string::npos;
}

void CHotSpot::OnClick() {
    if (gSoundManager && !clickSound.empty() && ClickSoundAllowed())
        gSoundManager->Play(clickSound.c_str(), 0, -1, nullptr);
}

bool CHotSpot::Load(MemFile* file) {
    if (!CSprite::Load(file)) return false;
    ObjectRecord record(file);
    int16_t count = 0;
    if (!record.EnterChunk(kChunkHotSpot, count)) return !record.Failed();
    ChunkFields fields(count);
    (void)(record.ReadString(mouseOverObject) && fields.Next() && record.ReadString(mouseOverSound) &&
           fields.Next() && record.ReadString(clickSound));
    return !record.Failed();
}
