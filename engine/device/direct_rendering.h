#pragma once
// Whether the window's display can have an accelerated renderer at all, asked without making
// one: OpenGL done in software, once made, keeps its worker threads and some 90 MB for the rest
// of the process, even after its renderer is destroyed.
struct SDL_Window;

// False when only software rendering can exist: Mesa told to draw in software, an X server
// without direct rendering (DRI2, DRI3 or NVIDIA's own), a Wayland session without a
// graphics device. True where it cannot tell (other drivers, or nothing to ask).
bool MayHaveAcceleratedRenderer(SDL_Window* window);
