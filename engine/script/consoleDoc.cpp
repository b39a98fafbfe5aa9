// The console's self-documentation: every namespace with its functions and every class with its
// fields, printed as pseudo-C++ declarations that a documentation generator can read. Everything
// goes out through Con::print, so it reaches the log and every output listener.

#include "script/codeBlock.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
   /// Whether the last group marker printed opened a group. It carries over between namespaces and
   /// between calls, so a group left open by one namespace is closed by the next marker anywhere.
   bool gGroupOpen = false;
   /// The five characters after the last '@' or '\' of a class usage line; lines under an "@field"
   /// tag belong to the hand-written field lines, not to the class comment. Each header starts
   /// afresh, so one class's field lines never hide the next class's description.
   std::string gFieldTag;

   // Kinds 0 to 8 pick a name; a number outside that range gives an empty string. Index 8 is no
   // entry type read from a namespace here but the value printEntries passes when an overload's
   // original can't be found.
   const char* kindName(S32 kind)
   {
      static const char* const names[] = {"Script", "string", "int", "float", "void", "bool", "", "", "unknown_overload"};
      return kind >= 0 && kind < S32(sizeof(names) / sizeof(names[0])) ? names[kind] : "";
   }

   void line(const std::string& text)
   {
      // Printed through "%s" so that a percent sign in a usage text isn't read as a format.
      Con::print("%s", text.c_str());
   }

   // A null usage leaves out the comment block, and a null className opens the Global namespace
   // instead of a class. Either opening is closed by printClassFooter.
   void printClassHeader(const char* usage, const char* className, const char* parentName, bool stub)
   {
      if (stub)
      {
         line("/// Stub class");
         line("/// ");
         line("/// @note This is a stub class to ensure a proper class hierarchy. No ");
         line("///       information was available for this class.");
      }
      gFieldTag.clear();
      if (usage)
      {
         line("/*!");
         const char* start = usage;
         while (true)
         {
            // Usage is cut at line breaks and handled line by line; the last piece has no break
            // and ends the loop.
            const char* end = std::strchr(start, '\n');
            const std::string text = end ? std::string(start, end) : std::string(start);
            // Takes the first '@' on the line, and looks for a backslash only if there is none.
            size_t tag = text.find('@');
            if (tag == std::string::npos)
               tag = text.find('\\');
            // A line without a tag keeps the previous one, which is how the lines below "@field
            // int x" stay hidden until another tag, such as "@note", shows up. A tag character at
            // the very end of a line is fine too: substr then gives an empty string.
            if (tag != std::string::npos)
               gFieldTag = text.substr(tag + 1, 5);
            if (gFieldTag != "field")
               line(text);
            if (!end)
               break;
            start = end + 1;
         }
         line(" */");
      }
      if (!className)
      {
         line("namespace Global {");
         return;
      }
      if (parentName)
         line(std::string("class  ") + className + " : public " + parentName + " {");
      else
         line(std::string("class  ") + className + " {");
      line("  public:");
   }

   void printClassFooter()
   {
      line("};");
      line("");
   }

   void printFunction(bool isVirtual, const char* kind, const char* name, const std::string& arguments,
                      const std::string& comment)
   {
      // A usage like "name(int a);" leaves ";" as its comment, which says nothing and is dropped.
      if (!comment.empty() && comment[0] != ';')
         line("   /*! " + comment + " */");
      line(std::string("   ") + (isVirtual ? "virtual " : "") + kind + " " + name + "(" + arguments + ") {}");
   }

   void printGroupOpen(const char* name, const char* text)
   {
      line("");
      line(std::string("   /*! @name ") + (name ? name : ""));
      if (text)
      {
         line("   ");
         line(std::string("   ") + text);
      }
      // Closes the comment opened by the "@name" line above, so both lines have to be printed
      // together.
      line("   @{ */");
   }

   void printGroupClose()
   {
      line("   /// @}");
      line("");
   }

   void printField(bool deprecated, const char* typeName, const char* fieldName, const char* documentation)
   {
      line("   /*!");
      if (documentation)
      {
         line(std::string("   ") + documentation);
         line("   ");
      }
      if (deprecated)
         line("   @deprecated This member is deprecated, which means that its value is always undefined.");
      line("    */");
      // For a deprecated field the word "deprecated" stands in place of the type, so typeName
      // isn't used.
      line(std::string("   ") + (deprecated ? "deprecated" : typeName) + " " + (fieldName ? fieldName : "") + ";");
   }

   /// A native function's declaration from its usage: "(args) comment", "Class.name(args) comment"
   /// or "name(args) comment"; anything else is all comment.
   void printFromUsage(S32 kind, const char* name, const char* usage)
   {
      // These are the first parentheses and the first dot anywhere in the usage, each null if
      // absent, so they must be tested before they are compared.
      const char* open = std::strchr(usage, '(');
      const char* close = std::strchr(usage, ')');
      const char* dot = std::strchr(usage, '.');
      const char* p = usage;
      while (*p == ' ')
         p++;
      std::string arguments, comment;
      if (*p == '(')
      {
         // Only blanks come before this '(', so the first ')' must lie behind it and the range is
         // valid. Without a ')' both strings stay empty and the function prints with no arguments
         // and no comment.
         if (close)
         {
            arguments.assign(p + 1, close);
            comment = close + 1;
         }
      }
      else
      {
         // An empty name would match at the start of any text, so it is ruled out before the
         // search.
         const char* named = name && *name ? std::strstr(usage, name) : nullptr;
         const bool dotted = dot && open && close && dot < open && open < close;
         const bool byName = named && open && named < open && close && close > open;
         // "Class.name(int a) does it" passes by its dot and "name(int a) does it" by the name
         // before the '('; both give "int a" and " does it". A usage without parentheses, such as
         // "Returns the time.", fails both tests and becomes the comment.
         if (dotted || byName)
         {
            arguments.assign(open + 1, close);
            comment = close + 1;
         }
         else
            comment = usage;
      }
      printFunction(true, kindName(kind), name, arguments, comment);
   }

   // Searches this namespace alone, not its parents, and answers the first match without regard to
   // case. A null name finds nothing.
   Namespace::Entry* findOwnEntry(Namespace* ns, const char* name)
   {
      for (Namespace::Entry* entry = ns->entries; entry; entry = entry->next)
         if (entry->functionName && name && Str::compareNoCase(entry->functionName, name) == 0)
            return entry;
      return nullptr;
   }

   void printEntries(Namespace* ns, bool dumpScript, bool dumpEngine)
   {
      for (Namespace::Entry* entry = ns->entries; entry; entry = entry->next)
      {
         // Group and overload markers aren't script functions, so they follow dumpEngine. With it
         // off, no groups are printed and gGroupOpen doesn't change.
         const bool isScript = entry->type == Namespace::Entry::ScriptFunctionType;
         if (isScript ? !dumpScript : !dumpEngine)
            continue;
         switch (entry->type)
         {
         case Namespace::Entry::GroupMarker:
            // The same marker type opens and closes a group, so which one it means depends on the
            // markers seen before.
            if (!gGroupOpen)
               printGroupOpen(entry->callback.markerName, entry->usage);
            else
               printGroupClose();
            gGroupOpen = !gGroupOpen;
            continue;
         case Namespace::Entry::OverloadMarker:
         {
            const char* target = entry->callback.markerName;
            // An overload marker carries only the target's name and its own usage, so the return
            // kind is borrowed from the entry of that name in the same namespace.
            Namespace::Entry* original = findOwnEntry(ns, target);
            printFromUsage(original ? original->type : 8, target, entry->usage ? entry->usage : "");
            continue;
         }
         default:
            // Both marker cases end in continue, so the code below the switch sees neither of
            // them.
            break;
         }
         if (entry->type >= 0)
         {
            printFromUsage(entry->type, entry->functionName, entry->usage ? entry->usage : "");
         }
         else if (entry->code && entry->functionOffset)
         {
            char parameters[1024];
            entry->code->describeParameters(parameters, sizeof(parameters), entry->functionOffset);
            printFunction(false, kindName(entry->type), entry->functionName, parameters, "");
         }
         else
            line("   // got an unknown thing?? " + std::to_string(entry->type));
      }
   }

   /// The field lines a class documents by hand in its usage text ("@field type name description").
   void printUsageFields(const char* usage)
   {
      if (!usage)
         return;
      // One pass per spelling: fields written with '@' are printed before those written with a
      // backslash, whatever their order in the text.
      for (const char* tag : {"@field", "\\field"})
      {
         for (const char* start = std::strstr(usage, tag); start; start = std::strstr(start + 1, tag))
         {
            // The tag has 6 characters and the seventh is the blank after it. With fewer than 7
            // left, start + 7 would point past the terminator; later matches would be shorter
            // still, so the loop can stop.
            if (std::strlen(start) < 7)
               break;
            const char* text = start + 7;
            // The type and the name: up to the second blank, on this line.
            const char* firstBlank = std::strchr(text, ' ');
            const char* secondBlank = firstBlank ? std::strchr(firstBlank + 1, ' ') : nullptr;
            const char* newline = std::strchr(text, '\n');
            // Skips just this tag if the type and name don't both end on its line, or if together
            // they exceed 255 characters; the search goes on with the next one.
            if (!secondBlank || (newline && newline < secondBlank) || secondBlank - text > 255)
               continue;
            const std::string declaration(text, secondBlank);
            const char* end = secondBlank;
            // The description may run over several lines. It ends at the next tag character, at
            // the end of the text or after 1023 characters.
            while (*end && *end != '@' && *end != '\\' && end - secondBlank < 1023)
               end++;
            line("   /*!");
            line("   " + std::string(secondBlank, end));
            line("    */");
            line("   " + declaration + ";");
         }
      }
   }

   void printClassFields(AbstractClassRep* rep)
   {
      for (const AbstractClassRep::Field& field : rep->getFieldList())
      {
         // Group and deprecation marks are stored in the field list as special type numbers, so
         // they are sorted out before the default case looks up a real console type.
         switch (field.type)
         {
         case AbstractClassRep::StartGroupFieldType:
            printGroupOpen(field.groupName, field.documentation);
            break;
         case AbstractClassRep::EndGroupFieldType:
            printGroupClose();
            break;
         case AbstractClassRep::DeprecatedFieldType:
            printField(true, "", field.fieldName, field.documentation);
            break;
         default:
         {
            ConsoleBaseType* type = ConsoleBaseType::getType(field.type);
            printField(false, type ? type->getTypeName() : "<unknown>", field.fieldName, field.documentation);
            break;
         }
         }
      }
   }

   // With scriptKind false, anything that isn't a script function counts, group and overload
   // markers included.
   bool hasEntryWhere(Namespace* ns, bool scriptKind)
   {
      for (Namespace::Entry* entry = ns->entries; entry; entry = entry->next)
         if ((entry->type == Namespace::Entry::ScriptFunctionType) == scriptKind)
            return true;
      return false;
   }

   /// Every namespace outside packages, each after its parents.
   std::vector<Namespace*> namespacesParentsFirst()
   {
      std::vector<Namespace*> order;
      std::unordered_set<Namespace*> visited;
      for (Namespace* ns = Namespace::first(); ns; ns = ns->next)
      {
         std::vector<Namespace*> chain;
         // Climbs from the namespace to its parents and stops at one already visited, since that
         // one's own chain was added to the order earlier.
         for (Namespace* walk = ns; walk && !visited.count(walk); walk = walk->parent)
         {
            // A namespace in a package is left out, but the climb goes on through it to its
            // parent.
            if (walk->package)
               continue;
            visited.insert(walk);
            chain.push_back(walk);
         }
         // The chain was collected child first, so it is appended backwards: C with parent B and
         // grandparent A adds A, B, C.
         order.insert(order.end(), chain.rbegin(), chain.rend());
      }
      return order;
   }
}

