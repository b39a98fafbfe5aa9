#pragma once
// SDL is bound by name on first use, as OpenGL and OpenAL are: the library and the fifty or so
// libraries it pulls in (display servers, audio servers, input devices) cost a game the dynamic
// loader's time at every start, and a game that never opens a window (a dedicated server, a
// script run) never needs any of them. Every host file that calls SDL includes this header instead
// of <SDL.h>: the calls are spelled as usual and go through a table of function pointers that
// loadSdl fills the first time a service needs SDL.
//
// Before the library is loaded, SDL_WasInit answers 0 and SDL_GetError says why it could not be
// loaded, so the guards the services already have ("is the video subsystem running?") hold; every
// other call is reached only after loadSdl or SDL_InitSubSystem succeeded.

#include "host/sharedLibraryFunctions.h"

#include <SDL.h>

// The window-system information call, declared as <SDL_syswm.h> declares it: that header brings in
// Xlib's macros (None, Status, Bool...), which only the files that ask for the X11 window include.
struct SDL_SysWMinfo;
extern "C" DECLSPEC SDL_bool SDLCALL SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

// Every SDL function the host layer calls.
#define ZEMORA_SDL_FUNCTIONS(X) \
   X(SDL_CaptureMouse) \
   X(SDL_CreateSystemCursor) \
   X(SDL_CreateWindow) \
   X(SDL_Delay) \
   X(SDL_DestroyWindow) \
   X(SDL_EventState) \
   X(SDL_FlushEvents) \
   X(SDL_FreeCursor) \
   X(SDL_GL_CreateContext) \
   X(SDL_GL_DeleteContext) \
   X(SDL_GL_GetAttribute) \
   X(SDL_GL_GetCurrentContext) \
   X(SDL_GL_GetCurrentWindow) \
   X(SDL_GL_GetProcAddress) \
   X(SDL_GL_GetSwapInterval) \
   X(SDL_GL_MakeCurrent) \
   X(SDL_GL_SetAttribute) \
   X(SDL_GL_SetSwapInterval) \
   X(SDL_GL_SwapWindow) \
   X(SDL_GetClipboardText) \
   X(SDL_GetCurrentVideoDriver) \
   X(SDL_GetDesktopDisplayMode) \
   X(SDL_GetDisplayMode) \
   X(SDL_GetDisplayUsableBounds) \
   X(SDL_GetError) \
   X(SDL_GetKeyFromScancode) \
   X(SDL_GetModState) \
   X(SDL_GetMouseFocus) \
   X(SDL_GetNumDisplayModes) \
   X(SDL_GetRelativeMouseMode) \
   X(SDL_GetTicks) \
   X(SDL_GetWindowBordersSize) \
   X(SDL_GetWindowData) \
   X(SDL_GetWindowFlags) \
   X(SDL_GetWindowGammaRamp) \
   X(SDL_GetWindowID) \
   X(SDL_GetWindowPosition) \
   X(SDL_GetWindowSize) \
   X(SDL_GetWindowWMInfo) \
   X(SDL_InitSubSystem) \
   X(SDL_JoystickAttachVirtual) \
   X(SDL_JoystickClose) \
   X(SDL_JoystickDetachVirtual) \
   X(SDL_JoystickEventState) \
   X(SDL_JoystickGetAxis) \
   X(SDL_JoystickGetButton) \
   X(SDL_JoystickGetHat) \
   X(SDL_JoystickIsVirtual) \
   X(SDL_JoystickName) \
   X(SDL_JoystickNumAxes) \
   X(SDL_JoystickNumButtons) \
   X(SDL_JoystickNumHats) \
   X(SDL_JoystickOpen) \
   X(SDL_JoystickSetVirtualAxis) \
   X(SDL_JoystickSetVirtualButton) \
   X(SDL_JoystickSetVirtualHat) \
   X(SDL_JoystickUpdate) \
   X(SDL_MinimizeWindow) \
   X(SDL_NumJoysticks) \
   X(SDL_PeepEvents) \
   X(SDL_PollEvent) \
   X(SDL_PumpEvents) \
   X(SDL_PushEvent) \
   X(SDL_QuitSubSystem) \
   X(SDL_RaiseWindow) \
   X(SDL_ResetHint) \
   X(SDL_RestoreWindow) \
   X(SDL_SetClipboardText) \
   X(SDL_SetCursor) \
   X(SDL_SetHint) \
   X(SDL_SetHintWithPriority) \
   X(SDL_SetRelativeMouseMode) \
   X(SDL_SetTextInputRect) \
   X(SDL_SetWindowData) \
   X(SDL_SetWindowDisplayMode) \
   X(SDL_SetWindowFullscreen) \
   X(SDL_SetWindowGammaRamp) \
   X(SDL_SetWindowGrab) \
   X(SDL_SetWindowMinimumSize) \
   X(SDL_SetWindowPosition) \
   X(SDL_SetWindowSize) \
   X(SDL_SetWindowTitle) \
   X(SDL_ShowCursor) \
   X(SDL_ShowMessageBox) \
   X(SDL_ShowWindow) \
   X(SDL_StartTextInput) \
   X(SDL_StopTextInput) \
   X(SDL_WaitEventTimeout) \
   X(SDL_WarpMouseInWindow) \
   X(SDL_WasInit) \
   X(SDL_free)

