/*
 * Models a patch board as nodes linked by next and passes a feed's colour along those links. The
 * constructor builds the nodes from the current scene's numbered paths; a press then either places
 * a jack, through PlaceJack and Connect, or takes one out through RemoveJack. Connect and
 * RemoveJack keep the used flags, the links and the picture tints in step, and CheckWin follows
 * the links after a placement. Jacks hold plain pointers to the nodes, so a node must outlive its
 * jacks.
 */
#include "puzzles/fuse_box.h"

#include <cmath>
#include <string>

#include "engine/code_sounds.h"
#include "engine/names.h"
#include "engine/path.h"
#include "engine/type_tag.h"
#include "engine/window_state.h"
#include "runtime/event_loop.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

constexpr int32_t kLatticeLeft = 197;
constexpr int32_t kLatticeTop = 90;
constexpr int32_t kLatticeStepX = 19;
constexpr int32_t kLatticeStepY = 21;
// A jack joins two ends this far either side of the press.
constexpr int32_t kJackReach = 10;
constexpr int kNearEnough = 8;
constexpr int32_t kJackBoxHalf = 10;
constexpr int16_t kPreviewAlpha = 128;

int16_t ColourOf(const std::string& text) {
    if (NamesEqual(text.c_str(), "red")) return 1;
    if (NamesEqual(text.c_str(), "green")) return 2;
    if (NamesEqual(text.c_str(), "blue")) return 3;
    return 0;
}

// Colour 0 lights all three channels, which is white; 1, 2 and 3 keep just one. Nodes without a
// picture, such as feeds, pass null here.
void Tint(CGameObject* picture, int16_t colour) {
    if (picture == nullptr) return;
    const float r = colour == 0 || colour == 1 ? 1.0f : 0.0f;
    const float g = colour == 0 || colour == 2 ? 1.0f : 0.0f;
    const float b = colour == 0 || colour == 3 ? 1.0f : 0.0f;
    picture->material.diffuse = {r, g, b, 1.0f};
}

// Rounds to the nearest lattice line and clamps below the first. With first 197 and step 19, 206
// is 9 past and gives 197, while 207 is 10 past and gives 216.
int32_t Snap(int32_t value, int32_t first, int32_t step) {
    if (value <= first) return first;
    const int32_t k = (value - first) / step;
    const int32_t rest = (value - first) % step;
    return first + step * (rest * 2 > step ? k + 1 : k);
}

bool Readable(const CFuseBox::Node& node, int16_t end, CFuseBox::Point& at) {
    at = end == 0 ? node.endA : node.endB;
    return (end == 0 ? node.usedA : node.usedB) == 0;
}

// The picture named by a path's description.
CGameObject* PictureOf(const CPath& path) {
    if (gCurrentScene == nullptr || path.description.empty()) return nullptr;
    // The lookup adds a dot, so cable_5 is sought as "cable_5.".
    return gCurrentScene->FindObject((path.description + ".").c_str(), 1, 0);
}

}  // namespace

CFuseBox::CFuseBox() {
    if (gCurrentScene == nullptr) return;
    jackPicture = gCurrentScene->FindObject("jack.", 1, 0);
    // Paths must be numbered from 1 without a gap; the first missing number ends the board.
    for (int n = 1;; ++n) {
        CGameObject* object = gCurrentScene->FindObjectByTag(n, kTagPath);
        if (object == nullptr) break;
        auto* path = static_cast<CPath*>(object);
        auto node = std::make_unique<Node>();
        node->path = path;
        node->type = path->pathType;
        ObjectPoint point;
        // An end the path has no point for never takes a jack.
        auto end = [&](int index, Point& at, uint8_t& used) {
            if (path->GetPolygonPoint(index, point)) {
                at = {point.x, point.y};
            } else {
                at = {-1, -1};
                used = 1;
            }
        };
        // A feed can be joined only at its second point and a cable end only at its first, so the
        // other end is marked used from the start.
        if (node->type == 1) {
            node->colour = ColourOf(path->description);
            node->usedA = 1;
            end(1, node->endB, node->usedB);
        } else if (node->type == 2) {
            end(0, node->endA, node->usedA);
            node->usedB = 1;
            node->picture = PictureOf(*path);
        } else {
            end(0, node->endA, node->usedA);
            end(1, node->endB, node->usedB);
            node->picture = PictureOf(*path);
        }
        Tint(node->picture, 0);
        nodes.push_back(std::move(node));
    }
}

