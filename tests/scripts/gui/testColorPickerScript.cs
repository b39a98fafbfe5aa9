// The colour picker's script side without a display: the selector clamped into the control, the
// value as the base colour in palette mode, and a value text that names fewer channels; and
// createEffectCanvas, which like createCanvas makes nothing without a display device.
exec("../lib/check.cs");

new GuiColorPickerCtrl(Picker);
checkEqual("the picker's size", Picker.extent, "140 30");
checkEqual("the default mode", Picker.DisplayMode, "Pallet");
checkEqual("the palette shows the base colour", Picker.getValue(), "1.000000 0.000000 1.000000 1.000000");
Picker.setValue("0.25 0.5");
checkEqual("channels left out keep their values", Picker.getValue(), "0.250000 0.500000 1.000000 1.000000");

Picker.DisplayMode = "HorizColor";
Picker.setSelectorPos("500 500");
checkEqual("clamped into the bar", Picker.getSelectorPos(), "137 28");
Picker.DisplayMode = "Dropper";
Picker.setSelectorPos("500 500");
checkEqual("clamped into the dropper's whole control", Picker.getSelectorPos(), "139 29");
checkEqual("no pick read yet", Picker.getValue(), "0.000000 0.000000 0.000000 1.000000");
Picker.delete();

checkFalse("createEffectCanvas without a display device", createEffectCanvas("No display"));
checkFalse("no canvas object", isObject(Canvas));
checkDone();
