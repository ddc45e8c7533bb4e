#pragma once
// What the high-score window and the rating window have in common: a bordered picture that
// takes the size of the picture loaded into it, and a bordered label with the rating text.
#include "logic/RatingWindows.h"
#include "ui/Controls.h"

#include <filesystem>

namespace quib {

// An image control with a single border that is not stretched: loading a picture gives the
// control the picture's size. Visible and empty at first.
QLabel* MakeOwnSizeImage(QWidget* parent, const QString& name, QRect twips,
                         const QString& accessibleName);
// Loads the picture file into such an image. A picture that cannot be loaded (missing file,
// broken picture, no file named) leaves the image empty rather than showing the picture of
// another rating beside this one's text.
void LoadOwnSizePicture(QLabel* image, const std::filesystem::path& file);

// The rating text label: single border, text wrapped within the label.
QLabel* MakeRatingLabel(QWidget* parent, QRect twips);

// The rating picture and label of a window's description made as above; nullptr for the
// other controls.
QWidget* MakeRatingControl(const logic::Control& control, QWidget* parent);

// Shows a rating that was found: its text in the label, the picture made visible and loaded.
void ShowRating(QLabel* label, QLabel* image, const logic::RatingShown& rating);

} // namespace quib
