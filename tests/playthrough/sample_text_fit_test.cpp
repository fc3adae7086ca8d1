// Every text row of the sample game fits the place the game writes it, laid
// out with the sample's own fonts through the real font service: the
// conversation rows in the bottom bar (the answers also in the choice box),
// the movie's subtitles, the labels of the items (also in their close-up) and
// of the bar's buttons, and the texts and pictures of the instruction cards
// (the pictures inside their box); the safe's dial marks every number; no label
// drawn into a scene's picture is hidden under a picture drawn above it, nor
// shows through a box with writing of its own drawn over it, and the boxes
// the game writes on are opaque; and
// a puzzle without an instruction card says what it wants in its scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/file_cache.h"
#include "engine/mem_file.h"
#include "engine/text_util.h"
#include "platform/sdl_platform.h"
#include "platform/testing/scoped_services.h"
#include "platform_sdl/sdl_test_support.h"
#include "playthrough_harness.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/node_data.h"
#include "picture_drawing.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using TextRect = CInterface::TextRect;

// Where the rows are written, as the conversation, the movie's subtitles,
// the inventory bar and the top bar place them.
constexpr TextRect kConversationText{175 + 13, 528 + 3, 800 - 13, 600 - 3};
constexpr TextRect kSubtitleText{25, 528 + 3, 800 - 25, 600 - 3};
constexpr TextRect kFirstAnswer{178 + 75, 326 + 20, 798 - 75, 526 - 100};
// The close-up box (400 x 280, centred) writes an item's label, and an
// instruction card its text, between the picture's band and the prompt; the
// text's own rectangle is the middle of that room.
constexpr TextRect kBoxText{200 + 35, 160 + 205, 600 - 35, 160 + 241};
constexpr int kBoxTextRoom = (160 + 248) - (160 + 7 + 192);
constexpr int kCellWidth = 63;
constexpr int kButtonWidth = 63;
constexpr int kTextFont = 8;
constexpr int kSmallTextFont = 9;  // for four lines or more
constexpr int kAnswerFont = 10;
constexpr int kBoxFont = 10;
constexpr int kLongBoxFont = 5;  // for more than two lines, with tight lines
constexpr int kLabelFont = 6;

int Height(const TextRect& rect) { return rect.bottom - rect.top; }

class SampleTextFitTest : public velmora_test::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        if (HasFatalFailure()) return;
        UsePictureDecoder();
        cache = std::make_unique<CFileCache>();
        ui = std::make_unique<CInterface>();
        inventory = std::make_unique<CInventory>();
    }
    void TearDown() override {
        ClearNode();
        inventory.reset();
        ui.reset();
        cache.reset();
        DeviceFixture::TearDown();
    }

    // Why the text does not show whole in the rectangle with that font and
    // those flags, or empty when it does: its block must be no higher than
    // the rectangle, and a last line of a single character, which is never
    // drawn, must not be left.
    std::string Cut(int font, const TextRect& rect, const std::string& text, int32_t flags) {
        TextSize size;
        const int lines = ui->MeasureTextInRect(font, rect, text.c_str(), size, flags);
        if (size.height <= 0) return "measured no height in font " + std::to_string(font);
        if (size.height > Height(rect))
            return std::to_string(lines) + " lines " + std::to_string(size.height) + " px high in font " +
                   std::to_string(font) + ", the area " + std::to_string(Height(rect));
        const size_t lastBlank = text.find_last_of(' ');
        if (lines > 1 && lastBlank != std::string::npos && text.size() - lastBlank - 1 == 1) {
            TextSize shorter;
            if (ui->MeasureTextInRect(font, rect, text.substr(0, lastBlank).c_str(), shorter, flags) < lines)
                return "its last word alone on the last line, which is not drawn";
        }
        return {};
    }
    // A label is written from the top of its strip on one line.
    std::string LabelCut(const TextRect& rect, const std::string& text) {
        TextSize size;
        const int lines = ui->MeasureTextInRect(kLabelFont, rect, text.c_str(), size, 1);
        if (size.height <= 0) return "measured no height";
        return lines == 1 ? std::string() : std::to_string(lines) + " lines";
    }
    // A text of the close-up box, in its own font or the smaller one.
    std::string BoxCut(const std::string& text) {
        TextSize size;
        const bool longText = ui->MeasureTextInRect(kBoxFont, kBoxText, text.c_str(), size, 5) > 2;
        const TextRect room{kBoxText.left, 0, kBoxText.right, kBoxTextRoom};
        return longText ? Cut(kLongBoxFont, room, text, 0x105) : Cut(kBoxFont, room, text, 5);
    }
    // A row of the bottom bar: font 8, or font 9 when it needs four lines.
    std::string RowCut(const TextRect& rect, const std::string& text, int32_t flags) {
        TextSize size;
        const int lines = ui->MeasureTextInRect(kTextFont, rect, text.c_str(), size, flags);
        return Cut(lines >= 4 ? kSmallTextFont : kTextFont, rect, text, flags);
    }

    playthrough::Game game;
    std::unique_ptr<platform::FontService> fonts = platform::CreateSdlFontService();
    platform::ScopedServices installed{platform::InstalledServicesWith(fonts.get())};
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CInterface> ui;
    std::unique_ptr<CInventory> inventory;
};

