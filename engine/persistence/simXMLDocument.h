#pragma once
// SimXMLDocument: an XML document scripts build, parse, walk and save. The document model and the
// parser are TinyXML's; the walking state (a stack of elements and an attribute cursor), CDATA
// handling and the printer are the engine's, so saved files look the same everywhere ("\r\n" line
// ends, three-blank indentation) and go only to the per-user folder.

#include "sim/simBase.h"
#include "core/tVector.h"

#include <string>

class Stream;
class TiXmlAttribute;
class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

class SimXMLDocument : public SimObject
{
   typedef SimObject Parent;

public:
   /// Node kinds as scripts and tools number them (TinyXML keeps CDATA as flagged text).
   enum NodeKind : S32
   {
      DocumentNode = 0,
      ElementNode = 1,
      CommentNode = 2,
      OtherMarkupNode = 3,
      TextNode = 4,
      CDataNode = 5,
      DeclarationNode = 6,
   };

   SimXMLDocument() = default;
   ~SimXMLDocument() override;
   DECLARE_CONOBJECT(SimXMLDocument);

   bool onAdd() override;
   void onRemove() override;

   static NodeKind kindOf(const TiXmlNode* node);

   // ---- the document as a whole --------------------------------------------------------------
   /// Removes every node, empties the stack and forgets the attribute; the error state stays.
   void reset();
   bool loadFile(const char* fileName);
   bool saveFile(const char* fileName);
   /// Replaces the document by the parsed text; errors show in getErrorDesc. A text beyond the
   /// limits of XmlLimits is refused whole, with a console error.
   void parse(const char* text);
   /// The text as well-formed UTF-8 with four terminators: bytes outside a whole sequence become
   /// the Latin-1 characters they stand for.
   static std::string repairUtf8(const char* text);
   /// Prints every top-level node, each followed by "\r\n".
   void print(std::string& out) const;
   void printTo(Stream& stream) const;

   bool hasDocument() const { return mDocument != nullptr; }
   const char* getErrorDesc() const { return mErrorDesc.c_str(); }
   S32 getErrorId() const { return mErrorId; }
   bool hasError() const { return mError; }
   void clearError();

   // ---- the element stack ----------------------------------------------------------------------
   bool pushFirstChildElement(const char* name);
   bool pushChildElement(S32 index);
   bool nextSiblingElement(const char* name);
   const char* elementValue() const;
   void popElement();
   void pushNewElement(const char* name);
   void addNewElement(const char* name);

   // ---- attributes -----------------------------------------------------------------------------
   const char* attribute(const char* name) const;
   bool attributeExists(const char* name) const;
   const char* firstAttribute();
   const char* lastAttribute();
   const char* nextAttribute();
   const char* prevAttribute();
   void setAttribute(const char* name, const char* value);
   /// Writes the named object's name and its single-element fields as "Property" children.
   void setObjectAttributes(const char* objectName);

   // ---- other nodes ----------------------------------------------------------------------------
   void addHeader();
   void addComment(const char* text);
   const char* readComment(S32 index) const;
   void addText(const char* text);
   const char* getText() const;
   void removeText();
   void addData(const char* text);
   const char* getData() const;

private:
   /// The top entry when the stack is not empty and the top is not null.
   TiXmlElement* topElement() const;
   /// The top element, else the document (null when the top is a null entry).
   TiXmlNode* parentNode() const;
   void push(TiXmlElement* element);
   void takeParseError(bool emptyText);
   /// parse, naming the script method and what was read in its console errors.
   void parseFrom(const char* text, const char* method, const char* source);
   /// True, with a console error, when name is empty.
   static bool refusesName(const char* method, const char* what, const char* name);

   TiXmlDocument* mDocument = nullptr;
   Vector<TiXmlElement*> mStack;
   TiXmlAttribute* mCurrentAttribute = nullptr;
   bool mError = false;
   S32 mErrorId = 0;
   std::string mErrorDesc;
};
