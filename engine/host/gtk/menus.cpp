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

#include <SDL.h>
#include <SDL_syswm.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <cstdlib>

namespace
{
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
         if (!Host::hasDisplay())
            return false;
         // The game's window is an X window (SDL's X11 driver): the menus must be on the same
         // server. The accessibility bridge would only print warnings where no session bus runs.
         setenv("NO_AT_BRIDGE", "1", 0);
         gdk_set_allowed_backends("x11");
         // The engine reads and writes numbers in the "C" locale: GTK must not switch it.
         gtk_disable_setlocale();
         if (gtk_init_check(nullptr, nullptr))
            gToolkit = Toolkit::Ready;
      }
      return gToolkit == Toolkit::Ready;
   }

   /// Runs what GTK has pending and sends its requests to the server, without waiting.
   void drainToolkit()
   {
      while (g_main_context_pending(nullptr))
         g_main_context_iteration(nullptr, FALSE);
      gdk_display_flush(gdk_display_get_default());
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
      GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
      // Plain labels: the text is shown as it is, never read as markup or mnemonics.
      GtkWidget* titleLabel = gtk_label_new(title.c_str());
      gtk_widget_set_halign(titleLabel, GTK_ALIGN_START);
      gtk_box_pack_start(GTK_BOX(box), titleLabel, TRUE, TRUE, 0);
      if (!accelerator.empty())
      {
         GtkWidget* acceleratorLabel = gtk_label_new(accelerator.c_str());
         gtk_widget_set_halign(acceleratorLabel, GTK_ALIGN_END);
         gtk_style_context_add_class(gtk_widget_get_style_context(acceleratorLabel), "accelerator");
         gtk_box_pack_end(GTK_BOX(box), acceleratorLabel, FALSE, FALSE, 0);
      }
      return box;
   }

   /// Submenus nested deeper than this are left out: no player browses that far, and the
   /// recursion stays bounded whatever the entries hold.
   constexpr int MaxMenuDepth = 32;

   GtkWidget* buildMenu(const std::vector<Host::MenuEntry>& entries, const char* title, int depth)
   {
      GtkWidget* menu = gtk_menu_new();
      // The menu's window carries a name, so that it can be told apart on the server (tests find
      // the window they click into by it).
      if (GtkWidget* window = gtk_widget_get_toplevel(menu); GTK_IS_WINDOW(window))
         gtk_window_set_title(GTK_WINDOW(window), title);
      for (const Host::MenuEntry& entry : entries)
      {
         if (entry.separator)
         {
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
            continue;
         }
         GtkWidget* item;
         if (entry.checked)
         {
            item = gtk_check_menu_item_new();
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
            gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(item), entry.radio);
         }
         else
            item = gtk_menu_item_new();
         gtk_container_add(GTK_CONTAINER(item), itemFace(entry.text));
         gtk_widget_set_sensitive(item, entry.enabled);
         if (entry.hasSubmenu)
         {
            if (depth < MaxMenuDepth)
            {
               const std::string subTitle = entry.text.substr(0, entry.text.find('\t'));
               gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), buildMenu(entry.submenu, subTitle.c_str(), depth + 1));
            }
         }
         else if (entry.id)
            g_signal_connect(item, "activate", G_CALLBACK(onItemActivated), GUINT_TO_POINTER(entry.id));
         gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
      }
      gtk_widget_show_all(menu);
      return menu;
   }

   /// A button press on the game's window leaves SDL's connection holding the pointer until the
   /// button comes up; a menu opened from that press (the usual right click) could then not take
   /// the pointer itself. The game's window lets it go first.
   void releaseGamePointer()
   {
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
         gdk_x11_display_error_trap_push(gdk_display_get_default());
         gtk_widget_destroy(plug); // clears gMenuBar through its "destroy" signal
         drainToolkit();
         gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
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
      gtk_widget_get_preferred_height(gMenuBar.bar, nullptr, &barHeight);
      gtk_window_resize(GTK_WINDOW(gMenuBar.plug), width, barHeight > 0 ? barHeight : 1);
      if (GdkWindow* window = gtk_widget_get_window(gMenuBar.plug))
         gdk_window_move_resize(window, 0, 0, width, barHeight > 0 ? barHeight : 1);
   }
}

