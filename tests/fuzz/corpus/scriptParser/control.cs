/// Documentation for f.
function A::f(%a, %b) {
   for (%i = 0; %i < 10; %i++) { if (%i == 3) continue; if (%i > 8) break; %s = %s SPC %i; }
   while (%a) %a--; do { %b++; } while (%b < 3)
   switch (%n) { case 1 or 2: a(); case 3: b(); default: c(); }
   switch$ (%t) { case "x": Parent::f(%this); default: %this.m(1, 'tag'); }
   return %a ? %b : 0x1F @ "\c0\x41\n" TAB 1.5e3;
}
package P { function g() { return !~-*%x $= %y; } };