TEST_F(SampleTextFitTest, EveryConversationSubtitleAndLabelRowFits) {
    ASSERT_NE(ui->FontAt(kTextFont), nullptr);
    // The bottom bar holds three lines of its font and four of the smaller
    // one it turns to at four lines, so any row up to that length fits.
    TextSize line, smallLine;
    ui->MeasureText(kTextFont, "Ag", line);
    ui->MeasureText(kSmallTextFont, "Ag", smallLine);
    EXPECT_LE(3 * line.height, Height(kConversationText));
    EXPECT_LE(4 * smallLine.height, Height(kConversationText));
    int rows = 0, labels = 0, cards = 0;
    for (int node = 1; node <= 3; ++node) {
        LoadNode(node);
        for (const auto& row : gNodeDialogue) {
            const std::string where = "node " + std::to_string(node) + " " + row->conversation + " " + row->lineId;
            EXPECT_EQ(RowCut(kConversationText, row->text, 0), "") << where << ": " << row->text;
            // An answer shows in its strip of the choice box first.
            if (row->lineId[0] == 'B' || row->lineId[0] == 'C') {
                EXPECT_EQ(Cut(kAnswerFont, kFirstAnswer, row->text, 5), "") << where << ": " << row->text;
            }
            ++rows;
        }
        // The instruction cards' texts, in two lines of the box's own font:
        // a third would turn the box to its small face with tight lines.
        for (const auto& puzzle : gNodePuzzles) {
            const std::string where = "node " + std::to_string(node) + " " + puzzle->name + ": " + puzzle->text;
            EXPECT_EQ(BoxCut(puzzle->text), "") << where;
            TextSize size;
            EXPECT_LE(ui->MeasureTextInRect(kBoxFont, kBoxText, puzzle->text.c_str(), size, 5), 2) << where;
            ++cards;
        }
        for (const auto& item : inventory->items) {
            const TextRect cell{300 - 100, 70, 300 + kCellWidth + 100, 82};
            EXPECT_EQ(LabelCut(cell, item->label), "") << "node " << node << " " << item->name;
            EXPECT_EQ(BoxCut(item->label), "") << "node " << node << " " << item->name << " in its close-up";
            ++labels;
        }
    }
    EXPECT_GE(rows, 40);  // the three node files and the shared rows
    EXPECT_GE(labels, 4);
    EXPECT_GE(cards, 15);

    // The movie's subtitles, centred in the bottom bar.
    MemFile* tale = OpenTextFile("text\\tale.txt");
    ASSERT_NE(tale, nullptr);
    ClearNode();
    ReadDialogueLines(tale);
    MemClose(tale);
    ASSERT_FALSE(gNodeDialogue.empty());
    for (const auto& row : gNodeDialogue)
        EXPECT_EQ(RowCut(kSubtitleText, row->text, 5), "") << "tale " << row->lineId << ": " << row->text;

    // The labels of the bar's five buttons, under and above them.
    for (const char* key : {"uibutton1", "uibutton2", "uibutton3", "uibutton4", "uibutton5"}) {
        char label[32];
        EXPECT_TRUE(ui->GetText(key, label));
        const TextRect below{9 - 100, 68, 9 + kButtonWidth + 100, 82};
        EXPECT_EQ(LabelCut(below, label), "") << key;
    }
}

