/*
 * Runs three screens whose pictures change through scripts queued on the main loop and whose
 * progress is kept in node tags. The bilge pump and the drink cart load the tags into members and
 * work on those, so a move is worked out at once while its scripts still wait. The dress-up screen
 * keeps no copy and reads the tags at each action. Scripts that change the outfit or the drink end
 * with "action test", which comes back to OnAction and checks for the win.
 */
#include "puzzles/script_screens.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/code_sounds.h"
#include "engine/names.h"
#include "platform/random.h"
#include "runtime/node_data.h"
#include "puzzles/puzzle_services.h"

namespace {

// The attribute makes the compiler check the arguments from the second on against the format, as
// it does for printf.
__attribute__((format(printf, 1, 2))) void RunFormatted(const char* format, ...) {
    // Holds 511 characters and the terminator; vsnprintf cuts a longer script off without notice.
    char script[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(script, sizeof script, format, args);
    va_end(args);
    puzzle::RunOnMainLoop(script);
}

// --- the bilge pump ---------------------------------------------------------

const char* const kTankNames[3] = {"squash", "bath", "shower"};
// Formats of the lever's word and side, and of the tanks' names and levels.
constexpr char kLeverScript[] = "sounda bilge_lever, fade in %s_%s";
// Moves one unit. The fields are the source tank and its old level, the target tank and its new
// level, then all three levels in the order of kLevelTags.
constexpr char kFlowScript[] =
    "wait .25, sounda bilge_light, fadea out %s%d, fade in %s%d, tag court_level %d, tag bath_level %d, "
    "tag shower_level %d, wait .25";
constexpr char kLeverBackScript[] = "sounda bilge_lever2, fade out %s_%s";
// Checked while compiling, so a format that ScriptSoundsListed turns down stops the build.
static_assert(ScriptSoundsListed(kLeverScript) && ScriptSoundsListed(kFlowScript) &&
              ScriptSoundsListed(kLeverBackScript));
// Shares its index with kTankNames, level and capacity: tank 0 has the pictures of "squash" and
// the tag "court_level". Keep the four in the same order.
const char* const kLevelTags[3] = {"court_level", "bath_level", "shower_level"};

struct Lever {
    const char* word;
    int leftFrom, leftTo;  // "left" pours this way, any other side back
};
// One lever for each pair of tanks, given as indices into level.
const Lever kLevers[] = {{"square", 1, 0}, {"round", 2, 0}, {"other", 2, 1}};

// --- the drink cart ---------------------------------------------------------

const char* const kLiquors[4] = {"gin", "vodka", "vermouth", "brandy"};
// A format of the liquor's name.
constexpr char kCorkScript[] = "sounda cork, fade out %s_cap";
static_assert(ScriptSoundsListed(kCorkScript));
const char* const kIngredientTags[3] = {"drink_ingred0", "drink_ingred1", "drink_ingred2"};
// Indexed by the garnish number; entry 0 only fills the place of "no garnish".
const char* const kGarnishDrinks[4] = {"", "lime_drink", "pine_drink", "olive_drink"};

}  // namespace

CBilgePump::CBilgePump() {
    showInterface = 1;
    for (int tank = 0; tank < 3; ++tank) level[tank] = GetNodeTag(kLevelTags[tank]);
}

// Pours until the source is empty or the target is full. With 4 in tank 0 and 3 in tank 1,
// "square" with "left" pours from 1 to 0; tank 0 holds 5, so one unit moves and leaves 5 and 2.
// The sum of the levels never changes here.
void CBilgePump::OnAction(const char* word, const char* argument) {
    CPuzzle::OnAction(word, argument);
    const Lever* lever = nullptr;
    for (const Lever& row : kLevers)
        if (NamesEqual(row.word, word)) lever = &row;
    if (lever == nullptr) return;
    const bool left = NamesEqual(argument, "left");
    const char* side = left ? "left" : "right";
    const int from = left ? lever->leftFrom : lever->leftTo;
    const int to = left ? lever->leftTo : lever->leftFrom;
    RunFormatted(kLeverScript, lever->word, side);
    while (level[from] > 0 && level[to] < capacity[to]) {
        --level[from];
        ++level[to];
        // The source has already been lowered, so adding 1 names the picture of its old level: in
        // the example above bath3 fades out and squash5 fades in.
        RunFormatted(kFlowScript, kTankNames[from], level[from] + 1, kTankNames[to], level[to], level[0], level[1], level[2]);
    }
    RunFormatted(kLeverBackScript, lever->word, side);
}

void CDressUp::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::CopyRowText(word, text);
    CopyCut(name, sizeof name, word);
    ShowOverlay("scenes\\node4\\items\\clothing_inv.png");
}

