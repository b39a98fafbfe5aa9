// The main window's menu bar. Once created it follows the menus attached to it: a scheduled
// event of the simulation, every few milliseconds of game time, shows the bar on the window as
// the menus are now (rebuilt only when something changed, and again when the window was made
// anew), lets the desktop handle the player's clicks and passes the chosen items on as the
// window's menu commands (PopupMenu::selectMenuBarItem). The game's loop runs that event, so the
// bar needs nothing of the window layer, and a game without a canvas keeps its menus until one
// appears.
#include "platform/platformWindow.h"
#include "platformSDL/popupMenu.h"

#include "host/menus.h"
#include "host/video.h"
#include "platformSDL/window.h"
#include "sim/simEvent.h"
#include "sim/simManager.h"
#include "sim/simSet.h"

namespace
{
   /// How often the bar is serviced, in milliseconds of game time: quick enough that a click on
   /// it answers at once to the eye.
   constexpr U32 ServiceInterval = 20;

   bool gCreated = false;
   U32 gServiceEvent = 0;
   std::vector<Host::MenuBarMenu> gShownMenus;
   void* gShownOn = nullptr;

   std::vector<Host::MenuBarMenu> currentMenus()
   {
      std::vector<Host::MenuBarMenu> menus;
      for (const PopupMenu::MenuBarItem& item : PopupMenu::getMenuBar())
      {
         Host::MenuBarMenu menu;
         menu.title = item.title;
         item.menu->describeEntries(menu.entries);
         menus.push_back(std::move(menu));
      }
      return menus;
   }

   /// Shows the bar as the menus are now, when that differs from what is shown.
   void showCurrentMenus()
   {
      void* window = winState.window ? Host::getWindowDrawable(winState.window) : nullptr;
      std::vector<Host::MenuBarMenu> menus = currentMenus();
      if (window == gShownOn && menus == gShownMenus && (Host::isMenuBarShown() || menus.empty() || !window))
         return;
      if (!Host::showMenuBar(window, menus))
         window = nullptr; // no bar on this display: tried again once the window changes
      gShownOn = window;
      gShownMenus = std::move(menus);
   }

   void scheduleService();

   class MenuBarService : public SimEvent
   {
   public:
      void process(SimObject*) override
      {
         gServiceEvent = 0;
         if (!gCreated)
            return;
         showCurrentMenus();
         std::vector<U32> chosen;
         const bool withoutFocus = winState.windowWithoutFocus;
         winState.windowWithoutFocus = true;
         Host::serviceMenuBar(chosen);
         winState.windowWithoutFocus = withoutFocus;
         // A choice runs the game's script, which may change the menus or take the bar away.
         for (U32 id : chosen)
            PopupMenu::selectMenuBarItem(id);
         scheduleService();
      }
   };

   void scheduleService()
   {
      if (!gCreated || (gServiceEvent && Sim::isEventPending(gServiceEvent)))
         return;
      SimObject* root = Sim::getRootGroup();
      if (!root)
         return;
      gServiceEvent = Sim::postEvent(root, new MenuBarService, Sim::getCurrentTime() + ServiceInterval);
   }
}

bool Platform::hasMenuBar()
{
   return gCreated;
}

void Platform::createMenuBar()
{
   gCreated = true;
   showCurrentMenus();
   scheduleService();
}