// The test fails on a row that does not fit: a long row in the bottom bar,
// and a row whose last word is a single letter on a line of its own.
TEST_F(SampleTextFitTest, ARowThatDoesNotFitIsFound) {
    std::string words;
    for (int i = 0; i < 30; ++i) words += "Wonderful wide words ";
    EXPECT_NE(RowCut(kConversationText, words, 0), "");
    EXPECT_NE(LabelCut(TextRect{0, 70, 40, 82}, "A brass lamp"), "");
    EXPECT_EQ(LabelCut(TextRect{0, 70, 400, 82}, "A brass lamp"), "");
    // Wide enough for "Look at" and not for "Look at a".
    TextSize lookAt;
    ui->MeasureText(kTextFont, "Look at", lookAt);
    TextSize blank;
    ui->MeasureText(kTextFont, " ", blank);
    const TextRect narrow{0, 0, lookAt.width + blank.width + 2, 500};
    EXPECT_NE(Cut(kTextFont, narrow, "Look at a", 0), "");
}


// A picture a scene object stands for, where the scene draws it.
struct Drawn {
    std::string name;
    json description;  // "draw", or a clip's frames
    int x = 0, y = 0;
    std::string visibleIf;
    // Shown only by a script (its condition never holds) and writing text of
    // its own: a box over the scene, which hides what it covers on purpose.
    bool panel = false;
};

bool WritesAnyText(const Drawn& drawn) {
    for (const json& shape : drawn.description.value("shapes", json::array()))
        if (shape.contains("text")) return true;
    return false;
}

// The terms of a visibility condition, blanks trimmed.
std::vector<std::string> TermsOf(const std::string& condition) {
    std::vector<std::string> terms;
    std::stringstream in(condition);
    for (std::string term; std::getline(in, term, ',');) {
        const size_t from = term.find_first_not_of(' '), to = term.find_last_not_of(' ');
        if (from != std::string::npos) terms.push_back(term.substr(from, to - from + 1));
    }
    return terms;
}

// Two pictures one of whose conditions asks for a term the other's denies
// never show together (the menu's "Continue" and its finished note).
bool NeverTogether(const Drawn& a, const Drawn& b) {
    for (const std::string& x : TermsOf(a.visibleIf))
        for (const std::string& y : TermsOf(b.visibleIf))
            if (x == "!" + y || y == "!" + x) return true;
    return false;
}

// The scene's pictures in the order the scene draws them: by depth, and in
// file order at the same depth; hidden ones too, as a script may show them.
std::vector<Drawn> DrawOrder(const json& scene) {
    struct Entry {
        Drawn drawn;
        double z;
    };
    std::vector<Entry> entries;
    for (const json& object : scene.value("objects", json::array())) {
        const char* key = object.contains("draw") ? "draw" : object.contains("clip") ? "clip" : nullptr;
        if (key == nullptr) continue;
        Drawn drawn{object.at("name").get<std::string>(), object[key], 0, 72, object.value("visible_if", "")};
        drawn.panel = drawn.visibleIf == "0" && WritesAnyText(drawn);
        if (object.contains("at")) {
            drawn.x = object["at"][0].get<int>();
            drawn.y = object["at"][1].get<int>();
        }
        entries.push_back({std::move(drawn), object.value("z", 0.0)});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.z < b.z; });
    std::vector<Drawn> order;
    for (Entry& entry : entries) order.push_back(std::move(entry.drawn));
    return order;
}

bool WritesText(const Drawn& drawn, const json& text) {
    for (const json& shape : drawn.description.value("shapes", json::array()))
        if (shape.contains("text") && shape["text"] == text) return true;
    return false;
}

