/*
 * Swaps the active entries of the engine's OpenGL function table for functions that log to the
 * current GLRecorder. Macros stamp a plain logging entry out of glFunctionList.h for each listed
 * function, and handwritten ones replace those that must hand out names, look at pixels or follow
 * state. The client-array and binding entries keep gArrays up to date, and glDrawArrays reads the
 * vertices back through it. The constructor saves the table before it installs anything, and the
 * destructor restores it whole.
 */
#include "support/glRecorder.h"

#include "dgl/dgl.h"
#include "gl/glDrawHook.h"

#include "gl/glFunctionTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <tuple>
#include <type_traits>

namespace
{
   // Where the entries send their calls. It is null while no recorder is installed, so they test
   // it before logging.
   GLRecorder* gRecorder = nullptr;

   // Picks the format by type at compile time. Enums and booleans are plain integers here, so
   // GL_TEXTURE_2D (0x0DE1) is logged as "3553", and a test has to compare with the decimal text.
   template <class T>
   std::string formatArgument(const T& value)
   {
      char text[64];
      if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
         return "ptr";
      else if constexpr (std::is_floating_point_v<T>)
         std::snprintf(text, sizeof(text), "%g", double(value));
      else if constexpr (std::is_signed_v<T>)
         std::snprintf(text, sizeof(text), "%lld", (long long)value);
      else
         std::snprintf(text, sizeof(text), "%llu", (unsigned long long)value);
      return text;
   }

   // Turns the tuple into text at once, so the log keeps no reference to the caller's arguments.
   template <class... Arguments>
   void record(const char* name, const std::tuple<Arguments...>& arguments)
   {
      if (!gRecorder)
         return;
      GLCall call;
      call.name = name;
      // The fold over the comma operator runs left to right, which keeps the logged arguments in
      // the order of the call.
      std::apply([&](const auto&... each) { (call.args.push_back(formatArgument(each)), ...); }, arguments);
      gRecorder->log(std::move(call));
   }

   // The value a stamped entry returns: zero for numbers and null for pointers. The void case
   // needs its own branch because void has no value to build.
   template <class Result>
   Result answer()
   {
      if constexpr (std::is_void_v<Result>)
         return;
      else
         return Result{};
   }