CFuseBox::~CFuseBox() = default;

void CFuseBox::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::CopyRowText(word, text);
    CopyCut(name, sizeof name, word);
    ShowOverlay("scenes\\node12\\items\\jacks_inv.png");
}

int32_t CFuseBox::SnapX(int32_t x) { return Snap(x, kLatticeLeft, kLatticeStepX); }
int32_t CFuseBox::SnapY(int32_t y) { return Snap(y, kLatticeTop, kLatticeStepY); }

// Takes the first match in node order, endA before endB, not the nearest one. The distance is
// truncated before the test, so 7.9 passes and 8.0 does not. On failure found and end are left as
// they were.
bool CFuseBox::FreeEndNear(int32_t x, int32_t y, Node*& found, int16_t& end) const {
    for (const auto& node : nodes) {
        for (int16_t e = 0; e < 2; ++e) {
            Point at;
            if (!Readable(*node, e, at)) continue;
            const double dx = double(at.x) - double(x), dy = double(at.y) - double(y);
            if (int64_t(std::sqrt(dx * dx + dy * dy)) >= kNearEnough) continue;
            found = node.get();
            end = e;
            return true;
        }
    }
    return false;
}

// Looks for free ends 10 pixels left and right of the point, then 10 above and below; PlaceJack
// must try the same pairs. The two probes are 20 apart and each reaches less than 8, so one end
// cannot answer both.
bool CFuseBox::JackPossible(int32_t x, int32_t y) const {
    Node* node = nullptr;
    int16_t end = 0;
    if (FreeEndNear(x - kJackReach, y, node, end) && FreeEndNear(x + kJackReach, y, node, end)) return true;
    return FreeEndNear(x, y - kJackReach, node, end) && FreeEndNear(x, y + kJackReach, node, end);
}

bool CFuseBox::PlaceJack(int32_t x, int32_t y) {
    auto jack = std::make_unique<Jack>();
    const int32_t pairs[2][4] = {{x - kJackReach, y, x + kJackReach, y}, {x, y - kJackReach, x, y + kJackReach}};
    bool found = false;
    for (const auto& pair : pairs) {
        if (FreeEndNear(pair[0], pair[1], jack->node1, jack->end1) &&
            FreeEndNear(pair[2], pair[3], jack->node2, jack->end2)) {
            found = true;
            break;
        }
    }
    if (!found) return false;
    const Point one = jack->end1 == 0 ? jack->node1->endA : jack->node1->endB;
    const Point two = jack->end2 == 0 ? jack->node2->endA : jack->node2->endB;
    // Only the jack's own position, used for drawing and removal, is snapped; the node ends keep
    // their coordinates for later searches.
    jack->x1 = SnapX(one.x);
    jack->y1 = SnapY(one.y);
    jack->x2 = SnapX(two.x);
    jack->y2 = SnapY(two.y);
    Connect(jack->node1, jack->end1, jack->node2, jack->end2);
    jacks.push_back(std::move(jack));
    puzzle::PlayOnce(CodeSound("sounds\\jack_place.wav"));
    return true;
}

void CFuseBox::GiveColour(Node* node, int16_t colour) {
    node->colour = colour;
    Tint(node->picture, colour);
}

// `from` must already have its colour. If wires A and B point at each other and A is coloured, B
// takes A's colour and its link back to A is cut, so the chain then runs one way.
void CFuseBox::WalkOn(Node* from) {
    Node* prev = from;
    Node* cur = from->next;
    // A board whose links run in a ring is walked once round, not for ever.
    for (size_t steps = 0; cur != nullptr && steps < nodes.size(); ++steps) {
        GiveColour(cur, prev->colour);
        if (cur->next == prev) cur->next = nullptr;
        prev = cur;
        cur = cur->next;
    }
}

// Clears `from` itself too but leaves the links, so the loose chain can be coloured again when it
// is rejoined.
void CFuseBox::TakeColourFrom(Node* from) {
    Node* cur = from;
    for (size_t steps = 0; cur != nullptr && steps < nodes.size(); ++steps) {
        GiveColour(cur, 0);
        cur = cur->next;
    }
}

