/*
 * Runs a scene's item search in two modes: a counter over all its items, or a random pick of named
 * ones shown in a grid. BuildFindList fills entries from the scene on Init and on re-entry, and
 * Append restores earlier finds from the node tags. A press on a listed item goes from
 * OnLButtonDown to MarkFound, which stores the find, and then to CheckComplete, which runs the
 * node's event once nothing is left. Update and RenderTop share justFound, the entry whose label
 * is fading.
 */
#include "puzzles/hidden_object.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/code_sounds.h"
#include "engine/item.h"
#include "engine/names.h"
#include "engine/sound_manager.h"
#include "engine/type_tag.h"
#include "platform/random.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/inventory.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

constexpr int16_t kListFont = 9;
constexpr int16_t kListColour = 0;
constexpr int32_t kCentred = 5;  // horizontally and vertically
constexpr float kLabelFadePerSecond = 250.0f;
// Slots 0..15 have a found flag; later ones cannot be remembered.
constexpr int kRememberedSlots = 16;
// A pick is a tag byte; 255 marks a position left without an item.
constexpr int kNoPick = 255;
// With at most 255 items the indices run from 0 to 254, so 255 stays free as the marker.
constexpr int kMaxPickable = kNoPick;
// Redraws of a taken index before the next free one is taken instead, so a
// poor generator cannot hold the game.
constexpr int kMaxRedraws = 10000;

// A missing tag reads as -1: no flags, no pick.
int16_t TagOrZero(const std::string& name) {
    const int16_t value = GetNodeTag(name.c_str());
    return value < 0 ? int16_t(0) : value;
}

// One integer as a conversion with these flags, width and precision would
// print it.
std::string FormatInteger(int number, const std::string& flags, int width, int precision) {
    const bool negative = number < 0;
    // Widened before negating, because the lowest int has no positive counterpart.
    std::string digits = std::to_string(negative ? -int64_t(number) : int64_t(number));
    if (precision >= 0 && int(digits.size()) < precision) digits.insert(0, size_t(precision) - digits.size(), '0');
    if (precision == 0 && number == 0) digits.clear();
    const bool left = flags.find('-') != std::string::npos;
    std::string sign;
    if (negative)
        sign = "-";
    else if (flags.find('+') != std::string::npos)
        sign = "+";
    else if (flags.find(' ') != std::string::npos)
        sign = " ";
    const int padding = std::max(0, width - int(sign.size() + digits.size()));
    if (left) return sign + digits + std::string(size_t(padding), ' ');
    // Zero padding goes between sign and digits: -7 with flag 0 and width 3 gives -07. As in
    // printf, a left flag or a precision turns it off.
    if (flags.find('0') != std::string::npos && precision < 0) return sign + std::string(size_t(padding), '0') + digits;
    return std::string(size_t(padding), ' ') + sign + digits;
}

// The content's counter format with the number in its first integer
// conversion. Only flags, a small width and precision and d, i or u are
// filled in; any other conversion is kept as text, so a format never reads
// an argument it was not given.
std::string FormatCount(const char* format, int number) {
    std::string out;
    bool used = false;
    for (const char* p = format; *p != '\0';) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        const char* q = p + 1;
        std::string flags;
        while (*q != '\0' && std::strchr("-+ #0", *q) != nullptr) flags += *q++;
        // Reads up to three digits and skips the rest, returning false for longer numbers. %1000d
        // is therefore kept as text, and a width that is used cannot exceed 999.
        auto readNumber = [&q](int& value) {
            const char* start = q;
            value = 0;
            while (std::isdigit(static_cast<unsigned char>(*q))) {
                if (q - start < 3) value = value * 10 + (*q - '0');
                ++q;
            }
            return q - start <= 3;
        };
        int width = 0;
        int precision = -1;
        bool small = readNumber(width);
        if (*q == '.') {
            ++q;
            // The call comes first in the && so that the precision's digits are consumed even when
            // the width was too long.
            small = readNumber(precision) && small;
        }
        while (*q != '\0' && std::strchr("hlLqjzt", *q) != nullptr) ++q;
        if (!used && small && *q != '\0' && std::strchr("diu", *q) != nullptr) {
            out += FormatInteger(number, flags, width, precision);
            used = true;
            p = q + 1;
            continue;
        }
        // The conversion's letter is copied with it, but q never steps past the end of a format
        // that stops early.
        if (*q != '\0') ++q;
        out.append(p, q);
        p = q;
    }
    return out;
}

}  // namespace

CHiddenObject::CHiddenObject() {
    showInterface = 1;
    if (gInventory != nullptr) gInventory->Deselect();
    if (gEventLoop != nullptr && gEventLoop->IsEventQueued("conv", nullptr, nullptr, false)) waitingForTalk = 1;
}

CHiddenObject::~CHiddenObject() {
    if (gSoundManager != nullptr) {
        gSoundManager->Stop("penalty");
        gSoundManager->Stop("sonar");
    }
}

