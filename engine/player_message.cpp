#include "engine/player_message.h"

#include <cstdio>
#include <vector>

#include "platform/host.h"

namespace {

bool gContentError = false;
bool gPictureTold = false;

// Inside a message: where a path starts, and the blanks of a path, which a
// line must not break at. Neither is ever shown.
constexpr char kPathStart = '\x1e';
constexpr char kPathBlank = '\x1f';

// Characters as shown: UTF-8 continuation bytes and the path mark take no room.
size_t ShownLength(const std::string& word) {
    size_t n = 0;
    for (char c : word)
        if (c != kPathStart && (static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string Shown(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == kPathStart) continue;
        out.push_back(c == kPathBlank ? ' ' : c);
    }
    return out;
}

std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == at) {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    parts.push_back(part);
    return parts;
}

// A path longer than a line, cut after the last '/' that lets each piece fit
// (a part without one stays whole).
std::vector<std::string> PathPieces(const std::string& path) {
    std::vector<std::string> pieces;
    std::string rest = path;
    while (ShownLength(rest) > kMessageLineLength) {
        size_t cut = std::string::npos;
        size_t shown = 0;
        for (size_t i = 0; i < rest.size(); ++i) {
            const char c = rest[i];
            if (c != kPathStart && (static_cast<unsigned char>(c) & 0xC0) != 0x80) ++shown;
            if (shown > kMessageLineLength) break;
            if (c == '/' && i + 1 < rest.size()) cut = i + 1;
        }
        if (cut == std::string::npos) break;
        pieces.push_back(rest.substr(0, cut));
        rest.erase(0, cut);
    }
    pieces.push_back(rest);
    return pieces;
}

void LayOutParagraph(const std::string& paragraph, std::vector<std::string>& lines) {
    std::string line;
    size_t length = 0;
    auto finish = [&] {
        if (!line.empty()) lines.push_back(line);
        line.clear();
        length = 0;
    };
    bool any = false;
    for (const std::string& word : Split(paragraph, ' ')) {
        if (word.empty()) continue;
        any = true;
        const size_t n = ShownLength(word);
        const bool path = word.find(kPathStart) != std::string::npos;
        if (path && n > kMessageLineLength) {
            // Read on lines of its own, each within the screen.
            finish();
            for (const std::string& piece : PathPieces(word)) lines.push_back(piece);
            continue;
        }
        if (line.empty()) {
            line = word;
            length = n;
        } else if (length + 1 + n <= kMessageLineLength) {
            line += ' ' + word;
            length += 1 + n;
        } else if (path) {
            // A path read on a line of its own is read whole.
            finish();
            lines.push_back(word);
        } else {
            finish();
            line = word;
            length = n;
        }
    }
    finish();
    if (!any) lines.emplace_back();
}

}  // namespace

std::string MessagePath(const std::string& path) {
    std::string out(1, kPathStart);
    for (char c : path) out.push_back(c == ' ' ? kPathBlank : c);
    return out;
}

std::string MessageLines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& paragraph : Split(text, '\n')) LayOutParagraph(paragraph, lines);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out.push_back('\n');
        out += Shown(lines[i]);
    }
    return out;
}

std::string MessageOneLine(const std::string& text) {
    std::string out = Shown(text);
    for (char& c : out)
        if (c == '\n') c = ' ';
    return out;
}

void ShowMessageBox(const std::string& text, const std::string& caption) {
    if (platform::Host* host = platform::GetHost()) host->ShowMessageBox(MessageLines(text), caption);
}

namespace {

// The message on standard error, as every box is also written.
void PrintMessage(const std::string& text) {
    std::fprintf(stderr, "velmora: %s\n", MessageOneLine(text).c_str());
    std::fflush(stderr);
}

}  // namespace

void TellPlayer(const std::string& text) { NotifyPlayer(text, "Error"); }

void NotifyPlayer(const std::string& text, const std::string& caption) {
    PrintMessage(text);
    ShowMessageBox(text, caption);
}

void TellPictureNotShown(const std::string& path) {
    // Once: a damaged archive may hold many, and the first names the fault.
    if (gPictureTold) return;
    gPictureTold = true;
    NotifyPlayer("A picture cannot be shown: " + MessagePath(path) +
                     " is damaged (it does not decode as a picture). The game goes on without it.",
                 "Notice");
}

void StopForContentError(const std::string& text) {
    // One box: whatever fails after the first failure follows from it.
    if (gContentError) return;
    gContentError = true;
    TellPlayer(text);
}

bool ContentErrorShown() { return gContentError; }

void ClearContentError() {
    gContentError = false;
    gPictureTold = false;
}
