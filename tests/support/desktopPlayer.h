#pragma once
// Playing a game on the virtual display the way a person would: a child engine runs the game with
// the automatic answer off (so its menus and dialogs really open), while the test finds the
// windows they open by name and clicks and types into them with xdotool.

#include "support/tempDirectory.h"

#include <functional>
#include <optional>
#include <string>

struct ScreenRect
{
   int x = 0, y = 0, width = 0, height = 0;
};

/// The first viewable window whose whole name is name, and where it is on the screen.
std::optional<ScreenRect> visibleWindow(const std::string& name);
/// The first viewable window whose whole name is name; "" when there is none.
std::string visibleWindowId(const std::string& name);

/// The middle of row (from 0) of a menu window with rows items, as xdotool's "x y".
std::string itemPoint(const ScreenRect& menu, int row, int rows);

/// Runs xdotool with the arguments (a shell text), bounded in time; what it printed.
std::string xdotool(const std::string& arguments);

/// Runs the game in folder (its "main.cs") in a child engine with the automatic answer off and a
/// time limit; step runs every 100 ms until the child has ended. Answers what the child printed.
std::string playGame(const TempDirectory& folder, const std::function<void()>& step);
