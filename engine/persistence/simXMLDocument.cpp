/*
 * Scripts load, build, walk and save an XML tree here, held in one TinyXML document that onAdd
 * creates and onRemove deletes. Text from a string or a file takes one path through parseFrom:
 * drop the old tree, repair the bytes, check the limits, parse, decode CDATA, record the error.
 * Walking and editing work at the top of mStack, whose entries, like mCurrentAttribute, are
 * borrowed pointers into the tree and must go when it is cleared. The script methods at the end
 * pass their arguments on and return text as copies.
 */
#include "persistence/simXMLDocument.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/fileNameExpansion.h"
#include "console/stringEscapes.h"
#include "sim/simManager.h"
#include "console/userFileCopy.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/wholeFileWriter.h"
#include "core/stringFunctions.h"
#include "persistence/xmlLimits.h"
#include "persistence/xmlPrinter.h"
#include "platform/platformFile.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

IMPLEMENT_CONOBJECT(SimXMLDocument);

namespace
{
   /// The error descriptions scripts see, by the engine's error number. TinyXML 2.6 has no
   /// out-of-memory error, so its numbers from 3 on are one lower.
   const char* const kErrorDescriptions[] = {
      "No error",
      "Error",
      "Failed to open file",
      "Memory allocation failed.",
      "Error parsing Element.",
      "Failed to read Element name",
      "Error reading Element value.",
      "Error reading Attributes.",
      "Error: empty tag.",
      "Error reading end tag.",
      "Error parsing Unknown.",
      "Error parsing Comment.",
      "Error parsing Declaration.",
      "Error document empty.",
   };
   // One past the last index of the table (13), so takeParseError sets this error's description by
   // hand instead of looking it up.
   constexpr S32 kEmptyTextError = 14;

   /// Texts handed to scripts that must outlive the node they came from.
   const char* returnCopy(const char* text, U32 maxLength = 0)
   {
      // The limit counts bytes, and 0 means none: with maxLength 255, a 300-byte text comes back
      // as its first 255 bytes and a terminator.
      U32 length = U32(std::strlen(text));
      if (maxLength && length > maxLength)
         length = maxLength;
      char* copy = Con::allocReturnBuffer(length + 1);
      std::memcpy(copy, text, length);
      copy[length] = 0;
      return copy;
   }

   // TinyXML decodes entities in ordinary text while it parses but keeps CDATA content raw, so
   // this walk decodes it afterwards. It must run once per parse: a second pass would decode text
   // that the first had already decoded.
   void decodeCData(TiXmlNode* node)
   {
      for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
      {
         if (SimXMLDocument::kindOf(child) == SimXMLDocument::CDataNode)
            child->SetValue(XmlText::decodeEntities(child->Value()).c_str());
         else
            decodeCData(child);
      }
   }
}

// Frees the document if the object still has one. onRemove nulls the pointer after its own delete,
// so a removed object does not free it twice.
SimXMLDocument::~SimXMLDocument()
{
   delete mDocument;
}

SimXMLDocument::NodeKind SimXMLDocument::kindOf(const TiXmlNode* node)
{
   switch (node->Type())
   {
   case TiXmlNode::TINYXML_DOCUMENT:
      return DocumentNode;
   case TiXmlNode::TINYXML_ELEMENT:
      return ElementNode;
   case TiXmlNode::TINYXML_COMMENT:
      return CommentNode;
   case TiXmlNode::TINYXML_TEXT:
      return node->ToText()->CDATA() ? CDataNode : TextNode;
   case TiXmlNode::TINYXML_DECLARATION:
      return DeclarationNode;
   // Markup TinyXML keeps without interpreting it, such as a DOCTYPE, ends up here.
   default:
      return OtherMarkupNode;
   }
}

bool SimXMLDocument::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The document is made here and not in the constructor, which is why the other methods check
   // mDocument for null. One that already exists is kept.
   if (!mDocument)
      mDocument = new TiXmlDocument;
   return true;
}

void SimXMLDocument::onRemove()
{
   // Must come before the delete: the stack and the attribute cursor point into the document.
   reset();
   delete mDocument;
   mDocument = nullptr;
   Parent::onRemove();
}

// ---- the document as a whole ------------------------------------------------------------------

