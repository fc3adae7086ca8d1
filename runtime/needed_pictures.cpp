#include "runtime/needed_pictures.h"

#include "engine/file_cache.h"
#include "engine/names.h"
#include "engine/picture_bytes.h"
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

// Why one picture cannot be read, naming what is wrong; empty when it can.
std::string PictureProblem(const char* path) {
    char local[256];
    CopyCut(local, sizeof local, path);
    const PictureBytes bytes(local);
    if (bytes.Empty())
        return gFileCache != nullptr ? gFileCache->MissingReason(local) : std::string(path) + " is missing";
    // Decoded whole: a picture whose pixels are damaged would leave its box
    // as bare as a missing one.
    platform::ImageDecoder* decoder = platform::GetServices().images;
    platform::Image image;
    if (decoder != nullptr && !decoder->Decode(bytes.Data(), bytes.Size(), platform::ImageTypeFromPath(local), image))
        return PlayerWords(box_words::kNotAPicture, {path});
    return std::string();
}

}  // namespace

std::string NeededPicturesProblem() {
    std::string first;
    int others = 0;
    bool ofOnePicture = false;
    for (const char* path : NeededInterfacePictures()) {
        const std::string why = PictureProblem(path);
        if (why.empty()) continue;
        if (first.empty()) {
            first = why;
            // Else it is about the archive, and so about every picture in it.
            ofOnePicture = why.find(path) != std::string::npos;
        } else {
            ++others;
        }
    }
    if (first.empty()) return first;
    if (ofOnePicture && others > 0)
        first = PlayerWords(box_words::kPicturesMore, {first, std::to_string(others)});
    return PlayerWords(box_words::kBoxesCannotShow, {first});
}
