/*
 * Makes the rating picture and label shared by two windows and fills them. MakeRatingControl picks
 * the maker by control kind and name. ShowRating then sets the text and loads the picture, and the
 * image resizes itself to the picture's size.
 */
#include "ui/RatingDisplay.h"

#include "engine/Text.h"
#include "ui/Accessibility.h"
#include "ui/QtPorts.h"

namespace quib {

QLabel* MakeOwnSizeImage(QWidget* parent, const QString& name, QRect twips,
                         const QString& accessibleName) {
    QLabel* image = MakeImage(parent, name, twips, true);
    // Not scaled, so the picture shows at its own size from the top-left corner.
    image->setScaledContents(false);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setAccessibleName(accessibleName);
    return image;
}

void LoadOwnSizePicture(QLabel* image, const std::filesystem::path& file) {
    QPixmap picture;
    // An empty path and every load failure both clear the image.
    if (file.empty() || LoadPictureFile(file, picture) != PictureLoadResult::Loaded) {
        image->clear();
        return;
    }
    image->setPixmap(picture);
    // Picture size plus the frame on each side: a 100x80 picture with a border of 1 gives 102x82.
    // deviceIndependentSize divides out the device pixel ratio.
    const int border = image->frameWidth();
    image->resize(picture.deviceIndependentSize().toSize().grownBy(
        QMargins(border, border, border, border)));
}

QLabel* MakeRatingLabel(QWidget* parent, QRect twips) {
    QLabel* label = MakeLabel(parent, QStringLiteral("Label"), QString(), twips, UiFont(), false);
    label->setFrameShape(QFrame::Box);
    label->setFrameShadow(QFrame::Plain);
    label->setLineWidth(1);
    label->setWordWrap(true);
    // Named "Bewertung", read as text: the rating itself.
    MakeReadable(label, QStringLiteral("Bewertung"));
    FitCaptionToSize(label);
    return label;
}

QWidget* MakeRatingControl(const logic::Control& c, QWidget* parent) {
    const QRect twips(c.rect.left, c.rect.top, c.rect.width, c.rect.height);
    if (c.kind == logic::ControlKind::Image)
        return MakeOwnSizeImage(parent, FromUtf8(c.name), twips, FromUtf8(c.accessibleName));
    // The name must match exactly; any other non-image control gives nullptr.
    if (c.name == "Label")
        return MakeRatingLabel(parent, twips);
    return nullptr;
}

void ShowRating(QLabel* label, QLabel* image, const logic::RatingShown& rating) {
    SetCaption(label, FromUtf8(rating.text));
    // Shown before loading, so the control is visible even when the load leaves it empty.
    image->show();
    LoadOwnSizePicture(image, rating.picture);
}

} // namespace quib
