/*
 * Reads tab-separated node files into lists of rows, answers lookups by name in them, and moves
 * the game from one node to another. StartNode first checks the new file through Outline, which
 * stores nothing, and only then stops the old node, updates the profile, loads the rows and runs a
 * script. Rows take their saved values from the profile while they are read, so the profile has to
 * be set for the node before LoadNode. The setters afterwards write both the row and its profile
 * slot.
 */
#include "runtime/node_data.h"

#include <cstdio>
#include <cstring>

#include "engine/debug_log.h"
#include "engine/file_cache.h"
#include "engine/names.h"
#include "engine/player_message.h"
#include "engine/sound_manager.h"
#include "engine/text_util.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/inventory.h"
#include "runtime/player_words.h"
#include "runtime/saved_place.h"
#include "runtime/scene.h"

// Each row is allocated on its own, so a pointer to one stays good while the lists grow, but not
// past ClearNode.
std::vector<std::unique_ptr<NodeEvent>> gNodeEvents;
std::vector<std::unique_ptr<NodeTag>> gNodeTags;
std::vector<std::unique_ptr<DialogueRow>> gNodeDialogue;
std::vector<std::unique_ptr<PuzzleRow>> gNodePuzzles;
std::vector<std::unique_ptr<TutorialText>> gNodeTutorials;

namespace {

// The cell buffers have this size too: a cell is part of one line, so they must not be made
// smaller than the line.
constexpr int kLineSize = 1024;
// Dialogue rows read cells 0 to 6, so this must not drop below 7.
constexpr int kMaxCells = 8;

enum class Section { None, Events, Inventory, Tags, Dialogue, Puzzles, Tutorial };

// The cell is compared before it is unquoted. A row whose first cell is one of these words opens a
// section instead of being stored.
Section SectionOf(const char* cell) {
    static const struct {
        const char* word;
        Section section;
    } kWords[] = {{"events", Section::Events},     {"inventory", Section::Inventory},
                  {"tags", Section::Tags},         {"dialogue", Section::Dialogue},
                  {"puzzles", Section::Puzzles},   {"tutorial", Section::Tutorial}};
    for (const auto& entry : kWords)
        if (NamesEqual(cell, entry.word)) return entry.section;
    return Section::None;
}

// One cell as the rows store it: unquoted, or empty when missing.
struct Cells {
    // These point into the caller's line buffer, so they hold only until the next line is read.
    char* raw[kMaxCells] = {};
    int count = 0;
    char buffer[kLineSize];

    // Every call writes the same buffer, so a result has to be copied before the next call.
    const char* Get(int i) {
        buffer[0] = '\0';
        if (i < count) Unquote(buffer, raw[i]);
        return buffer;
    }
    // Tells a missing cell from an empty one, which Get returns alike.
    bool Has(int i) const { return i < count; }
};

bool ProfileExists() { return gGameState != nullptr; }

// What carries over from row to row within one file. The counter restarts with each section word
// and each file, and gives a row its index, which is also its profile slot.
struct FileReader {
    Section section = Section::None;
    int counter = 0;
    char previousConversation[16] = {};

