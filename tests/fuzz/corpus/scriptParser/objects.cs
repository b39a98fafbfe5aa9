new ScriptObject(Obj : Parent, 1, 2) { f = 1; g[2] = 3; new ScriptObject([inner]) { h = 4; }; };
datablock SimDataBlock(DB) { field = "v"; datablock = 2; };
newmsg Message(M) { a = 1; };
%c = %o->child-->deep; %o.f[1, 2] += 3;