namespace Host::Sdl
{
   struct Functions
   {
      ZEMORA_SDL_FUNCTIONS(ZEMORA_LIBRARY_FUNCTION)
      void findAll(LibraryFunctionFinder& finder) { ZEMORA_SDL_FUNCTIONS(ZEMORA_FIND_LIBRARY_FUNCTION) }
   };
   /// Filled by loadSdl; empty (all null) until then.
   extern Functions gFunctions;

   /// Loads SDL and finds every function above; tried once, false from then on when the library
   /// or any function is missing (SDL_GetError then says which).
   bool loadSdl();
   bool isSdlLoaded();

   /// Stand-ins for the calls that may come before the library is needed.
   Uint32 wasInit(Uint32 flags);
   int initSubSystem(Uint32 flags);
   const char* getError();

   /// Without a display the video layer starts SDL's display-less driver only when something
   /// needs it (a window, an event pushed by a test, the list of display modes): true once it runs.
   bool startHeadlessVideo();
}

// The file that fills the table names the functions themselves.
#ifndef ZEMORA_SDL_TABLE_ITSELF
#define SDL_CaptureMouse (Host::Sdl::gFunctions.SDL_CaptureMouse)
#define SDL_CreateSystemCursor (Host::Sdl::gFunctions.SDL_CreateSystemCursor)
#define SDL_CreateWindow (Host::Sdl::gFunctions.SDL_CreateWindow)
#define SDL_Delay (Host::Sdl::gFunctions.SDL_Delay)
#define SDL_DestroyWindow (Host::Sdl::gFunctions.SDL_DestroyWindow)
#define SDL_EventState (Host::Sdl::gFunctions.SDL_EventState)
#define SDL_FlushEvents (Host::Sdl::gFunctions.SDL_FlushEvents)
#define SDL_FreeCursor (Host::Sdl::gFunctions.SDL_FreeCursor)
#define SDL_GL_CreateContext (Host::Sdl::gFunctions.SDL_GL_CreateContext)
#define SDL_GL_DeleteContext (Host::Sdl::gFunctions.SDL_GL_DeleteContext)
#define SDL_GL_GetAttribute (Host::Sdl::gFunctions.SDL_GL_GetAttribute)
#define SDL_GL_GetCurrentContext (Host::Sdl::gFunctions.SDL_GL_GetCurrentContext)
#define SDL_GL_GetCurrentWindow (Host::Sdl::gFunctions.SDL_GL_GetCurrentWindow)
#define SDL_GL_GetProcAddress (Host::Sdl::gFunctions.SDL_GL_GetProcAddress)
#define SDL_GL_GetSwapInterval (Host::Sdl::gFunctions.SDL_GL_GetSwapInterval)
#define SDL_GL_MakeCurrent (Host::Sdl::gFunctions.SDL_GL_MakeCurrent)
#define SDL_GL_SetAttribute (Host::Sdl::gFunctions.SDL_GL_SetAttribute)
#define SDL_GL_SetSwapInterval (Host::Sdl::gFunctions.SDL_GL_SetSwapInterval)
#define SDL_GL_SwapWindow (Host::Sdl::gFunctions.SDL_GL_SwapWindow)
#define SDL_GetClipboardText (Host::Sdl::gFunctions.SDL_GetClipboardText)
#define SDL_GetCurrentVideoDriver (Host::Sdl::gFunctions.SDL_GetCurrentVideoDriver)
#define SDL_GetDesktopDisplayMode (Host::Sdl::gFunctions.SDL_GetDesktopDisplayMode)
#define SDL_GetDisplayMode (Host::Sdl::gFunctions.SDL_GetDisplayMode)
#define SDL_GetDisplayUsableBounds (Host::Sdl::gFunctions.SDL_GetDisplayUsableBounds)
#define SDL_GetKeyFromScancode (Host::Sdl::gFunctions.SDL_GetKeyFromScancode)
#define SDL_GetModState (Host::Sdl::gFunctions.SDL_GetModState)
#define SDL_GetMouseFocus (Host::Sdl::gFunctions.SDL_GetMouseFocus)
#define SDL_GetNumDisplayModes (Host::Sdl::gFunctions.SDL_GetNumDisplayModes)
#define SDL_GetRelativeMouseMode (Host::Sdl::gFunctions.SDL_GetRelativeMouseMode)
#define SDL_GetTicks (Host::Sdl::gFunctions.SDL_GetTicks)
#define SDL_GetWindowBordersSize (Host::Sdl::gFunctions.SDL_GetWindowBordersSize)
#define SDL_GetWindowData (Host::Sdl::gFunctions.SDL_GetWindowData)
#define SDL_GetWindowFlags (Host::Sdl::gFunctions.SDL_GetWindowFlags)
#define SDL_GetWindowGammaRamp (Host::Sdl::gFunctions.SDL_GetWindowGammaRamp)
#define SDL_GetWindowID (Host::Sdl::gFunctions.SDL_GetWindowID)
#define SDL_GetWindowPosition (Host::Sdl::gFunctions.SDL_GetWindowPosition)
#define SDL_GetWindowSize (Host::Sdl::gFunctions.SDL_GetWindowSize)
#define SDL_GetWindowWMInfo (Host::Sdl::gFunctions.SDL_GetWindowWMInfo)
#define SDL_JoystickAttachVirtual (Host::Sdl::gFunctions.SDL_JoystickAttachVirtual)
#define SDL_JoystickClose (Host::Sdl::gFunctions.SDL_JoystickClose)
#define SDL_JoystickDetachVirtual (Host::Sdl::gFunctions.SDL_JoystickDetachVirtual)
#define SDL_JoystickEventState (Host::Sdl::gFunctions.SDL_JoystickEventState)
#define SDL_JoystickGetAxis (Host::Sdl::gFunctions.SDL_JoystickGetAxis)
#define SDL_JoystickGetButton (Host::Sdl::gFunctions.SDL_JoystickGetButton)
#define SDL_JoystickGetHat (Host::Sdl::gFunctions.SDL_JoystickGetHat)
#define SDL_JoystickIsVirtual (Host::Sdl::gFunctions.SDL_JoystickIsVirtual)
#define SDL_JoystickName (Host::Sdl::gFunctions.SDL_JoystickName)
#define SDL_JoystickNumAxes (Host::Sdl::gFunctions.SDL_JoystickNumAxes)
#define SDL_JoystickNumButtons (Host::Sdl::gFunctions.SDL_JoystickNumButtons)
#define SDL_JoystickNumHats (Host::Sdl::gFunctions.SDL_JoystickNumHats)
#define SDL_JoystickOpen (Host::Sdl::gFunctions.SDL_JoystickOpen)
#define SDL_JoystickSetVirtualAxis (Host::Sdl::gFunctions.SDL_JoystickSetVirtualAxis)
#define SDL_JoystickSetVirtualButton (Host::Sdl::gFunctions.SDL_JoystickSetVirtualButton)
#define SDL_JoystickSetVirtualHat (Host::Sdl::gFunctions.SDL_JoystickSetVirtualHat)
#define SDL_JoystickUpdate (Host::Sdl::gFunctions.SDL_JoystickUpdate)
#define SDL_MinimizeWindow (Host::Sdl::gFunctions.SDL_MinimizeWindow)
#define SDL_NumJoysticks (Host::Sdl::gFunctions.SDL_NumJoysticks)
#define SDL_PeepEvents (Host::Sdl::gFunctions.SDL_PeepEvents)
#define SDL_PollEvent (Host::Sdl::gFunctions.SDL_PollEvent)
#define SDL_PumpEvents (Host::Sdl::gFunctions.SDL_PumpEvents)
#define SDL_PushEvent (Host::Sdl::gFunctions.SDL_PushEvent)
#define SDL_QuitSubSystem (Host::Sdl::gFunctions.SDL_QuitSubSystem)
#define SDL_RaiseWindow (Host::Sdl::gFunctions.SDL_RaiseWindow)
#define SDL_ResetHint (Host::Sdl::gFunctions.SDL_ResetHint)
#define SDL_RestoreWindow (Host::Sdl::gFunctions.SDL_RestoreWindow)
#define SDL_SetClipboardText (Host::Sdl::gFunctions.SDL_SetClipboardText)
#define SDL_SetCursor (Host::Sdl::gFunctions.SDL_SetCursor)
#define SDL_SetHint (Host::Sdl::gFunctions.SDL_SetHint)
#define SDL_SetHintWithPriority (Host::Sdl::gFunctions.SDL_SetHintWithPriority)
#define SDL_SetRelativeMouseMode (Host::Sdl::gFunctions.SDL_SetRelativeMouseMode)
#define SDL_SetTextInputRect (Host::Sdl::gFunctions.SDL_SetTextInputRect)
#define SDL_SetWindowData (Host::Sdl::gFunctions.SDL_SetWindowData)
#define SDL_SetWindowDisplayMode (Host::Sdl::gFunctions.SDL_SetWindowDisplayMode)
#define SDL_SetWindowFullscreen (Host::Sdl::gFunctions.SDL_SetWindowFullscreen)
#define SDL_SetWindowGammaRamp (Host::Sdl::gFunctions.SDL_SetWindowGammaRamp)
#define SDL_SetWindowGrab (Host::Sdl::gFunctions.SDL_SetWindowGrab)
#define SDL_SetWindowMinimumSize (Host::Sdl::gFunctions.SDL_SetWindowMinimumSize)
#define SDL_SetWindowPosition (Host::Sdl::gFunctions.SDL_SetWindowPosition)
#define SDL_SetWindowSize (Host::Sdl::gFunctions.SDL_SetWindowSize)
#define SDL_SetWindowTitle (Host::Sdl::gFunctions.SDL_SetWindowTitle)
#define SDL_ShowCursor (Host::Sdl::gFunctions.SDL_ShowCursor)
#define SDL_ShowMessageBox (Host::Sdl::gFunctions.SDL_ShowMessageBox)
#define SDL_ShowWindow (Host::Sdl::gFunctions.SDL_ShowWindow)
#define SDL_StartTextInput (Host::Sdl::gFunctions.SDL_StartTextInput)
#define SDL_StopTextInput (Host::Sdl::gFunctions.SDL_StopTextInput)
#define SDL_WaitEventTimeout (Host::Sdl::gFunctions.SDL_WaitEventTimeout)
#define SDL_WarpMouseInWindow (Host::Sdl::gFunctions.SDL_WarpMouseInWindow)
#define SDL_free (Host::Sdl::gFunctions.SDL_free)
#define SDL_WasInit Host::Sdl::wasInit
#define SDL_InitSubSystem Host::Sdl::initSubSystem
#define SDL_GetError Host::Sdl::getError
#endif