    void Row(Cells& cells) {
        switch (section) {
        case Section::Events: {
            auto event = std::make_unique<NodeEvent>();
            event->name = cells.Get(0);
            event->script = cells.Get(1);
            gNodeEvents.push_back(std::move(event));
            ++counter;
            break;
        }
        case Section::Inventory: {
            auto item = std::make_unique<NodeItem>();
            CopyCut(item->name, sizeof item->name, cells.Get(0));
            item->label = cells.Get(1);
            item->index = int16_t(counter);
            // Rows 0 to 15 have a profile slot. A later one is still added, but keeps state 0 and
            // is not written back by SetNodeItemState.
            if (counter < kMaxProfileItems) {
                if (ProfileExists()) item->state = int16_t(gGameState->GetItemState(counter));
            } else {
                DebugLog("WARNING - Too many inventory items in Node file");
            }
            if (gInventory != nullptr) gInventory->AddItem(std::move(item));
            ++counter;
            break;
        }
        case Section::Tags: {
            auto tag = std::make_unique<NodeTag>();
            CopyCut(tag->name, sizeof tag->name, cells.Get(0));
            tag->index = int16_t(counter);
            if (counter < kMaxProfileTags) {
                if (ProfileExists()) tag->value = int16_t(gGameState->GetTagValue(counter));
            } else {
                DebugLog("WARNING - Too many tags in Node file");
            }
            gNodeTags.push_back(std::move(tag));
            ++counter;
            break;
        }
        case Section::Dialogue: {
            auto row = std::make_unique<DialogueRow>();
            FillDialogueRow(*row, cells);
            // The counter counts conversations here, not rows: for rows a, a, b the first gets
            // index 0 and the third index 1, and the second stays a plain follower. Only the row
            // just before is compared, so the rows of one conversation must stand together to
            // share an index.
            if (!NamesEqual(row->conversation, previousConversation)) {
                row->startsConversation = true;
                row->index = int16_t(counter);
                if (counter < kMaxProfileConversations) {
                    if (ProfileExists()) row->status = int16_t(gGameState->GetConvFlag(counter));
                } else {
                    DebugLog("WARNING - Too many conversations in Node file");
                }
                ++counter;
            }
            // Copies the whole array, so the two must keep the same size.
            std::memcpy(previousConversation, row->conversation, sizeof previousConversation);
            gNodeDialogue.push_back(std::move(row));
            break;
        }
        case Section::Puzzles: {
            auto puzzle = std::make_unique<PuzzleRow>();
            CopyCut(puzzle->name, sizeof puzzle->name, cells.Get(0));
            CopyCut(puzzle->second, sizeof puzzle->second, cells.Get(1));
            puzzle->count = int16_t(ReadDecimalInt(cells.Get(2)));
            puzzle->text = cells.Get(3);
            // A fifth cell sets the second text even when it is empty; without the cell it stays
            // unset and GetNodePuzzle leaves the caller's string alone.
            if (cells.Has(4)) puzzle->secondText = std::string(cells.Get(4));
            gNodePuzzles.push_back(std::move(puzzle));
            ++counter;
            break;
        }
        case Section::Tutorial: {
            auto tutorial = std::make_unique<TutorialText>();
            CopyCut(tutorial->name, sizeof tutorial->name, cells.Get(0));
            tutorial->text = cells.Get(1);
            gNodeTutorials.push_back(std::move(tutorial));
            ++counter;
            break;
        }
        case Section::None:
            break;
        }
    }

    // Static, because ReadDialogueLines fills its rows the same way without a reader. The index
    // and status are left to the caller.
    static void FillDialogueRow(DialogueRow& row, Cells& cells) {
        CopyCut(row.conversation, sizeof row.conversation, cells.Get(0));
        CopyCut(row.lineId, sizeof row.lineId, cells.Get(1));
        CopyCut(row.speaker, sizeof row.speaker, cells.Get(2));
        row.text = cells.Get(3);
        if (cells.Has(4)) {
            const char* script = cells.Get(4);
            // A cell of "0" means no script, just as a missing cell does.
            if (std::strcmp(script, "0") != 0) row.script = std::string(script);
        }
        row.start = ReadDecimalFraction(cells.Get(5));
        row.end = ReadDecimalFraction(cells.Get(6));
    }
};

// Events keep their name as a std::string and the other rows as a char array; this pair lets
// FindByName serve both.
const char* NameText(const char* name) { return name; }
const char* NameText(const std::string& name) { return name.c_str(); }

// The first match wins. As LoadNode reads the node's own file before the shared one, a node's row
// hides a shared row of the same name.
template <typename Row>
Row* FindByName(const std::vector<std::unique_ptr<Row>>& rows, const char* name) {
    if (name == nullptr) return nullptr;
    for (const auto& row : rows)
        if (NamesEqual(NameText(row->name), name)) return row.get();
    return nullptr;
}


}  // namespace


void ClearNode() {
    if (gInventory != nullptr) gInventory->Clear();
    gNodeEvents.clear();
    gNodeTags.clear();
    gNodeDialogue.clear();
    gNodePuzzles.clear();
    gNodeTutorials.clear();
}

void ReadNodeFile(const char* path) {
    MemFile* file = OpenTextFile(path);
    // A file that cannot be opened adds no rows and is no error here; StartNode checks the node's
    // file beforehand.
    if (file == nullptr) return;
    ReadNodeStream(file);
    MemClose(file);
}

void ReadNodeStream(MemFile* file) {
    if (file == nullptr) return;
    FileReader reader;
    char line[kLineSize];
    Cells cells;
    while (ReadLine(line, sizeof line, file) != nullptr) {
        cells.count = SplitTabRow(line, cells.raw, kMaxCells);
        // A blank line ends the file's rows rather than being skipped. Outline follows the same
        // rule and has to change along with this one.
        if (cells.count == 0) break;
        const Section section = SectionOf(cells.raw[0]);
        if (section != Section::None) {
            reader.section = section;
            reader.counter = 0;
            // Makes the first row of a new dialogue section start a conversation even if it has
            // the name the previous section ended with.
            if (section == Section::Dialogue) reader.previousConversation[0] = '\0';
            continue;
        }
        // Rows above the first section word are dropped, as the section is still None.
        reader.Row(cells);
    }
}

