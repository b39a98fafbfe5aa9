// Pop-up menus: item ids in each menu's range, item states, selections routed to the menu that
// holds the item (through the same entry a click would use), the menu bar, and message boxes'
// automatic answers.

#include "platform/platformMessageBox.h"
#include "platformSDL/popupMenu.h"

#include "sim/simManager.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
   // Script handlers append to the globals $selected and $received, and the tests compare the
   // collected text. Menus are made in script under fixed names and looked up from C++ by those
   // names, so TearDown has to delete each one a test may have left.
   class PopupMenuTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startSimForTests();
         // Each selection is recorded as "name:position:text;". The handler returns the menu
         // object's own answer field, so a test decides per menu what handleSelect reports back.
         runScript("function PopupMenu::onSelectItem(%this, %pos, %text)"
                   "{ $selected = $selected @ %this.getName() @ \":\" @ %pos @ \":\" @ %text @ \";\"; return %this.answer; }"
                   "function PopupMenu::onMessageReceived(%this, %a, %b, %c)"
                   "{ $received = $received @ %a @ \",\" @ %b @ \",\" @ %c @ \";\"; }");
         Con::setVariable("$selected", "");
      }
      void TearDown() override
      {
         // The isObject checks are needed because a test creates only some of these menus, and
         // because deleting fileMenu also deletes a recentMenu inserted into it.
         runScript("if (isObject(fileMenu)) fileMenu.delete(); if (isObject(editMenu)) editMenu.delete();"
                   "if (isObject(recentMenu)) recentMenu.delete();");
      }
      // Gives null when no object has the name or when it is not a PopupMenu. The tests use the
      // result unchecked, so the menu must exist by then.
      static PopupMenu* menu(const char* name) { return dynamic_cast<PopupMenu*>(Sim::findObject(name)); }
      // Reading also clears the record, so each check sees only the selections made since the
      // previous call.
      static std::string selected()
      {
         std::string text = Con::getVariable("$selected");
         Con::setVariable("$selected", "");
         return text;
      }
   };
}

TEST_F(PopupMenuTest, EachMenuHandsOutIdsFromItsOwnRange)
{
   runScript("new PopupMenu(fileMenu); new PopupMenu(editMenu); new PopupMenu(recentMenu);");
   // A menu's item ids run from its menu id times 100 plus 1 up to plus 99: menu id 7 would own
   // 701 to 799.
   const U32 base = menu("fileMenu")->getMenuId() * 100;
   const U32 editBase = menu("editMenu")->getMenuId() * 100;
   EXPECT_EQ(editBase, base + 100) << "menu ids follow construction order";

   struct Case
   {
      const char* script;
      S32 id;
   };
   // The rows run in this order against the same menus, and each depends on those before it. Ids
   // count up by insertion, not by position: Copy goes in at position 0 but gets the second id.
   // Again fails because recentMenu already sits in a menu. The S32 casts are needed because
   // braces do not allow narrowing from U32.
   const Case cases[] = {
      {"fileMenu.insertItem(0, \"Open\", \"Ctrl+O\")", S32(base + 1)},
      {"fileMenu.insertItem(1, \"\")", S32(base + 2)},            // a separator uses an id too
      {"fileMenu.insertSubMenu(2, \"Recent\", recentMenu)", S32(base + 3)},
      {"fileMenu.insertItem(3, \"Quit\")", S32(base + 4)},
      {"editMenu.insertItem(0, \"Cut\")", S32(editBase + 1)},
      {"editMenu.insertItem(0, \"Copy\")", S32(editBase + 2)},
      {"fileMenu.insertSubMenu(0, \"Again\", recentMenu)", -1},
      {"fileMenu.insertSubMenu(0, \"None\", nosuchmenu)", -1},
      {"recentMenu.insertSubMenu(0, \"Loop\", fileMenu)", -1},    // a menu inside itself
   };
   for (const Case& c : cases)
      EXPECT_EQ(runScript(std::string("return ") + c.script + ";"), std::to_string(c.id)) << c.script;

   const auto& items = menu("fileMenu")->getItems();
   // Four items from six inserts on fileMenu: the two refused submenus left nothing behind.
   ASSERT_EQ(items.size(), 4u);
   // Text and accelerator are stored as one string with a tab between them. The tab stays when
   // there is no accelerator, as with Copy below.
   EXPECT_EQ(items[0].text, "Open\tCtrl+O");
   EXPECT_TRUE(items[1].separator);
   EXPECT_EQ(menu("editMenu")->getItems()[0].text, "Copy\t") << "inserted at position 0";

   // The 99 ids of a menu are all it gets: the next would belong to the next menu.
   std::string fill;
   // Cut and Copy already used ids 1 and 2, so 94 more bring the menu to id 96. The three inserts
   // that follow take 97, 98 and 99, and the fourth is refused with -1.
   for (int i = 0; i < 94; ++i)
      fill += "editMenu.insertItem(-1, \"x\");";
   runScript(fill);
   EXPECT_EQ(runScript("return editMenu.insertItem(-1, \"last\");"), std::to_string(editBase + 97));
   EXPECT_EQ(runScript("return editMenu.insertItem(-1, \"late\");"), std::to_string(editBase + 98));
   EXPECT_EQ(runScript("return editMenu.insertItem(-1, \"later\");"), std::to_string(editBase + 99));
   EXPECT_EQ(runScript("return editMenu.insertItem(-1, \"too many\");"), "-1");
}