// The description without its labels.
json Unlabelled(const json& description) {
    json copy = description;
    json shapes = json::array();
    for (const json& shape : description.value("shapes", json::array()))
        if (!shape.contains("text")) shapes.push_back(shape);
    copy["shapes"] = shapes;
    return copy;
}

// Where a picture drawn above the label hides one of its letters' pixels
// (at least half opaque), or empty when none does. Another label does not
// hide it (the next step's label drawn in its place), nor a picture that
// writes the same label again (a button lit while pressed), nor a panel
// (which must not let it show through instead).
std::string CoverOf(sample::PictureDrawer& drawer, const Drawn& under, const json& label,
                    const std::vector<Drawn>& above) {
    json alone = {{"size", under.description.at("size")}, {"shapes", json::array({label})}};
    const sample::Canvas letters = drawer.Draw(alone, 0);
    for (const Drawn& over : above) {
        if (over.panel || WritesText(over, label["text"]) || NeverTogether(under, over)) continue;
        const json shapes = Unlabelled(over.description);
        const int frames = sample::PictureDrawer::FrameCount(shapes);
        for (int frame = 0; frame < frames; ++frame) {
            const sample::Canvas picture = drawer.Draw(shapes, frame);
            for (int j = 0; j < letters.height; ++j) {
                for (int i = 0; i < letters.width; ++i) {
                    if ((letters.pixels[size_t(j) * size_t(letters.width) + size_t(i)] >> 24) < 64) continue;
                    const int px = under.x + i - over.x, py = under.y + j - over.y;
                    if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
                    if ((picture.pixels[size_t(py) * size_t(picture.width) + size_t(px)] >> 24) >= 128)
                        return over.name + " at " + std::to_string(under.x + i) + "," + std::to_string(under.y + j);
                }
            }
        }
    }
    return {};
}

std::vector<std::string> CoveredLabels(sample::PictureDrawer& drawer, const json& scene) {
    std::vector<std::string> covered;
    const std::vector<Drawn> order = DrawOrder(scene);
    for (size_t n = 0; n < order.size(); ++n) {
        const std::vector<Drawn> above(order.begin() + long(n) + 1, order.end());
        for (const json& shape : order[n].description.value("shapes", json::array())) {
            if (!shape.contains("text")) continue;
            const std::string cover = CoverOf(drawer, order[n], shape, above);
            if (!cover.empty())
                covered.push_back("\"" + shape["text"].get<std::string>() + "\" of " + order[n].name + " under " + cover);
        }
    }
    return covered;
}

// Where a label shows through a panel drawn above it that carries writing of
// its own (a question's box over the screen it asks on): the panel's pixel
// over one of the label's letters is neither clear nor opaque. Empty when
// nothing shows through.
std::string ShowThroughOf(sample::PictureDrawer& drawer, const Drawn& under, const json& label,
                          const std::vector<Drawn>& above) {
    json alone = {{"size", under.description.at("size")}, {"shapes", json::array({label})}};
    const sample::Canvas letters = drawer.Draw(alone, 0);
    for (const Drawn& over : above) {
        if (!WritesAnyText(over) || WritesText(over, label["text"])) continue;
        const sample::Canvas panel = drawer.Draw(Unlabelled(over.description), 0);
        for (int j = 0; j < letters.height; ++j) {
            for (int i = 0; i < letters.width; ++i) {
                if ((letters.pixels[size_t(j) * size_t(letters.width) + size_t(i)] >> 24) < 64) continue;
                const int px = under.x + i - over.x, py = under.y + j - over.y;
                if (px < 0 || py < 0 || px >= panel.width || py >= panel.height) continue;
                const uint32_t alpha = panel.pixels[size_t(py) * size_t(panel.width) + size_t(px)] >> 24;
                if (alpha >= 16 && alpha < 255)
                    return over.name + " at " + std::to_string(under.x + i) + "," + std::to_string(under.y + j);
            }
        }
    }
    return {};
}

