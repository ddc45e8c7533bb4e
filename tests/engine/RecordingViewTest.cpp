// The screenless main view that the web page's host and the level tool's player show the game
// through: its picture loader and its answer options.
#include "engine/RecordingView.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quib;
using namespace quib::test;

// A load goes by the file's content, as the window's loader does; a failed one keeps the picture
// on show.
TEST(RecordingView, LoadsOnlyWhatStartsLikeAPicture) {
    TempDir dir;
    const std::filesystem::path before = dir.path() / "vorher.png";
    WriteBytes(before, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    std::filesystem::create_directories(dir.path() / "ordner.gif");

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes; // empty: the file is not written
        const char* name;
        PictureLoadResult result;
        const char* kind; // of the picture on show afterwards
    } cases[] = {
        {"a GIF picture", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, "bild.gif", PictureLoadResult::Loaded,
         "GIF"},
        {"a BMP picture", {'B', 'M', 0, 0}, "bild.bmp", PictureLoadResult::Loaded, "BMP"},
        {"named GIF, holds text", {'G', 'I', 'F'}, "text.gif", PictureLoadResult::OtherFailure,
         "PNG"},
        {"empty file", {}, "leer.gif", PictureLoadResult::OtherFailure, "PNG"},
        {"missing file", {}, "fehlt.gif", PictureLoadResult::FileMissing, "PNG"},
        {"a folder", {}, "ordner.gif", PictureLoadResult::OtherFailure, "PNG"},
    };
    WriteBytes(dir.path() / "leer.gif", {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = dir.path() / c.name;
        if (!c.bytes.empty())
            WriteBytes(file, c.bytes);
        RecordingView view;
        ASSERT_EQ(view.LoadPicture(before), PictureLoadResult::Loaded);

        EXPECT_EQ(view.LoadPicture(file), c.result);

        const bool loaded = c.result == PictureLoadResult::Loaded;
        EXPECT_EQ(view.picture, loaded ? file : before);
        EXPECT_EQ(view.pictureKind, c.kind);
        EXPECT_EQ(view.pictureLoads, loaded ? 2 : 1);
        EXPECT_EQ(view.lastPictureRequest, file);
    }
}

// The four options form one group; a number outside 0..3 is the caller's fault and never
// lands in another option.
TEST(RecordingView, AnswerOptionsAreOneGroupOfFour) {
    RecordingView view;
    view.SetAnswerSelected(1, true);
    view.SetAnswerSelected(3, true);
    view.SetAnswerSelected(1, false);
    EXPECT_EQ(view.SelectedAnswer(), 3);
    view.SetAnswerSelected(3, false);
    EXPECT_EQ(view.SelectedAnswer(), -1);

    for (int option : {-1, 4}) {
        SCOPED_TRACE(option);
        EXPECT_THROW(view.SetAnswerCaption(option, "x"), std::out_of_range);
        EXPECT_THROW(view.SetAnswerVisible(option, true), std::out_of_range);
        EXPECT_THROW(view.SetAnswerSelected(option, true), std::out_of_range);
        EXPECT_EQ(view.SelectedAnswer(), -1);
    }
}