TEST_F(PopupMenuTest, ItemStatesFollowChecksGreyingAndRadioGroups)
{
   // Item 1 is greyed before it is checked, so the test can see what checking does to the enabled
   // state. The second radio call picks 3 in the group 2 to 3 and must clear item 2, which the
   // first call had picked.
   runScript("new PopupMenu(fileMenu); for (%i = 0; %i < 4; %i++) fileMenu.insertItem(%i, \"Item\" @ %i);"
             "fileMenu.enableItem(1, false); fileMenu.checkItem(1, true);"
             "fileMenu.checkRadioItem(2, 3, 2); fileMenu.checkRadioItem(2, 3, 3);");
   const auto& items = menu("fileMenu")->getItems();
   EXPECT_TRUE(items[1].checked);
   EXPECT_TRUE(items[1].enabled) << "checking sets the whole state";
   EXPECT_FALSE(items[2].checked);
   EXPECT_TRUE(items[3].checked);
   // The three answers are joined into one string: item 3 is checked, item 0 is not, and position
   // 9, which holds no item, counts as unchecked.
   EXPECT_EQ(runScript("return fileMenu.isItemChecked(3) @ fileMenu.isItemChecked(0) @ fileMenu.isItemChecked(9);"), "100");
}

TEST_F(PopupMenuTest, SelectionsReachTheMenuHoldingTheItem)
{
   // The two menus answer differently, 1 and 0, so the result of handleSelect shows which menu's
   // handler was run.
   runScript("new PopupMenu(fileMenu) { answer = 1; }; new PopupMenu(recentMenu) { answer = 0; };"
             "fileMenu.insertItem(0, \"Open\", \"Ctrl+O\"); fileMenu.insertItem(1, \"Save\");"
             "recentMenu.insertItem(0, \"one.txt\"); recentMenu.insertItem(1, \"two.txt\");"
             "fileMenu.insertSubMenu(2, \"Recent\", recentMenu);"
             "fileMenu.insertItem(3, \"Grey\"); fileMenu.enableItem(3, false);");
   PopupMenu* file = menu("fileMenu");
   const U32 fileBase = file->getMenuId() * 100;
   // Kept as a number because the id is used once more after the menu itself has been deleted.
   const U32 recentBase = menu("recentMenu")->getMenuId() * 100;

   // No text is passed in, yet the handler receives the item's stored text and its position, both
   // found from the id.
   EXPECT_TRUE(file->handleSelect(fileBase + 1, nullptr));
   EXPECT_EQ(selected(), "fileMenu:0:Open\tCtrl+O;");
   EXPECT_TRUE(file->handleSelect(fileBase + 2, nullptr));
   EXPECT_EQ(selected(), "fileMenu:1:Save\t;") << "no accelerator: the text ends in a tab";
   // The id lies in recentMenu's range, but fileMenu is asked. The search goes down into the
   // submenu, and the handler runs on recentMenu with the position counted there, 1 for two.txt.
   EXPECT_FALSE(file->handleSelect(recentBase + 2, nullptr)) << "the submenu's own answer";
   EXPECT_EQ(selected(), "recentMenu:1:two.txt\t;");
   EXPECT_FALSE(file->handleSelect(fileBase + 5, nullptr)) << "greyed";
   EXPECT_EQ(selected(), "");

   ConsoleCapture console;
   // Offset 50 is within fileMenu's range but was never handed out, so no item matches and the
   // console names the id.
   EXPECT_FALSE(file->handleSelect(fileBase + 50, nullptr));
   EXPECT_TRUE(console.contains("PopupMenu::handleSelect - Could not find menu item position for ID " +
                                std::to_string(fileBase + 50) + " ... this shouldn't happen!"));

   // Through the menu bar, as the window's command would arrive.
   runScript("fileMenu.attachToMenuBar(0, \"File\");");
   ASSERT_EQ(PopupMenu::getMenuBar().size(), 1u);
   EXPECT_EQ(PopupMenu::getMenuBar()[0].title, "File");
   // Only the id is given. The menu bar holds fileMenu alone, so the item is reached through it,
   // in its submenu.
   EXPECT_TRUE(PopupMenu::selectMenuBarItem(recentBase + 1));
   EXPECT_EQ(selected(), "recentMenu:0:one.txt\t;");
   runScript("fileMenu.showPopup(); fileMenu.showPopup(10);");
   EXPECT_EQ(selected(), "") << "nothing is chosen without a native menu";

   // Deleting a menu takes it off the menu bar and deletes its submenus.
   runScript("fileMenu.delete();");
   // From here on the pointer in file is dangling, so the checks go through the menu bar and the
   // name lookup only.
   EXPECT_TRUE(PopupMenu::getMenuBar().empty());
   EXPECT_EQ(Sim::findObject("recentMenu"), nullptr);
   EXPECT_FALSE(PopupMenu::selectMenuBarItem(recentBase + 1));
}