std::vector<std::string> ShownThroughLabels(sample::PictureDrawer& drawer, const json& scene) {
    std::vector<std::string> shown;
    const std::vector<Drawn> order = DrawOrder(scene);
    for (size_t n = 0; n < order.size(); ++n) {
        const std::vector<Drawn> above(order.begin() + long(n) + 1, order.end());
        for (const json& shape : order[n].description.value("shapes", json::array())) {
            if (!shape.contains("text")) continue;
            const std::string through = ShowThroughOf(drawer, order[n], shape, above);
            if (!through.empty())
                shown.push_back("\"" + shape["text"].get<std::string>() + "\" of " + order[n].name + " through " + through);
        }
    }
    return shown;
}

sample::PictureDrawer& Drawer() {
    static sample::PictureDrawer drawer(fs::path(VELMORA_SOURCE_DIR) / "sample" / "content" / "interface" / "fonts" /
                                        "DejaVuSerif.ttf");
    return drawer;
}

json ReadScene(const fs::path& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, true, true);
}

TEST_F(SampleTextFitTest, NoLabelIsCoveredByAPictureDrawnAboveIt) {
    int scenes = 0, labels = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "sample" / "scenes")) {
        if (entry.path().extension() != ".json") continue;
        const json scene = ReadScene(entry.path());
        for (const std::string& label : CoveredLabels(Drawer(), scene))
            ADD_FAILURE() << entry.path().filename().string() << ": " << label;
        for (const Drawn& drawn : DrawOrder(scene))
            for (const json& shape : drawn.description.value("shapes", json::array())) labels += shape.contains("text");
        ++scenes;
    }
    EXPECT_GE(scenes, 50);
    EXPECT_GE(labels, 100);
}

// A box with writing of its own hides the writing of the screen under it,
// also where that screen's picture is drawn by another scene (a question
// over the menu's picture).
TEST_F(SampleTextFitTest, NoLabelShowsThroughABoxDrawnOverIt) {
    std::vector<std::pair<std::string, json>> scenes;
    std::map<std::string, json> drawings;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "sample" / "scenes")) {
        if (entry.path().extension() != ".json") continue;
        scenes.emplace_back(entry.path().filename().string(), ReadScene(entry.path()));
        for (const json& object : scenes.back().second.value("objects", json::array()))
            if (object.contains("draw")) drawings[object.at("name").get<std::string>()] = object["draw"];
    }
    for (auto& [file, scene] : scenes) {
        for (json& object : scene["objects"]) {
            const auto drawn = drawings.find(object.at("name").get<std::string>());
            if (!object.contains("draw") && !object.contains("clip") && drawn != drawings.end())
                object["draw"] = drawn->second;
        }
        for (const std::string& label : ShownThroughLabels(Drawer(), scene)) ADD_FAILURE() << file << ": " << label;
    }
    EXPECT_GE(scenes.size(), 50u);
}

// A puzzle that shows no instruction card says what it wants in a line of
// its scene, a sentence of four words or more drawn into its pictures.
TEST_F(SampleTextFitTest, EveryPuzzleWithoutACardSaysWhatItWants) {
    const std::vector<std::string> withoutCard = {"fsp_clock",   "cratelock",     "crane_control", "bilge_pump",
                                                  "drink_cart",  "wii_shovel",    "wii_pineapple", "fsp_window1",
                                                  "fsp_window2", "fsp_lockbox"};
    int scenes = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "sample" / "scenes")) {
        if (entry.path().extension() != ".json") continue;
        const json scene = ReadScene(entry.path());
        const std::string line = scene.value("puzzle", std::string());
        const std::string word = line.substr(0, line.find(' '));
        if (std::find(withoutCard.begin(), withoutCard.end(), word) == withoutCard.end()) continue;
        ++scenes;
        bool told = false;
        for (const Drawn& drawn : DrawOrder(scene))
            for (const json& shape : drawn.description.value("shapes", json::array())) {
                if (!shape.contains("text")) continue;
                const std::string text = shape["text"].get<std::string>();
                told = told || std::count(text.begin(), text.end(), ' ') >= 3;
            }
        EXPECT_TRUE(told) << entry.path().filename().string() << " (" << word << ") does not say what it wants";
    }
    EXPECT_EQ(scenes, int(withoutCard.size()));
}