uint32_t Host::trackPopupMenu(const std::vector<MenuEntry>& entries, int32_t x, int32_t y, bool atPointer)
{
   if (entries.empty() || autoAnswer() || !toolkitReady())
      return 0;
   GdkDisplay* display = gdk_display_get_default();
   GdkWindow* root = gdk_get_default_root_window();
   GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
   if (atPointer && pointer)
      gdk_window_get_device_position(root, pointer, &x, &y, nullptr);

   GtkWidget* menu = buildMenu(entries, "popup menu", 0);
   uint32_t chosen = 0;
   bool open = true;
   g_signal_connect(menu, "deactivate", G_CALLBACK(onMenuClosed), &open);
   releaseGamePointer();

   // The menu cannot open while another program holds the pointer or the keyboard (GTK then
   // gives up rather than show a menu that could not be closed): try for a moment, then answer
   // that nothing was chosen.
   const GdkRectangle at = {x, y, 1, 1};
   const gint64 giveUp = g_get_monotonic_time() + G_USEC_PER_SEC;
   for (;;)
   {
      gtk_menu_popup_at_rect(GTK_MENU(menu), root, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
      if (gtk_widget_get_visible(menu) || g_get_monotonic_time() > giveUp)
         break;
      drainToolkit();
      g_usleep(20000);
   }

   if (gtk_widget_get_visible(menu))
   {
      gPopupChoice = &chosen;
      while (open)
         g_main_context_iteration(nullptr, TRUE);
      gPopupChoice = nullptr;
   }
   gtk_widget_destroy(menu);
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
      gdk_x11_display_error_trap_push(gdk_display_get_default());
      gMenuBar.plug = gtk_plug_new(gameWindow);
      gMenuBar.gameWindow = gameWindow;
      gMenuBar.sdlWindow = sdlWindow;
      gtk_window_set_title(GTK_WINDOW(gMenuBar.plug), "menu bar");
      g_signal_connect(gMenuBar.plug, "destroy", G_CALLBACK(onMenuBarDestroyed), nullptr);
      gMenuBar.bar = gtk_menu_bar_new();
      g_signal_connect(gMenuBar.bar, "deactivate", G_CALLBACK(onMenuClosed), &gMenuBarMenuOpen);
      gtk_container_add(GTK_CONTAINER(gMenuBar.plug), gMenuBar.bar);
      gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
   }

   // The menus are built afresh: what changed is whatever the game changed.
   GList* old = gtk_container_get_children(GTK_CONTAINER(gMenuBar.bar));
   for (GList* child = old; child; child = child->next)
      gtk_widget_destroy(GTK_WIDGET(child->data));
   g_list_free(old);
   for (const MenuBarMenu& menu : menus)
   {
      GtkWidget* item = gtk_menu_item_new_with_label(menu.title.c_str());
      // A title is shown as it is: no underscore becomes a mnemonic.
      gtk_menu_item_set_use_underline(GTK_MENU_ITEM(item), FALSE);
      GtkWidget* submenu = buildMenu(menu.entries, menu.title.c_str(), 0);
      g_signal_connect(submenu, "show", G_CALLBACK(onMenuBarMenuShown), nullptr);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
      gtk_menu_shell_append(GTK_MENU_SHELL(gMenuBar.bar), item);
   }

   gdk_x11_display_error_trap_push(gdk_display_get_default());
   gtk_widget_show_all(gMenuBar.plug);
   gtk_widget_realize(gMenuBar.plug);
   gMenuBar.width = 0;
   fitMenuBar();
   // The bar's window is the game window's child: the embedding side maps it, and the game's
   // window knows nothing of embedding, so the bar maps itself.
   if (GdkWindow* window = gtk_widget_get_window(gMenuBar.plug))
      gdk_window_show(window);
   drainToolkit();
   gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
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
      g_main_context_iteration(nullptr, TRUE);
   gMenuBarMenuOpen = false;
   drainToolkit();
   gChoosingFromMenuBar = false;
   chosen.insert(chosen.end(), gMenuBarChoices.begin(), gMenuBarChoices.end());
   gMenuBarChoices.clear();
}
