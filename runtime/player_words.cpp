/*
 * Finds a message box's wording by key in the interface text table, or takes the built-in words,
 * and fills its "%s" places through FillWords.
 */
#include "runtime/player_words.h"

#include "engine/file_cache.h"
#include "engine/names.h"
#include "platform/fonts.h"
#include "runtime/interface_text.h"

std::string FillWords(const std::string& format, const std::vector<std::string>& parts) {
    // The format comes from the content: it is never handed to printf.
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            // A place without a part becomes empty text, and spare parts are dropped. "%s: 100%%"
            // with the one part "A" gives "A: 100%"; a lone '%', or one before another letter, is
            // copied as it stands.
            if (next < parts.size()) out += parts[next];
            ++next;
            ++i;
        } else {
            out.push_back(format[i]);
        }
    }
    return out;
}

std::string PlayerWords(const BoxWords& words, const std::vector<std::string>& parts) {
    std::string text;
    // Without the file cache there is no table to read.
    if (gFileCache != nullptr) {
        ReadInterfaceTextFile([&](const InterfaceTextRow& row) {
            if (!NamesEqual(row.key, words.key)) return true;
            platform::Cp1252ToUtf8(row.text.data(), row.text.size(), text);
            return false;
        });
    }
    // Empty covers three cases alike: no file cache, no matching row, and a row without text.
    if (text.empty()) text = words.builtIn;
    return FillWords(text, parts);
}

std::string NoticeCaption() { return PlayerWords(box_words::kNoticeCaption); }