// These files have no section words: every row is dialogue, added to those already loaded. The
// index is the row's number and startsConversation stays false, so these rows have no flag in the
// profile.
void ReadDialogueLines(MemFile* file) {
    if (file == nullptr) return;
    char line[kLineSize];
    Cells cells;
    int16_t rowNumber = 0;
    while (ReadLine(line, sizeof line, file) != nullptr) {
        cells.count = SplitTabRow(line, cells.raw, kMaxCells);
        if (cells.count == 0) break;
        auto row = std::make_unique<DialogueRow>();
        FileReader::FillDialogueRow(*row, cells);
        row->index = rowNumber++;
        gNodeDialogue.push_back(std::move(row));
    }
}

bool HasDialogueRows(const char* conversation) {
    // Cut as the rows' names are when they are read.
    char stored[sizeof DialogueRow::conversation];
    CopyCut(stored, sizeof stored, conversation ? conversation : "");
    for (const auto& row : gNodeDialogue)
        if (NamesEqual(row->conversation, stored)) return true;
    return false;
}

namespace {

// What a node file's rows hold, read as ReadNodeStream reads them.
struct NodeFileOutline {
    bool hasStart = false;  // an events row named "start"
    bool startHasScript = false;  // the first such row has a script
    // Without a section word above the end, every row of the file would be dropped.
    bool namesSection = false;
    int endLine = 0;  // the blank line that ends the rows; 0 for the end of the file
    // Tells a blank line that cuts the file in the middle from one that only closes it.
    bool sectionAfterEnd = false;
};

// Separators alone are no command: " , ," gives false, "fade in" gives true.
bool HasCommands(const char* script) {
    for (const char* p = script; *p != '\0'; ++p)
        if (*p != ' ' && *p != '\t' && *p != ',') return true;
    return false;
}

// Must follow the same rules as ReadNodeStream, or StartNode would judge a file by rows the game
// does not load. It reads on past the end of the rows only to look for section words.
NodeFileOutline Outline(MemFile* file) {
    NodeFileOutline outline;
    Section section = Section::None;
    char line[kLineSize];
    char cell[kLineSize];
    char* raw[kMaxCells];
    // Lines count from 1, which leaves 0 free to mean that no blank line was met.
    for (int number = 1; ReadLine(line, sizeof line, file) != nullptr; ++number) {
        const int count = SplitTabRow(line, raw, kMaxCells);
        if (outline.endLine != 0) {
            if (count > 0 && SectionOf(raw[0]) != Section::None) outline.sectionAfterEnd = true;
            continue;
        }
        if (count == 0) {
            outline.endLine = number;
            continue;
        }
        const Section named = SectionOf(raw[0]);
        if (named != Section::None) {
            section = named;
            outline.namesSection = true;
            continue;
        }
        Unquote(cell, raw[0]);
        // Only the first "start" row counts, since that is the one FindByName will return.
        if (section != Section::Events || outline.hasStart || !NamesEqual(cell, "start")) continue;
        outline.hasStart = true;
        if (count < 2) continue;
        Unquote(cell, raw[1]);
        outline.startHasScript = HasCommands(cell);
    }
    return outline;
}

// LoadNode builds the same path by itself; the two must agree, or the file checked would not be
// the file loaded.
std::string NodeFilePath(int node) {
    char path[64];
    std::snprintf(path, sizeof path, "text\\node%d.txt", node);
    return path;
}

// The outline of the shared file's rows; an empty one when it is not there.
NodeFileOutline SharedOutline() {
    MemFile* file = OpenTextFile(kSharedNodeFile);
    if (file == nullptr) return NodeFileOutline{};
    const NodeFileOutline outline = Outline(file);
    MemClose(file);
    return outline;
}

// Whether the "start" event the node runs (its own, else the shared one) has
// a script to run.
bool StartEventHasScript(const NodeFileOutline& own) {
    // The node's own "start" hides the shared one even when its script is empty, so the shared
    // file is not asked then.
    if (own.hasStart) return own.startHasScript;
    return SharedOutline().startHasScript;
}

// Words of the commands after which the player sees something new: another
// place, a picture or a box, or the end of the game.
bool ShowsSomething(const char* word) {
    // A new command that shows the player something belongs in this list, or a script going on
    // with it would count as showing nothing.
    static const char* const kWords[] = {"scene", "movie", "conv", "buttonbox", "cluebox", "tutorial", "node",
                                         "quit",  "show",  "play", "playa",     "zoom",    "zooma",    "action",
                                         "take",  "use",   "hint"};
    for (const char* shown : kWords)
        if (NamesEqual(word, shown)) return true;
    return false;
}

// Run from a script's "node" command: whether what that script goes on to do
// after it shows the player nothing new.
bool ScriptGoesOnToShowNothing() {
    if (gEventLoop == nullptr) return false;
    const EventRecord* node = gEventLoop->GetCurrentEvent();
    if (node == nullptr || !NamesEqual(node->word, "node")) return false;
    for (const EventRecord* next = node->next; next != nullptr; next = next->next)
        if (ShowsSomething(next->word)) return false;
    return true;
}

// Why the node's file is damaged (it cannot be read, names no section, or
// its rows end above the sections that would give its start), naming the
// file; empty when it reads well.
std::string NodeFileDamage(int node, NodeFileOutline* outline) {
    const std::string path = NodeFilePath(node);
    MemFile* file = OpenTextFile(path.c_str());
    if (file == nullptr)
        return gFileCache != nullptr ? gFileCache->MissingReason(path.c_str()) : path + " is missing";
    *outline = Outline(file);
    MemClose(file);
    // The shared file is read only for a cut file: a start's script is
    // looked up there later anyway.
    const bool cutAboveStart = outline->sectionAfterEnd && !outline->hasStart && !SharedOutline().hasStart;
    if (outline->namesSection && !cutAboveStart) return std::string();
    if (outline->sectionAfterEnd)
        return PlayerWords(box_words::kNodeFileCut, {path, std::to_string(outline->endLine)});
    return PlayerWords(box_words::kNodeFileNoSection, {path});
}

}  // namespace