// The sign of the number chooses the move: 3 puts piece 3 on, -3 takes it off. Here "test" reads
// the tags and looks for the winning outfit.
void CDressUp::OnAction(const char* word, const char* argument) {
    if (cardState != 0) return;
    const int n = ReadDecimalInt(argument);
    if (NamesEqual(word, "test")) {
        // The scarf's tag must be exactly 0, so a figure wearing any scarf does not win.
        if (GetNodeTag("dress_hat") == 3 && GetNodeTag("dress_coat") == 3 && GetNodeTag("dress_shoes") == 3 &&
            GetNodeTag("dress_scarf") == 0) {
            char script[1024];
            GetNodeEvent("dress_win", script, sizeof script);
            puzzle::RunOnMainLoop(script);
        }
        return;
    }
    const char* category = nullptr;
    for (const char* c : {"hat", "coat", "shoes", "scarf"})
        if (NamesEqual(word, c)) category = c;
    // Words outside the four categories leave here, before a sound is played.
    if (category == nullptr) return;
    static const char* const kClothing[3] = {CodeSound("sounds\\clothing1.wav"), CodeSound("sounds\\clothing2.wav"),
                                             CodeSound("sounds\\clothing3.wav")};
    puzzle::PlayOnce(kClothing[platform::Random() % 3]);
    if (n < 0) {
        // The tag is written before "action test" in the same script, so the check sees the new
        // outfit. For "hat" and -3 the pictures are hat03_on and hat03., and dress_hat becomes 0.
        RunFormatted("fadea out %s%02d_on, fade in %s%02d., tag dress_%s 0, update, action test", category, -n,
                     category, -n, category);
        return;
    }
    char tag[32];
    std::snprintf(tag, sizeof tag, "dress_%s", category);
    const int worn = GetNodeTag(tag);
    // The piece worn until now goes back first. Its tag needs no clearing because the next script
    // overwrites it with the new number.
    if (worn > 0) RunFormatted("fadea out %s%02d_on, fadea in %s%02d.", category, worn, category, worn);
    RunFormatted("fadea in %s%02d_on, fade out %s%02d., tag dress_%s %d, update, action test", category, n, category,
                 n, category, n);
}

CDrinkCart::CDrinkCart() {
    showInterface = 1;
    ReadTags();
}

void CDrinkCart::OnSceneReenter() {
    CPuzzle::OnSceneReenter();
    // Test zeroes the tags but not the members, so they are loaded again when the scene is entered
    // anew.
    ReadTags();
}

void CDrinkCart::ReadTags() {
    level = GetNodeTag("drink_level");
    garnish = GetNodeTag("drink_garnish");
    for (int i = 0; i < 3; ++i) ingredient[i] = GetNodeTag(kIngredientTags[i]);
}

// firstScript runs even if the chosen garnish is already in the drink; the rest is then skipped.
// Going from 1 to 3 fades out lime_drink, fades in olive_drink and stores 3.
void CDrinkCart::Garnish(int16_t chosen, const char* firstScript) {
    puzzle::RunOnMainLoop(firstScript);
    if (garnish == chosen) return;
    // The range check keeps the index inside the table, since garnish may come from a tag with
    // another value.
    if (garnish >= 1 && garnish <= 3) RunFormatted("fadea out %s", kGarnishDrinks[garnish]);
    // Set before the script with "action test" is queued, because Test looks at the member and not
    // at the tag.
    garnish = chosen;
    RunFormatted("fade in %s, action test", kGarnishDrinks[chosen]);
    SetNodeTag("drink_garnish", chosen);
}

void CDrinkCart::OnAction(const char* word, const char* argument) {
    CPuzzle::OnAction(word, argument);
    if (NamesEqual(word, "lime")) {
        Garnish(1, "clear");
    } else if (NamesEqual(word, "pine")) {
        Garnish(2, "use pine restore");
    } else if (NamesEqual(word, "olive")) {
        Garnish(3, "use olive restore");
    } else if (NamesEqual(word, "drink")) {
        puzzle::RunOnMainLoop("conv gen_incomplete");
    } else if (NamesEqual(word, "pour")) {
        // A fourth pour is turned away here, which also keeps level within the three entries that
        // Pour indexes.
        if (level >= 3) {
            puzzle::RunOnMainLoop("conv 10a07");
            return;
        }
        for (int liquor = 1; liquor <= 4; ++liquor)
            if (NamesEqual(argument, kLiquors[liquor - 1])) Pour(liquor);
    } else if (NamesEqual(word, "test")) {
        Test();
    }
}

// Needs level 0 to 2 and liquor 1 to 4. Vodka as the second pour has liquor 2 and level 1:
// seconddrink replaces firstdrink, drink_ingred1 becomes 2 and drink_level becomes 2.
void CDrinkCart::Pour(int liquor) {
    const char* liquorName = kLiquors[liquor - 1];
    RunFormatted(kCorkScript, liquorName);
    static const char* const kByLevel[3] = {CodeScript("fadea in firstdrink, sound pour"),
                                            CodeScript("fadea out firstdrink, fadea in seconddrink, sound pour"),
                                            CodeScript("fadea out seconddrink, fadea in thirddrink, sound pour")};
    puzzle::RunOnMainLoop(kByLevel[level]);
    SetNodeTag(kIngredientTags[level], int16_t(liquor));
    ingredient[level] = int16_t(liquor);
    // Raised only after the script, the tag and the member have used the old value as their index.
    ++level;
    SetNodeTag("drink_level", level);
    RunFormatted("fade in %s_cap, action test", liquorName);
}

// Does nothing until there are three pours and a garnish. Three pours that include 1, 3 and 4 hold
// each of them once, so their order is free: 4, 1, 3 with lime wins, while 1, 1, 3 does not.
void CDrinkCart::Test() {
    if (level != 3 || garnish == 0) return;
    auto has = [this](int liquor) {
        for (int16_t poured : ingredient)
            if (poured == liquor) return true;
        return false;
    };
    if (garnish == 1 && has(1) && has(3) && has(4)) {
        puzzle::RunOnMainLoop("event bermuda");
    } else {
        puzzle::RunOnMainLoop("conv 10a05");
        static const char* const kTakes[4] = {"", "take drink_lime", "take drink_pine", "take drink_olives"};
        if (garnish >= 1 && garnish <= 3) puzzle::RunOnMainLoop(kTakes[garnish]);
        puzzle::RunOnMainLoop("waitfor take, fade out, scene node10_10a, fade in");
    }
    // Both outcomes clear the tags, so the next visit finds an empty glass.
    for (const char* tag : {"drink_level", "drink_ingred0", "drink_ingred1", "drink_ingred2", "drink_garnish"})
        SetNodeTag(tag, 0);
}
