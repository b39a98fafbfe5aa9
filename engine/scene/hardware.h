#pragma once
// What the graphics hardware allows the 2D scene: the largest texture side, asked from OpenGL on
// every call (the display device may change between calls). Shared by the script function and
// the packing of image maps onto texture pages.

#include "platform/types.h"

/// GL_MAX_TEXTURE_SIZE while a display device is active and OpenGL is bound; 0 otherwise, without
/// touching the binding (its placeholders would print a complaint).
S32 getHardwareMaxTextureSize();