std::string NodeFileProblem(int node) {
    NodeFileOutline outline;
    return NodeFileDamage(node, &outline);
}

// The node's file goes first so that its rows are found before shared ones. Item states, tags and
// conversation flags are taken from the profile during the reading.
void LoadNode(int node) {
    ClearNode();
    char path[64];
    std::snprintf(path, sizeof path, "text\\node%d.txt", node);
    ReadNodeFile(path);
    ReadNodeFile(kSharedNodeFile);
}

void SetNodeTag(const char* name, int16_t value) {
    NodeTag* tag = FindByName(gNodeTags, name);
    if (tag == nullptr) {
        DebugLog("SetNodeTag - INVALID TAG NAME - %s", name ? name : "");
        return;
    }
    tag->value = value;
    // Rows past the profile's slots have no byte of their own.
    if (tag->index < kMaxProfileTags && gGameState != nullptr) gGameState->SetTagValue(tag->index, value & 0xFF);
}

int16_t GetNodeTag(const char* name) {
    const NodeTag* tag = FindByName(gNodeTags, name);
    if (tag == nullptr) {
        DebugLog("GetNodeTag - INVALID TAG NAME - %s", name ? name : "");
        return -1;
    }
    return tag->value;
}

namespace {
// Returns the conversation's first row, the one that carries the status. FindByName does not fit,
// as dialogue rows have no name field.
DialogueRow* FindConversation(const char* name) {
    if (name == nullptr) return nullptr;
    for (const auto& row : gNodeDialogue)
        if (NamesEqual(row->conversation, name)) return row.get();
    return nullptr;
}
}  // namespace

// An unknown conversation gives 0, the same as one whose status was never set.
int16_t GetConvStatus(const char* name) {
    const DialogueRow* row = FindConversation(name);
    if (row == nullptr) {
        DebugLog("GetConvStatus - INVALID CONV NAME - %s", name ? name : "");
        return 0;
    }
    return row->status;
}

void SetNodeConvStatus(const char* name, int16_t status) {
    DialogueRow* row = FindConversation(name);
    if (row == nullptr) return;
    row->status = status;
    // A row from ReadDialogueLines has its row number as index, so writing it through would change
    // the flag of some other conversation.
    if (row->startsConversation && row->index < kMaxProfileConversations && gGameState != nullptr)
        gGameState->SetConvStatus(row->index, status);
}

NodeItem* FindNodeItem(const char* name) { return gInventory != nullptr ? gInventory->FindItem(name) : nullptr; }

void SetNodeItemState(const char* name, int16_t state) {
    NodeItem* item = FindNodeItem(name);
    if (item == nullptr) return;
    item->state = state;
    if (item->index < kMaxProfileItems && gGameState != nullptr) gGameState->SetItemState(item->index, state);
}

void GetNodeEvent(const char* name, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    out[0] = '\0';
    if (const NodeEvent* event = FindByName(gNodeEvents, name)) {
        CopyCut(out, outSize, event->script.c_str());
        return;
    }
    DebugLog("GetNodeEvent - INVALID EVENT NAME - %s", name ? name : "");
}

