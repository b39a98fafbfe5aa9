function Greet(%Name) { return "Hi" SPC %name @ 'tag'; }
%count = 300;
%Count += 1.5;
$Msg = "abc" @ "ABC";
if (%count > 2) Greet("x");
