// Shape vectors' polygons, scales and colours, their refusals, and the fields that go through the
// same setters.
exec("../lib/check.cs");

%s = new z2dShapeVector() { Size = "4 2"; };
checkEqual("no polygon at first", %s.getPoly(), "");
%s.setPolyPrimitive(3);
checkEqual("a triangle from 180 degrees", %s.getPoly(), "-1.00000 0.00000 0.50000 -0.86603 0.50000 0.86603 ");
%s.setPolyPrimitive(4);
checkEqual("4 is the axis-aligned square", %s.getPoly(), "-1.00000 -1.00000 1.00000 -1.00000 1.00000 1.00000 -1.00000 1.00000 ");
%s.setPolyPrimitive(1);
checkEqual("1 is the centre", %s.getPoly(), "0.00000 0.00000 ");
%square = "-1.00000 -1.00000 1.00000 -1.00000 1.00000 1.00000 -1.00000 1.00000 ";
%s.setPolyPrimitive(4);
%s.setPolyPrimitive(0);
%s.setPolyPrimitive(-3);
checkEqual("0 and -3 keep the polygon", %s.getPoly(), %square);

%s.setPolyCustom(3, "0 0 1 0 1");
checkEqual("five numbers for three vertices", %s.getPoly(), %square);
%s.setPolyCustom(3, "0 0 1.5 0 1 1");
checkEqual("a coordinate out of range", %s.getPoly(), %square);
%s.setPolyCustom(0, "");
checkEqual("no vertices", %s.getPoly(), %square);
%s.setPolyCustom(3, "0 0 1 0 1 -1");
checkEqual("a custom triangle", %s.getPoly(), "0.00000 0.00000 1.00000 0.00000 1.00000 -1.00000 ");
%s.PolyList = "0 1 -1 0 0 -0.5 1 0";
checkEqual("the field sets four vertices", %s.getPoly(), "0.00000 1.00000 -1.00000 0.00000 0.00000 -0.50000 1.00000 0.00000 ");
%s.PolyList = "0 2 1 0";
checkEqual("and is refused like the method", getWordCount(%s.getPoly()), 8);

%s.setPolyScale("1.5 1");
%s.setPolyScale("0 1");
%s.setPolyScale("");
%s.setPolyScale("0.5");

%s.setLineColor("1 0 0");
checkEqual("red with alpha 1", %s.getLineColor(), "1.00000 0.00000 0.00000 1.00000");
%s.setLineColour("0 1");
checkEqual("two words keep the colour", %s.getLineColor(), "1.00000 0.00000 0.00000 1.00000");
%s.setLineAlpha(0.25);
checkEqual("the line alpha", getWord(%s.getLineColor(), 3), "0.25000");
checkEqual("the default fill", %s.getFillColor(), "0.50000 0.50000 0.50000 1.00000");
%s.setFillColour("0 0 1 0.5");
%s.setFillAlpha(0.75);
checkEqual("the fill colour and alpha", %s.getFillColor(), "0.00000 0.00000 1.00000 0.75000");
%s.FillColor = "1 1";
checkEqual("the fill field refuses two words too", %s.getFillColor(), "0.00000 0.00000 1.00000 0.75000");
checkFalse("fill mode off at first", %s.getFillMode());
%s.setFillMode(true);
checkTrue("on", %s.getFillMode());
%s.FillMode = false;
checkFalse("the field turns it off", %s.getFillMode());
%s.delete();
checkDone();