// Where a card's picture, drawn as the close-up box draws it (centred in the
// box's picture band), covers the box's frame or runs into its text; empty
// when it keeps to the box's inside above the text.
std::string CardSpill(const sample::Canvas& card) {
    constexpr int kBoxLeft = 200, kBoxTop = 160, kBoxWidth = 400, kFrame = 4;
    const int px = kBoxLeft + (kBoxWidth - card.width) / 2;
    const int py = kBoxTop + (192 - card.height) / 2 + 7;
    for (int j = 0; j < card.height; ++j)
        for (int i = 0; i < card.width; ++i) {
            if ((card.pixels[size_t(j) * size_t(card.width) + size_t(i)] >> 24) == 0) continue;
            const int x = px + i, y = py + j;
            if (x < kBoxLeft + kFrame || x >= kBoxLeft + kBoxWidth - kFrame || y < kBoxTop + kFrame ||
                y >= kBoxText.top)
                return std::to_string(x) + "," + std::to_string(y);
        }
    return {};
}

// Every instruction card's picture stands inside its box, clear of the frame
// and of the text under it.
TEST_F(SampleTextFitTest, EveryCardsPictureKeepsInsideTheBox) {
    std::ifstream in(fs::path(VELMORA_SOURCE_DIR) / "sample" / "pictures.json");
    const json descriptions = json::parse(in, nullptr, true, true);
    int cards = 0;
    for (const json& picture : descriptions) {
        const std::string path = picture.at("path").get<std::string>();
        if (path.find("/backs/") == std::string::npos && path != "interface/keyboard.png") continue;
        const std::string spill = CardSpill(Drawer().Draw(picture, 0));
        EXPECT_EQ(spill, "") << path;
        ++cards;
    }
    EXPECT_GE(cards, 14);
    // A picture as tall as the band's surround spills; one inside it does not.
    sample::Canvas tall{240, 240, std::vector<uint32_t>(240 * 240, 0)};
    tall.pixels[size_t(20) * 240 + 120] = 0xff000000;
    EXPECT_NE(CardSpill(tall), "");
    tall.pixels[size_t(20) * 240 + 120] = 0;
    tall.pixels[size_t(120) * 240 + 120] = 0xff000000;
    EXPECT_EQ(CardSpill(tall), "");
}

// The boxes the game writes its own text on (the menus' boxes, the tutorial
// panels, the close-up and the choice box) hide what is behind them wholly,
// so no label of the screen under them shows among their words.
TEST_F(SampleTextFitTest, TheBoxesTheGameWritesOnAreOpaque) {
    const std::vector<std::string> boxes = {
        "interface/button_box.png",    "interface/name_box.png",      "interface/help_box.png",
        "interface/optionbox.png",     "interface/user_box.png",      "interface/tutorial_horz.png",
        "interface/tutorial_vert.png", "interface/inventory_box.png", "interface/dialogue_box.png"};
    std::ifstream in(fs::path(VELMORA_SOURCE_DIR) / "sample" / "pictures.json");
    const json descriptions = json::parse(in, nullptr, true, true);
    int found = 0;
    for (const json& picture : descriptions) {
        const std::string path = picture.at("path").get<std::string>();
        if (std::find(boxes.begin(), boxes.end(), path) == boxes.end()) continue;
        ++found;
        const sample::Canvas box = Drawer().Draw(picture, 0);
        size_t seeThrough = 0;
        for (const uint32_t pixel : box.pixels) seeThrough += (pixel >> 24) != 255;
        EXPECT_EQ(seeThrough, 0u) << path;
    }
    EXPECT_EQ(found, int(boxes.size()));
}

