// What scripts do with action maps: bind, unbind, ask about bindings, push and pop maps, and save
// a map as script lines that re-create it.
#include "input/actionMap.h"

#include "console/console.h"
#include "console/fileNameExpansion.h"
#include "console/stringEscapes.h"
#include "sim/simManager.h"
#include "sim/simSet.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/wholeFileWriter.h"
#include "core/stringFunctions.h"
#include "platform/platformFile.h"

#include <cctype>

namespace
{
   /// Move events: their value is a position, so there is no make or break to run a text on.
   bool isMoveAction(U32 action)
   {
      // The codes of xpov, ypov, the axes from xaxis to rzaxis, slider, xpov2 and ypov2 in
      // kKeyNames. The single hat directions, such as upov (0x206) and upov2 (0x214), lie outside
      // these ranges and may therefore carry command texts.
      return action == 0x204 || action == 0x205 || (action >= 0x20B && action <= 0x213);
   }

   std::string escaped(const std::string& text)
   {
      // Allows four bytes for each character and one for the terminator, so a text of 2 gets 9
      // bytes. The buffer is then cut at the first terminator; without that the unused zero bytes
      // would end up inside the saved line.
      std::string buffer(text.size() * 4 + 1, '\0');
      Con::escapeString(buffer.data(), text.c_str());
      buffer.resize(Str::length(buffer.c_str()));
      return buffer;
   }

   // Copies the text, terminator included, into the console's return buffer. The strings passed
   // here are temporaries that are gone once the calling method returns, so their own storage
   // cannot be handed to the script.
   const char* returnText(const std::string& text)
   {
      char* result = Con::allocReturnBuffer(U32(text.size() + 1));
      std::memcpy(result, text.c_str(), text.size() + 1);
      return result;
   }
}

// ---- binding ------------------------------------------------------------------------------------

bool ActionMap::processBind(S32 argc, const char** argv, SimObject* object)
{
   // argv: device, action, [flag letters, parameters...], command
   U32 deviceType = 0, deviceInstance = 0;
   // Everything is read and checked before getOrCreateNode is called, so a refused bind leaves the
   // map as it was and adds no half-filled node.
   if (!getDeviceTypeAndInstance(argv[0], deviceType, deviceInstance))
   {
      Con::print("processBind: unknown device: %s", argv[0]);
      return false;
   }
   EventDescriptor descriptor;
   if (!parseEventDescriptor(argv[1], &descriptor))
   {
      Con::print("Could not create a description for binding: %s", argv[1]);
      return false;
   }

   U32 flags = 0;
   F32 deadZoneBegin = 0.0f, deadZoneEnd = 0.0f, scale = 1.0f;
   S32 next = 2;
   // With three arguments, argv[2] is the command. With more, argv[2] holds the flag letters, and
   // next moves over the parameters they ask for. For xaxis with "SD", "-0.1 0.1", 0.5 and turn,
   // argc is 6: the dead zone is argv[3], the scale is argv[4], and next stops at 5, the command.
   if (argc > 3)
   {
      const char* letters = argv[2];
      next = 3;
      for (const char* c = letters; *c; ++c)
      {
         // The cast keeps toupper within its defined range, as a plain char may be negative. R and
         // S do the same here: each sets HasScale, and both together still take a single scale
         // argument. Unknown letters are ignored.
         switch (std::toupper(U8(*c)))
         {
            case 'D': flags |= HasDeadZone; break;
            case 'I': flags |= Inverted; break;
            case 'R':
            case 'S': flags |= HasScale; break;
            default: break;
         }
      }
      // Parameters are taken in a fixed order, dead zone before scale, whatever the order of the
      // letters. writeBindingLine writes them in this order, so the two must change together.
      if ((flags & HasDeadZone) && next < argc)
         Str::scan(argv[next++], "%g %g", &deadZoneBegin, &deadZoneEnd);
      if ((flags & HasScale) && next < argc)
         scale = Str::toFloat(argv[next++]);
      // Exactly one argument must be left, the command. With "S" and no scale, the command itself
      // is taken as the scale, next becomes 4 while argc - 1 is 3, and the bind is refused.
      // Surplus arguments are refused in the same way.
      if (next != argc - 1)
      {
         Con::print("Improperly specified bind for key: %s", letters);
         return false;
      }
   }

   // Without an object, the first node with the same modifiers and code is reused, whoever owns
   // it. With an object, only that object's own node is, so a key can have several nodes, of which
   // findNode returns the first. The pointer is good only until the vector of nodes next changes.
   Node* node = getOrCreateNode(deviceType, deviceInstance, descriptor.flags, descriptor.eventCode,
                                object ? object->getId() : 0);
   // The node may be a reused one, so each setting is overwritten. Assigning flags also drops
   // BindCmd, without which processMake would go on evaluating a text instead of calling the
   // function.
   node->flags = flags;
   node->deadZoneBegin = deadZoneBegin;
   node->deadZoneEnd = deadZoneEnd;
   node->scale = scale;
   node->objectId = object ? object->getId() : 0;
   // The node keeps the pointer, and break records copy it, so the name is interned rather than
   // left in the caller's argument.
   node->functionName = StringTable->insert(argv[next]);
   node->makeCommand.clear();
   node->breakCommand.clear();
   return true;
}