void SimXMLDocument::reset()
{
   // Clear deletes the nodes, so every pointer in the stack and the attribute cursor would dangle
   // if the lines below did not drop them too.
   if (mDocument)
      mDocument->Clear();
   mStack.clear();
   mCurrentAttribute = nullptr;
}

// The library's document holds an error of its own besides the copy scripts read; both are cleared
// so that they agree.
void SimXMLDocument::clearError()
{
   mError = false;
   mErrorId = 0;
   mErrorDesc.clear();
   if (mDocument)
      mDocument->ClearError();
}

// Writes the error fields only when there is an error. The caller has to call clearError before
// the parse, as parseFrom does, or an older error would outlive a good parse.
void SimXMLDocument::takeParseError(bool emptyText)
{
   if (emptyText)
   {
      mError = true;
      mErrorId = kEmptyTextError;
      mErrorDesc = "Error document empty.";
      return;
   }
   if (!mDocument->Error())
      return;
   const S32 libraryId = mDocument->ErrorId();
   mError = true;
   // Library error 3 becomes 4, "Error parsing Element.", and 12 becomes 13, the last entry of the
   // table; 2 stays 2. Library error 13 becomes 14, which is past the table and so takes the
   // library's text.
   mErrorId = libraryId >= 3 ? libraryId + 1 : libraryId;
   const S32 count = S32(sizeof(kErrorDescriptions) / sizeof(kErrorDescriptions[0]));
   // Errors the table does not name (an embedded NUL, a bad CDATA section) keep the library's text.
   mErrorDesc = mErrorId < count ? kErrorDescriptions[mErrorId] : mDocument->ErrorDesc();
}

std::string SimXMLDocument::repairUtf8(const char* text)
{
   std::string out;
   out.reserve(std::strlen(text) + 4);
   const auto* c = reinterpret_cast<const unsigned char*>(text);
   while (*c)
   {
      const unsigned char lead = *c;
      // The length the lead byte announces, or 0 for a byte that starts no sequence: 0x80 to 0xBF
      // (continuation bytes), 0xC0, 0xC1 and everything above 0xF4.
      const int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                                          : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
      int whole = length;
      // The first byte that is no continuation sets whole to 0 and ends the loop. The terminator
      // is no continuation either, so a sequence cut short by the end of the text is not read past
      // that end.
      for (int i = 1; i < length && whole; i++)
         if ((c[i] & 0xC0) != 0x80)
            whole = 0;
      if (whole)
      {
         out.append(reinterpret_cast<const char*>(c), size_t(whole));
         c += whole;
      }
      else
      {
         // Writes the byte as a two-byte UTF-8 character: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9
         // (0x80 | 0x29). Only this one byte is consumed, so the next is judged afresh as a
         // possible lead.
         out += char(0xC0 | (lead >> 6));
         out += char(0x80 | (lead & 0x3F));
         c++;
      }
   }
   out.append(4, '\0');
   return out;
}

void SimXMLDocument::parse(const char* text)
{
   parseFrom(text, "parse", "The text");
}

bool SimXMLDocument::refusesName(const char* method, const char* what, const char* name)
{
   if (name && *name)
      return false;
   // The printer would write a tag nobody reads back, and the XML library keeps a nameless
   // attribute in a way that makes its next addition fail an assertion.
   Con::error("SimXMLDocument::%s - %s needs a name", method, what);
   return true;
}

void SimXMLDocument::parseFrom(const char* text, const char* method, const char* source)
{
   // Comes before every check, so an empty or refused text leaves an empty document and not the
   // previous one.
   reset();
   if (!mDocument)
      return;
   // Every parse starts with a clear error state, as the library's own does.
   clearError();
   if (!text || !*text)
   {
      takeParseError(true);
      return;
   }
   // The XML library reads UTF-8 a whole sequence at a time and trusts the lead byte, so a broken
   // sequence makes it step over what follows (even the terminator) and read a document that does
   // not print back. Bytes that are no part of a whole sequence are read as the Latin-1 characters
   // they stand for in older files; four terminators end any sequence.
   const std::string wellFormed = SimXMLDocument::repairUtf8(text);
   // The scan has to come before the parse: the library's parser and decodeCData both recurse once
   // per nesting level, and the depth limit is what bounds them.
   const XmlLimits::Verdict verdict = XmlLimits::scan(wellFormed.c_str());
   if (verdict != XmlLimits::Verdict::Fine)
   {
      if (verdict == XmlLimits::Verdict::TooDeep)
         Con::error("SimXMLDocument::%s - %s nests elements more than %u deep; it is not read", method, source,
                    XmlLimits::MaxDepth);
      else
         Con::error("SimXMLDocument::%s - %s gives an element more than %u attributes; it is not read", method, source,
                    XmlLimits::MaxAttributes);
      // Both limits are reported to scripts as error 4, "Error parsing Element."; only the console
      // message tells which one was exceeded.
      mError = true;
      mErrorId = 4;
      mErrorDesc = kErrorDescriptions[mErrorId];
      return;
   }
   mDocument->Parse(wellFormed.c_str(), nullptr, TIXML_ENCODING_UTF8);
   decodeCData(mDocument);
   takeParseError(false);
}

