// The desktop's menus, as GTK 3 menus on the X server the game's window is on.
//
// GTK runs on the main thread beside SDL, each with its own connection to the server. GTK's main
// loop is never run for ever: a pop-up is tracked by iterating GTK's main context until the menu
// closes (GTK holds the pointer and keyboard grab meanwhile, so Escape or a click anywhere else
// closes it, and the engine goes on), and the menu bar is serviced by the engine's own loop
// through serviceMenuBar. The bar is a GtkPlug inside the game's X window, so it sits in the
// window and moves with it, whether or not a window manager runs.
#include "host/menus.h"

#include "host/autoAnswer.h"
#include "host/messageBox.h"

// The casts between widget classes are plain casts: a checked cast calls into GTK by name.
#define G_DISABLE_CAST_CHECKS
// Before the host's SDL header, whose names turn into calls through its table.
#include <SDL_syswm.h>
#include "host/sdl/sdlFunctions.h"
#include "host/sharedLibraryFunctions.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <cstdlib>

namespace
{
   // GTK and the libraries under it (some sixty) are loaded when a menu is first shown, not when
   // the program starts: most games never show one, and the dynamic loader would otherwise spend
   // a good part of every start-up resolving them. Every call goes through this table.
#define ZEMORA_TOOLKIT_FUNCTIONS(X) \
   X(g_get_monotonic_time) \
   X(g_list_free) \
   X(g_main_context_iteration) \
   X(g_main_context_pending) \
   X(g_signal_connect_data) \
   X(g_type_check_instance_is_a) \
   X(g_usleep) \
   X(gdk_display_flush) \
   X(gdk_display_get_default) \
   X(gdk_display_get_default_seat) \
   X(gdk_get_default_root_window) \
   X(gdk_seat_get_pointer) \
   X(gdk_set_allowed_backends) \
   X(gdk_window_get_device_position) \
   X(gdk_window_move_resize) \
   X(gdk_window_show) \
   X(gdk_x11_display_error_trap_pop_ignored) \
   X(gdk_x11_display_error_trap_push) \
   X(gtk_box_new) \
   X(gtk_box_pack_end) \
   X(gtk_box_pack_start) \
   X(gtk_check_menu_item_new) \
   X(gtk_check_menu_item_set_active) \
   X(gtk_check_menu_item_set_draw_as_radio) \
   X(gtk_container_add) \
   X(gtk_container_get_children) \
   X(gtk_disable_setlocale) \
   X(gtk_init_check) \
   X(gtk_label_new) \
   X(gtk_menu_bar_new) \
   X(gtk_menu_item_new) \
   X(gtk_menu_item_new_with_label) \
   X(gtk_menu_item_set_submenu) \
   X(gtk_menu_item_set_use_underline) \
   X(gtk_menu_new) \
   X(gtk_menu_popup_at_rect) \
   X(gtk_menu_shell_append) \
   X(gtk_plug_new) \
   X(gtk_separator_menu_item_new) \
   X(gtk_style_context_add_class) \
   X(gtk_widget_destroy) \
   X(gtk_widget_get_preferred_height) \
   X(gtk_widget_get_style_context) \
   X(gtk_widget_get_toplevel) \
   X(gtk_widget_get_visible) \
   X(gtk_widget_get_window) \
   X(gtk_widget_realize) \
   X(gtk_widget_set_halign) \
   X(gtk_widget_set_sensitive) \
   X(gtk_widget_show_all) \
   X(gtk_window_get_type) \
   X(gtk_window_resize) \
   X(gtk_window_set_title)
   struct ToolkitFunctions
   {
      ZEMORA_TOOLKIT_FUNCTIONS(ZEMORA_LIBRARY_FUNCTION)
      void findAll(Host::LibraryFunctionFinder& finder) { ZEMORA_TOOLKIT_FUNCTIONS(ZEMORA_FIND_LIBRARY_FUNCTION) }
   };
   ToolkitFunctions toolkit;

   /// Loads GTK 3 and finds every function the menus call; false, with nothing loaded, when any
   /// is missing.
   bool loadToolkit()
   {
      return Host::bindLibraryFunctions("libgtk-3.so.0", toolkit).bound();
   }

   void connectSignal(gpointer instance, const char* signal, GCallback handler, gpointer data)
   {
      toolkit.g_signal_connect_data(instance, signal, handler, data, nullptr, GConnectFlags(0));
   }

