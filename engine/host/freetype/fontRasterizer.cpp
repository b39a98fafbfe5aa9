// Glyphs through FreeType, faces found through fontconfig.
#include "host/fontRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <string>

struct Host::FontFace
{
   FT_Face face = nullptr;
   std::string file;
   FontFaceMetrics metrics;
};

namespace
{
   FT_Library sLibrary = nullptr;

   /// Face names games ask for by name that the system's configuration may not know: each
   /// gets the free faces of the same style as aliases.
   constexpr const char* ExtraAliases = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>Monaco</family>
    <accept><family>DejaVu Sans Mono</family><family>Liberation Mono</family></accept></alias>
</fontconfig>
)";

   void addExtraAliases()
   {
      static bool added = false;
      if (added)
         return;
      added = true;
      FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(ExtraAliases), FcFalse);
   }

   FcPattern* substitutedPattern(const char* family)
   {
      addExtraAliases();
      FcPattern* pattern = FcPatternCreate();
      if (!pattern)
         return nullptr;
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      return pattern;
   }

   /// The first face the configuration appends to every request: what a name that nothing
   /// knows falls back to. Learnt once from a name no font has.
   const std::string& firstFallbackFamily()
   {
      static const std::string family = [] {
         std::string first;
         if (FcPattern* pattern = substitutedPattern("zemora unmatched face probe"))
         {
            FcChar8* name;
            if (FcPatternGetString(pattern, FC_FAMILY, 1, &name) == FcResultMatch)
               first = reinterpret_cast<const char*>(name);
            FcPatternDestroy(pattern);
         }
         return first;
      }();
      return family;
   }

   /// True when one of the matched font's family names is the family asked for or one of the
   /// names the configuration substitutes for it (its aliases come first in the request's
   /// family list, the fallbacks every request gets come after them). A name nothing knows
   /// must fail, so that callers can try fallbacks of their own.
   bool matchesFamily(FcPattern* substituted, FcPattern* matched)
   {
      const std::string& fallback = firstFallbackFamily();
      FcChar8* wanted;
      for (int i = 0; FcPatternGetString(substituted, FC_FAMILY, i, &wanted) == FcResultMatch; i++)
      {
         if (i > 0 && FcStrCmpIgnoreCase(wanted, reinterpret_cast<const FcChar8*>(fallback.c_str())) == 0)
            break;
         FcChar8* got;
         for (int j = 0; FcPatternGetString(matched, FC_FAMILY, j, &got) == FcResultMatch; j++)
            if (FcStrCmpIgnoreCase(wanted, got) == 0)
               return true;
      }
      return false;
   }

   bool findFontFile(const char* family, std::string& file, int& index)
   {
      FcPattern* pattern = substitutedPattern(family);
      if (!pattern)
         return false;
      FcResult result;
      FcPattern* matched = FcFontMatch(nullptr, pattern, &result);
      bool found = false;
      if (matched && matchesFamily(pattern, matched))
      {
         FcChar8* path;
         if (FcPatternGetString(matched, FC_FILE, 0, &path) == FcResultMatch)
         {
            file = reinterpret_cast<const char*>(path);
            if (FcPatternGetInteger(matched, FC_INDEX, 0, &index) != FcResultMatch)
               index = 0;
            found = true;
         }
      }
      if (matched)
         FcPatternDestroy(matched);
      FcPatternDestroy(pattern);
      return found;
   }

   /// The face whose full name (family and style, as font lists show it: "DejaVu Sans Bold") is
   /// name, compared without case. Styles are separate faces of one family, so a family lookup
   /// alone can never reach a bold or italic file. Outline faces only: the rasteriser scales.
   bool findFontFileByFullName(const char* name, std::string& file, int& index)
   {
      FcPattern* pattern = FcPatternBuild(nullptr, FC_FULLNAME, FcTypeString, name, FC_SCALABLE, FcTypeBool, FcTrue,
                                          static_cast<char*>(nullptr));
      if (!pattern)
         return false;
      FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, static_cast<char*>(nullptr));
      FcFontSet* fonts = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
      bool found = false;
      // The list comes in no particular order; the file name decides, so that the same
      // machine always opens the same file when a name is installed twice.
      for (int i = 0; fonts && i < fonts->nfont; i++)
      {
         FcChar8* path;
         if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) != FcResultMatch)
            continue;
         const std::string candidate = reinterpret_cast<const char*>(path);
         if (found && candidate >= file)
            continue;
         file = candidate;
         if (FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
         found = true;
      }
      if (fonts)
         FcFontSetDestroy(fonts);
      if (objects)
         FcObjectSetDestroy(objects);
      FcPatternDestroy(pattern);
      return found;
   }

   S32 pixelsCeil(FT_Pos value) { return S32((value + 63) >> 6); }
   S32 pixelsRound(FT_Pos value) { return S32((value + 32) >> 6); }
}

