// The two persistent forms of an object: the script text that `save` writes (a creation block the
// interpreter can run again) and the binary object stream of saveObject and loadObject; plus field
// copying and the console dump.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTypes.h"
#include "console/stringEscapes.h"
#include "console/fileNameExpansion.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simBase.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/wholeFileWriter.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char* BeginMarker = "//--- OBJECT WRITE BEGIN ---";
constexpr const char* EndMarker = "//--- OBJECT WRITE END ---";

void writeText(Stream& stream, const char* text)
{
   stream.write(U32(std::strlen(text)), text);
}

void writeIndent(Stream& stream, U32 depth)
{
   for (U32 i = 0; i < depth; i++)
      stream.write(3, "   ");
}

/// The escaped form of a value (up to four bytes per byte), sized to its contents.
std::string escaped(const char* value)
{
   std::string buffer(std::strlen(value) * 4 + 1, '\0');
   Con::escapeString(buffer.data(), value);
   buffer.resize(std::strlen(buffer.c_str()));
   return buffer;
}

bool isStaticFieldName(const AbstractClassRep* rep, const char* name)
{
   return rep->findField(name) != nullptr;
}

bool noCaseLess(const char* a, const char* b)
{
   return Str::compareNoCase(a, b) < 0;
}

/// Reads the previous file's lines, without their line ends.
std::vector<std::string> readLines(const char* fileName)
{
   std::vector<std::string> lines;
   FileStream stream;
   if (!stream.open(fileName, FileStream::Read))
      return lines;
   const U32 size = stream.getStreamSize();
   std::string contents(size, '\0');
   if (size && !stream.read(size, contents.data()))
      return lines;
   size_t start = 0;
   while (start < contents.size())
   {
      size_t end = contents.find('\n', start);
      if (end == std::string::npos)
         end = contents.size();
      std::string line = contents.substr(start, end - start);
      if (!line.empty() && line.back() == '\r')
         line.pop_back();
      lines.push_back(line);
      start = end + 1;
   }
   return lines;
}
} // namespace

//------------------------------------------------------------------------------------------------
// Text form

void SimObject::writeFieldLine(Stream& stream, U32 depth, const char* fieldName, S32 elementIndex, const char* value)
{
   writeIndent(stream, depth);
   char head[64];
   writeText(stream, fieldName);
   if (elementIndex >= 0)
   {
      std::snprintf(head, sizeof(head), "[%d]", elementIndex);
      writeText(stream, head);
   }
   writeText(stream, " = \"");
   writeText(stream, escaped(value).c_str());
   writeText(stream, "\";\r\n");
}

bool SimObject::writeField(const char* fieldName, const char* value)
{
   if (!value || !*value)
      return false;
   return fieldName != StringTable->insert("parentGroup");
}

void SimObject::writeFields(Stream& stream, U32 depth)
{
   AbstractClassRep* rep = getClassRep();
   for (const AbstractClassRep::Field& field : rep->getFieldList())
   {
      if (!field.isRealField())
         continue;
      for (S32 i = 0; i < field.elementCount; i++)
      {
         char index[16];
         std::snprintf(index, sizeof(index), "%d", i);
         const char* value = readField(field.fieldName, index);
         if (!value)
            continue;
         std::string copy(value);
         if (!writeField(field.fieldName, copy.c_str()))
            continue;
         if (field.type == TypeFilename)
         {
            char collapsed[1024];
            if (Con::collapseScriptFilename(collapsed, sizeof(collapsed), copy.c_str()))
               copy = collapsed;
         }
         writeFieldLine(stream, depth, field.fieldName, field.elementCount == 1 ? -1 : i, copy.c_str());
      }
   }

   if (!fieldDictionary() || !mCanSaveDynamicFields)
      return;
   std::vector<DynamicFieldDictionary::Entry*> entries;
   for (DynamicFieldIterator it(fieldDictionary()); it; ++it)
   {
      if (isStaticFieldName(rep, it->name) || !writeField(it->name, it->value()))
         continue;
      // The name goes into the file as code: one that would not read back as a single name could
      // end the block and run anything after it when the file is executed.
      if (!Con::isScriptIdentifier(it->name))
      {
         Con::warn("SimObject::save - (%d) field \"%s\" is not a plain name and is not saved.", S32(getId()),
                   it->name);
         continue;
      }
      entries.push_back(*it);
   }
   std::sort(entries.begin(), entries.end(),
             [](const DynamicFieldDictionary::Entry* a, const DynamicFieldDictionary::Entry* b) {
                return noCaseLess(a->name, b->name);
             });
   for (DynamicFieldDictionary::Entry* entry : entries)
      writeFieldLine(stream, depth + 1, entry->name, -1, entry->value());
}