   bool isWindow(GtkWidget* widget)
   {
      return toolkit.g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(widget), toolkit.gtk_window_get_type());
   }

   enum class Toolkit
   {
      Untried,
      Ready,
      Unavailable,
   };
   Toolkit gToolkit = Toolkit::Untried;

   /// Starts GTK on first use; false without a display it can open.
   bool toolkitReady()
   {
      if (gToolkit == Toolkit::Untried)
      {
         gToolkit = Toolkit::Unavailable;
         if (!Host::hasDisplay() || !loadToolkit())
            return false;
         // The game's window is an X window (SDL's X11 driver): the menus must be on the same
         // server. The accessibility bridge would only print warnings where no session bus runs.
         setenv("NO_AT_BRIDGE", "1", 0);
         toolkit.gdk_set_allowed_backends("x11");
         // The engine reads and writes numbers in the "C" locale: GTK must not switch it.
         toolkit.gtk_disable_setlocale();
         if (toolkit.gtk_init_check(nullptr, nullptr))
            gToolkit = Toolkit::Ready;
      }
      return gToolkit == Toolkit::Ready;
   }

   /// Runs what GTK has pending and sends its requests to the server, without waiting.
   void drainToolkit()
   {
      while (toolkit.g_main_context_pending(nullptr))
         toolkit.g_main_context_iteration(nullptr, FALSE);
      toolkit.gdk_display_flush(toolkit.gdk_display_get_default());
   }

   /// Where the chosen item's id goes: the open pop-up's answer, or the menu bar's list.
   uint32_t* gPopupChoice = nullptr;
   std::vector<uint32_t> gMenuBarChoices;
   bool gChoosingFromMenuBar = false;

   void onItemActivated(GtkMenuItem*, gpointer id)
   {
      if (gChoosingFromMenuBar)
         gMenuBarChoices.push_back(GPOINTER_TO_UINT(id));
      else if (gPopupChoice)
         *gPopupChoice = GPOINTER_TO_UINT(id);
   }

   void onMenuClosed(GtkMenuShell*, gpointer open)
   {
      *static_cast<bool*>(open) = false;
   }

   /// A menu item's face: the title at the left and the accelerator after it, at the right.
   GtkWidget* itemFace(const std::string& text)
   {
      const size_t tab = text.find('\t');
      const std::string title = text.substr(0, tab);
      const std::string accelerator = tab == std::string::npos ? std::string() : text.substr(tab + 1);
      GtkWidget* box = toolkit.gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
      // Plain labels: the text is shown as it is, never read as markup or mnemonics.
      GtkWidget* titleLabel = toolkit.gtk_label_new(title.c_str());
      toolkit.gtk_widget_set_halign(titleLabel, GTK_ALIGN_START);
      toolkit.gtk_box_pack_start(GTK_BOX(box), titleLabel, TRUE, TRUE, 0);
      if (!accelerator.empty())
      {
         GtkWidget* acceleratorLabel = toolkit.gtk_label_new(accelerator.c_str());
         toolkit.gtk_widget_set_halign(acceleratorLabel, GTK_ALIGN_END);
         toolkit.gtk_style_context_add_class(toolkit.gtk_widget_get_style_context(acceleratorLabel), "accelerator");
         toolkit.gtk_box_pack_end(GTK_BOX(box), acceleratorLabel, FALSE, FALSE, 0);
      }
      return box;
   }

   /// Submenus nested deeper than this are left out: no player browses that far, and the
   /// recursion stays bounded whatever the entries hold.
   constexpr int MaxMenuDepth = 32;

   GtkWidget* buildMenu(const std::vector<Host::MenuEntry>& entries, const char* title, int depth)
   {
      GtkWidget* menu = toolkit.gtk_menu_new();
      // The menu's window carries a name, so that it can be told apart on the server (tests find
      // the window they click into by it).
      if (GtkWidget* window = toolkit.gtk_widget_get_toplevel(menu); isWindow(window))
         toolkit.gtk_window_set_title(GTK_WINDOW(window), title);
      for (const Host::MenuEntry& entry : entries)
      {
         if (entry.separator)
         {
            toolkit.gtk_menu_shell_append(GTK_MENU_SHELL(menu), toolkit.gtk_separator_menu_item_new());
            continue;
         }
         GtkWidget* item;
         if (entry.checked)
         {
            item = toolkit.gtk_check_menu_item_new();
            toolkit.gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
            toolkit.gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(item), entry.radio);
         }
         else
            item = toolkit.gtk_menu_item_new();
         toolkit.gtk_container_add(GTK_CONTAINER(item), itemFace(entry.text));
         toolkit.gtk_widget_set_sensitive(item, entry.enabled);
         if (entry.hasSubmenu)
         {
            if (depth < MaxMenuDepth)
            {
               const std::string subTitle = entry.text.substr(0, entry.text.find('\t'));
               toolkit.gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), buildMenu(entry.submenu, subTitle.c_str(), depth + 1));
            }
         }
         else if (entry.id)
            connectSignal(item, "activate", G_CALLBACK(onItemActivated), GUINT_TO_POINTER(entry.id));
         toolkit.gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
      }
      toolkit.gtk_widget_show_all(menu);
      return menu;
   }

   /// A button press on the game's window leaves SDL's connection holding the pointer until the
   /// button comes up; a menu opened from that press (the usual right click) could then not take
   /// the pointer itself. The game's window lets it go first.
   void releaseGamePointer()
   {
      // Without SDL in the process there is no game window holding the pointer.
      if (!Host::Sdl::isSdlLoaded())
         return;
      SDL_CaptureMouse(SDL_FALSE);
      SDL_Window* focus = SDL_GetMouseFocus();
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (focus && SDL_GetWindowWMInfo(focus, &info) && info.subsystem == SDL_SYSWM_X11)
      {
         XUngrabPointer(info.info.x11.display, CurrentTime);
         XFlush(info.info.x11.display);
      }
   }

   // ---- the menu bar ---------------------------------------------------------------------------
   struct MenuBar
   {
      GtkWidget* plug = nullptr; ///< the bar's own window, inside the game's
      GtkWidget* bar = nullptr;
      ::Window gameWindow = 0;
      int width = 0;
      SDL_Window* sdlWindow = nullptr;
   };
   MenuBar gMenuBar;
   bool gMenuBarMenuOpen = false;

   void onMenuBarDestroyed(GtkWidget*, gpointer)
   {
      // The game's window went (and the bar's window inside it with it).
      gMenuBar = MenuBar();
   }

   void onMenuBarMenuShown(GtkWidget*, gpointer)
   {
      gMenuBarMenuOpen = true;
   }

   void removeMenuBar()
   {
      if (gMenuBar.plug)
      {
         GtkWidget* plug = gMenuBar.plug;
         toolkit.gdk_x11_display_error_trap_push(toolkit.gdk_display_get_default());
         toolkit.gtk_widget_destroy(plug); // clears gMenuBar through its "destroy" signal
         drainToolkit();
         toolkit.gdk_x11_display_error_trap_pop_ignored(toolkit.gdk_display_get_default());
      }
      gMenuBar = MenuBar();
   }

   /// Fits the bar to the width of the game's window.
   void fitMenuBar()
   {
      int width = 0, height = 0;
      SDL_GetWindowSize(gMenuBar.sdlWindow, &width, &height);
      if (width <= 0 || width == gMenuBar.width)
         return;
      gMenuBar.width = width;
      int barHeight = 0;
      toolkit.gtk_widget_get_preferred_height(gMenuBar.bar, nullptr, &barHeight);
      toolkit.gtk_window_resize(GTK_WINDOW(gMenuBar.plug), width, barHeight > 0 ? barHeight : 1);
      if (GdkWindow* window = toolkit.gtk_widget_get_window(gMenuBar.plug))
         toolkit.gdk_window_move_resize(window, 0, 0, width, barHeight > 0 ? barHeight : 1);
   }
}

