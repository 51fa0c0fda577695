#pragma once
// Style bits of components; the same word carries the bits of every widget.
#include <cstdint>

constexpr uint32_t STYLE_VISIBLE = 0x1;
constexpr uint32_t STYLE_DISABLED = 0x2;
constexpr uint32_t STYLE_BORDER = 0x4;
constexpr uint32_t STYLE_CAPTION = 0x8;
constexpr uint32_t STYLE_DROPLIST = 0x80;
constexpr uint32_t STYLE_TREE_IMAGES = 0x100;
constexpr uint32_t STYLE_TREE_ROOT = 0x200;
constexpr uint32_t STYLE_DEFAULT_BUTTON = 0x400;
constexpr uint32_t STYLE_CANCEL_BUTTON = 0x800;

// Hit parts of a component: where in it the pointer is.
constexpr int HIT_FRAME = 0;
constexpr int HIT_CLIENT = 1;
constexpr int HIT_CONTENT = 2;
