// The search scene: the player looks for the scene's item pictures and
// clicks them. In counted mode every item is to be found and the bottom bar
// counts the ones left; in random mode twelve items are picked once (kept in
// tags) and their labels are listed in three columns. What was found lives in
// two tags of found flags, so a search left half done goes on where it
// stopped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/interface.h"
#include "runtime/puzzle.h"

class CHiddenObject : public CPuzzle {
public:
    // One item to find.
    struct FindEntry {
        CGameObject* object = nullptr;  // an item of the scene, not owned
        int16_t found = 0;
        // The bit of the found flags: 0..7 in "<name>1", 8..15 in "<name>2".
        int16_t slot = 0;
    };

    // The count of the puzzle row that selects counted mode.
    static constexpr int16_t kCountedTotal = 10;
    static constexpr int kPickCount = 12;

    CHiddenObject();
    ~CHiddenObject() override;

    void Update(float dt) override;
    // The counter or the list in the bottom bar.
    void RenderTop() override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnKeyDown(uint8_t) override {}
    // "finish" finds everything left at once.
    void OnAction(const char* word, const char* argument) override;
    void Init(const char* word, CScene* scene) override;
    // The first item not found yet.
    CGameObject* GetHintObject() override;
    void OnSceneReenter() override;

    // Rebuilds the entries from the scene's items and the tags.
    void BuildFindList();
    // Sets the entry's found flag and saves the profile, except for the find
    // that completes the count.
    void MarkFound(FindEntry& entry);
    // With every entry found (or when finishing): the win sound and the
    // search's node event, after a short wait unless finishing.
    void CheckComplete(bool finishing);

    bool Counted() const { return total == kCountedTotal; }
    // The counter of counted mode, made from the row's formats.
    std::string CounterText() const;
    // The tags of this search: found flags 1 or 2, or the pick of a position.
    std::string FoundTagName(int slot) const;
    std::string PickTagName(int position) const;

    std::vector<std::unique_ptr<FindEntry>> entries;
    int16_t total = 0;
    int16_t foundCount = 0;
    char itemName[16] = {};
    char singularText[256] = {};
    // Built while a conversation was coming: the label fade waits for the
    // main loop to go idle.
    uint8_t waitingForTalk = 0;
    CInterface::TextRect listRect{188, 531, 787, 597};
    // The entry found last, whose label fades out.
    FindEntry* justFound = nullptr;
    float labelAlpha = 0.0f;

private:
    void BuildCounted(const std::vector<CGameObject*>& items);
    void BuildRandom(const std::vector<CGameObject*>& items);
    void Append(CGameObject* object, int slot);
};
