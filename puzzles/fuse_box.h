// The fuse box: a patch board of wires (the scene's PATH objects) whose
// loose ends are joined by jack plugs; colour flows from each feed along the
// joined wires, and when the red, green and blue feeds reach their cable
// ends the script "event fsp_fusebox" runs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/puzzle.h"

class CGameObject;
class CPath;

class CFuseBox : public CPuzzle {
public:
    struct Point {
        int32_t x = -1;
        int32_t y = -1;
    };
    struct Node {
        Point endA;
        Point endB;
        uint8_t usedA = 0;
        uint8_t usedB = 0;
        CGameObject* picture = nullptr;  // not owned
        CPath* path = nullptr;           // not owned
        int16_t type = 0;                // 0 wire, 1 feed, 2 cable end
        int16_t colour = 0;              // 0 none, 1 red, 2 green, 3 blue
        Node* next = nullptr;
    };
    struct Jack {
        Node* node1 = nullptr;
        Node* node2 = nullptr;
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int16_t end1 = 0;
        int16_t end2 = 0;
    };

    // Reads the board from the current scene's paths.
    CFuseBox();
    ~CFuseBox() override;

    void Render() override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void Init(const char* word, CScene* scene) override;

    // A jack could go in at the point.
    bool JackPossible(int32_t x, int32_t y) const;
    // The board lattice a jack's positions snap to.
    static int32_t SnapX(int32_t x);
    static int32_t SnapY(int32_t y);

    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<Jack>> jacks;
    CGameObject* jackPicture = nullptr;  // not owned

private:
    // The first unused end less than 8 pixels from the point; false if none.
    bool FreeEndNear(int32_t x, int32_t y, Node*& node, int16_t& end) const;
    bool PlaceJack(int32_t x, int32_t y);
    void RemoveJack(size_t index);
    void Connect(Node* a, int16_t endA, Node* b, int16_t endB);
    void GiveColour(Node* node, int16_t colour);
    // Colours the nodes after `from` along next with the colour of each one's
    // predecessor, cutting links that point straight back.
    void WalkOn(Node* from);
    void TakeColourFrom(Node* from);
    void CheckWin();
};