uint32_t Host::trackPopupMenu(const std::vector<MenuEntry>& entries, int32_t x, int32_t y, bool atPointer)
{
   if (entries.empty() || autoAnswer() || !toolkitReady())
      return 0;
   GdkDisplay* display = toolkit.gdk_display_get_default();
   GdkWindow* root = toolkit.gdk_get_default_root_window();
   GdkDevice* pointer = toolkit.gdk_seat_get_pointer(toolkit.gdk_display_get_default_seat(display));
   if (atPointer && pointer)
      toolkit.gdk_window_get_device_position(root, pointer, &x, &y, nullptr);

   GtkWidget* menu = buildMenu(entries, "popup menu", 0);
   uint32_t chosen = 0;
   bool open = true;
   connectSignal(menu, "deactivate", G_CALLBACK(onMenuClosed), &open);
   releaseGamePointer();

   // The menu cannot open while another program holds the pointer or the keyboard (GTK then
   // gives up rather than show a menu that could not be closed): try for a moment, then answer
   // that nothing was chosen.
   const GdkRectangle at = {x, y, 1, 1};
   const gint64 giveUp = toolkit.g_get_monotonic_time() + G_USEC_PER_SEC;
   for (;;)
   {
      toolkit.gtk_menu_popup_at_rect(GTK_MENU(menu), root, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
      if (toolkit.gtk_widget_get_visible(menu) || toolkit.g_get_monotonic_time() > giveUp)
         break;
      drainToolkit();
      toolkit.g_usleep(20000);
   }

   if (toolkit.gtk_widget_get_visible(menu))
   {
      gPopupChoice = &chosen;
      while (open)
         toolkit.g_main_context_iteration(nullptr, TRUE);
      gPopupChoice = nullptr;
   }
   toolkit.gtk_widget_destroy(menu);
   drainToolkit();
   return chosen;
}

bool Host::showMenuBar(void* windowDrawable, const std::vector<MenuBarMenu>& menus)
{
   if (menus.empty() || !windowDrawable)
   {
      removeMenuBar();
      return menus.empty();
   }
   if (!toolkitReady())
      return false;
   SDL_Window* sdlWindow = static_cast<SDL_Window*>(windowDrawable);
   SDL_SysWMinfo info;
   SDL_VERSION(&info.version);
   if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11)
      return false;
   const ::Window gameWindow = info.info.x11.window;

   if (gMenuBar.plug && gMenuBar.gameWindow != gameWindow)
      removeMenuBar();
   if (!gMenuBar.plug)
   {
      toolkit.gdk_x11_display_error_trap_push(toolkit.gdk_display_get_default());
      gMenuBar.plug = toolkit.gtk_plug_new(gameWindow);
      gMenuBar.gameWindow = gameWindow;
      gMenuBar.sdlWindow = sdlWindow;
      toolkit.gtk_window_set_title(GTK_WINDOW(gMenuBar.plug), "menu bar");
      connectSignal(gMenuBar.plug, "destroy", G_CALLBACK(onMenuBarDestroyed), nullptr);
      gMenuBar.bar = toolkit.gtk_menu_bar_new();
      connectSignal(gMenuBar.bar, "deactivate", G_CALLBACK(onMenuClosed), &gMenuBarMenuOpen);
      toolkit.gtk_container_add(GTK_CONTAINER(gMenuBar.plug), gMenuBar.bar);
      toolkit.gdk_x11_display_error_trap_pop_ignored(toolkit.gdk_display_get_default());
   }

   // The menus are built afresh: what changed is whatever the game changed.
   GList* old = toolkit.gtk_container_get_children(GTK_CONTAINER(gMenuBar.bar));
   for (GList* child = old; child; child = child->next)
      toolkit.gtk_widget_destroy(GTK_WIDGET(child->data));
   toolkit.g_list_free(old);
   for (const MenuBarMenu& menu : menus)
   {
      GtkWidget* item = toolkit.gtk_menu_item_new_with_label(menu.title.c_str());
      // A title is shown as it is: no underscore becomes a mnemonic.
      toolkit.gtk_menu_item_set_use_underline(GTK_MENU_ITEM(item), FALSE);
      GtkWidget* submenu = buildMenu(menu.entries, menu.title.c_str(), 0);
      connectSignal(submenu, "show", G_CALLBACK(onMenuBarMenuShown), nullptr);
      toolkit.gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
      toolkit.gtk_menu_shell_append(GTK_MENU_SHELL(gMenuBar.bar), item);
   }

   toolkit.gdk_x11_display_error_trap_push(toolkit.gdk_display_get_default());
   toolkit.gtk_widget_show_all(gMenuBar.plug);
   toolkit.gtk_widget_realize(gMenuBar.plug);
   gMenuBar.width = 0;
   fitMenuBar();
   // The bar's window is the game window's child: the embedding side maps it, and the game's
   // window knows nothing of embedding, so the bar maps itself.
   if (GdkWindow* window = toolkit.gtk_widget_get_window(gMenuBar.plug))
      toolkit.gdk_window_show(window);
   drainToolkit();
   toolkit.gdk_x11_display_error_trap_pop_ignored(toolkit.gdk_display_get_default());
   return gMenuBar.plug != nullptr;
}

bool Host::isMenuBarShown()
{
   return gMenuBar.plug != nullptr;
}

void Host::serviceMenuBar(std::vector<uint32_t>& chosen)
{
   if (gToolkit != Toolkit::Ready)
      return;
   gChoosingFromMenuBar = true;
   drainToolkit();
   if (gMenuBar.plug)
      fitMenuBar();
   // A menu of the bar is open: the player is browsing it, and GTK holds the pointer until it
   // closes (a choice, Escape, a click elsewhere).
   while (gMenuBarMenuOpen && gMenuBar.plug)
      toolkit.g_main_context_iteration(nullptr, TRUE);
   gMenuBarMenuOpen = false;
   drainToolkit();
   gChoosingFromMenuBar = false;
   chosen.insert(chosen.end(), gMenuBarChoices.begin(), gMenuBarChoices.end());
   gMenuBarChoices.clear();
}