bool ActionMap::processBindCmd(const char* device, const char* action, const char* makeCmd, const char* breakCmd)
{
   U32 deviceType = 0, deviceInstance = 0;
   if (!getDeviceTypeAndInstance(device, deviceType, deviceInstance))
   {
      Con::print("processBindCmd: unknown device: %s", device);
      return false;
   }
   EventDescriptor descriptor;
   if (!parseEventDescriptor(action, &descriptor))
   {
      Con::print("Could not create a description for binding: %s", action);
      return false;
   }
   // processMove calls nothing but functionName, which is null for a command binding, so a text
   // bound to an axis would take the events and never run. "xaxis" (0x20B) is refused; "upov"
   // (0x206) is accepted.
   if (isMoveAction(descriptor.eventCode))
   {
      Con::error("ActionMap::processBindCmd - Cannot use 'bindCmd' with a move event type. Use 'bind' instead.");
      return false;
   }

   // Passing 0 as the object reuses the first node of this key even if it was made by bindObj, so
   // the new texts replace that binding.
   Node* node = getOrCreateNode(deviceType, deviceInstance, descriptor.flags, descriptor.eventCode, 0);
   // A plain assignment, so that scale, dead zone and inversion left by an earlier bind do not
   // survive.
   node->flags = BindCmd;
   node->deadZoneBegin = 0.0f;
   node->deadZoneEnd = 0.0f;
   node->scale = 1.0f;
   node->objectId = 0;
   // Must be null: processBreak looks at the function name first and runs the break text only when
   // there is none. A name left from an earlier bind would be called on release instead.
   node->functionName = nullptr;
   // A std::string cannot be built from a null pointer, so null becomes an empty text, which
   // processMake and processBreak do not evaluate.
   node->makeCommand = makeCmd ? makeCmd : "";
   node->breakCommand = breakCmd ? breakCmd : "";
   return true;
}

// The result tells whether the device has bindings here, not whether one was removed: once a
// DeviceMap for the device is found, the answer is true even if no node matched. A key held down
// during the unbind still gets its break, because the break table holds copies of the binding.
bool ActionMap::processUnbind(const char* device, const char* action, SimObject* object)
{
   U32 deviceType = 0, deviceInstance = 0;
   EventDescriptor descriptor;
   if (!getDeviceTypeAndInstance(device, deviceType, deviceInstance) || !parseEventDescriptor(action, &descriptor))
      return false;

   for (DeviceMap& map : mDeviceMaps)
   {
      if (map.deviceType != deviceType || map.deviceInstance != deviceInstance)
         continue;
      // One pass in order; the node that moves into a removed node's place is not examined, as
      // scripts have always seen it.
      std::vector<Node>& nodes = map.nodes;
      for (size_t i = 0; i < nodes.size(); ++i)
      {
         const Node& node = nodes[i];
         // The match is exact: removing "x" leaves "ctrl x" alone, with none of the fallback that
         // events get in findEventNode. A null object accepts a node of any owner.
         if (node.modifiers != descriptor.flags || node.action != descriptor.eventCode ||
             (object && node.objectId != object->getId()))
            continue;
         // The reference to the node is invalid from here on, so nothing may read it after the
         // erase.
         nodes.erase(nodes.begin() + std::ptrdiff_t(i));
      }
      return true;
   }
   return false;
}

// ---- queries ------------------------------------------------------------------------------------

