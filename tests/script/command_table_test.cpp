// The command tables as the interpreter reads them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/command_table.h"
#include "runtime/event_loop.h"
#include "runtime/node_data.h"

namespace {

// Lowers A to Z by hand, so the result does not depend on the locale.
std::string Folded(const char* word) {
    std::string out(word);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// The set spans all tables, so a word repeated in another table fails too, and because it holds
// folded words, "Wait" would clash with "wait".
TEST(CommandTables, EveryWordHasOneRowInAllTables) {
    std::set<std::string> seen;
    for (const CommandTable* table : CommandTables()) {
        ASSERT_NE(table, nullptr);
        EXPECT_FALSE(table->rows.empty()) << table->area;
        for (const CommandRow& row : table->rows) {
            ASSERT_NE(row.word, nullptr) << table->area;
            EXPECT_TRUE(seen.insert(Folded(row.word)).second) << row.word << " has a second row in " << table->area;
            // Compared by address: the lookup has to return this very row, not an equal one
            // elsewhere.
            EXPECT_EQ(FindCommand(row.word), &row) << row.word;
        }
    }
}

TEST(CommandTables, LookupsFoldLettersAndMatchWholeWords) {
    ASSERT_NE(FindCommand("wait"), nullptr);
    EXPECT_EQ(FindCommand("WAIT"), FindCommand("wait"));
    EXPECT_EQ(FindCommand("Cluebox"), FindCommand("cluebox"));
    // A prefix, a word with a letter too many and the empty word must all miss.
    for (const char* word : {"wai", "waits", "", "soundb", "nosuchword"}) EXPECT_EQ(FindCommand(word), nullptr) << word;
    EXPECT_EQ(FindCommand(nullptr), nullptr);
}

// Both sets are compared whole, so giving another row either property fails here until the
// expected set is changed as well.
TEST(CommandTables, OnlyFadeAndWaitforChainAndOnlyButtonboxEndsAnotherWord) {
    std::set<std::string> chaining;
    std::set<std::string> endedAlso;
    for (const CommandTable* table : CommandTables())
        for (const CommandRow& row : table->rows) {
            if (row.chainsAtOnce) chaining.insert(row.word);
            if (row.endedAlsoBy != nullptr) endedAlso.insert(std::string(row.word) + " <- " + row.endedAlsoBy);
        }
    EXPECT_EQ(chaining, (std::set<std::string>{"fade", "waitfor"}));
    EXPECT_EQ(endedAlso, (std::set<std::string>{"cluebox <- buttonbox"}));
}

}  // namespace