bool GetNodePuzzle(const char* name, std::string* second, int16_t* count, std::string* text,
                   std::string* secondText) {
    const PuzzleRow* row = FindByName(gNodePuzzles, name);
    if (row == nullptr) {
        DebugLog("GetNodeEvent - INVALID PUZZLE NAME - %s", name ? name : "");
        return false;
    }
    if (second != nullptr) *second = row->second;
    if (count != nullptr) *count = row->count;
    if (text != nullptr) *text = row->text;
    if (secondText != nullptr && row->secondText) *secondText = *row->secondText;
    return true;
}

// Unlike GetNodePuzzle, this empties the output even when no row has the name, and logs nothing.
bool GetNodeTutorial(const char* name, std::string* text) {
    if (text != nullptr) text->clear();
    const TutorialText* row = FindByName(gNodeTutorials, name);
    if (row == nullptr) return false;
    if (text != nullptr) *text = row->text;
    return true;
}

namespace {

void TellNodeCannotStart(int node, const std::string& why) {
    DebugLog("StartNode - CANNOT START NODE %d - %s", node, why.c_str());
    StopForContentError(PlayerWords(box_words::kNodeCannotStart, {std::to_string(node), why}));
}

}  // namespace

void StartNode(int16_t node) {
    // A node whose file cannot start it leaves a game with nothing to play:
    // the player is told before anything of the profile changes.
    int loaded = node;
    if (node == -1) {
        // A saved node 7 loads 7; a saved 0, or no game state at all, loads node 1.
        const int saved = gGameState != nullptr ? gGameState->GetNode() : 0;
        loaded = saved < 1 ? 1 : saved;
    }
    NodeFileOutline outline;
    const std::string damage = NodeFileDamage(loaded, &outline);
    if (!damage.empty()) {
        TellNodeCannotStart(loaded, damage);
        return;
    }

    // A saved place is gone only from the game, not from the save: the node
    // goes on at its start, and the save changes when the game next saves.
    const bool continued = node == -1 && loaded == (gGameState != nullptr ? gGameState->GetNode() : 0);
    // Has to come before the last location is read below, so that a place that is gone is not
    // returned to.
    if ((continued || node == 19) && gGameState != nullptr) LeaveGoneSavedPlace(*gGameState);
    char lastLocation[32] = {};
    if (gGameState != nullptr) gGameState->GetLastLocation(lastLocation, sizeof lastLocation);
    // Only a continued game or node 19 can skip the start event, and only with a last location.
    // Node 5 always runs its start; -1 with "hall" saved goes to the hall.
    const bool runsStart = !((continued || node == 19) && lastLocation[0] != '\0');
    if (runsStart && !StartEventHasScript(outline)) {
        // A node may be started only to load its rows; a start that leaves
        // the player where they were, with nothing new, is a game that
        // cannot be played on.
        if (ScriptGoesOnToShowNothing()) {
            TellNodeCannotStart(loaded, PlayerWords(box_words::kNodeNoStart, {NodeFilePath(loaded)}));
            return;
        }
        DebugLog("StartNode - node %d has no start script; it starts with an empty one", loaded);
    }

    // No check below turns back, so the old node can be shut down now, before LoadNode frees its
    // rows.
    if (gInventory != nullptr) gInventory->Deselect();
    if (gSoundManager != nullptr) gSoundManager->UnloadSamples(true);
    if (gDialogue != nullptr && gDialogue->shown) gDialogue->Stop();
    if (gCurrentScene != nullptr) gCurrentScene->StopMovieSubtitles();

    char script[260] = {};
    // Node 19 becomes the current node without its progress being reset. A continued game changes
    // nothing here, and any other node number starts with its progress reset. This has to precede
    // LoadNode, or the new rows would take their values from the profile as the old node left it.
    if (node == 19) {
        if (gGameState != nullptr) gGameState->SetNode(19);
    } else if (node == -1) {
        if (!continued && gGameState != nullptr) gGameState->SetNode(1);
    } else if (gGameState != nullptr) {
        gGameState->SetNode(node);
        gGameState->ResetNodeProgress();
    }
    LoadNode(loaded);
    if (runsStart)
        GetNodeEvent("start", script, sizeof script);
    else
        std::snprintf(script, sizeof script, "fade out, scene %s, fade in", lastLocation);
    // Comes last because the script's commands may look up rows of the node just loaded.
    if (gEventLoop != nullptr) gEventLoop->RunScript(script, nullptr);
}
