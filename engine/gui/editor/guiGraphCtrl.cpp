/*
 * Keeps a history of recent values for each plot and draws it across the control with the newest
 * at the left edge. Values come in through addSample, called by the addDatum script method or by
 * onRender, which reads the variable attached to a plot just before drawing that plot. Timed
 * sampling therefore happens only while the control is being rendered, at most once per plot and
 * frame. The script methods go through plotNumber first, because the class's own methods index
 * mPlots directly.
 */
#include "gui/editor/guiGraphCtrl.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"
#include "gui/core/guiControlProfile.h"
#include "sim/simManager.h"

#include <algorithm>

IMPLEMENT_CONOBJECT(GuiGraphCtrl);

namespace
{
   // Indexed by plot number, so plot 0 is white and plot 5 black; the constructor copies one to
   // each plot.
   const ColorF gPlotColors[GuiGraphCtrl::MaxPlots] = {
      ColorF(1, 1, 1, 1), ColorF(1, 0, 0, 1), ColorF(0, 1, 0, 1),
      ColorF(0, 0, 1, 1), ColorF(0, 1, 1, 1), ColorF(0, 0, 0, 1),
   };
}

GuiGraphCtrl::GuiGraphCtrl()
{
   for (U32 i = 0; i < MaxPlots; i++)
   {
      mPlots[i].color = gPlotColors[i];
      // Starts full of zeros, so getSample is valid for samples 0 to 199 before any value has
      // arrived.
      mPlots[i].samples.setSize(MaxSamples);
      for (F32& sample : mPlots[i].samples)
         sample = 0.0f;
   }
}

bool GuiGraphCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   setActive(true);
   return true;
}

void GuiGraphCtrl::addSample(U32 plot, F32 value)
{
   GraphPlot& graph = mPlots[plot];
   // Inserting at the front moves the older samples up by one; the size then goes from 200 to 201
   // and the last, oldest one is dropped.
   graph.samples.insert(0u, value);
   if (graph.samples.size() > MaxSamples)
      graph.samples.pop_back();
   // The scale only grows here: after a peak of 50 the plot keeps 50 even once that sample has
   // dropped out.
   if (value > graph.maxScale)
      graph.maxScale = value;
}

void GuiGraphCtrl::addAutoPlot(U32 plot, const char* variable, U32 delay)
{
   GraphPlot& graph = mPlots[plot];
   // Interned, since the argument's own text need not outlive the script call.
   graph.autoPlotVariable = StringTable->insert(variable ? variable : "");
   graph.autoPlotDelay = delay;
   Con::setVariable(graph.autoPlotVariable, "0");
}

void GuiGraphCtrl::removeAutoPlot(U32 plot)
{
   // Null is what onRender tests to skip the sampling; the samples already taken stay on display.
   mPlots[plot].autoPlotVariable = nullptr;
}

void GuiGraphCtrl::setGraphType(U32 plot, const char* name)
{
   // The position in this table is the GraphType value, so its order must match the enum.
   static const char* const names[] = {"Point", "Polyline", "Filled", "Bar"};
   for (S32 type = 0; type < 4; type++)
      if (Str::compareNoCase(name ? name : "", names[type]) == 0)
         mPlots[plot].graphType = type;
}

void GuiGraphCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (mProfile && mProfile->mBorder)
      dglDrawRect(RectI(offset, mExtent), mProfile->mBorderColor);
   dglFillRect(updateRect, ColorI(255, 255, 255, 128));

   const S32 width = mExtent.x, height = mExtent.y;
   const S32 bottom = offset.y + height;
   const U32 now = Sim::getCurrentTime();
   for (GraphPlot& graph : mPlots)
   {
      // Strictly greater: with a delay of 100, a sample at time 1000 is followed by one at 1101 or
      // later. This stands before the width test, so a control without width still samples when
      // rendered.
      if (graph.autoPlotVariable && now - graph.lastSampleTime > graph.autoPlotDelay)
      {
         graph.lastSampleTime = now;
         const char* value = Con::getVariable(graph.autoPlotVariable);
         addSample(U32(&graph - mPlots), value && *value ? Str::toFloat(value) : 0.0f);
         // Back to zero after each reading, so a script that adds to the variable plots the total
         // per interval.
         Con::setVariable(graph.autoPlotVariable, "0");
      }
      const U32 count = graph.samples.size();
      if (count == 0 || width <= 0)
         continue;

      // Leaves 5 percent of headroom: with maxScale 1 and a height of 105, the value 1 is drawn
      // about 100 pixels above the bottom.
      const F32 scale = graph.maxScale * 1.05f;
      auto y = [&](F32 value) { return bottom - S32(value * F32(height) / scale); };
      // Spreads the samples out when there are fewer of them than pixels: 200 samples over 400
      // pixels stand 2 apart. Otherwise each takes one pixel, and a width of 150 shows just the
      // newest 150.
      auto x = [&](S32 i) { return count < U32(width) ? S32(F32(width) / F32(count) * F32(i)) : i; };
      const S32 shown = std::min(S32(count), width);
      const ColorI color = graph.color.toColorI();
      switch (graph.graphType)
      {
      case Point:
         for (S32 i = 0; i < shown; i++)
         {
            const Point2I at(offset.x + x(i), y(graph.samples[U32(i)]));
            dglFillRect(at, Point2I(at.x + 1, at.y + 1), color);
         }
         break;
      case Polyline:
         for (S32 i = 1; i < shown; i++)
            dglDrawLine(offset.x + x(i - 1), y(graph.samples[U32(i - 1)]), offset.x + x(i), y(graph.samples[U32(i)]),
                        color);
         break;
      case Bar:
         for (S32 i = 0; i < shown; i++)
            dglFillRect(Point2I(offset.x + (i ? x(i - 1) : 0), y(graph.samples[U32(i)])),
                        Point2I(offset.x + x(i), bottom), color);
         break;
      case Filled:
      {
         for (S32 i = 0; i < shown; i++)
         {
            const F32 left = F32(offset.x + (i ? x(i - 1) : 0)), right = F32(offset.x + x(i));
            // The last stored sample has no older neighbour, so its own value is repeated and the
            // index stays inside the vector.
            const F32 nextValue = U32(i + 1) < count ? graph.samples[U32(i + 1)] : graph.samples[U32(i)];
            const Point2F corners[4] = {Point2F(left, F32(y(graph.samples[U32(i)]))), Point2F(right, F32(y(nextValue))),
                                        Point2F(right, F32(bottom)), Point2F(left, F32(bottom))};
            dglFillQuad(corners, color);
         }
         // The last sample's height on to the right edge.
         const F32 lastX = F32(offset.x + x(shown - 1)), lastY = F32(y(graph.samples[U32(shown - 1)]));
         // At a width of 400 the loop ends at x 398, and this quad covers 398 to 400.
         const F32 edge = F32(offset.x + width);
         const Point2F closing[4] = {Point2F(lastX, lastY), Point2F(edge, lastY), Point2F(edge, F32(bottom)),
                                     Point2F(lastX, F32(bottom))};
         dglFillQuad(closing, color);
         break;
      }
      default:
         break;
      }
   }
}