void CHiddenObject::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    std::string second, counter, singular;
    GetNodePuzzle(word, &second, &total, &counter, &singular);
    CopyCut(itemName, sizeof itemName, second.c_str());
    CopyCut(text, sizeof text, counter.c_str());
    CopyCut(singularText, sizeof singularText, singular.c_str());
    // name must be set before BuildFindList, which builds the tag names from it.
    CopyCut(name, sizeof name, word);
    BuildFindList();
}

void CHiddenObject::OnSceneReenter() {
    CPuzzle::OnSceneReenter();
    BuildFindList();
}

// Two tags hold eight flags each: slot 3 is bit 3 of the first, slot 10 is bit 2 of the second.
std::string CHiddenObject::FoundTagName(int slot) const {
    return std::string(name) + (slot < 8 ? "1" : "2");
}

std::string CHiddenObject::PickTagName(int position) const {
    return std::string(name) + "_" + std::to_string(position);
}

void CHiddenObject::BuildFindList() {
    entries.clear();
    // The entry the label belonged to is gone.
    justFound = nullptr;
    labelAlpha = 0.0f;
    foundCount = 0;
    // Slots and saved picks come from positions in this list, so they mean the same items only
    // while the scene's object order stays the same.
    std::vector<CGameObject*> items;
    if (CScene* scene = Owner()) {
        for (CGameObject* object : scene->Objects())
            if (object->typeTag == kTagItem) items.push_back(object);
    }
    if (Counted())
        BuildCounted(items);
    else
        BuildRandom(items);
}

void CHiddenObject::BuildCounted(const std::vector<CGameObject*>& items) {
    for (size_t i = 0; i < items.size(); ++i) Append(items[i], int(i));
}

void CHiddenObject::BuildRandom(const std::vector<CGameObject*>& items) {
    // Only indices a tag byte can hold, less the marker, are picked.
    const int pickable = int(std::min<size_t>(items.size(), kMaxPickable));
    // In a fresh draw a required item is sure of a place, at a random position; of several, the
    // last one is used.
    int forcedIndex = -1;
    int forcedPosition = -1;
    for (int i = 0; i < pickable; ++i) {
        if (static_cast<const CItem*>(items[size_t(i)])->required == 0) continue;
        forcedIndex = i;
        forcedPosition = platform::Random() % kPickCount;
    }

    bool stored = false;
    // Index 0 can be drawn only once and an empty position stores 255, so a saved draw has a
    // nonzero tag somewhere.
    for (int p = 0; p < kPickCount && !stored; ++p) stored = TagOrZero(PickTagName(p)) != 0;

    std::vector<bool> used(size_t(pickable), false);
    int usedCount = 0;
    for (int p = 0; p < kPickCount; ++p) {
        const std::string tag = PickTagName(p);
        int index = -1;
        if (stored) {
            // A pick naming no item of the scene, or one already listed,
            // leaves its position empty.
            const int pick = GetNodeTag(tag.c_str());
            // This also drops the 255 marker, since pickable is at most 255.
            if (pick < 0 || pick >= pickable || used[size_t(pick)]) continue;
            index = pick;
        } else if (p == forcedPosition) {
            index = forcedIndex;
        } else {
            // One item is held back for the forced position until that is filled. With 3 items and
            // forced position 5, positions 0 and 1 take the other two, 2 to 4 stay empty and 5
            // gets the forced one.
            const bool forcedWaiting = forcedIndex >= 0 && !used[size_t(forcedIndex)];
            if (pickable - usedCount - (forcedWaiting ? 1 : 0) <= 0) {
                // Fewer items than positions: this one stays empty.
                SetNodeTag(tag.c_str(), kNoPick);
                continue;
            }
            // The check above guarantees a free index, so the stepping loop that takes over after
            // too many redraws must end.
            int tries = 0;
            do {
                index = platform::Random() % pickable;
            } while ((used[size_t(index)] || index == forcedIndex) && ++tries < kMaxRedraws);
            while (used[size_t(index)] || index == forcedIndex) index = (index + 1) % pickable;
        }
        used[size_t(index)] = true;
        ++usedCount;
        if (!stored) SetNodeTag(tag.c_str(), int16_t(index));
        // Slots count down from kPickCount at the first position to 1 at the last; RenderTop turns
        // them back into positions.
        Append(items[size_t(index)], kPickCount - p);
    }
}

void CHiddenObject::Append(CGameObject* object, int slot) {
    auto entry = std::make_unique<FindEntry>();
    entry->object = object;
    entry->slot = int16_t(slot);
    if (slot < kRememberedSlots) {
        // A find kept in the tag hides its object again and counts towards foundCount, which
        // BuildFindList has reset.
        const int flags = TagOrZero(FoundTagName(slot));
        if ((flags >> (slot % 8)) & 1) {
            entry->found = 1;
            object->Hide();
            ++foundCount;
        }
    }
    entries.push_back(std::move(entry));
}

