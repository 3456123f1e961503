#pragma once

#include <vector>

#include <cairo.h>
#include <litehtml/litehtml.h>

namespace platform {

// The clip rectangles litehtml asks for while it draws overflow-hidden boxes, applied to each
// drawing call; an axis that is not clipped is open to infinity.
struct WebClip {
    litehtml::position box;
    litehtml::border_radiuses radii;
    bool clipsX = true;
    bool clipsY = true;
};

void applyClips(cairo_t* cairo, const std::vector<WebClip>& clips);
void addRoundedRectangle(cairo_t* cairo, const litehtml::position& box, const litehtml::border_radiuses& radii);

// `image` is the decoded picture of bg.image, or null for a plain colour background.
void paintBackground(cairo_t* cairo, const litehtml::background_paint& bg, cairo_surface_t* image);
void paintBorders(cairo_t* cairo, const litehtml::borders& borders, const litehtml::position& box);
// Bullets only; numbered markers come to the container as text.
void paintListBullet(cairo_t* cairo, const litehtml::list_marker& marker);

}  // namespace platform