// The old document is gone even when the file cannot be opened or read. Those early failures only
// answer false and do not touch the error state; getErrorDesc describes a load only once parseFrom
// has run.
bool SimXMLDocument::loadFile(const char* fileName)
{
   reset();
   if (!mDocument)
      return false;
   const InternedString chosen = Con::expandFilenameForReading(fileName);
   FileStream stream;
   if (!stream.open(chosen, FileStream::Read))
      return false;
   const U32 size = stream.getStreamSize();
   // The extra zero byte terminates the text, since the parser takes a C string. An empty file
   // therefore arrives as "" and fails with the empty-document error.
   std::vector<char> text(size + 1, 0);
   if (!stream.readFully(size, text.data()))
      return false;
   stream.close();

   mDocument->SetValue(chosen);
   mDocument->Clear();
   const std::string source = std::string("'") + chosen + "'";
   parseFrom(text.data(), "loadFile", source.c_str());
   // parseFrom clears the error state first, so mError speaks of this file alone.
   return !mError;
}

void SimXMLDocument::print(std::string& out) const
{
   if (mDocument)
      XmlText::printNode(out, mDocument, 0);
}

void SimXMLDocument::printTo(Stream& stream) const
{
   // The whole document is built in memory and then written with a single call.
   std::string text;
   print(text);
   stream.write(U32(text.size()), text.data());
}

bool SimXMLDocument::saveFile(const char* fileName)
{
   char expanded[1024];
   Con::expandFilename(expanded, sizeof(expanded), fileName);
   const char* prefs = getPrefsPath(expanded);
   // A path that getPrefsPath does not map, or an object without a document, fails before any file
   // is opened.
   if (!prefs || !*prefs || !mDocument)
      return false;
   WholeFileWriter stream;
   if (!ResourceManager::openFileForSave(stream, prefs))
   {
      Con::error("Unable to open file '%s for writing.", prefs);
      return false;
   }
   printTo(stream);
   // printTo returns nothing, so the answer to the script is whatever commit reports.
   return stream.commit();
}

// ---- the element stack --------------------------------------------------------------------------

TiXmlElement* SimXMLDocument::topElement() const
{
   return mStack.empty() ? nullptr : mStack.last();
}

// A null top, left by nextSiblingElement at the end of a walk, is returned as null and not
// replaced by the document. Callers then do nothing instead of working at the top level by
// mistake.
TiXmlNode* SimXMLDocument::parentNode() const
{
   if (mStack.empty())
      return mDocument;
   return mStack.last();
}

// The attribute cursor belongs to the element that was on top, so every change of the top has to
// drop it.
void SimXMLDocument::push(TiXmlElement* element)
{
   mStack.push_back(element);
   mCurrentAttribute = nullptr;
}

// When no child matches, the stack stays as it was, so the script should pop only after a true
// answer. The attribute cursor is dropped either way.
bool SimXMLDocument::pushFirstChildElement(const char* name)
{
   TiXmlNode* parent = parentNode();
   TiXmlElement* child = parent ? parent->FirstChildElement(name) : nullptr;
   mCurrentAttribute = nullptr;
   if (!child)
      return false;
   push(child);
   return true;
}

// The index starts at 0 and counts elements only: among a comment, <a/> and <b/>, index 1 is <b/>.
// readComment counts differently.
bool SimXMLDocument::pushChildElement(S32 index)
{
   TiXmlNode* parent = parentNode();
   mCurrentAttribute = nullptr;
   if (!parent || index < 0)
      return false;
   TiXmlElement* child = parent->FirstChildElement();
   for (S32 i = 0; child && i < index; i++)
      child = child->NextSiblingElement();
   if (!child)
      return false;
   push(child);
   return true;
}