const ActionMap::Node* ActionMap::findQueriedNode(const char* device, const char* action) const
{
   // An unknown device, an unreadable binding text and a missing binding all leave node null and
   // give the same error. The search uses findNode, so "ctrl x" is not answered by a binding of
   // plain "x", though an event would be. A binding of anykey does answer for codes 33 to 126 with
   // the same modifiers.
   U32 deviceType = 0, deviceInstance = 0;
   EventDescriptor descriptor;
   const Node* node = nullptr;
   if (getDeviceTypeAndInstance(device, deviceType, deviceInstance) && parseEventDescriptor(action, &descriptor))
      node = findNode(deviceType, deviceInstance, descriptor.flags, descriptor.eventCode);
   if (!node)
      Con::error("The input event specified by %s %s is not in this action map!", device, action);
   return node;
}

// Each match adds two fields, so a function on two inputs gives four, such as keyboard, ctrl x,
// mouse0, button1. Script code can walk the result in pairs.
std::string ActionMap::getBinding(const char* command) const
{
   std::string result;
   for (const DeviceMap& map : mDeviceMaps)
   {
      char device[MaxNameLength];
      if (!getDeviceName(map.deviceType, map.deviceInstance, device, sizeof(device)))
         continue;
      for (const Node& node : map.nodes)
      {
         // Command bindings have no function name and are passed over here. Names are compared
         // without regard to case, and bindings made for an object count as well.
         if ((node.flags & BindCmd) || !node.functionName || Str::compareNoCase(node.functionName, command) != 0)
            continue;
         char key[MaxNameLength];
         // The key name is fetched before anything is appended, so a code without a name leaves no
         // device field standing alone in the result.
         if (!getKeyString(node.action, key, sizeof(key)))
            continue;
         if (!result.empty())
            result += '\t';
         result += device;
         result += '\t';
         result += getModifierString(node.modifiers);
         result += key;
      }
   }
   return result;
}

// Looks up the node itself rather than through findQueriedNode, so a missing binding gives an
// empty text without an error in the console.
const char* ActionMap::getCommand(const char* device, const char* action)
{
   U32 deviceType = 0, deviceInstance = 0;
   EventDescriptor descriptor;
   if (!getDeviceTypeAndInstance(device, deviceType, deviceInstance) || !parseEventDescriptor(action, &descriptor))
      return "";
   const Node* node = findNode(deviceType, deviceInstance, descriptor.flags, descriptor.eventCode);
   if (!node)
      return "";
   // The tab is there even when one of the texts is empty, so the make text is always the first
   // field and the break text the second. The joined string is a temporary and has to be copied
   // out; the interned function name below can be returned as it is.
   if (node->flags & BindCmd)
      return returnText(node->makeCommand + "\t" + node->breakCommand);
   return node->functionName ? node->functionName : "";
}

bool ActionMap::isInverted(const char* device, const char* action)
{
   // A missing binding prints the error and counts as not inverted.
   const Node* node = findQueriedNode(device, action);
   return node && (node->flags & Inverted);
}

F32 ActionMap::getScale(const char* device, const char* action)
{
   const Node* node = findQueriedNode(device, action);
   // The condition groups as (node && flag) ? scale : 1, so a null node is not dereferenced. A
   // missing binding and one without a scale both give 1, which leaves a value unchanged when
   // multiplied.
   return node && (node->flags & HasScale) ? node->scale : 1.0f;
}

const char* ActionMap::getDeadZone(const char* device, const char* action)
{
   const Node* node = findQueriedNode(device, action);
   // An empty text means no such binding, while "0 0" means a binding without a dead zone; scripts
   // can tell the two apart.
   if (!node)
      return "";
   if (!(node->flags & HasDeadZone))
      return "0 0";
   char* result = Con::allocReturnBuffer(64);
   // %g keeps six significant digits, so each number takes at most 12 characters and the pair fits
   // easily in 64 bytes.
   Str::format(result, 64, "%g %g", node->deadZoneBegin, node->deadZoneEnd);
   return result;
}

// ---- saving -------------------------------------------------------------------------------------