void SimObject::writeBlockStart(Stream& stream, U32 depth)
{
   writeIndent(stream, depth);
   writeText(stream, "new ");
   writeText(stream, getClassName());
   writeText(stream, "(");
   const char* name = getName();
   if (name && *name && !Con::isScriptIdentifier(name))
   {
      // Written unquoted, such a name could carry code into the file: the object goes without it.
      Con::warn("SimObject::save - (%d) the name \"%s\" is not a plain name; the object is saved without it.",
                S32(getId()), name);
      name = nullptr;
   }
   writeText(stream, name ? name : "");
   writeText(stream, ") {\r\n");
   writeFields(stream, depth + 1);
}

void SimObject::writeBlockEnd(Stream& stream, U32 depth)
{
   writeIndent(stream, depth);
   writeText(stream, "};\r\n");
}

void SimObject::write(Stream& stream, U32 depth, U32 flags)
{
   if ((flags & 1) && !isSelected())
      return;
   writeBlockStart(stream, depth);
   writeBlockEnd(stream, depth);
}

bool SimObject::save(const char* fileName, bool onlySelected)
{
   if (!fileName || !*fileName)
      return false;
   // The earlier file is read whole first: it may be the very file about to be rewritten.
   const std::vector<std::string> previous = readLines(fileName);

   // Through the resource manager: it keeps writes inside the allowed paths, makes the folder and
   // learns of the new file, so an `exec` right after the save finds it.
   WholeFileWriter stream;
   if (!ResourceManager::openFileForSave(stream, fileName))
      return false;

   const std::string name(fileName);
   const size_t lastSlash = name.rfind('/');
   const size_t firstSlash = name.find('/');
   Con::setVariable("$DocRoot", lastSlash == std::string::npos ? "" : name.substr(0, lastSlash + 1).c_str());
   Con::setVariable("$ModRoot", firstSlash == std::string::npos ? "" : name.substr(0, firstSlash + 1).c_str());

   size_t line = 0;
   for (; line < previous.size() && previous[line] != BeginMarker; line++)
      stream.writeLine(previous[line].c_str());
   stream.writeLine(BeginMarker);
   write(stream, 0, onlySelected ? 1 : 0);
   stream.writeLine(EndMarker);
   // Whatever followed the earlier block's end marker stays after the new block.
   for (; line < previous.size() && previous[line] != EndMarker; line++)
      ;
   for (line++; line < previous.size(); line++)
      stream.writeLine(previous[line].c_str());

   Con::setVariable("$DocRoot", "");
   Con::setVariable("$ModRoot", "");
   return stream.commit();
}

//------------------------------------------------------------------------------------------------
// Binary form

void SimObject::buildFilterList()
{
   Con::executeArgs(this, 1, "buildFilterList");
}

bool SimObject::writeObject(Stream* stream)
{
   clearFieldFilters();
   // "buildFilterList" is script, and may delete the object: nothing is written then.
   const CheckedObjectPtr self(this);
   buildFilterList();
   if (!self)
      return false;

   stream->writeString(getName() ? getName() : "");
   const U32 countPosition = stream->getPosition();
   stream->write(S32(0));
   S32 count = 0;

   AbstractClassRep* rep = getClassRep();
   for (const AbstractClassRep::Field& field : rep->getFieldList())
   {
      if (!field.isRealField() || isFiltered(field.fieldName))
         continue;
      stream->writeString(field.fieldName);
      stream->writeString(getFieldValue(field.fieldName));
      count++;
   }
   if (mCanSaveDynamicFields && fieldDictionary())
   {
      for (DynamicFieldIterator it(fieldDictionary()); it; ++it)
      {
         if (isFiltered(it->name))
            continue;
         stream->writeString(it->name);
         stream->writeString(it->value());
         count++;
      }
   }
   const U32 endPosition = stream->getPosition();
   stream->setPosition(countPosition);
   stream->write(count);
   stream->setPosition(endPosition);
   return true;
}

