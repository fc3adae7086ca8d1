#include "runtime/needed_pictures.h"

#include <optional>
#include <utility>

#include "engine/file_cache.h"
#include "engine/names.h"
#include "engine/picture_bytes.h"
#include "engine/picture_prefetch.h"
#include "platform/image.h"
#include "platform/services.h"
#include "runtime/player_words.h"

const std::vector<const char*>& NeededInterfacePictures() {
    static const std::vector<const char*> pictures = {
        // The top and bottom bars, their buttons and the pointer.
        "interface\\ui_top.png",
        "interface\\ui_bottom.png",
        "interface\\uibutton_menu.png",
        "interface\\uibutton_map.png",
        "interface\\uibutton_skip.png",
        "interface\\uibutton_hint.png",
        "interface\\uibutton_back.png",
        "interface\\cursor01.png",
        // The plain boxes and the menu box.
        "interface\\button_box.png",
        "interface\\smallbutton_yes.png",
        "interface\\smallbutton_no.png",
        "interface\\smallbutton_ok.png",
        "interface\\smallbutton_cancel.png",
        "interface\\mediumbuttons_resume.png",
        "interface\\mediumbuttons_options.png",
        "interface\\mediumbuttons_help.png",
        "interface\\mediumbuttons_mainmenu.png",
        // The options, help, profile and name boxes.
        "interface\\optionbox.png",
        "interface\\mediumbuttons_done.png",
        "interface\\help_box.png",
        "interface\\smallbutton_prev.png",
        "interface\\smallbutton_next.png",
        "interface\\user_box.png",
        "interface\\smallbutton_new.png",
        "interface\\smallbutton_delete.png",
        "interface\\smallbutton_done.png",
        "interface\\name_box.png",
        // The tutorial panel.
        "interface\\tutorial_horz.png",
        "interface\\tutorial_vert.png",
        "interface\\tut_skip.png",
        "interface\\tut_cont.png",
    };
    return pictures;
}

namespace {

// Why a picture cannot be read before its decode is known: empty when its
// bytes are there.
std::string MissingProblem(const char* path, const PictureBytes& bytes, const char* local) {
    if (!bytes.Empty()) return std::string();
    return gFileCache != nullptr ? gFileCache->MissingReason(local) : std::string(path) + " is missing";
}

// Decoded whole: a picture whose pixels are damaged would leave its box as
// bare as a missing one.
bool Decodes(const char* local, const PictureBytes& bytes) {
    platform::ImageDecoder* decoder = platform::GetServices().images;
    platform::Image image;
    return decoder == nullptr || decoder->Decode(bytes.Data(), bytes.Size(), platform::ImageTypeFromPath(local), image);
}

// Why each picture cannot be read, in the list's order; empty where it can.
// The check stands before the window is made: the pictures are decoded on
// the other cores at once where the decoder allows it.
std::vector<std::string> PictureProblems(const std::function<void()>& meanwhile) {
    const std::vector<const char*>& paths = NeededInterfacePictures();
    std::vector<std::string> problems(paths.size());
    std::optional<CPicturePrefetch> ahead;
    if (CPicturePrefetch::Possible()) ahead.emplace();
    std::vector<std::string> locals(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        char local[256];
        CopyCut(local, sizeof local, paths[i]);
        PictureBytes bytes(local);
        locals[i] = local;
        problems[i] = MissingProblem(paths[i], bytes, local);
        if (problems[i].empty() && ahead)
            ahead->Add(local, platform::ImageTypeFromPath(local), std::move(bytes));
        else if (problems[i].empty() && !Decodes(local, bytes))
            problems[i] = PlayerWords(box_words::kNotAPicture, {paths[i]});
    }
    if (meanwhile) meanwhile();
    for (size_t i = 0; ahead && i < paths.size(); ++i) {
        if (!problems[i].empty()) continue;
        platform::Image image;
        CPicturePrefetch::Taken taken = ahead->Take(locals[i].c_str(), image);
        // Past the queue's limit a picture is decoded here.
        if (taken == CPicturePrefetch::Taken::NotQueued)
            taken = Decodes(locals[i].c_str(), PictureBytes(locals[i].data())) ? CPicturePrefetch::Taken::Decoded
                                                                               : CPicturePrefetch::Taken::Failed;
        if (taken == CPicturePrefetch::Taken::Failed) problems[i] = PlayerWords(box_words::kNotAPicture, {paths[i]});
    }
    return problems;
}

}  // namespace

std::string NeededPicturesProblem(const std::function<void()>& meanwhile) {
    std::string first;
    int others = 0;
    bool ofOnePicture = false;
    const std::vector<const char*>& paths = NeededInterfacePictures();
    const std::vector<std::string> problems = PictureProblems(meanwhile);
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& why = problems[i];
        if (why.empty()) continue;
        if (first.empty()) {
            first = why;
            // Else it is about the archive, and so about every picture in it.
            ofOnePicture = why.find(paths[i]) != std::string::npos;
        } else {
            ++others;
        }
    }
    if (first.empty()) return first;
    if (ofOnePicture && others > 0)
        first = PlayerWords(box_words::kPicturesMore, {first, std::to_string(others)});
    return PlayerWords(box_words::kBoxesCannotShow, {first});
}