namespace
{
   void dumpClasses(bool dumpScript, bool dumpEngine)
   {
      for (Namespace* ns : namespacesParentsFirst())
      {
         // A null name would make printClassHeader open the Global namespace, which dumpFunctions
         // prints.
         if (!ns->name)
            continue;
         // With script output off, a namespace needs an entry of another kind; with engine output
         // off, it needs a script function. Only with both flags on can a namespace without
         // entries get past this line.
         if ((!dumpScript && !hasEntryWhere(ns, false)) || (!dumpEngine && !hasEntryWhere(ns, true)))
            continue;
         const char* parentName = ns->parent ? ns->parent->name : nullptr;
         if (ns->entries || ns->classRecord)
         {
            printClassHeader(ns->usage, ns->name, parentName, false);
            printEntries(ns, dumpScript, dumpEngine);
            // Registered fields go with the engine output, the ones written by hand in the usage
            // text with the script output.
            if (dumpEngine && ns->classRecord)
               printClassFields(ns->classRecord);
            if (dumpScript)
               printUsageFields(ns->usage);
            printClassFooter();
         }
         else if (ns->parent)
         {
            // Nothing is known here but the parent, so an empty class is printed to keep the
            // hierarchy whole for classes that derive from it. A namespace without even a parent
            // prints nothing.
            printClassHeader(nullptr, ns->name, parentName, true);
            printClassFooter();
         }
      }
   }

