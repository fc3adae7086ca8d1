// Node data: the named events, inventory rows, tags, conversations, puzzle
// rows and tutorial texts of the current node, read from "text\node%d.txt"
// and "text\gen.txt". Tags, conversation flags and item states are mirrored
// into the current profile by their row index. The inventory rows are handed
// to the inventory, which owns them (without an inventory they are dropped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/mem_file.h"
#include "engine/names.h"

class CSprite;

// Slots the profile has for one node file's rows.
constexpr int kMaxProfileItems = 16;
constexpr int kMaxProfileTags = 64;
constexpr int kMaxProfileConversations = 32;

struct NodeEvent {
    std::string name;
    std::string script;
};

struct NodeItem {
    char name[16] = {};
    std::string label;
    int16_t state = 0;  // 0 not held, 1 held, 2 used
    int16_t index = 0;
    CSprite* closeUp = nullptr;  // "_inv", loaded by the inventory
    CSprite* icon = nullptr;     // "_ico"
};

struct NodeTag {
    char name[16] = {};
    int16_t value = 0;
    int16_t index = 0;
};

struct DialogueRow {
    char conversation[16] = {};
    char lineId[8] = {};
    char speaker[16] = {};
    std::string text;
    std::optional<std::string> script;
    int16_t status = 0;
    int16_t index = 0;
    float start = 0.0f;
    float end = 0.0f;
    // The first row of a conversation in its file: it carries the
    // conversation's status and the index of its profile flag.
    bool startsConversation = false;
};

struct PuzzleRow {
    char name[16] = {};
    char second[16] = {};
    int16_t count = 0;
    std::string text;
    std::optional<std::string> secondText;
};

struct TutorialText {
    char name[32] = {};
    std::string text;
};

// In file order: node file first, then "text\gen.txt".
extern std::vector<std::unique_ptr<NodeEvent>> gNodeEvents;
extern std::vector<std::unique_ptr<NodeTag>> gNodeTags;
extern std::vector<std::unique_ptr<DialogueRow>> gNodeDialogue;
extern std::vector<std::unique_ptr<PuzzleRow>> gNodePuzzles;
extern std::vector<std::unique_ptr<TutorialText>> gNodeTutorials;

constexpr const char* kSharedNodeFile = "text\\gen.txt";

void LoadNode(int node);
// Why the node's file is damaged (it cannot be read, names no section, or
// ends at a blank line above the sections that would give its "start"
// event), naming the file; empty when it reads well. A file that names its
// sections but no "start" event starts its node with an empty script.
std::string NodeFileProblem(int node);
void ReadNodeFile(const char* path);
// The rows of an open node file, appended; the file stays open.
void ReadNodeStream(MemFile* file);
// Frees every row, the inventory's items included.
void ClearNode();
void ReadDialogueLines(MemFile* file);
// Some row of the node belongs to this conversation.
bool HasDialogueRows(const char* conversation);
// -1 continues the saved game. Run by a script's "node" command, a node
// whose "start" event has no script, in a script that shows nothing after
// it, stops the game as a damaged node file does.
void StartNode(int16_t node);

void SetNodeTag(const char* name, int16_t value);
int16_t GetNodeTag(const char* name);
int16_t GetConvStatus(const char* name);
// Sets the status of a conversation's first row and its profile flag.
void SetNodeConvStatus(const char* name, int16_t status);
// Sets an item's state and its profile byte.
void SetNodeItemState(const char* name, int16_t state);
// The inventory's item of that name, or null.
NodeItem* FindNodeItem(const char* name);
// Copies the event's script (cut to fit); empty when there is no such event.
void GetNodeEvent(const char* name, char* out, size_t outSize);
// Outputs that are null are skipped; the second text is written only when the
// row has one. Nothing is written when no row has the name.
bool GetNodePuzzle(const char* name, std::string* second, int16_t* count, std::string* text,
                   std::string* secondText);
bool GetNodeTutorial(const char* name, std::string* text);