void CFuseBox::Connect(Node* a, int16_t endOfA, Node* b, int16_t endOfB) {
    (endOfA == 0 ? a->usedA : a->usedB) = 1;
    (endOfB == 0 ? b->usedA : b->usedB) = 1;
    // Two uncoloured nodes are only linked. If one has colour, the link leads away from it and the
    // colour spreads. If both have, the ends are taken but no link is set and no colour changes.
    if (a->colour == 0 && b->colour == 0) {
        if (b->type == 2) {
            a->next = b;
        } else if (a->type == 2) {
            b->next = a;
        } else {
            // A wire's second end leads on towards its cable, whichever side
            // of the jack it is on: a board may run either way.
            if (a->next == nullptr || endOfA == 1) a->next = b;
            if (b->next == nullptr || endOfB == 1) b->next = a;
        }
    } else if (a->colour == 0) {
        b->next = a;
        // The new node is coloured first because WalkOn copies from it.
        GiveColour(a, b->colour);
        WalkOn(a);
    } else if (b->colour == 0) {
        a->next = b;
        GiveColour(b, a->colour);
        WalkOn(b);
    }
}

void CFuseBox::RemoveJack(size_t index) {
    Jack& jack = *jacks[index];
    Node* one = jack.node1;
    Node* two = jack.node2;
    (jack.end1 == 0 ? one->usedA : one->usedB) = 0;
    (jack.end2 == 0 ? two->usedA : two->usedB) = 0;
    // The link's direction tells which side got its colour from the other. With a feed, A and B in
    // a row, taking out the jack between A and B clears B and leaves A coloured.
    if (one->colour != 0) {
        if (one->next == two) {
            one->next = nullptr;
            TakeColourFrom(two);
        } else if (two->next == one) {
            two->next = nullptr;
            TakeColourFrom(one);
        }
    } else {
        if (one->next == two) one->next = nullptr;
        if (two->next == one) two->next = nullptr;
    }
    puzzle::PlayOnce(CodeSound("sounds\\jack_remove.wav"));
    // Erased last, since `jack` refers to the object this destroys.
    jacks.erase(jacks.begin() + std::ptrdiff_t(index));
}

void CFuseBox::CheckWin() {
    for (const auto& node : nodes) {
        if (node->type != 1) continue;
        const Node* last = node.get();
        // The step limit ends the walk when the links form a ring.
        for (size_t steps = 0; last->next != nullptr && steps < nodes.size(); ++steps) last = last->next;
        if (last->type != 2) return;
        const char* feed = node->path->description.c_str();
        const char* end = last->path->description.c_str();
        const bool passes = (NamesEqual(feed, "red") && NamesEqual(end, "cable_5")) ||
                            (NamesEqual(feed, "green") && NamesEqual(end, "cable_3")) ||
                            (NamesEqual(feed, "blue") && NamesEqual(end, "cable_4"));
        if (!passes) return;
    }
    puzzle::RunOnMainLoop("event fsp_fusebox");
}

void CFuseBox::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    if (cardState != 0 || (gEventLoop != nullptr && gEventLoop->IsBusy())) return;
    // Placing is tried before removing, so a press where both are possible adds a jack.
    if (JackPossible(x, y)) {
        if (PlaceJack(x, y)) CheckWin();
        return;
    }
    for (size_t i = 0; i < jacks.size(); ++i) {
        const Jack& jack = *jacks[i];
        // A jack from x 197 to 216 has its middle at 206 and answers presses from 196 to 215.
        const int32_t mx = jack.x1 + (jack.x2 - jack.x1) / 2;
        const int32_t my = jack.y1 + (jack.y2 - jack.y1) / 2;
        if (x >= mx - kJackBoxHalf && x < mx + kJackBoxHalf && y >= my - kJackBoxHalf && y < my + kJackBoxHalf) {
            RemoveJack(i);
            return;
        }
    }
}

void CFuseBox::Render() {
    CPuzzle::Render();
    if (cardState != 0 || jackPicture == nullptr) return;
    const int32_t halfW = jackPicture->width / 2, halfH = jackPicture->height / 2;
    for (const auto& jack : jacks) {
        const int32_t mx = jack->x1 + (jack->x2 - jack->x1) / 2;
        const int32_t my = jack->y1 + (jack->y2 - jack->y1) / 2;
        jackPicture->DrawAt(float(mx - halfW), float(my - halfH), 0.0f, -1, 0.0f);
    }
    // The preview follows the mouse in whole pixels and is not snapped, unlike a placed jack.
    const int32_t mouseX = TruncToInt(gMouseX), mouseY = TruncToInt(gMouseY);
    if (JackPossible(mouseX, mouseY))
        jackPicture->DrawAt(float(mouseX - halfW), float(mouseY - halfH), 0.0f, kPreviewAlpha, 0.0f);
}
