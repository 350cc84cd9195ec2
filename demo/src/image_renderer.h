/* SPDX-License-Identifier: Apache-2.0 */
// Draws part of an image at a zoom straight from the image layer's pixels,
// so that no full-size copy of the image is ever made for the screen: the
// cost in memory is that of the part drawn.
#pragma once

#include <QImage>
#include <QRect>

#include "imagekit/imagekit.h"
#include "zoom.h"

namespace demo {

// The pixels `area` of `image` scaled by `zoomX` across and `zoomY` down;
// `area` is given in scaled pixels (0, 0 is the image's top-left corner) and
// must lie inside the scaled image. Each output pixel is the mean colour of
// the image pixels it covers, so a 1-bit page shrinks to grey instead of
// losing its thin lines; when enlarging, each image pixel becomes a block.
// Format_RGB32; a null image for an invalid image or an empty area.
QImage RenderImageArea(const imagekit::Image& image, ZoomRatio zoomX, ZoomRatio zoomY,
                       const QRect& area);

// The same, one output pixel at a time, reading each image pixel through
// Image::ColorAt: the plain reference that the renderer is tested against.
QImage RenderImageAreaPlain(const imagekit::Image& image, ZoomRatio zoomX, ZoomRatio zoomY,
                            const QRect& area);

}  // namespace demo