   void dumpFunctions(bool dumpScript, bool dumpEngine)
   {
      printClassHeader(nullptr, nullptr, nullptr, false);
      // Follows the parent links from the global namespace and puts the functions of each one into
      // the same block.
      for (Namespace* ns = Namespace::global(); ns; ns = ns->parent)
         printEntries(ns, dumpScript, dumpEngine);
      printClassFooter();
   }
}

CONSOLE_FUNCTION_GROUP_BEGIN(ConsoleDoc, "Console self-documentation functions. These output psuedo C++ suitable for "
                                         "feeeding through Doxygen or another auto documentation tool.");

CONSOLE_FUNCTION(dumpConsoleClasses, void, 1, 3,
                 "(bool dumpScript = true, bool dumpEngine = true) dumps all declared console classes to the console.")
{
   // argv[0] is the function's own name, so argc below 2 means that no argument was given and the
   // default true applies. Testing argc first also keeps argv[1] and argv[2] from being read when
   // they weren't passed.
   dumpClasses(argc < 2 || Str::toBool(argv[1]), argc < 3 || Str::toBool(argv[2]));
}

CONSOLE_FUNCTION(dumpConsoleFunctions, void, 1, 3,
                 "(bool dumpScript = true, bool dumpEngine = true) Dumps all declared console functions to the "
                 "console.")
{
   dumpFunctions(argc < 2 || Str::toBool(argv[1]), argc < 3 || Str::toBool(argv[2]));
}

CONSOLE_FUNCTION_GROUP_END(ConsoleDoc);
