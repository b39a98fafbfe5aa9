%a = 1;
function f() {};
%b = "unterminated
/* open comment