// ---- script methods ------------------------------------------------------------------------------

namespace
{
   /// The plot number of a script argument; false (with the error) outside 0 to 5.
   bool plotNumber(const char* text, U32& plot)
   {
      const S32 number = Str::toInt(text);
      if (number < 0 || number >= S32(GuiGraphCtrl::MaxPlots))
      {
         Con::error("Invalid plotID.");
         return false;
      }
      // Written only on success, so callers may leave their variable unset and read it only after
      // a true.
      plot = U32(number);
      return true;
   }
}

CONSOLE_METHOD(GuiGraphCtrl, addDatum, void, 4, 4, "(int plotID, float v) Adds a sample to a plot.")
{
   U32 plot;
   if (plotNumber(argv[2], plot))
      object->addSample(plot, Str::toFloat(argv[3]));
}

CONSOLE_METHOD(GuiGraphCtrl, getDatum, F32, 4, 4, "(int plotID, int samples) A sample of a plot (0 = newest).")
{
   U32 plot;
   if (!plotNumber(argv[2], plot))
      return -1.0f;
   const S32 sample = Str::toInt(argv[3]);
   // The constructor and addSample keep each plot at MaxSamples entries, so this bound keeps
   // getSample in range.
   if (sample < 0 || sample >= S32(GuiGraphCtrl::MaxSamples))
   {
      Con::error("Invalid sample.");
      return -1.0f;
   }
   return object->getSample(plot, U32(sample));
}

CONSOLE_METHOD(GuiGraphCtrl, addAutoPlot, void, 5, 5,
               "(int plotID, string variable, int update) Samples a global variable every update milliseconds.")
{
   U32 plot;
   // A negative interval becomes 0 first; converted directly, -1 would be a wait of about 4.29
   // billion milliseconds.
   if (plotNumber(argv[2], plot))
      object->addAutoPlot(plot, argv[3], U32(std::max(0, Str::toInt(argv[4]))));
}

CONSOLE_METHOD(GuiGraphCtrl, removeAutoPlot, void, 3, 3, "(int plotID) Stops sampling a variable.")
{
   U32 plot;
   if (plotNumber(argv[2], plot))
      object->removeAutoPlot(plot);
}

CONSOLE_METHOD(GuiGraphCtrl, setGraphType, void, 4, 4,
               "(int plotID, string graphType) Point, Polyline, Filled or Bar.")
{
   U32 plot;
   if (plotNumber(argv[2], plot))
      object->setGraphType(plot, argv[3]);
}

CONSOLE_METHOD(GuiGraphCtrl, matchScale, void, 3, 8, "(int plotID, int plotID, ...) Gives the plots one scale.")
{
   U32 plots[GuiGraphCtrl::MaxPlots + 1];
   // argc counts the method name and the object too, so the permitted 3 to 8 arguments give 1 to 6
   // plots.
   const U32 listed = U32(argc - 2);
   // Every number is converted before any scale changes, so one bad plot number leaves them all as
   // they were.
   for (U32 i = 0; i < listed; i++)
      if (!plotNumber(argv[2 + i], plots[i]))
         return;
   // Scales of 1, 4 and 2 all become 4. The match is made once: a later peak raises only its own
   // plot.
   F32 scale = 0.0f;
   for (U32 i = 0; i < listed; i++)
      scale = std::max(scale, object->getPlot(plots[i]).maxScale);
   for (U32 i = 0; i < listed; i++)
      object->getPlot(plots[i]).maxScale = scale;
}
