// The words of the game's own message boxes, looked up in rows of
// "text\interface.txt" so a game can word them its own way. Each has a
// built-in wording for when the row, or the whole table, is missing: a
// damaged text archive must still be told in words.
#pragma once

#include <string>
#include <vector>

// One text of the game's boxes: its key in the table and the built-in words.
// Each "%s" takes one of the parts the caller gives, in order.
struct BoxWords {
    const char* key;
    const char* builtIn;
};

namespace box_words {
// Notices: the game goes on.
inline constexpr BoxWords kNoticeCaption{"noticecaption", "Notice"};
inline constexpr BoxWords kPlaceGone{
    "placegone", "%s's saved place (the scene \"%s\") is not in this game; %s goes on at the start of node %s."};
inline constexpr BoxWords kNoSaveFolder{"nosavefolder", "Progress is not being saved: no folder for user data was found."};
inline constexpr BoxWords kSaveFailed{
    "savefailed", "Progress is not being saved: the game cannot write %s in its save folder %s (%s)."};
inline constexpr BoxWords kUnreadableSave{"unreadablesave",
                                          "A player file could not be read: %s (%s); it is left as it is."};
inline constexpr BoxWords kUnreadableSaves{
    "unreadablesaves", "The save folder %s cannot be read (%s); the players saved in it are left as they are."};
// The game cannot go on, and why.
inline constexpr BoxWords kNodeCannotStart{"nodecannotstart", "The game cannot go on: node %s cannot start, as %s."};
inline constexpr BoxWords kNodeFileNoSection{"nodefilenosection", "%s is damaged (it names no section)"};
inline constexpr BoxWords kNodeFileCut{
    "nodefilecut", "%s is damaged (its rows end at the blank line %s, above sections it never reads)"};
inline constexpr BoxWords kNodeNoStart{
    "nodenostart",
    "%s gives the node no \"start\" event to run, and the script that starts it shows nothing after it"};
inline constexpr BoxWords kSceneCannotShow{"scenecannotshow",
                                           "The game cannot go on: the scene \"%s\" cannot be shown, as %s."};
inline constexpr BoxWords kBoxesCannotShow{"boxescannotshow",
                                           "The game cannot go on: its boxes and bar cannot be shown, as %s."};
inline constexpr BoxWords kTextsCannotShow{
    "textscannotshow", "The game cannot go on: its texts cannot be shown, as %s is damaged (%s)."};
inline constexpr BoxWords kPicturesMore{"picturesmore", "%s; %s more of their pictures cannot be read either"};
inline constexpr BoxWords kNotAPicture{"notapicture", "%s is not a picture the game can read"};

// Every one of them, for the tests of a game's table.
inline constexpr BoxWords kAll[] = {
    kNoticeCaption,   kPlaceGone,       kNoSaveFolder,      kSaveFailed,  kUnreadableSave,
    kUnreadableSaves, kNodeCannotStart, kNodeFileNoSection, kNodeFileCut, kNodeNoStart,
    kSceneCannotShow, kBoxesCannotShow, kTextsCannotShow,   kPicturesMore, kNotAPicture,
};
}  // namespace box_words

// The text of the words' row (Windows-1252, as a UTF-8 string), else the
// built-in words; each "%s" in it takes the next of `parts` in order, "%%" is
// one '%'. Parts are put in as they are (they may hold MessagePath marks). A
// row without text counts as missing.
std::string PlayerWords(const BoxWords& words, const std::vector<std::string>& parts = {});

// Fills the "%s" places of `format` with `parts` in order, as above.
std::string FillWords(const std::string& format, const std::vector<std::string>& parts);

// The caption of a notice: a box that tells and lets the game go on.
std::string NoticeCaption();