// The safe's dial is turned one number a click and its code names single
// numbers, so the face marks every one of its hundred numbers, going round
// the way they rise, from 0 at the top.
TEST_F(SampleTextFitTest, TheSafesDialMarksEveryNumber) {
    const json scene = ReadScene(fs::path(VELMORA_SOURCE_DIR) / "sample" / "scenes" / "node2_safe.json");
    const Drawn* dial = nullptr;
    const std::vector<Drawn> order = DrawOrder(scene);
    for (const Drawn& drawn : order)
        if (drawn.name == "scenes\\node2\\safe\\combolock_dial.png") dial = &drawn;
    ASSERT_NE(dial, nullptr);
    const sample::Canvas face = Drawer().Draw(dial->description, 0);
    const double centre = face.width / 2.0;
    const uint32_t plain = face.pixels[size_t(face.height / 2 - 60) * size_t(face.width) + size_t(face.width / 2)];
    // A mark stands at the number's own angle and at neither of the gaps
    // beside it, in a band just inside the rim (the ring ends at 94).
    auto marked = [&](double turns) {
        for (double radius = 82; radius < 92; radius += 0.5) {
            const int x = int(centre + radius * std::sin(turns * 2 * M_PI) + 0.5);
            const int y = int(centre - radius * std::cos(turns * 2 * M_PI) + 0.5);
            if (face.pixels[size_t(y) * size_t(face.width) + size_t(x)] != plain) return true;
        }
        return false;
    };
    int unmarked = 0, gapsMarked = 0;
    for (int number = 0; number < 100; ++number) {
        if (!marked(number / 100.0)) ++unmarked;
        if (marked((number + 0.5) / 100.0)) ++gapsMarked;
    }
    EXPECT_EQ(unmarked, 0);
    EXPECT_EQ(gapsMarked, 0);
}

// The course's one way (the first spot of the first three steps, the second
// of the last) is plotted by reading the chart: every other spot has rocks or
// shoals drawn beside its ring, and the spots of the way have none.
TEST_F(SampleTextFitTest, TheCourseChartMarksEverySpotOffTheWay) {
    const json scene = ReadScene(fs::path(VELMORA_SOURCE_DIR) / "sample" / "scenes" / "node3_course.json");
    const Drawn* chart = nullptr;
    const std::vector<Drawn> order = DrawOrder(scene);
    for (const Drawn& drawn : order)
        if (drawn.name == "scenes\\node3\\course\\chart_bg.png") chart = &drawn;
    ASSERT_NE(chart, nullptr);
    const sample::Canvas paper = Drawer().Draw(chart->description, 0);
    const uint32_t plain = paper.pixels[size_t(100) * size_t(paper.width) + size_t(200)];
    // The rings of each step, in the chart's own pixels.
    const int spots[4][3][2] = {{{512, 187}, {515, 220}, {520, 246}},
                                {{416, 165}, {452, 191}, {435, 244}},
                                {{354, 166}, {339, 204}, {361, 227}},
                                {{281, 172}, {290, 192}, {278, 214}}};
    const int way[4] = {0, 0, 0, 1};
    // Anything but paper in a band just outside the ring, on its right.
    auto marked = [&](int cx, int cy) {
        for (int y = cy - 10; y <= cy + 10; ++y)
            for (int x = cx + 8; x <= cx + 17; ++x)
                if (paper.pixels[size_t(y) * size_t(paper.width) + size_t(x)] != plain) return true;
        return false;
    };
    for (int step = 0; step < 4; ++step)
        for (int spot = 0; spot < 3; ++spot)
            EXPECT_EQ(marked(spots[step][spot][0], spots[step][spot][1]), spot != way[step])
                << "step " << step + 1 << ", spot " << spot;
}

// The shed stands on the lawn: its foot below the line where the sky meets
// the grass, not floating in front of the sky.
TEST_F(SampleTextFitTest, TheGardenShedStandsOnTheLawn) {
    const json scene = ReadScene(fs::path(VELMORA_SOURCE_DIR) / "sample" / "scenes" / "node1_garden.json");
    int horizon = -1, foot = -1;
    for (const json& object : scene["objects"]) {
        const std::string name = object.value("name", "");
        if (name == "scenes\\node1\\garden\\garden_bg.png")
            for (const json& shape : object["draw"]["shapes"])
                if (shape.contains("gradient") && shape["gradient"][1].get<int>() > 0)
                    horizon = 72 + shape["gradient"][1].get<int>();  // the band starts 72 down
        if (name == "scenes\\node1\\garden\\shed.png")
            foot = object["at"][1].get<int>() + object["draw"]["size"][1].get<int>();
    }
    ASSERT_GT(horizon, 0);
    ASSERT_GT(foot, 0);
    EXPECT_GT(foot, horizon + 8);
    EXPECT_LT(foot, 528);
}

