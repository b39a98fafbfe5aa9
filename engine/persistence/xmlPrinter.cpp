/*
 * Writes a TinyXML tree as text and, separately, turns character references back into characters.
 * printNode recurses through the tree, picks the written form by node kind and appends to one
 * string shared by all its helpers. Text, CDATA, attribute values and declaration values pass
 * through appendEscaped, while names and other markup are written as stored and comments get their
 * own treatment. decodeEntities works the other way and takes no part in printing.
 */
#include "persistence/xmlPrinter.h"

#include "persistence/simXMLDocument.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace XmlText
{
namespace
{
   /// Indentation stops growing at this depth: were every line indented by its full depth, a
   /// deep document would print in time and space growing with the square of its depth.
   constexpr unsigned MaxIndentDepth = 32;

   void appendIndent(std::string& out, unsigned depth)
   {
      // Depth 2 gives 6 blanks; depths 32 and 40 both give 96.
      out.append(3 * std::min(depth, MaxIndentDepth), ' ');
   }

   /// Length of "&#x<hex>;" at text, or 0 when text does not start a complete hexadecimal reference.
   size_t hexReferenceLength(const char* text)
   {
      if (std::strncmp(text, "&#x", 3) != 0)
         return 0;
      size_t length = 3;
      while (std::isxdigit(static_cast<unsigned char>(text[length])))
         length++;
      // A length of 3 means there were no digits: "&#x;" gives 0, "&#x41;" gives 6.
      return length > 3 && text[length] == ';' ? length + 1 : 0;
   }

   // Appends code as one to four bytes, so 0x20AC becomes E2 82 AC. The range is the caller's
   // duty: decodeEntities passes 1 to 0x10FFFF.
   void appendUtf8(std::string& out, unsigned long code)
   {
      if (code < 0x80)
         out += char(code);
      else if (code < 0x800)
      {
         out += char(0xC0 | (code >> 6));
         out += char(0x80 | (code & 0x3F));
      }
      else if (code < 0x10000)
      {
         out += char(0xE0 | (code >> 12));
         out += char(0x80 | ((code >> 6) & 0x3F));
         out += char(0x80 | (code & 0x3F));
      }
      else
      {
         out += char(0xF0 | (code >> 18));
         out += char(0x80 | ((code >> 12) & 0x3F));
         out += char(0x80 | ((code >> 6) & 0x3F));
         out += char(0x80 | (code & 0x3F));
      }
   }

   /// A comment's text with every "--" broken by a blank (and no '-' last), so the comment cannot
   /// end early or make the file ill-formed.
   std::string safeCommentText(const char* text)
   {
      std::string safe;
      for (const char* c = text; *c; c++)
      {
         safe += *c;
         // Testing the source text, not the result, breaks runs of any length: "---" becomes "- -
         // - ", its last blank added after the loop.
         if (*c == '-' && c[1] == '-')
            safe += ' ';
      }
      if (!safe.empty() && safe.back() == '-')
         safe += ' ';
      return safe;
   }

   void printAttribute(std::string& out, const TiXmlAttribute* attribute)
   {
      // A name is written as it was read, like an element's: a character reference is no name.
      out += attribute->Name();
      const char* value = attribute->Value();
      // appendEscaped turns both kinds of quote into entities, so even a value holding both cannot
      // close the attribute early.
      const char quote = std::strchr(value, '"') ? '\'' : '"';
      out += '=';
      out += quote;
      appendEscaped(out, value);
      out += quote;
   }
}

void appendEscaped(std::string& out, const char* text)
{
   for (const char* c = text; *c;)
   {
      const unsigned char byte = static_cast<unsigned char>(*c);
      if (byte == '&')
      {
         // Copied whole so that its '&' is not escaped again: "&#x0A;" stays, while the decimal
         // "&#10;" becomes "&amp;#10;".
         if (const size_t length = hexReferenceLength(c))
         {
            out.append(c, length);
            c += length;
            continue;
         }
         out += "&amp;";
      }
      else if (byte == '<')
         out += "&lt;";
      else if (byte == '>')
         out += "&gt;";
      else if (byte == '"')
         out += "&quot;";
      else if (byte == '\'')
         out += "&apos;";
      else if (byte >= 0x80 || (byte >= 0x20 && byte <= 0x7E))
         out += char(byte);
      else
      {
         // Only 0x7F and bytes below 0x20 get here; a line feed becomes "&#x0A;", six characters
         // plus the terminator.
         char reference[8];
         std::snprintf(reference, sizeof(reference), "&#x%02X;", byte);
         out += reference;
      }
      c++;
   }
}

std::string decodeEntities(const char* text)
{
   static const struct
   {
      const char* name;
      char value;
   } entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

   // One pass, so results are not decoded again: "&amp;lt;" gives "&lt;", not '<'. An '&' that
   // starts nothing known is copied as it is.
   std::string out;
   for (const char* c = text; *c;)
   {
      if (*c != '&')
      {
         out += *c++;
         continue;
      }
      bool decoded = false;
      for (const auto& entity : entities)
      {
         const size_t length = std::strlen(entity.name);
         if (std::strncmp(c, entity.name, length) == 0)
         {
            out += entity.value;
            c += length;
            decoded = true;
            break;
         }
      }
      if (!decoded && c[1] == '#')
      {
         const bool hex = c[2] == 'x' || c[2] == 'X';
         const char* digits = c + (hex ? 3 : 2);
         char* end = nullptr;
         const unsigned long code = std::strtoul(digits, &end, hex ? 16 : 10);
         // strtoul would also accept leading blanks or a sign, so the first character itself must
         // be a digit. Zero is refused, as it would put a terminator inside the text; a number
         // that overflows comes back as the largest value and fails the upper bound.
         if (end != digits && *end == ';' && code > 0 && code <= 0x10FFFF && std::isxdigit(static_cast<unsigned char>(*digits)))
         {
            appendUtf8(out, code);
            c = end + 1;
            decoded = true;
         }
      }
      if (!decoded)
         out += *c++;
   }
   return out;
}

void printNode(std::string& out, const TiXmlNode* node, unsigned depth)
{
   switch (SimXMLDocument::kindOf(node))
   {
   case SimXMLDocument::ElementNode:
   {
      const TiXmlElement* element = node->ToElement();
      appendIndent(out, depth);
      out += '<';
      out += element->Value();
      for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
      {
         out += ' ';
         printAttribute(out, attribute);
      }
      const TiXmlNode* first = element->FirstChild();
      if (!first)
      {
         out += " />";
         return;
      }
      // A lone text child gets no line end or indentation beside it, so nothing is added to its
      // characters.
      if (first == element->LastChild() && SimXMLDocument::kindOf(first) == SimXMLDocument::TextNode)
      {
         out += '>';
         printNode(out, first, depth + 1);
      }
      else
      {
         out += '>';
         for (const TiXmlNode* child = first; child; child = child->NextSibling())
         {
            // The line end goes before a child, not after it, and text gets none, so in mixed
            // content it directly follows what precedes it.
            if (SimXMLDocument::kindOf(child) != SimXMLDocument::TextNode)
               out += "\r\n";
            printNode(out, child, depth + 1);
         }
         out += "\r\n";
         appendIndent(out, depth);
      }
      out += "</";
      out += element->Value();
      out += '>';
      return;
   }
   case SimXMLDocument::TextNode:
      appendEscaped(out, node->Value());
      return;
   case SimXMLDocument::CDataNode:
      out += "<![CDATA[";
      // Escaping also keeps the section from ending early: "]]>" inside the text is written
      // "]]&gt;".
      appendEscaped(out, node->Value());
      out += "]]>";
      return;
   case SimXMLDocument::CommentNode:
      appendIndent(out, depth);
      out += "<!--";
      out += safeCommentText(node->Value());
      out += "-->";
      return;
   case SimXMLDocument::DeclarationNode:
   {
      const TiXmlDeclaration* declaration = node->ToDeclaration();
      out += "<?xml ";
      const struct
      {
         const char* name;
         const char* value;
      } parts[] = {{"version", declaration->Version()},
                   {"encoding", declaration->Encoding()},
                   {"standalone", declaration->Standalone()}};
      // Null or empty parts are left out. Each written part brings its own trailing blank, which
      // separates it from the next or from the "?>".
      for (const auto& part : parts)
         if (part.value && *part.value)
         {
            out += part.name;
            out += "=\"";
            appendEscaped(out, part.value);
            out += "\" ";
         }
      out += "?>";
      return;
   }
   case SimXMLDocument::OtherMarkupNode:
      // Kept as the parser found it (a DOCTYPE, a processing instruction).
      appendIndent(out, depth);
      out += '<';
      out += node->Value();
      out += '>';
      return;
   case SimXMLDocument::DocumentNode:
      for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
      {
         printNode(out, child, 0);
         out += "\r\n";
      }
      return;
   }
}
}
