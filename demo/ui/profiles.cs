// The demo's look: the profiles the engine's controls look for by name, and a few of its own.
// A control without a profile takes the one named after its class ("GuiButtonCtrl" looks for
// "GuiButtonProfile"), else GuiDefaultProfile.

new GuiControlProfile(GuiDefaultProfile)
{
   tab = false;
   canKeyFocus = false;
   opaque = false;
   fillColor = "232 236 240 255";
   fillColorHL = "210 220 235 255";
   fillColorNA = "220 220 220 255";
   border = 0;
   borderColor = "60 70 90 255";
   borderColorHL = "30 90 200 255";
   borderColorNA = "150 150 150 255";
   bevelColorHL = "255 255 255 255";
   bevelColorLL = "90 90 90 255";
   fontType = "DejaVu Sans";
   fontSize = 14;
   fontColor = "20 24 32 255";
   fontColorHL = "30 90 200 255";
   fontColorNA = "140 140 140 255";
   fontColorSEL = "255 255 255 255";
   justify = "left";
   textOffset = "0 0";
   modal = true;
};

new GuiControlProfile(GuiBackgroundProfile : GuiDefaultProfile)
{
   opaque = true;
   fillColor = "236 240 244 255";
};

new GuiControlProfile(GuiTextProfile : GuiDefaultProfile)
{
   modal = false;
   autoSizeWidth = true;
   autoSizeHeight = true;
};

new GuiControlProfile(GuiTitleProfile : GuiTextProfile)
{
   fontSize = 24;
   fontColor = "30 60 120 255";
};

new GuiControlProfile(GuiButtonProfile : GuiDefaultProfile)
{
   opaque = true;
   border = 5;
   fillColor = "205 215 230 255";
   fillColorHL = "170 195 235 255";
   tab = true;
   canKeyFocus = true;
   justify = "center";
   soundButtonDown = "DemoClick";
};

// The menu button that has the keyboard (Tab and Shift+Tab move it, Return presses it): a deeper
// fill in a blue frame (main.cs puts it on).
new GuiControlProfile(GuiButtonFocusProfile : GuiButtonProfile)
{
   fillColor = "170 195 235 255";
   borderColor = "30 90 200 255";
};

// Check boxes and radio buttons draw their box from a row of four pictures (off, on, off pressed,
// on pressed) parted by the colour of the top-left pixel.
new GuiControlProfile(GuiCheckBoxProfile : GuiDefaultProfile)
{
   tab = true;
   canKeyFocus = true;
   border = 0;
   bitmap = "art/checkbox";
};

new GuiControlProfile(GuiRadioProfile : GuiCheckBoxProfile)
{
   bitmap = "art/radio";
};

new GuiControlProfile(GuiBitmapProfile : GuiDefaultProfile)
{
   modal = false;
   border = 1;
};

new GuiControlProfile(GuiInputCtrlProfile : GuiDefaultProfile)
{
   tab = true;
   canKeyFocus = true;
};

new GuiControlProfile(GuiToolTipProfile : GuiDefaultProfile)
{
   opaque = true;
   fillColor = "255 255 225 255";
   borderColor = "0 0 0 255";
   fontSize = 12;
};

// The level: the scene fills the screen (black where the camera shows nothing), and the score is
// white text over it.
new GuiControlProfile(GuiLevelProfile : GuiDefaultProfile)
{
   opaque = true;
   fillColor = "0 0 0 255";
   modal = false;
};

new GuiControlProfile(GuiScoreProfile : GuiTextProfile)
{
   fontSize = 20;
   fontColor = "255 255 255 255";
};

// The win screen's headline.
new GuiControlProfile(GuiWinProfile : GuiTextProfile)
{
   fontSize = 28;
   fontColor = "200 120 10 255";
};

// The console: a dark, see-through sheet over the top of the screen; it takes the mouse while
// open. Log lines are light grey, warnings yellow, errors red.
new GuiControlProfile(GuiConsoleBackProfile : GuiDefaultProfile)
{
   opaque = false;
   modal = true;
};

new GuiControlProfile(GuiConsoleScrollProfile : GuiDefaultProfile)
{
   opaque = true;
   fillColor = "20 24 36 225";
   border = 1;
   borderColor = "90 100 120 255";
   bitmap = "art/scrollBars";
};

new GuiControlProfile(GuiConsoleProfile : GuiDefaultProfile)
{
   fontType = "DejaVu Sans Mono";
   fontSize = 12;
   fontColor = "220 225 235 255";
   fontColorHL = "250 210 60 255";
   fontColorNA = "255 110 100 255";
   modal = false;
};

new GuiControlProfile(GuiConsoleEntryProfile : GuiDefaultProfile)
{
   opaque = true;
   fillColor = "40 46 64 240";
   fillColorHL = "40 46 64 240";
   border = 1;
   borderColor = "90 100 120 255";
   fontType = "DejaVu Sans Mono";
   fontSize = 12;
   fontColor = "255 255 255 255";
   fontColorHL = "255 255 255 255";
   fontColorSEL = "20 24 36 255";
   cursorColor = "255 255 255 255";
   tab = true;
   canKeyFocus = true;
};
