#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace zeb::ui {

// An RGB image, 3 bytes per pixel, rows top to bottom. The window draws into one of these,
// and snapshots of the window are copies of it.
class Image {
  public:
    Image() = default;
    Image(int width, int height, Colour fill = Colour{});

    int width() const { return width_; }
    int height() const { return height_; }
    Rect bounds() const { return Rect{0, 0, width_, height_}; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    // The pixel at (x, y); a point outside the image reads as black.
    Colour pixel(int x, int y) const;
    // Sets the pixel at (x, y); a point outside the image is ignored.
    void setPixel(int x, int y, Colour c);

    // Raw rows: width() * 3 bytes per row, red first.
    const std::uint8_t* data() const { return pixels_.data(); }
    std::uint8_t* data() { return pixels_.data(); }

    // Copies the part `area` of `from` (same size as this image) into this image.
    void copyArea(const Image& from, Rect area);

    friend bool operator==(const Image&, const Image&) = default;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// Writes the image as an 8-bit RGB PNG file. Returns false (and fills *error when given) when
// the file cannot be written.
bool gf_writePng(const Image& image, const std::filesystem::path& path, std::string* error = nullptr);

// Reads an 8-bit RGB or RGBA PNG file (alpha is dropped). Returns an empty image on failure.
Image gf_readPng(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace zeb::ui
