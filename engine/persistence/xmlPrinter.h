#pragma once
// How XML documents are written: "\r\n" line ends, three blanks per depth (up to a cap, so deep
// documents print in linear time), an element with one text child on one line, attribute values
// quoted with the quote they do not hold. Texts are escaped so
// any XML reader takes the file back: markup characters become entities, control characters and
// DEL numeric references, bytes from 0x80 pass through (the document is UTF-8).

#include <string>

class TiXmlNode;

namespace XmlText
{
   /// The escaped form of text. A reference already written as "&#x<hex digits>;" is kept.
   void appendEscaped(std::string& out, const char* text);
   /// Character entities and numeric references decoded, as the parser does for ordinary text
   /// (CDATA sections are kept raw by the parser but written escaped, so they are decoded after).
   std::string decodeEntities(const char* text);
   /// A node and everything under it at the given depth (no line end after it).
   void printNode(std::string& out, const TiXmlNode* node, unsigned depth);
}
