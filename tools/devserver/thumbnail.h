#pragma once

#include <optional>
#include <string>

// The thumbnail a chat service shows for an uploaded picture: a small JPEG that fits in
// kThumbnailWidth x kThumbnailHeight, the picture's proportions kept. Nothing for bytes that are
// not a picture.
constexpr int kThumbnailWidth = 160;
constexpr int kThumbnailHeight = 120;
std::optional<std::string> makeThumbnail(const std::string& pictureBytes);