bool SimXMLDocument::nextSiblingElement(const char* name)
{
   mCurrentAttribute = nullptr;
   TiXmlElement* top = topElement();
   if (!top)
      return false;
   // The top is replaced, not pushed, so the depth stays the same. At the end of the siblings the
   // entry becomes null but remains on the stack: a loop that pushed once still has to pop once.
   // Until the top changes, further calls answer false.
   mStack.last() = top->NextSiblingElement(name);
   return mStack.last() != nullptr;
}

const char* SimXMLDocument::elementValue() const
{
   TiXmlElement* top = topElement();
   // Cut to 255 bytes, as attribute values are; attribute names, texts and comments are returned
   // whole.
   return top ? returnCopy(top->Value(), 255) : "";
}

void SimXMLDocument::popElement()
{
   if (!mStack.empty())
      mStack.pop_back();
   mCurrentAttribute = nullptr;
}

// With an empty stack the element becomes a top-level node of the document. With a null top
// nothing is added.
void SimXMLDocument::pushNewElement(const char* name)
{
   TiXmlNode* parent = parentNode();
   mCurrentAttribute = nullptr;
   if (!parent || refusesName("pushNewElement", "An element", name))
      return;
   // The stack is at least as deep as its top element, so this bounds the document's depth by the
   // limit a loaded file is held to: what a script builds can be saved and loaded again.
   if (mStack.size() >= XmlLimits::MaxDepth)
   {
      Con::error("SimXMLDocument::pushNewElement - Elements nest at most %u deep; \"%s\" is not added",
                 XmlLimits::MaxDepth, name);
      return;
   }
   // LinkEndChild links the very node it is given and takes ownership, so the stack may hold the
   // pointer but must not delete it.
   push(parent->LinkEndChild(new TiXmlElement(name))->ToElement());
}

// Adds a sibling of the top and puts it in the top's place: with a and b on the stack, adding c
// links c under a and leaves a and c. The stack does not grow in that case, so no depth check is
// needed. A null entry below the top means nothing is added.
void SimXMLDocument::addNewElement(const char* name)
{
   mCurrentAttribute = nullptr;
   if (refusesName("addNewElement", "An element", name))
      return;
   if (mStack.size() >= 2)
   {
      TiXmlElement* below = mStack[mStack.size() - 2];
      if (below)
         mStack.last() = below->LinkEndChild(new TiXmlElement(name))->ToElement();
      return;
   }
   // With no entry or just one, the new element goes to the document's top level and is pushed, so
   // the stack grows by one.
   if (mDocument)
      push(mDocument->LinkEndChild(new TiXmlElement(name))->ToElement());
}

// ---- attributes -----------------------------------------------------------------------------------

const char* SimXMLDocument::attribute(const char* name) const
{
   TiXmlElement* top = topElement();
   // The library answers null for a missing attribute, and scripts get "" for it. An attribute
   // with an empty value looks the same; attributeExists tells them apart.
   const char* value = top ? top->Attribute(name) : nullptr;
   return value ? returnCopy(value, 255) : "";
}

bool SimXMLDocument::attributeExists(const char* name) const
{
   TiXmlElement* top = topElement();
   return top && top->Attribute(name);
}

// Places the cursor that nextAttribute and prevAttribute move. All four return the attribute's
// name, which the script passes to attribute() for the value; "" means there is none.
const char* SimXMLDocument::firstAttribute()
{
   TiXmlElement* top = topElement();
   mCurrentAttribute = top ? top->FirstAttribute() : nullptr;
   return mCurrentAttribute ? returnCopy(mCurrentAttribute->Name()) : "";
}

const char* SimXMLDocument::lastAttribute()
{
   TiXmlElement* top = topElement();
   mCurrentAttribute = top ? top->LastAttribute() : nullptr;
   return mCurrentAttribute ? returnCopy(mCurrentAttribute->Name()) : "";
}

const char* SimXMLDocument::nextAttribute()
{
   if (!mCurrentAttribute)
      return "";
   // Stepping past the last attribute makes the cursor null, and from there neither direction
   // leads back: firstAttribute or lastAttribute must set it again.
   mCurrentAttribute = mCurrentAttribute->Next();
   return mCurrentAttribute ? returnCopy(mCurrentAttribute->Name()) : "";
}

