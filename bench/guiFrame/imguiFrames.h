#pragma once
// Dear ImGui's frames for the GUI frame benchmark (defined apart from the engine's headers).

bool imguiFramesStart(void* sdlWindow, int width, int height);
void imguiFramesStop();
/// One whole frame of `widgets` framed widgets with the mouse at a point, swapped and finished.
void imguiFrame(int widgets, int mouseX, int mouseY);
/// One whole frame of a list of `rows` rows of two columns in a scrolling child scrolled to its
/// bottom, drawn through ImGui's list clipper (only the visible rows are submitted).
void imguiListFrame(int rows, int mouseX, int mouseY);
/// One whole frame of a tree of `nodes` nodes (parents of 99 leaves each, all open) in a
/// scrolling child scrolled to its middle, drawn through ImGui's list clipper over the flattened
/// rows.
void imguiTreeFrame(int nodes, int mouseX, int mouseY);