bool ActionMap::writeBindingLine(std::string& line, const DeviceMap& map, const Node& node, bool escapedTexts) const
{
   char device[MaxNameLength];
   char key[MaxNameLength];
   // Both names are found before line is touched. On false it still holds the text of the previous
   // binding, since dumpActionMap reuses one string, so the caller must skip it.
   if (!getDeviceName(map.deviceType, map.deviceInstance, device, sizeof(device)) ||
       !getKeyString(node.action, key, sizeof(key)))
      return false;

   // A map without a name is addressed by its id.
   const char* mapName = getName() ? getName() : getIdString();
   const bool command = (node.flags & BindCmd) != 0;
   // Assigning rather than appending drops the previous line. A mouse axis with scale and dead
   // zone comes out as moveMap.bind(mouse0, "xaxis", SD, "-0.1 0.1", 0.5, turn); and processBind
   // reads those arguments in the same order.
   line = mapName;
   line += command ? ".bindCmd(" : ".bind(";
   line += device;
   line += ", \"";
   line += getModifierString(node.modifiers);
   line += key;
   line += '"';
   // BindCmd is left out of the mask because it shows in the method name. Command bindings have no
   // other flags, so their lines go straight from the key to the two texts, as bindCmd expects.
   if (node.flags & (Ranged | HasScale | HasDeadZone | Inverted))
   {
      line += ", ";
      if (node.flags & HasScale)
         line += 'S';
      if (node.flags & Ranged)
         line += 'R';
      if (node.flags & HasDeadZone)
         line += 'D';
      if (node.flags & Inverted)
         line += 'I';
   }
   char number[64];
   // The parameters follow in the order processBind takes them, dead zone first, although the
   // letter S was written before D.
   if (node.flags & HasDeadZone)
   {
      Str::format(number, sizeof(number), ", \"%g %g\"", node.deadZoneBegin, node.deadZoneEnd);
      line += number;
   }
   if (node.flags & HasScale)
   {
      Str::format(number, sizeof(number), ", %g", node.scale);
      line += number;
   }
   if (command)
   {
      line += ", \"";
      // In a file the text stands inside a quoted script string, so its own quotes must be escaped
      // or they would end the string early. The console listing is for reading and shows the text
      // as it was bound.
      line += escapedTexts ? escaped(node.makeCommand) : node.makeCommand;
      line += "\", \"";
      line += escapedTexts ? escaped(node.breakCommand) : node.breakCommand;
      line += '"';
   }
   else
   {
      line += ", ";
      line += node.functionName ? node.functionName : "";
   }
   line += ");";
   return true;
}

void ActionMap::dumpActionMap(const char* fileName, bool append) const
{
   std::string line;
   if (!fileName)
   {
      // Only the binding lines are printed here, without the lines that delete and create the map.
      // Each goes through "%s" because a bound text may hold percent signs, which would otherwise
      // be taken as format codes.
      for (const DeviceMap& map : mDeviceMaps)
         for (const Node& node : map.nodes)
            if (writeBindingLine(line, map, node, false))
               Con::print("%s", line.c_str());
      return;
   }

   // Appending copies the old bindings into the new file first.
   WholeFileWriter stream;
   if (!ResourceManager::openFileForSave(stream, fileName, append))
   {
      Con::error("Unable to open file '%s' for writing.", fileName);
      return;
   }

   std::string text;
   // The heading belongs at the top of a new file; when appending, text starts empty and follows
   // the bindings already there.
   if (!append)
      text = "// Zemora Input Map File\n";
   const char* mapName = getName() ? getName() : getIdString();
   // Running the saved file first deletes a map that already has this name and then makes a new
   // one, so the saved bindings replace the old ones instead of mixing with them. For moveMap the
   // first line is if (isObject(moveMap)) moveMap.delete();
   text += "if (isObject(";
   text += mapName;
   text += ")) ";
   text += mapName;
   text += ".delete();\nnew ActionMap(";
   text += mapName;
   text += ");\n";
   for (const DeviceMap& map : mDeviceMaps)
   {
      for (const Node& node : map.nodes)
      {
         // A binding whose device or key has no name is left out, and the rest of the map is still
         // saved.
         if (!writeBindingLine(line, map, node, true))
            continue;
         text += line;
         text += '\n';
      }
   }
   // The text is complete before this single write, and its size does not count the terminator.
   // The commit has to come after the write.
   stream.write(U32(text.size()), text.data());
   stream.commit();
}

// ---- script methods -----------------------------------------------------------------------------

CONSOLE_METHOD(ActionMap, bind, void, 5, 10,
               "( device , action , [ modifier , mod... ] , command ) Use the bind method to associate a function to a keystroke or other device input.\n"
               "The command bound via the bind function must be specified as a flat name with no elipses or semi-colon termination and will be called on make and break events (i.e. key press and release for a mapped key). Args: Warning: When a function is bound to a keystroke or other device input, and no other versions of the binding are provided, the function will be called even if a modifier key like CTRL, ALT, or SHIFT is also pressed.\n"
               "@param device Name of the device to bind the command to.\n"
               "@param action Name of the action to watch for.\n"
               "@param modifier Special modifiers (mouse only), such as dead spot, etc.\n"
               "@param command The function to be called on make and break.\n"
               "@return No return value.\n"
               "@sa bindCmd, getBinding, unbind")
{
   // Skips the first two arguments, so argv[0] in processBind is the device. The minimum of 5
   // arguments guarantees that device, action and command are present.
   object->processBind(argc - 2, argv + 2, nullptr);
}