const char* SimXMLDocument::prevAttribute()
{
   if (!mCurrentAttribute)
      return "";
   mCurrentAttribute = mCurrentAttribute->Previous();
   return mCurrentAttribute ? returnCopy(mCurrentAttribute->Name()) : "";
}

void SimXMLDocument::setAttribute(const char* name, const char* value)
{
   TiXmlElement* top = topElement();
   if (!top || refusesName("setAttribute", "An attribute", name))
      return;
   // Only a new name is counted against the limit. An element that is already full can still have
   // its existing attributes changed.
   if (!top->Attribute(name))
   {
      U32 count = 0;
      for (const TiXmlAttribute* attribute = top->FirstAttribute(); attribute; attribute = attribute->Next())
         count++;
      if (count >= XmlLimits::MaxAttributes)
      {
         Con::error("SimXMLDocument::setAttribute - An element holds at most %u attributes; \"%s\" is not added",
                    XmlLimits::MaxAttributes, name);
         return;
      }
   }
   top->SetAttribute(name, value);
}

void SimXMLDocument::setObjectAttributes(const char* objectName)
{
   TiXmlElement* top = topElement();
   if (!objectName || !*objectName || !top)
      return;
   SimObject* object = Sim::findObject(objectName);
   if (!object)
      return;
   // Goes through the checked setAttribute, so an element that is already full does not get the
   // name.
   setAttribute("Name", object->getName() ? object->getName() : "");

   AbstractClassRep* rep = object->getClassRep();
   if (!rep)
      return;
   for (const AbstractClassRep::Field& field : rep->getFieldList())
   {
      // Leaves out entries that are not real fields, and arrays, since a Property child holds a
      // single value.
      if (!field.isRealField() || field.elementCount != 1)
         continue;
      const char* value = Con::getData(field.type, static_cast<char*>(field.dataIn(object)), 0,
                                       field.enumTable, field.flag);
      // A field with a getter reports the getter's result, computed from the raw value.
      if (value && field.getFunction)
         value = field.getFunction(object, value);
      if (!value)
         continue;
      const std::string text(value);
      // The object is asked twice whether the field should be written, with the plain value here
      // and with the escaped one below; a refusal at either point skips the field.
      if (!object->writeField(field.fieldName, text.c_str()))
         continue;
      // Escaped into storage sized by the text, so no value is ever cut.
      std::string escaped(text.size() * 4 + 1, '\0');
      // The buffer has four bytes for each source byte and one for the terminator, so a 10-byte
      // value gets 41. The resize below trims it to what was really written.
      Con::escapeString(escaped.data(), text.c_str());
      escaped.resize(std::strlen(escaped.c_str()));
      if (!object->writeField(field.fieldName, escaped.c_str()))
         continue;
      ConsoleBaseType* type = ConsoleBaseType::getType(field.type);
      // The Property element is linked under the top but not pushed, so the top is the same for
      // every field and after the call.
      TiXmlElement* property = top->LinkEndChild(new TiXmlElement("Property"))->ToElement();
      property->SetAttribute("name", field.fieldName);
      property->SetAttribute("type", type ? type->getTypeName() : "TypeString");
      property->SetAttribute("data", escaped.c_str());
   }
}

// ---- other nodes ------------------------------------------------------------------------------------

void SimXMLDocument::addHeader()
{
   // Appended after whatever the document already holds. XML wants the declaration first, so call
   // this before adding any other node.
   if (mDocument)
      mDocument->LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", "yes"));
}

// The comment goes to the end of the document's top level, whatever the stack holds. To read it
// back with readComment the stack has to be empty.
void SimXMLDocument::addComment(const char* text)
{
   if (mDocument)
      mDocument->LinkEndChild(new TiXmlComment(text));
}

// The index counts child nodes of every kind, not just comments: in <a/> followed by a comment,
// index 0 gives "" and index 1 the comment's text.
const char* SimXMLDocument::readComment(S32 index) const
{
   TiXmlNode* parent = parentNode();
   if (!parent || index < 0)
      return "";
   TiXmlNode* node = parent->FirstChild();
   for (S32 i = 0; node && i < index; i++)
      node = node->NextSibling();
   if (!node || kindOf(node) != CommentNode)
      return "";
   return returnCopy(node->Value());
}

