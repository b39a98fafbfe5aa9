#pragma once
// GuiGraphCtrl: a strip chart of up to six plots of recent values (200 samples each, newest
// first), fed by script through addDatum or sampled from a global script variable on a timer,
// each drawn as points, a polyline, a filled area or bars.

#include "gui/core/guiControl.h"
#include "core/color.h"
#include "core/stringTable.h"
#include "core/tVector.h"

class GuiGraphCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum Constants : U32
   {
      MaxPlots = 6,
      MaxSamples = 200,
   };
   enum GraphType : S32
   {
      Point = 0,
      Polyline = 1,
      Filled = 2,
      Bar = 3,
   };

   struct GraphPlot
   {
      InternedString autoPlotVariable = nullptr;
      U32 autoPlotDelay = 0;
      U32 lastSampleTime = 0;
      ColorF color;
      Vector<F32> samples;
      F32 maxScale = 1.0f;
      S32 graphType = Polyline;
   };

   GuiGraphCtrl();
   DECLARE_CONOBJECT(GuiGraphCtrl);

   bool onWake() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   /// Inserts the value as the plot's newest sample (the oldest beyond 200 goes); the scale grows
   /// to the value.
   void addSample(U32 plot, F32 value);
   /// Sample number `sample` of the plot (0 = newest).
   F32 getSample(U32 plot, U32 sample) const { return mPlots[plot].samples[sample]; }
   /// Samples the global variable every `delay` milliseconds of simulation time; the variable is
   /// set to 0 now.
   void addAutoPlot(U32 plot, const char* variable, U32 delay);
   void removeAutoPlot(U32 plot);
   /// By name, without case; other names leave the type as it is.
   void setGraphType(U32 plot, const char* name);
   const GraphPlot& getPlot(U32 plot) const { return mPlots[plot]; }
   GraphPlot& getPlot(U32 plot) { return mPlots[plot]; }

private:
   GraphPlot mPlots[MaxPlots];
};