CONSOLE_METHOD(ActionMap, bindObj, void, 6, 11,
               "(device, action, [modifier, mod...], command, object) Use the bindObj method to associate a function to a keystroke or other device input.\n"
               "The command bound via the bind function must be specified as a flat name with no elipses or semi-colon termination and will be called on make and break events (i.e. key press and release for a mapped key). Args: Warning: When a function is bound to a keystroke or other device input, and no other versions of the binding are provided, the function will be called even if a modifier key like CTRL, ALT, or SHIFT is also pressed.\n"
               "@param device Name of the device to bind the command to.\n"
               "@param action Name of the action to watch for.\n"
               "@param modifier Special modifiers (mouse only), such as dead spot, etc.\n"
               "@param command The function to be called on make and break.\n"
               "@param object The explicit object (it defaults to NULL when you call bind() )\n"
               "@return No return value.\n"
               "@sa bindCmd, getBinding, unbind")
{
   // The object comes last in the script call. It is taken off the count as well, because
   // processBind expects the command to be the final argument.
   SimObject* target = Sim::findObject(argv[argc - 1]);
   object->processBind(argc - 3, argv + 2, target);
}

CONSOLE_METHOD(ActionMap, bindCmd, void, 6, 6,
               "( device , action , makeCmd , breakCmd ) Use the bindCmd method to associate up to two functions to a keystroke or other device input.\n"
               "The makeCmd is bound to the make event and the breakCmd is bound to the break event and in both cases, the commands are specified as complete scripts, with all arguments, elipses, and the terminating semi-colon. Either of these commands may be non-specified (NULL strings). For clarification, see 'Bind Sample' example below.\n"
               "@param device Name of the device to bind the command to (see 'Device Table' below).\n"
               "@param action Name of the action to watch for(see 'Action Table' below).\n"
               "@param makeCmd The function to be called on make event.\n"
               "@param breakCmd The function to be called on break event.\n"
               "@return No return value.\n"
               "@sa bind, getBinding, unbind")
{
   // The argument count is fixed at 6, so a script must pass both texts and gives an empty one for
   // the event it does not need.
   object->processBindCmd(argv[2], argv[3], argv[4], argv[5]);
}

CONSOLE_METHOD(ActionMap, unbind, void, 4, 4,
               "( device , action ) Use the unbind method to remove a previosly specified device + action pair from the action map.\n"
               "@param device Name of the device to bound to a command (see 'Device Table' below).\n"
               "@param action Name of the action to watch for (see 'Action Table' below).\n"
               "@return No return value.\n"
               "@sa bind, bindCmd")
{
   // With no object named, bindings made by bindObj on this key are matched as well.
   object->processUnbind(argv[2], argv[3], nullptr);
}

CONSOLE_METHOD(ActionMap, unbindObj, void, 5, 5,
               "(device, action, object) Use the unbind method to remove a previosly specified device + action pair from the action map.\n"
               "@param device Name of the device to bound to a command (see 'Device Table' below).\n"
               "@param action Name of the action to watch for (see 'Action Table' below).\n"
               "@param object Explicit object (it defaults to NULL when you call unbind() ).@return No return value.\n"
               "@sa bind, bindCmd")
{
   // An object that cannot be found owns no binding here, so nothing is removed.
   SimObject* target = Sim::findObject(argv[4]);
   // The test is needed because processUnbind takes a null object to mean any owner and would
   // remove the bindings of other objects.
   if (target)
      object->processUnbind(argv[2], argv[3], target);
}