void SimXMLDocument::addText(const char* text)
{
   // Text needs an element to hold it; with an empty stack or a null top the call does nothing.
   if (TiXmlElement* top = topElement())
      top->LinkEndChild(new TiXmlText(text));
}

// Looks at the first child only: <a>hi<b/></a> gives "hi", <a><b/>hi</a> gives "". A CDATA section
// in first place also gives "" and is read with getData.
const char* SimXMLDocument::getText() const
{
   TiXmlElement* top = topElement();
   TiXmlNode* first = top ? top->FirstChild() : nullptr;
   return first && kindOf(first) == TextNode ? returnCopy(first->Value()) : "";
}

void SimXMLDocument::removeText()
{
   TiXmlElement* top = topElement();
   TiXmlNode* first = top ? top->FirstChild() : nullptr;
   // RemoveChild also deletes the node. The stack holds only elements, so no entry can point to
   // it. Just this first text goes; later ones stay.
   if (first && kindOf(first) == TextNode)
      top->RemoveChild(first);
}

void SimXMLDocument::addData(const char* text)
{
   if (TiXmlElement* top = topElement())
   {
      TiXmlText* data = new TiXmlText(text);
      // The flag makes kindOf report a CDATA section, so getData finds this node and getText does
      // not.
      data->SetCDATA(true);
      top->LinkEndChild(data);
   }
}

const char* SimXMLDocument::getData() const
{
   TiXmlElement* top = topElement();
   TiXmlNode* first = top ? top->FirstChild() : nullptr;
   return first && kindOf(first) == CDataNode ? returnCopy(first->Value()) : "";
}

// ---- script methods ---------------------------------------------------------------------------------

CONSOLE_METHOD(SimXMLDocument, reset, void, 2, 2, "() Set this to default state at construction.")
{
   object->reset();
}

CONSOLE_METHOD(SimXMLDocument, clear, void, 2, 2, "() Clear contents of XML document.")
{
   // The same as the script method reset; the error state stays until clearError or the next
   // parse.
   object->reset();
}

CONSOLE_METHOD(SimXMLDocument, loadFile, S32, 3, 3, "(string fileName) Load file from given filename.")
{
   // argv[2] is the first argument the script wrote; the two entries before it are why the counts
   // in these declarations start at 2.
   return object->loadFile(argv[2]) ? 1 : 0;
}

CONSOLE_METHOD(SimXMLDocument, saveFile, S32, 3, 3, "(string fileName) Save file to given filename.")
{
   return object->saveFile(argv[2]) ? 1 : 0;
}

CONSOLE_METHOD(SimXMLDocument, parse, S32, 3, 3, "(string txtXML) Create document from XML string.")
{
   object->parse(argv[2]);
   // Answers 1 even when the text was refused or malformed, so a script has to look at
   // getErrorDesc, which is "" after a parse without error.
   return 1;
}

CONSOLE_METHOD(SimXMLDocument, getErrorDesc, const char*, 2, 2, "() Get current error description.")
{
   if (!object->hasDocument())
      return "No document";
   char* buffer = Con::allocReturnBuffer(256);
   // The description is passed as an argument and not as the format, so a percent sign in it is
   // printed as it stands. The buffer's 256 bytes include the terminator.
   Str::format(buffer, 256, "%s", object->getErrorDesc());
   return buffer;
}

CONSOLE_METHOD(SimXMLDocument, clearError, void, 2, 2, "() Clear error description.")
{
   object->clearError();
}

CONSOLE_METHOD(SimXMLDocument, pushFirstChildElement, bool, 3, 3,
               "(string name) Push first child element with given name onto stack.")
{
   return object->pushFirstChildElement(argv[2]);
}

CONSOLE_METHOD(SimXMLDocument, pushChildElement, bool, 3, 3, "(int index) Push the child element at the given index onto stack.")
{
   // atoi gives 0 for text that is no number, which selects the first child element.
   return object->pushChildElement(std::atoi(argv[2]));
}

CONSOLE_METHOD(SimXMLDocument, nextSiblingElement, bool, 3, 3,
               "(string name) Set top element on stack to next element with given name.")
{
   return object->nextSiblingElement(argv[2]);
}