TEST_F(PopupMenuTest, MessagesFromQueuesReachTheScript)
{
   // Both ways of sending are used: an event with its data, and a message object. The object's id
   // is kept in $messageId because it is only known at run time.
   runScript("new PopupMenu(fileMenu); registerMessageQueue(menuQueue); registerMessageListener(menuQueue, fileMenu);"
             "$received = \"\"; dispatchMessage(menuQueue, evt, payload);"
             "%m = new Message(); $messageId = %m.getId(); dispatchMessageObject(menuQueue, %m);");
   // For a message object the listener gets the queue name and the object's id, with an empty
   // third argument, hence the comma right before the last semicolon.
   EXPECT_EQ(Con::getVariable("$received"),
             std::string("menuQueue,evt,payload;menuQueue,") + Con::getVariable("$messageId") + ",;");
   // TearDown deletes menus only, so the queue has to be removed here.
   runScript("unregisterMessageQueue(menuQueue);");
}

TEST_F(PopupMenuTest, MessageBoxesTakeTheirFirstButtonWithoutAnyoneToAsk)
{
   // The tests run with the automatic answer on.
   struct Case
   {
      const char* call;
      const char* answer;
   };
   // The answer is a button's code, not its place: the first button of RetryCancel gives 3. An
   // unknown button set or icon name still gets an answer, 1.
   const Case cases[] = {
      {"messageBox(\"T\", \"M\")", "1"},
      {"messageBox(\"T\", \"M\", \"RetryCancel\")", "3"},
      {"messageBox(\"T\", \"M\", \"savedontsave\", \"Stop\")", "1"},
      {"messageBox(\"T\", \"M\", \"nosuchset\", \"nosuchicon\")", "1"},
   };
   for (const Case& c : cases)
      EXPECT_EQ(runScript(std::string("return ") + c.call + ";"), c.answer) << c.call;
   EXPECT_EQ(Platform::messageBox("T", "M", 4, 0), 1);
}
