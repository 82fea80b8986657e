/*
 * Keeps RGB pixels in one tightly packed byte vector and moves them to and from PNG files through
 * libpng's simplified API. Pixel access and area copies share one offset formula, (y * width + x)
 * * 3, and check or clip coordinates before using it.
 */
#include "platform/ui/image.h"

#include <cstring>

#include <png.h>

namespace zeb::ui {

// A negative size counts as zero. `pixels_` is sized from `width_` and `height_`, which works
// because those are declared before it; the size_t casts keep the product from overflowing int.
Image::Image(int width, int height, Colour fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3) {
    for (size_t i = 0; i < pixels_.size(); i += 3) {
        pixels_[i] = fill.r;
        pixels_[i + 1] = fill.g;
        pixels_[i + 2] = fill.b;
    }
}

Colour Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Colour{};
    // In an image 10 pixels wide, (2, 1) starts at byte (1 * 10 + 2) * 3 = 36.
    const std::uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3];
    return Colour{p[0], p[1], p[2]};
}

void Image::setPixel(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

void Image::copyArea(const Image& from, Rect area) {
    // Equal sizes let one byte offset serve both images; with different sizes nothing is copied.
    if (from.width_ != width_ || from.height_ != height_)
        return;
    area = area.intersected(bounds());
    if (area.empty())
        return;
    const size_t rowBytes = static_cast<size_t>(area.width()) * 3;
    for (int y = area.top; y < area.bottom; ++y) {
        const size_t offset =
            (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(area.left)) * 3;
        std::memcpy(&pixels_[offset], &from.pixels_[offset], rowBytes);
    }
}

bool gf_writePng(const Image& image, const std::filesystem::path& path, std::string* error) {
    if (image.empty()) {
        if (error)
            *error = "empty image";
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    png.format = PNG_FORMAT_RGB;
    // The stride is given in bytes per row, and the 0 asks for no conversion to 8 bits, as the
    // data is 8-bit already.
    const bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.data(), image.width() * 3, nullptr) != 0;
    if (!ok && error)
        *error = png.message;
    png_image_free(&png);
    return ok;
}

Image gf_readPng(const std::filesystem::path& path, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        if (error)
            *error = png.message;
        png_image_free(&png);
        return Image{};
    }
    // The format must be set between the two read calls: the first fills in the size from the
    // header, the second converts to this format.
    png.format = PNG_FORMAT_RGB;
    Image image(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!png_image_finish_read(&png, nullptr, image.data(), image.width() * 3, nullptr)) {
        if (error)
            *error = png.message;
        png_image_free(&png);
        return Image{};
    }
    png_image_free(&png);
    return image;
}

}  // namespace zeb::ui