bool Host::fontRasterizerInit()
{
   if (sLibrary)
      return true;
   if (FT_Init_FreeType(&sLibrary) != 0)
   {
      sLibrary = nullptr;
      return false;
   }
   return true;
}

void Host::fontRasterizerShutdown()
{
   if (sLibrary)
      FT_Done_FreeType(sLibrary);
   sLibrary = nullptr;
}

Host::FontFace* Host::openFontFace(const char* family, U32 pixelHeight)
{
   if (!family || !*family || pixelHeight == 0 || !fontRasterizerInit())
      return nullptr;
   std::string file;
   int index = 0;
   if (!findFontFile(family, file, index) && !findFontFileByFullName(family, file, index))
      return nullptr;
   FT_Face face;
   if (FT_New_Face(sLibrary, file.c_str(), index, &face) != 0)
      return nullptr;

   // The size asked for is the whole cell (ascent plus descent), not the em square.
   FT_Size_RequestRec request = {};
   request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
   request.height = FT_Long(pixelHeight) << 6;
   if (!FT_IS_SCALABLE(face) || FT_Request_Size(face, &request) != 0)
   {
      FT_Done_Face(face);
      return nullptr;
   }
   FontFace* result = new FontFace;
   result->face = face;
   result->file = file;
   const S32 ascent = pixelsCeil(face->size->metrics.ascender);
   const S32 descent = pixelsCeil(-face->size->metrics.descender);
   result->metrics.ascent = U32(ascent > 0 ? ascent : 0);
   result->metrics.height = U32(ascent + descent > 0 ? ascent + descent : 0);
   return result;
}

void Host::closeFontFace(FontFace* face)
{
   if (!face)
      return;
   FT_Done_Face(face->face);
   delete face;
}

Host::FontFaceMetrics Host::fontFaceMetrics(const FontFace* face)
{
   return face ? face->metrics : FontFaceMetrics();
}

const char* Host::fontFaceFile(const FontFace* face)
{
   return face ? face->file.c_str() : "";
}

bool Host::renderGlyph(FontFace* face, U32 codePoint, GlyphImage& out)
{
   out = GlyphImage();
   if (!face || FT_Load_Char(face->face, codePoint, FT_LOAD_RENDER) != 0)
      return false;
   const FT_GlyphSlot slot = face->face->glyph;
   out.advance = pixelsRound(slot->advance.x);
   const FT_Bitmap& bitmap = slot->bitmap;
   if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer)
      return true;
   out.hasImage = true;
   out.width = bitmap.width;
   out.height = bitmap.rows;
   out.left = slot->bitmap_left;
   out.top = slot->bitmap_top;
   out.pitch = bitmap.pitch;
   // A negative pitch means the rows are stored bottom-up: start at the top row.
   out.pixels = bitmap.pitch >= 0 ? bitmap.buffer : bitmap.buffer - S64(bitmap.pitch) * (bitmap.rows - 1);
   return true;
}