namespace
{
/// Reads one length-prefixed string; false unless it arrived whole.
bool readWholeString(Stream* stream, char buffer[256])
{
   const U32 size = stream->getStreamSize();
   const U32 start = stream->getPosition();
   if (start >= size)
      return false;
   stream->readString(buffer);
   return stream->getStatus() != Stream::IOError && stream->getPosition() - start == 1 + std::strlen(buffer);
}
} // namespace

bool SimObject::readObject(Stream* stream)
{
   // Every read is checked: a truncated or hostile stream stops here instead of looping on
   // empty reads or believing an impossible count.
   char name[256];
   if (!readWholeString(stream, name))
   {
      Con::error("SimObject::readObject - Unexpected end of the object stream");
      return false;
   }
   if (name[0])
      assignName(name);

   S32 count;
   if (!stream->read(&count))
   {
      Con::error("SimObject::readObject - The field count is missing");
      return false;
   }
   // Each pair takes at least two bytes (two length bytes).
   const U32 size = stream->getStreamSize();
   const U32 left = stream->getPosition() < size ? size - stream->getPosition() : 0;
   if (count < 0 || U32(count) > left / 2)
   {
      Con::error("SimObject::readObject - Impossible field count %d", count);
      return false;
   }
   for (S32 i = 0; i < count; i++)
   {
      char fieldName[256];
      char value[256];
      if (!readWholeString(stream, fieldName) || !readWholeString(stream, value))
      {
         Con::error("SimObject::readObject - Unexpected end of the object stream");
         return false;
      }
      setFieldValue(StringTable->insert(fieldName), nullptr, value);
   }
   return true;
}

//------------------------------------------------------------------------------------------------
// Copying

void SimObject::copyTo(SimObject* target)
{
   if (!target)
      return;
   // Copied only where there is something to copy or to overwrite, so a copy of a plain object
   // stays without the part made on demand.
   if (mSide || target->mSide)
      target->setClassNameInterned(getClassNamespace());
   if (seldomPart() || target->seldomPart())
      target->seldomUsed().superClassName = getSuperClassNamespace();
   target->linkNamespace();
}

//------------------------------------------------------------------------------------------------
// Console dump

void SimObject::dump()
{
   AbstractClassRep* rep = getClassRep();
   Con::print("Member Fields:");
   std::vector<const AbstractClassRep::Field*> fields;
   for (const AbstractClassRep::Field& field : rep->getFieldList())
      if (field.isRealField())
         fields.push_back(&field);
   std::stable_sort(fields.begin(), fields.end(), [](const AbstractClassRep::Field* a, const AbstractClassRep::Field* b) {
      return noCaseLess(a->fieldName, b->fieldName);
   });
   for (const AbstractClassRep::Field* field : fields)
   {
      for (S32 i = 0; i < field->elementCount; i++)
      {
         const char* text = Con::getData(field->type, static_cast<char*>(field->dataIn(this)), i,
                                         field->enumTable, field->flag);
         if (!text)
            continue;
         std::string line = field->elementCount == 1 ? std::string("  ") + field->fieldName + " = \""
                                                     : std::string("  ") + field->fieldName + "[" +
                                                          std::to_string(i) + "] = \"";
         line += escaped(text);
         Con::print("%s\"", line.c_str());
      }
   }

   Con::print("Tagged Fields:");
   if (fieldDictionary())
   {
      std::vector<DynamicFieldDictionary::Entry*> entries;
      for (DynamicFieldIterator it(fieldDictionary()); it; ++it)
         if (!isStaticFieldName(rep, it->name))
            entries.push_back(*it);
      std::stable_sort(entries.begin(), entries.end(),
                       [](const DynamicFieldDictionary::Entry* a, const DynamicFieldDictionary::Entry* b) {
                          return noCaseLess(a->name, b->name);
                       });
      for (DynamicFieldDictionary::Entry* entry : entries)
      {
         std::string line = std::string("  ") + entry->name + " = \"" + escaped(entry->value());
         Con::print("%s\"", line.c_str());
      }
   }

   Con::print("Methods:");
   if (mNamespace)
   {
      Vector<Namespace::Entry*> entries;
      mNamespace->collectEntries(entries);
      for (U32 i = 0; i < entries.size(); i++)
         Con::print("  %s() - %s", entries[i]->functionName, entries[i]->usage ? entries[i]->usage : "");
   }
}
