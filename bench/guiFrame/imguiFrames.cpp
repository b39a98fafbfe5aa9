// Dear ImGui's side of the GUI frame benchmark, on the same window and context: as many framed
// widgets as the engine's side draws controls, with the mouse moving over them. In a file of its
// own: ImGui's OpenGL back-end includes the system's GL header, which cannot meet the engine's.

#include "guiFrame/imguiFrames.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <GL/gl.h>

#include <cstdio>

namespace
{
SDL_Window* gWindow = nullptr;
int gWidth = 0, gHeight = 0;
} // namespace

bool imguiFramesStart(void* sdlWindow, int width, int height)
{
   gWindow = static_cast<SDL_Window*>(sdlWindow);
   gWidth = width;
   gHeight = height;
   IMGUI_CHECKVERSION();
   ImGui::CreateContext();
   ImGui::GetIO().IniFilename = nullptr;
   return ImGui_ImplSDL2_InitForOpenGL(gWindow, SDL_GL_GetCurrentContext()) && ImGui_ImplOpenGL2_Init();
}

void imguiFramesStop()
{
   ImGui_ImplOpenGL2_Shutdown();
   ImGui_ImplSDL2_Shutdown();
   ImGui::DestroyContext();
}

void imguiFrame(int widgets, int mouseX, int mouseY)
{
   ImGui_ImplOpenGL2_NewFrame();
   ImGui_ImplSDL2_NewFrame();
   ImGuiIO& io = ImGui::GetIO();
   io.DisplaySize = ImVec2(float(gWidth), float(gHeight));
   io.MousePos = ImVec2(float(mouseX), float(mouseY));
   ImGui::NewFrame();
   ImGui::SetNextWindowPos(ImVec2(0, 0));
   ImGui::SetNextWindowSize(io.DisplaySize);
   ImGui::Begin("frame", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
   // The same grid as the engine's side: 40 x 30 cells, every third widget a framed box holding a
   // framed button, the rest framed buttons.
   char label[32];
   for (int i = 0; i < widgets; ++i)
   {
      const int cell = i % 1200;
      ImGui::SetCursorPos(ImVec2(float(cell % 40) * 16.0f, float(cell / 40) * 16.0f));
      std::snprintf(label, sizeof(label), "##%d", i);
      if (i % 3 == 0)
      {
         ImGui::BeginChild(label, ImVec2(14, 14), true, ImGuiWindowFlags_NoScrollbar);
         ImGui::SetCursorPos(ImVec2(3, 3));
         ImGui::Button("##inner", ImVec2(8, 8));
         ImGui::EndChild();
      }
      else
         ImGui::Button(label, ImVec2(14, 14));
   }
   ImGui::End();
   ImGui::Render();
   glViewport(0, 0, gWidth, gHeight);
   glClear(GL_COLOR_BUFFER_BIT);
   ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
   SDL_GL_SwapWindow(gWindow);
   glFinish();
}

void imguiListFrame(int rows, int mouseX, int mouseY)
{
   ImGui_ImplOpenGL2_NewFrame();
   ImGui_ImplSDL2_NewFrame();
   ImGuiIO& io = ImGui::GetIO();
   io.DisplaySize = ImVec2(float(gWidth), float(gHeight));
   io.MousePos = ImVec2(float(mouseX), float(mouseY));
   ImGui::NewFrame();
   ImGui::SetNextWindowPos(ImVec2(0, 0));
   ImGui::SetNextWindowSize(io.DisplaySize);
   ImGui::Begin("list", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
   ImGui::BeginChild("rows", ImVec2(0, 0), true);
   // Held at the bottom, as the engine's list is.
   ImGui::SetScrollY(ImGui::GetScrollMaxY());
   ImGuiListClipper clipper;
   clipper.Begin(rows);
   char label[48];
   while (clipper.Step())
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
      {
         std::snprintf(label, sizeof(label), "row %d", i);
         ImGui::Selectable(label, i == rows - 1);
         ImGui::SameLine(80);
         std::snprintf(label, sizeof(label), "column %d", i % 97);
         ImGui::TextUnformatted(label);
      }
   ImGui::EndChild();
   ImGui::End();
   ImGui::Render();
   glViewport(0, 0, gWidth, gHeight);
   glClear(GL_COLOR_BUFFER_BIT);
   ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
   SDL_GL_SwapWindow(gWindow);
   glFinish();
}

void imguiTreeFrame(int nodes, int mouseX, int mouseY)
{
   ImGui_ImplOpenGL2_NewFrame();
   ImGui_ImplSDL2_NewFrame();
   ImGuiIO& io = ImGui::GetIO();
   io.DisplaySize = ImVec2(float(gWidth), float(gHeight));
   io.MousePos = ImVec2(float(mouseX), float(mouseY));
   ImGui::NewFrame();
   ImGui::SetNextWindowPos(ImVec2(0, 0));
   ImGui::SetNextWindowSize(io.DisplaySize);
   ImGui::Begin("tree", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
   ImGui::BeginChild("nodes", ImVec2(0, 0), true);
   ImGui::SetScrollY(ImGui::GetScrollMaxY() / 2);
   // Every node open, so the rows are the nodes in order: every hundredth a parent at depth 0.
   ImGuiListClipper clipper;
   clipper.Begin(nodes);
   const float indent = ImGui::GetStyle().IndentSpacing;
   char label[48];
   while (clipper.Step())
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
      {
         const bool parent = i % 100 == 0;
         std::snprintf(label, sizeof(label), parent ? "group %d" : "item %d", i);
         ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (parent ? 0.0f : indent));
         ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_NoTreePushOnOpen | ImGuiTreeNodeFlags_SpanAvailWidth;
         flags |= parent ? ImGuiTreeNodeFlags_DefaultOpen : ImGuiTreeNodeFlags_Leaf;
         if (i == nodes / 2)
            flags |= ImGuiTreeNodeFlags_Selected;
         ImGui::TreeNodeEx(label, flags);
      }
   ImGui::EndChild();
   ImGui::End();
   ImGui::Render();
   glViewport(0, 0, gWidth, gHeight);
   glClear(GL_COLOR_BUFFER_BIT);
   ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
   SDL_GL_SwapWindow(gWindow);
   glFinish();
}
