// The puzzle pictures: a numbered, fixed set, each painted from its number alone.
#pragma once

#include "Canvas.h"

namespace art {

constexpr int kPictureCount = 40;
constexpr int kPictureSize = 650;
constexpr int kThumbSize = 200;

// Picture n (1 ... kPictureCount), kPictureSize square, opaque.
Image paintPicture(int n);

}  // namespace art