CONSOLE_METHOD(ActionMap, save, void, 2, 4,
               "( [ fileName ] [ , append ] ) Use the save method to save an entire action map to a file. If append is not specified, or specified as false, fileName will be overwritten, otherwise the action map will be appended to the file.\n"
               "@param fileName Full path to file in which to store action map definition.\n"
               "@param append If true, do not overwrite the file, else start from scratch.\n"
               "@return No return value")
{
   // Without a file name the bindings are listed in the console, and append plays no part.
   if (argc < 3)
   {
      object->dumpActionMap(nullptr, false);
      return;
   }
   // Like every file a game writes, input maps go to the player's own folder, never into the
   // game's files; exec finds them there.
   char expanded[1024];
   const char* fileName = argv[2];
   // If the expansion fails, the name is used as the script gave it. The expanded name lives in
   // the local buffer, so fileName must not be kept beyond this call.
   if (Con::expandFilename(expanded, sizeof(expanded), fileName))
      fileName = expanded;
   const char* path = getPrefsPath(fileName);
   // Stops before dumpActionMap, which takes a null file name as a request to print to the
   // console. The message shows the name the script passed.
   if (!path || !*path)
   {
      Con::error("Unable to open file '%s' for writing.", argv[2]);
      return;
   }
   // A missing append argument counts as false, so the file is started afresh.
   object->dumpActionMap(path, argc > 3 && Str::toBool(argv[3]));
}

CONSOLE_METHOD(ActionMap, push, void, 2, 2,
               "() Use the pop method to activate an ActionMap and place it at the top of the non-global ActionMap stack.\n"
               "@return No return value.\n"
               "@sa pop")
{
   // handleEvent walks this set from its last index down to 1, so the map nearest the end is
   // offered an event first. Index 0 is left to handleEventGlobal.
   if (SimSet* active = Sim::getActiveActionMapSet())
      active->pushObject(object);
}

CONSOLE_METHOD(ActionMap, pop, void, 2, 2,
               "() Use the pop method to de-activate an ActionMap and remove it from non-global ActionMap stack.\n"
               "@return No return value.\n"
               "@sa push")
{
   // The break table is not cleared here: a key held while its map is popped still reaches the
   // binding that its make ran.
   if (SimSet* active = Sim::getActiveActionMapSet())
      active->removeObject(object);
}

CONSOLE_METHOD(ActionMap, getBinding, const char*, 3, 3,
               "( command ) Use the getBinding method to get the binding for a specified command.\n"
               "@param command The function to seek a binding for.\n"
               "@return Returns a string containing the binding as a field (TAB separated string), or a NULL string meaning 'no binding found'.\n"
               "@sa bind, bindCmd")
{
   // getBinding returns a temporary string, so it is copied into the return buffer before it goes
   // away.
   return returnText(object->getBinding(argv[2]));
}

CONSOLE_METHOD(ActionMap, getCommand, const char*, 4, 4,
               "( device , action ) Use the getCommand method to get the function associated with a specific device + action pair.\n"
               "@param device Name of the device to bound to a command (see 'Device Table' below).\n"
               "@param action Name of the action to watch for (see 'Action Table' below).\n"
               "@return Returns the function name or command associated with the specified device + action pair, or a NULL-string meaning 'no binding found'.\n"
               "@sa bind, bindCmd, getBinding")
{
   // No copy is needed: the result is a literal, an interned name or already in the return buffer.
   return object->getCommand(argv[2], argv[3]);
}

CONSOLE_METHOD(ActionMap, isInverted, bool, 4, 4,
               "( device , action ) Use the Purpose method to determine if a specific device + action pair in inverted.\n"
               "This only applies to scrolling devices.\n"
               "@param device Name of the device to bound to a command (see 'Device Table' below).\n"
               "@param action Name of the action to watch for (see 'Action Table' below).\n"
               "@return Returns 1 if the mouse (or other scrolling device) is inverted, 0 otherwise.\n"
               "@sa bind, bindCmd")
{
   return object->isInverted(argv[2], argv[3]);
}

CONSOLE_METHOD(ActionMap, getScale, F32, 4, 4,
               "( device , action ) Use the getScale method to get the scale associated with a specific device + action pair.\n"
               "@param device Name of the device to bound to a command (see 'Device Table' below).\n"
               "@param action Name of the action to watch for (see 'Action Table' below).\n"
               "@return Returns 1 if no scale is associated with the specified device + action pair, or the mapping was not found.\n"
               "@sa bind, bindCmd")
{
   return object->getScale(argv[2], argv[3]);
}

CONSOLE_METHOD(ActionMap, getDeadZone, const char*, 4, 4,
               "( device , action ) Use the getDeadZone method to get the dead-zone associated with a specific device + action pair.\n"
               "@param device Name of the device to bound to a command (see 'Device Table' below).\n"
               "@param action Name of the action to watch for (see 'Action Table' below).\n"
               "@return Returns a dead-zone range, or \"0 0\" meaning that there is no dead-zone, or a NULL string meaning the mapping was not found.\n"
               "@sa bind, bindCmd")
{
   return object->getDeadZone(argv[2], argv[3]);
}
