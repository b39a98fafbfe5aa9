#pragma once
// Dear ImGui's frames for the GUI frame benchmark (defined apart from the engine's headers).

bool imguiFramesStart(void* sdlWindow, int width, int height);
void imguiFramesStop();
/// One whole frame of `widgets` framed widgets with the mouse at a point, swapped and finished.
void imguiFrame(int widgets, int mouseX, int mouseY);
