/*
 * Records what the rules tell a screenless view to show, and decides picture loads by checking the
 * file's content. LoadPicture notes every request, but it changes the shown picture, its kind and
 * the load count only when Decode reports Loaded, so a failed load leaves the earlier picture in
 * place.
 */
#include "engine/RecordingView.h"

#include <stdexcept>

namespace quib {

namespace {

// Checks the option and turns it into an array index, so that every setter below rejects an option
// outside 0..3.
std::size_t Option(int option) {
    if (option < 0 || option > 3)
        throw std::out_of_range("answer option " + std::to_string(option) + " is not 0..3");
    return static_cast<std::size_t>(option);
}

} // namespace

PictureLoadResult RecordingView::LoadPicture(const std::filesystem::path& file) {
    lastPictureRequest = file;
    std::string kind;
    const PictureLoadResult result = Decode(file, kind);
    if (result == PictureLoadResult::Loaded) {
        picture = file;
        pictureKind = std::move(kind);
        ++pictureLoads;
    }
    return result;
}

// Any probe result other than Loaded is returned unchanged; a file that probes as loadable but has
// no recognised kind counts as OtherFailure.
PictureLoadResult RecordingView::Decode(const std::filesystem::path& file, std::string& kind) {
    const PictureLoadResult probe = ProbePictureFile(file);
    if (probe != PictureLoadResult::Loaded)
        return probe;
    kind = PictureKind(file);
    return kind.empty() ? PictureLoadResult::OtherFailure : PictureLoadResult::Loaded;
}

void RecordingView::SetAnswerCaption(int option, const std::string& caption) {
    captions[Option(option)] = caption;
}

void RecordingView::SetAnswerVisible(int option, bool on) {
    visible[Option(option)] = on;
}

void RecordingView::SetAnswerSelected(int option, bool on) {
    // Called only to check the option. Deselecting clears the selection only when it holds this
    // option: with 2 selected, SetAnswerSelected(1, false) leaves 2.
    Option(option);
    if (on)
        selected = option;
    else if (selected == option)
        selected = -1;
}

void RecordingView::ShowPictureView() {
    pictureView = true;
    pictureVisible = true;
    ++pictureViewSwitches;
}

} // namespace quib