   // One recording entry per core, extension and GLU function of the list.
#define ZEMORA_GL_CORE(result, name, parameters, arguments)                                         \
   result name##Recorded parameters                                                                  \
   {                                                                                                 \
      record(#name, std::make_tuple arguments);                                                      \
      return answer<result>();                                                                       \
   }
// The group bit plays no part in recording, so extension entries and GLU entries both reuse the
// core macro.
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_GL_CORE(result, name, parameters, arguments)
#define ZEMORA_GLU(result, name, parameters, arguments) ZEMORA_GL_CORE(result, name, parameters, arguments)
#include "gl/glFunctionList.h"

   // Names run on across calls of one recorder: a first call for two textures yields 1 and 2, the
   // next call starts at 3. Without a recorder the caller's array is left untouched.
   void genTexturesRecorded(GLsizei count, GLuint* textures)
   {
      record("glGenTextures", std::make_tuple(count, textures));
      for (GLsizei i = 0; i < count && gRecorder; ++i)
         textures[i] = gRecorder->mNextTextureName++;
   }

   // Written by hand because the generic entry would log the array only as "ptr". Deleting
   // textures 5 and 6 logs "2", "5", "6".
   void deleteTexturesRecorded(GLsizei count, const GLuint* textures)
   {
      if (!gRecorder)
         return;
      GLCall call;
      call.name = "glDeleteTextures";
      call.args.push_back(formatArgument(count));
      for (GLsizei i = 0; i < count; ++i)
         call.args.push_back(formatArgument(textures[i]));
      gRecorder->log(std::move(call));
   }

   /// Bytes a pixel of an upload takes.
   size_t pixelBytes(GLenum format, GLenum type)
   {
      // Tested before the format, since this type packs all four channels of a pixel into two
      // bytes, whereas GL_RGBA would otherwise count four.
      if (type == GL_UNSIGNED_SHORT_5_5_5_1)
         return 2;
      switch (format)
      {
      case GL_RGB:
         return 3;
      case GL_RGBA:
         return 4;
      default:
         // Formats not named above count as one byte a pixel, so the number of bytes read stays
         // small for them.
         return 1;
      }
   }

   /// Adds up to the first four bytes of an upload's pixels (no more than it has).
   void appendData(const void* pixels, GLsizei width, GLsizei height, GLenum format, GLenum type)
   {
      // The text goes onto the last logged call, so the upload must have been recorded just
      // before. An upload without pixels only reserves storage and gets no "data=" argument.
      if (!gRecorder || !pixels || gRecorder->calls().empty() || width <= 0 || height <= 0)
         return;
      // A 1 x 1 GL_RGB image has 3 bytes and logs three, while a 2 x 2 GL_RGBA image has 16 and
      // logs four. Widening to size_t before multiplying keeps large sizes from overflowing an
      // int.
      const size_t count = std::min<size_t>(4, size_t(width) * size_t(height) * pixelBytes(format, type));
      const unsigned char* bytes = static_cast<const unsigned char*>(pixels);
      std::string text = "data=";
      for (size_t i = 0; i < count; ++i)
      {
         // Room for two hex digits and the terminator.
         char hex[4];
         std::snprintf(hex, sizeof(hex), "%02x", bytes[i]);
         text += hex;
      }
      // calls() gives only const access. The recorder itself is not const, so changing its last
      // call through the cast is well defined.
      const_cast<GLCall&>(gRecorder->calls().back()).args.push_back(text);
   }

   /// What the client-array entries were last told, for reading the vertices back at a draw.
   struct ClientArray
   {
      bool enabled = false;
      GLint size = 0;
      GLenum type = 0;
      GLsizei stride = 0;
      const unsigned char* pointer = nullptr;
   };
   struct ClientArrays
   {
      ClientArray vertex, color, texCoord;
      GLuint boundTexture = 0;
   } gArrays;

   // Finds the tracked state for an array name, or null for one that is logged but not tracked,
   // such as the normal array.
   ClientArray* clientArray(GLenum array)
   {
      switch (array)
      {
      case GL_VERTEX_ARRAY:
         return &gArrays.vertex;
      case GL_COLOR_ARRAY:
         return &gArrays.color;
      case GL_TEXTURE_COORD_ARRAY:
         return &gArrays.texCoord;
      default:
         return nullptr;
      }
   }

   void enableClientStateRecorded(GLenum array)
   {
      record("glEnableClientState", std::make_tuple(array));
      if (ClientArray* found = clientArray(array))
         found->enabled = true;
   }

   void disableClientStateRecorded(GLenum array)
   {
      record("glDisableClientState", std::make_tuple(array));
      if (ClientArray* found = clientArray(array))
         found->enabled = false;
   }

   // Keeps the pointer and not the data, as OpenGL does with client arrays. The memory is read at
   // the draw, so it must still be valid then.
   void setArray(ClientArray& array, GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
   {
      array.size = size;
      array.type = type;
      array.stride = stride;
      array.pointer = static_cast<const unsigned char*>(pointer);
   }

   void vertexPointerRecorded(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
   {
      record("glVertexPointer", std::make_tuple(size, type, stride, pointer));
      setArray(gArrays.vertex, size, type, stride, pointer);
   }

   void colorPointerRecorded(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
   {
      record("glColorPointer", std::make_tuple(size, type, stride, pointer));
      setArray(gArrays.color, size, type, stride, pointer);
   }

   void texCoordPointerRecorded(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
   {
      record("glTexCoordPointer", std::make_tuple(size, type, stride, pointer));
      setArray(gArrays.texCoord, size, type, stride, pointer);
   }

   void bindTextureRecorded(GLenum target, GLuint texture)
   {
      record("glBindTexture", std::make_tuple(target, texture));
      // Bindings to other targets are logged but do not change the texture reported with a draw.
      if (target == GL_TEXTURE_2D)
         gArrays.boundTexture = texture;
   }

   /// Two floats of a float array at element i (stride 0 meaning tightly packed).
   bool readFloats(const ClientArray& array, GLint i, float& a, float& b)
   {
      // On false, a and b keep their values, which is how a vertex keeps its default zeros when an
      // array is off or has another layout.
      if (!array.enabled || !array.pointer || array.type != GL_FLOAT || array.size < 2)
         return false;
      // Packed arrays step by their full size: with size 2 element 3 starts at byte 24, with size
      // 3 at byte 36, though only the first two floats are read.
      const size_t stride = array.stride ? size_t(array.stride) : size_t(array.size) * sizeof(float);
      const unsigned char* at = array.pointer + stride * size_t(i);
      // Copied bytewise because an interleaved array need not place its floats at aligned
      // addresses.
      std::memcpy(&a, at, sizeof(float));
      std::memcpy(&b, at + sizeof(float), sizeof(float));
      return true;
   }

   void drawArraysRecorded(GLenum mode, GLint first, GLsizei count)
   {
      record("glDrawArrays", std::make_tuple(mode, first, count));
      if (!gRecorder)
         return;
      // Copied during the call, while the caller's arrays still exist.
      GLArrayDraw draw;
      draw.mode = mode;
      draw.boundTexture = gArrays.boundTexture;
      // The index counts from the start of the arrays, so first 4 and count 4 read elements 4 to
      // 7.
      for (GLint i = first; i < first + count; ++i)
      {
         GLArrayVertex vertex;
         readFloats(gArrays.vertex, i, vertex.x, vertex.y);
         readFloats(gArrays.texCoord, i, vertex.u, vertex.v);
         const ClientArray& color = gArrays.color;
         // Colours are copied only from arrays of four unsigned bytes; others leave zeros. A
         // stride of 0 means four bytes from one colour to the next.
         if (color.enabled && color.pointer && color.type == GL_UNSIGNED_BYTE && color.size == 4)
            std::memcpy(vertex.color, color.pointer + (color.stride ? size_t(color.stride) : 4u) * size_t(i), 4);
         draw.vertices.push_back(vertex);
      }
      gRecorder->logArrayDraw(std::move(draw));
   }

   void texImage2DRecorded(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                                    GLint border, GLenum format, GLenum type, const GLvoid* pixels)
   {
      // Logged first, because appendData adds to the newest call.
      record("glTexImage2D",
             std::make_tuple(target, level, internalFormat, width, height, border, format, type, pixels));
      appendData(pixels, width, height, format, type);
   }

   void texSubImage2DRecorded(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                       GLenum format, GLenum type, const GLvoid* pixels)
   {
      record("glTexSubImage2D", std::make_tuple(target, level, x, y, width, height, format, type, pixels));
      appendData(pixels, width, height, format, type);
   }
}

long long GLCall::arg(size_t index) const
{
   // Text that does not start with a number, such as "ptr" or "data=ff", parses as 0, and so does
   // an index past the end. A float is cut at its point: "1.5" gives 1.
   return index < args.size() ? std::strtoll(args[index].c_str(), nullptr, 0) : 0;
}

// Defined here so that the header needs no knowledge of the function table.
struct GLRecorder::Saved
{
   OpenGL::FunctionTable table;
};

GLRecorder::GLRecorder() : mSaved(nullptr)
{
   // Queued drawing belongs to the table being replaced; and the recorder reads call streams back
   // into primitives, so drawing is immediate while it records unless a test turns batching on.
   OpenGL::settleDrawHook(true);
   // Remembered before it is turned off, so the destructor can give back the caller's setting.
   mBatchingWas = dglIsBatching();
   dglSetBatching(false);
   // The copy must come before the first assignment below, or the destructor would restore
   // recording entries.
   mSaved = new Saved{OpenGL::gFunctionTable};
// The same list is expanded a second time, now into assignments that point each table entry at its
// recording function.
#define ZEMORA_GL_CORE(result, name, parameters, arguments) OpenGL::gFunctionTable.name##Entry.active = name##Recorded;
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_GL_CORE(result, name, parameters, arguments)
#define ZEMORA_GLU(result, name, parameters, arguments) ZEMORA_GL_CORE(result, name, parameters, arguments)
#include "gl/glFunctionList.h"
   // These must follow the list, which has just set the same entries to their plain versions.
   OpenGL::gFunctionTable.glGenTexturesEntry.active = genTexturesRecorded;
   OpenGL::gFunctionTable.glDeleteTexturesEntry.active = deleteTexturesRecorded;
   OpenGL::gFunctionTable.glTexImage2DEntry.active = texImage2DRecorded;
   OpenGL::gFunctionTable.glTexSubImage2DEntry.active = texSubImage2DRecorded;
   OpenGL::gFunctionTable.glEnableClientStateEntry.active = enableClientStateRecorded;
   OpenGL::gFunctionTable.glDisableClientStateEntry.active = disableClientStateRecorded;
   OpenGL::gFunctionTable.glVertexPointerEntry.active = vertexPointerRecorded;
   OpenGL::gFunctionTable.glColorPointerEntry.active = colorPointerRecorded;
   OpenGL::gFunctionTable.glTexCoordPointerEntry.active = texCoordPointerRecorded;
   OpenGL::gFunctionTable.glBindTextureEntry.active = bindTextureRecorded;
   OpenGL::gFunctionTable.glDrawArraysEntry.active = drawArraysRecorded;
   // Clears arrays and bindings followed for an earlier recorder, whose pointers may no longer be
   // valid.
   gArrays = ClientArrays();
   gRecorder = this;
}

GLRecorder::~GLRecorder()
{
   // Drawing still queued is settled while the recording entries are in place, so it does not
   // reach the restored table.
   OpenGL::settleDrawHook(true);
   OpenGL::gFunctionTable = mSaved->table;
   delete mSaved;
   // Cleared only when calls still go to this recorder, so that a later one is not cut off.
   if (gRecorder == this)
      gRecorder = nullptr;
   dglSetBatching(mBatchingWas);
}

GLRecorder* GLRecorder::active()
{
   return gRecorder;
}

std::vector<GLCall> GLRecorder::callsNamed(const std::string& name) const
{
   std::vector<GLCall> found;
   for (const GLCall& call : mCalls)
      if (call.name == name)
         found.push_back(call);
   return found;
}

// Counts by building the list of matching calls, so it copies them each time.
size_t GLRecorder::count(const std::string& name) const
{
   return callsNamed(name).size();
}

std::vector<std::string> GLRecorder::names() const
{
   std::vector<std::string> out;
   for (const GLCall& call : mCalls)
      out.push_back(call.name);
   return out;
}