CONSOLE_METHOD(SimXMLDocument, elementValue, const char*, 2, 2, "() Get element value if it exists.")
{
   return object->elementValue();
}

CONSOLE_METHOD(SimXMLDocument, popElement, void, 2, 2, "() Pop last element off of stack.")
{
   object->popElement();
}

CONSOLE_METHOD(SimXMLDocument, attribute, const char*, 3, 3, "(string attribute) Get attribute value if it exists.")
{
   return object->attribute(argv[2]);
}

CONSOLE_METHOD(SimXMLDocument, attributeF32, F32, 3, 3, "(string attribute) Get attribute value as a float.")
{
   // A missing attribute arrives as "" and becomes 0, as it does in attributeS32; use
   // attributeExists where 0 is a meaningful value.
   return F32(std::atof(object->attribute(argv[2])));
}

CONSOLE_METHOD(SimXMLDocument, attributeS32, S32, 3, 3, "(string attribute) Get attribute value as an integer.")
{
   return std::atoi(object->attribute(argv[2]));
}

CONSOLE_METHOD(SimXMLDocument, attributeExists, bool, 3, 3, "(string attribute) Get true if named attribute exists.")
{
   return object->attributeExists(argv[2]);
}

CONSOLE_METHOD(SimXMLDocument, firstAttribute, const char*, 2, 2,
               "() Obtain the name of the current element's first attribute.")
{
   return object->firstAttribute();
}

CONSOLE_METHOD(SimXMLDocument, lastAttribute, const char*, 2, 2,
               "() Obtain the name of the current element's last attribute.")
{
   return object->lastAttribute();
}

CONSOLE_METHOD(SimXMLDocument, nextAttribute, const char*, 2, 2,
               "() Get the name of the next attribute for the current element after a call to firstAttribute().")
{
   return object->nextAttribute();
}

CONSOLE_METHOD(SimXMLDocument, prevAttribute, const char*, 2, 2,
               "() Get the name of the previous attribute for the current element after a call to lastAttribute().")
{
   return object->prevAttribute();
}

CONSOLE_METHOD(SimXMLDocument, setAttribute, void, 4, 4,
               "(string attributeName, string attributeValue) Set attribute of top stack element to given value.")
{
   object->setAttribute(argv[2], argv[3]);
}

CONSOLE_METHOD(SimXMLDocument, setObjectAttributes, void, 3, 3,
               "(string attributeValue) Set attribute of top stack element to given value.")
{
   object->setObjectAttributes(argv[2]);
}

CONSOLE_METHOD(SimXMLDocument, pushNewElement, void, 3, 3, "(string name) Create new element as child of current stack element and push new element on to stack.")
{
   object->pushNewElement(argv[2]);
}

CONSOLE_METHOD(SimXMLDocument, addNewElement, void, 3, 3, "(string name) Create new element as child of current stack element's parent and push new element on to stack.")
{
   object->addNewElement(argv[2]);
}

CONSOLE_METHOD(SimXMLDocument, addHeader, void, 2, 2, "() Add XML header to document.")
{
   object->addHeader();
}

CONSOLE_METHOD(SimXMLDocument, addComment, void, 3, 3, "(string comment) Add the given comment as a child of current stack element.")
{
   object->addComment(argv[2]);
}

CONSOLE_METHOD(SimXMLDocument, readComment, const char*, 3, 3, "(S32 index) Returns the comment at the specified index.")
{
   return object->readComment(std::atoi(argv[2]));
}

CONSOLE_METHOD(SimXMLDocument, addText, void, 3, 3, "(string text) Add the given text as a child of current stack element.")
{
   object->addText(argv[2]);
}

CONSOLE_METHOD(SimXMLDocument, getText, const char*, 2, 2, "() Gets the text from the current stack element.")
{
   return object->getText();
}

CONSOLE_METHOD(SimXMLDocument, removeText, void, 2, 2, "() Remove any text on the current stack element.")
{
   object->removeText();
}

CONSOLE_METHOD(SimXMLDocument, addData, void, 3, 3, "(string text) Add the given text as a child of current stack element.")
{
   object->addData(argv[2]);
}

CONSOLE_METHOD(SimXMLDocument, getData, const char*, 2, 2, "() Gets the text from the current stack element.")
{
   return object->getData();
}