void CHiddenObject::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    CScene* scene = Owner();
    CGameObject* object = scene != nullptr ? scene->PickItem(int16_t(x), int16_t(y)) : nullptr;
    FindEntry* hit = nullptr;
    if (object != nullptr) {
        for (const auto& entry : entries) {
            if (entry->found == 0 && entry->object == object) {
                hit = entry.get();
                break;
            }
        }
    }
    // Empty ground, an unlisted item and one already found all count as a miss.
    if (hit == nullptr) {
        puzzle::PlayOnce(CodeSound("sounds\\hog_miss.wav"));
        return;
    }
    puzzle::PlayOnce(CodeSound("sounds\\hog_find.wav"));
    static_cast<CItem*>(object)->StartCollect();
    // Points into entries, so it must be cleared whenever they are.
    justFound = hit;
    labelAlpha = 255.0f;
    MarkFound(*hit);
    CheckComplete(false);
}

void CHiddenObject::MarkFound(FindEntry& entry) {
    entry.found = 1;
    if (entry.slot >= 0 && entry.slot < kRememberedSlots) {
        const std::string tag = FoundTagName(entry.slot);
        // The OR keeps the other flags already stored in the tag.
        SetNodeTag(tag.c_str(), int16_t(TagOrZero(tag) | (1 << (entry.slot % 8))));
    }
    ++foundCount;
    // Saves after a find unless it brings foundCount to total.
    if (foundCount != total && gGameState != nullptr) gGameState->SaveProfile();
}

void CHiddenObject::CheckComplete(bool finishing) {
    if (!finishing) {
        for (const auto& entry : entries)
            if (entry->found == 0) return;
    }
    puzzle::PlayOnce(CodeSound("sounds\\hog_win.wav"));
    // The pause is handed over before the event, and at 1.5 seconds it is longer than the label's
    // fade of 255 / 250, about 1.02.
    if (!finishing) puzzle::RunOnMainLoop("wait 1.5");
    char script[kMaxEventScriptLength + 1];
    GetNodeEvent(name, script, sizeof script);
    puzzle::RunOnMainLoop(script);
}

// Marks and hides everything left, without the collect step of a press, then runs the node's event
// without the pause.
void CHiddenObject::OnAction(const char* word, const char*) {
    if (word == nullptr || !NamesEqual(word, "finish")) return;
    for (const auto& entry : entries) {
        if (entry->found != 0) continue;
        MarkFound(*entry);
        entry->object->Hide();
    }
    CheckComplete(true);
}

CGameObject* CHiddenObject::GetHintObject() {
    // List order decides the hint; null means that nothing is left to find.
    for (const auto& entry : entries)
        if (entry->found == 0) return entry->object;
    return nullptr;
}

void CHiddenObject::Update(float dt) {
    CPuzzle::Update(dt);
    if (waitingForTalk != 0) {
        // The label's fade is held until the event loop is idle.
        if (gEventLoop == nullptr || !gEventLoop->IsBusy()) waitingForTalk = 0;
        return;
    }
    if (justFound == nullptr) return;
    labelAlpha -= kLabelFadePerSecond * dt;
    if (labelAlpha <= 0.0f) {
        labelAlpha = 0.0f;
        justFound = nullptr;
    }
}

std::string CHiddenObject::CounterText() const {
    // total comes from the puzzle row, not from the size of entries. With total 10 and 9 found,
    // the singular format gets 1.
    const int left = total - foundCount;
    // A row without its singular format keeps the plural one.
    const bool singular = foundCount == total - 1 && singularText[0] != '\0';
    return FormatCount(singular ? singularText : text, left);
}

void CHiddenObject::RenderTop() {
    if (gInterface == nullptr) return;
    // A shown conversation has the bottom bar.
    if (gDialogue != nullptr && gDialogue->shown) return;
    const int16_t alpha = int16_t(Owner() != nullptr ? Owner()->GetFadeAlpha() : 255);
    if (Counted()) {
        gInterface->DrawTextInRect(kListFont, listRect, kListColour, CounterText().c_str(), alpha, kCentred);
        return;
    }
    // Three columns of four cells, one a pick position, filled top to bottom
    // and left to right; a position left without an item stays empty.
    const int32_t width = (listRect.right - listRect.left) / 3;
    const int32_t height = (listRect.bottom - listRect.top) / 4;
    for (const auto& entry : entries) {
        const int position = kPickCount - entry->slot;
        if (position < 0 || position >= kPickCount) continue;
        CInterface::TextRect cell;
        // Position 5 lands in column 1, row 1, both counted from 0.
        cell.left = listRect.left + (position / 4) * width;
        cell.top = listRect.top + (position % 4) * height;
        cell.right = cell.left + width;
        cell.bottom = cell.top + height;
        const char* label = entry->object->description.c_str();
        // A found label is drawn only while it fades; after that its cell stays blank.
        if (entry->found == 0)
            gInterface->DrawTextInRect(kListFont, cell, kListColour, label, alpha, kCentred);
        else if (entry.get() == justFound)
            gInterface->DrawTextInRect(kListFont, cell, kListColour, label, int16_t(labelAlpha), kCentred);
    }
}