// A label under a picture drawn later, or at a greater depth, is found; one
// beside it, or under a picture drawn first, is not.
TEST_F(SampleTextFitTest, ALabelUnderAPictureIsFound) {
    const json label = {{"text", "cable 5"}, {"at", json::array({40, 10})}, {"size", 16}};
    const json board = {{"name", "board.png"},
                        {"draw", {{"size", json::array({200, 60})}, {"shapes", json::array({label})}}}};
    auto wire = [](int x, double z) {
        return json{{"name", "wire.png"}, {"at", json::array({x, 72 + 16})}, {"z", z},
                    {"draw", {{"size", json::array({60, 8})}, {"shapes", json::array({{{"rect", json::array({0, 0, 60, 8})}}})}}}};
    };
    EXPECT_EQ(CoveredLabels(Drawer(), json{{"objects", json::array({board, wire(30, 0)})}}).size(), 1u);
    EXPECT_EQ(CoveredLabels(Drawer(), json{{"objects", json::array({wire(30, 1), board})}}).size(), 1u);
    EXPECT_TRUE(CoveredLabels(Drawer(), json{{"objects", json::array({board, wire(130, 0)})}}).empty());
    EXPECT_TRUE(CoveredLabels(Drawer(), json{{"objects", json::array({wire(30, 0), board})}}).empty());
    // Nor by a glow that lets it show through, or a picture that writes it again.
    json glow = wire(30, 1);
    glow["draw"]["shapes"][0]["color"] = "#ffffff60";
    EXPECT_TRUE(CoveredLabels(Drawer(), json{{"objects", json::array({board, glow})}}).empty());
    json lit = wire(30, 1);
    lit["draw"]["shapes"].push_back({{"text", "cable 5"}, {"at", json::array({10, 0})}, {"size", 8}});
    EXPECT_TRUE(CoveredLabels(Drawer(), json{{"objects", json::array({board, lit})}}).empty());
    json next = board;
    next["name"] = "next.png";
    next["draw"]["shapes"][0]["text"] = "cable 6";
    EXPECT_TRUE(CoveredLabels(Drawer(), json{{"objects", json::array({board, next})}}).empty());
    // A panel a script shows, with writing of its own, is a box over it; the
    // same picture shown by a tag is not.
    json panel = lit;
    panel["draw"]["shapes"].back()["text"] = "Done";
    panel["visible_if"] = "0";
    EXPECT_TRUE(CoveredLabels(Drawer(), json{{"objects", json::array({board, panel})}}).empty());
    panel["visible_if"] = "tag done";
    EXPECT_EQ(CoveredLabels(Drawer(), json{{"objects", json::array({board, panel})}}).size(), 1u);
}

// A label under a box that writes its own text shows through a box that is
// not opaque; an opaque box, or a dimming layer without writing, is fine.
TEST_F(SampleTextFitTest, ALabelShowingThroughABoxIsFound) {
    const json label = {{"text", "Players"}, {"at", json::array({40, 10})}, {"size", 16}};
    const json menu = {{"name", "menu.png"},
                       {"draw", {{"size", json::array({200, 60})}, {"shapes", json::array({label})}}}};
    auto box = [](const char* fill, bool writes) {
        json shapes = json::array();
        if (writes) shapes.push_back({{"text", "Sure?"}, {"at", json::array({4, 4})}, {"size", 10}});
        return json{{"name", "box.png"}, {"at", json::array({20, 72})}, {"z", 1},
                    {"draw", {{"size", json::array({150, 50})}, {"fill", fill}, {"shapes", shapes}}}};
    };
    EXPECT_EQ(ShownThroughLabels(Drawer(), json{{"objects", json::array({menu, box("#241a3af0", true)})}}).size(), 1u);
    EXPECT_TRUE(ShownThroughLabels(Drawer(), json{{"objects", json::array({menu, box("#241a3aff", true)})}}).empty());
    EXPECT_TRUE(ShownThroughLabels(Drawer(), json{{"objects", json::array({menu, box("#000000a0", false)})}}).empty());
}

}  // namespace
