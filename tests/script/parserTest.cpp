// The script parser: which texts the language accepts, the precedences, and the trees it builds.

#include "script/ast.h"
#include "script/compiler.h"
#include "script/scriptLexer.h"
#include "script/scriptParser.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace Script;

namespace
{
// Renders parsed statements as s-expressions and compares them with tables of expected trees, so
// that precedence, grouping and rewritten statements can be read off a string. The fixture loads a
// text into the scanner, runs the parser and takes the resulting statement list; show prints one
// node and showList a chain of siblings, calling each other down the tree. Parser results live in
// shared state that is freed before the next parse and after a test, so a tree has to be rendered
// or inspected before another text is parsed. Both the rendered and the expected text are lowered
// before they are compared.
std::string opText(S32 op)
{
   // Single-character kinds are named with quotes, so "'+'" is cut down to + while a longer name
   // such as << or && is returned as it is.
   std::string name = tokenKindName(op);
   if (name.size() == 3 && name[0] == '\'')
      return name.substr(1, 1);
   return name;
}

// Declared ahead because showList and show call each other.
std::string show(StmtNode* node);

std::string showList(StmtNode* list)
{
   std::string out;
   // Siblings are linked through next. A null list gives an empty string, so an empty block prints
   // as {}.
   for (StmtNode* walk = list; walk; walk = walk->next)
      out += (out.empty() ? "" : " ") + show(walk);
   return out;
}

/// The tree as an s-expression, so a test states the grouping it expects.
std::string show(StmtNode* node)
{
   // An absent part stays visible as a dash: for (;;) {} prints as (loop - 1 - {}), with neither a
   // start nor a step expression.
   if (!node)
      return "-";
   // The casts are tried from top to bottom and the first match decides the output. A node class
   // derived from another one tested here must therefore stand before its base, or it would be
   // printed as the base.
   if (auto* n = dynamic_cast<IntNode*>(node))
      return std::to_string(n->value);
   if (auto* n = dynamic_cast<FloatNode*>(node))
   {
      char text[32];
      std::snprintf(text, sizeof(text), "%g", n->value);
      return text;
   }
   // Doc text goes in unquoted, with the blank that follows the slashes, which is why expected
   // trees have two spaces after "doc".
   if (auto* n = dynamic_cast<StrConstNode*>(node))
      return n->doc ? "(doc " + std::string(n->str) + ")" : n->tag ? "'" + std::string(n->str) + "'" : "\"" + std::string(n->str) + "\"";
   // A bare word prints without quotes, which keeps foo distinct from the string "foo".
   if (auto* n = dynamic_cast<ConstantNode*>(node))
      return n->value;
   if (auto* n = dynamic_cast<VarNode*>(node))
      return std::string(n->varName) + (n->arrayIndex ? "[" + show(n->arrayIndex) + "]" : "");
   if (auto* n = dynamic_cast<StreqExprNode*>(node))
      return "(" + std::string(n->eq ? "$=" : "!$=") + " " + show(n->left) + " " + show(n->right) + ")";
   if (auto* n = dynamic_cast<StrcatExprNode*>(node))
   {
      // An appendChar other than space, tab or newline prints as @, the operator that joins
      // without a separator.
      const char* op = n->appendChar == ' ' ? "SPC" : n->appendChar == '\t' ? "TAB" : n->appendChar == '\n' ? "NL" : "@";
      return "(" + std::string(op) + " " + show(n->left) + " " + show(n->right) + ")";
   }
   if (auto* n = dynamic_cast<CommaCatExprNode*>(node))
      return "(, " + show(n->left) + " " + show(n->right) + ")";
   if (auto* n = dynamic_cast<BinaryExprNode*>(node))
      return "(" + opText(n->op) + " " + show(n->left) + " " + show(n->right) + ")";
   if (auto* n = dynamic_cast<IntUnaryExprNode*>(node))
      return "(" + opText(n->op) + " " + show(n->expr) + ")";
   if (auto* n = dynamic_cast<FloatUnaryExprNode*>(node))
      return "(neg " + show(n->expr) + ")";
   if (auto* n = dynamic_cast<TTagDerefNode*>(node))
      return "(* " + show(n->expr) + ")";
   if (auto* n = dynamic_cast<ConditionalExprNode*>(node))
      return "(? " + show(n->testExpr) + " " + show(n->trueExpr) + " " + show(n->falseExpr) + ")";
   if (auto* n = dynamic_cast<AssignExprNode*>(node))
      return "(= " + std::string(n->varName) + (n->arrayIndex ? "[" + show(n->arrayIndex) + "]" : "") + " " + show(n->expr) + ")";
   // The node stores the plain operator, so the equals sign is added here: %a-- has the operator -
   // and the operand 1 and prints as (-= %a 1). An array index is not printed, so %a[1] += 2 shows
   // as (+= %a 2).
   if (auto* n = dynamic_cast<AssignOpExprNode*>(node))
      return "(" + opText(n->op) + "= " + std::string(n->varName) + " " + show(n->expr) + ")";
   if (auto* n = dynamic_cast<SlotAccessNode*>(node))
      return "(. " + show(n->objectExpr) + " " + n->slotName + (n->arrayExpr ? "[" + show(n->arrayExpr) + "]" : "") + ")";
   if (auto* n = dynamic_cast<InternalSlotAccessNode*>(node))
      return "(" + std::string(n->recurse ? "-->" : "->") + " " + show(n->objectExpr) + " " + show(n->slotExpr) + ")";
   // Only the first value is printed, because show does not follow next: %o.f = {1, 2} comes out
   // as (.= %o f 1). Inside an object declaration there is no object expression, and its place
   // shows a dash.
   if (auto* n = dynamic_cast<SlotAssignNode*>(node))
      return "(.= " + show(n->objectExpr) + " " + n->slotName + (n->arrayExpr ? "[" + show(n->arrayExpr) + "]" : "") + " " + show(n->valueExpr) + ")";
   if (auto* n = dynamic_cast<SlotAssignOpNode*>(node))
      return "(." + opText(n->op) + "= " + show(n->objectExpr) + " " + n->slotName + " " + show(n->valueExpr) + ")";
   if (auto* n = dynamic_cast<FuncCallExprNode*>(node))
   {
      // Indexed by callType, so the order has to match its values: 0 is a plain call, 1 a method,
      // 2 a parent call. The receiver of a method is its first argument, and %o.m() prints as
      // (method m %o).
      const char* kinds[] = {"call", "method", "parent"};
      std::string name = n->nameSpace ? std::string(n->nameSpace) + "::" + n->funcName : n->funcName;
      std::string args = showList(n->args);
      return "(" + std::string(kinds[n->callType]) + " " + name + (args.empty() ? "" : " " + args) + ")";
   }
   if (auto* n = dynamic_cast<ObjectDeclNode*>(node))
   {
      // Square brackets around the object name reproduce the script form new Foo([in]).
      std::string out = std::string(n->isDatablock ? "(datablock " : n->isMessage ? "(newmsg " : "(new ") +
                        show(n->classNameExpr) + " " + (n->isClassNameInternal ? "[" + show(n->objectNameExpr) + "]" : show(n->objectNameExpr));
      // A missing parent is an empty string rather than null; the test reads its first character,
      // so the pointer itself has to be valid.
      if (*n->parentObject)
         out += std::string(" : ") + n->parentObject;
      if (n->argList)
         out += " args " + showList(n->argList);
      if (n->slotDecls)
         out += " {" + showList(n->slotDecls) + "}";
      if (n->subObjects)
         out += " children " + showList(n->subObjects);
      return out + ")";
   }
   // The else part appears only when there is one. Switch statements arrive here as well, since
   // the parser turns them into chains of if nodes.
   if (auto* n = dynamic_cast<IfStmtNode*>(node))
      return "(if " + show(n->testExpr) + " {" + showList(n->ifBlock) + "}" + (n->elseBlock ? " else {" + showList(n->elseBlock) + "}" : "") + ")";
   // while and for share the loop form; only do has its own word. The order is start, test, step,
   // body.
   if (auto* n = dynamic_cast<LoopStmtNode*>(node))
      return std::string(n->isDoLoop ? "(do " : "(loop ") + show(n->initExpr) + " " + show(n->testExpr) + " " + show(n->endLoopExpr) + " {" + showList(n->loopBlock) + "})";
   if (auto* n = dynamic_cast<ReturnStmtNode*>(node))
      return n->expr ? "(return " + show(n->expr) + ")" : "(return)";
   if (dynamic_cast<BreakStmtNode*>(node))
      return "(break)";
   if (dynamic_cast<ContinueStmtNode*>(node))
      return "(continue)";
   if (auto* n = dynamic_cast<FunctionDeclStmtNode*>(node))
   {
      std::string name = n->nameSpace ? std::string(n->nameSpace) + "::" + n->fnName : n->fnName;
      // A package has no node of its own. Its name is stored in the functions it contains and goes
      // in front of theirs, as in P/A::g.
      if (n->package)
         name = std::string(n->package) + "/" + name;
      return "(function " + name + " (" + showList(n->args) + ") {" + showList(n->stmts) + "})";
   }
   // Reached by node types without a branch above; a new one needs a branch before a test can
   // state its tree.
   return "?";
}

class ParserTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite() { startConsoleForTests(); }
   void TearDown() override { Compiler::freeConsoleParserList(); }

   static ParseResult parseText(const std::string& text)
   {
      // The scanner is given a pointer into this string, so it is static and outlives the call.
      static std::string buffer;
      buffer = text;
      // A table test parses many texts before TearDown runs, so the previous tree is released
      // here. Node pointers from an earlier call are invalid from this point on.
      Compiler::freeConsoleParserList();
      Compiler::current().syntaxError = false;
      setScanBuffer(buffer.c_str(), nullptr);
      return parse();
   }

   /// The tree of an accepted text, in lower case (names are interned without case, so their
   /// spelling is the first one the process saw); "syntax error" otherwise.
   static std::string tree(const std::string& text)
   {
      ConsoleCapture quiet;
      // Every result other than ParseOk gives the same words, a stack overflow included. Tests
      // that care which failure it was call parseText directly.
      if (parseText(text) != ParseOk)
         return "syntax error";
      return lower(showList(getParsedStatements()));
   }

   static std::string lower(std::string text)
   {
      // The cast to U8 keeps bytes above 127 from reaching tolower as negative numbers.
      for (char& c : text)
         c = char(std::tolower(U8(c)));
      return text;
   }
};

TEST_F(ParserTest, AcceptsAndRejects)
{
   // Many rows come in pairs that differ in one detail. Packages and datablocks need a closing
   // semicolon and a body that is not empty, whereas a function or a do loop must not be followed
   // by a semicolon. A bare value or comparison is no statement, but a call, an assignment or %a++
   // is. In a switch, default comes last and needs a case before it, and in a new block the slot
   // assignments precede the child objects.
   const struct
   {
      const char* text;
      bool accepted;
   } cases[] = {
      {"function f() {}", true},
      {"function f() {};", false},
      {"function A::f(%a, %b) { return %a; }", true},
      {"function f(%a,) {}", false},
      {"package P { function f() {} function g() {} };", true},
      {"package P { function f() {} }", false},
      {"package P { };", false},
      {"package P { %a = 1; };", false},
      {"datablock D(x) { a = 1; };", true},
      {"datablock D(x : y) { a[1] = 1; datablock = 2; };", true},
      {"datablock D(x) { a = 1; }", false},
      {"datablock D(x) { };", false},
      {"do { } while (%x)", true},
      {"do { } while (%x);", false},
      {"while (1) {}", true},
      {"for (;;) {}", true},
      {"for (%i = 0; %i < 3; %i++) %a++;", true},
      {"if (1) {} else if (2) {} else {}", true},
      {"5;", false},
      {"%a;", false},
      {"%a++;", true},
      {"++%a;", false},
      {"(foo());", false},
      {"foo() + 1;", false},
      {"foo().bar();", true},
      {"%a = %b = 3;", true},
      {"%x = (1, 2);", false},
      {"%o.f = {1, 2};", true},
      {"Foo::bar::baz();", false},
      {"Parent::onAdd(%this);", true},
      {"switch (%a) { default: }", false},
      {"switch (%a) { case 1: case 2 or 3: foo(); default: bar(); }", true},
      {"switch$ (%a) { case \"x\": }", true},
      {"switch (%a) { default: case 1: }", false},
      {"new Foo();", true},
      {"new Foo(Name : Parent, 1, 2) { a = 1; new Bar(); };", true},
      {"new Foo([Inner]) {};", true},
      {"new Foo() { new Bar(); a = 1; };", false},
      {"new (%cls)(%name);", true},
      {"newmsg M(n : p) { a = 1; };", true},
      {"newmsg M(n, 1);", false},
      {"%x = namespace;", false},
      {"function g() { function h() {} }", false},
      {"break;", true},
      {"%a = break;", true},
      {"%a = %b ? 1 : 2;", true},
      {"%a = %g->child-->deep->(%n);", true},
      {"/// doc\nfunction f() {}", true},
      {"%a = \"\\xZZ\";", false},
      {"%a = 1 #", false},
      {"return", false},
   };
   for (const auto& c : cases)
      EXPECT_EQ(tree(c.text) != "syntax error", c.accepted) << c.text;
}

TEST_F(ParserTest, Precedence)
{
   // The less expected groupings: string comparison binds tighter than ==, so %a == %b $= %c
   // compares %b with %c first. The concatenation operators share one level and group to the left,
   // and so does the conditional, where a second ? takes the whole first conditional as its test.
   // An assignment inside an expression takes everything to its right, and unary operators bind
   // looser than member access but tighter than arithmetic.
   const struct
   {
      const char* expression;
      const char* tree;
   } cases[] = {
      {"%a @ %b == %c", "(== (@ %a %b) %c)"},
      {"%a == %b $= %c", "(== %a ($= %b %c))"},
      {"1 | 2 & 3", "(| 1 (& 2 3))"},
      {"1 + 2 * 3 - 4", "(- (+ 1 (* 2 3)) 4)"},
      {"1 << 2 + 3", "(<< 1 (+ 2 3))"},
      {"1 < 2 << 3", "(< 1 (<< 2 3))"},
      {"%a SPC %b TAB %c NL %d", "(NL (TAB (SPC %a %b) %c) %d)"},
      {"1 && 2 || 3 && 4", "(|| (&& 1 2) (&& 3 4))"},
      {"1 ^ 2 | 3 ^ 4", "(| (^ 1 2) (^ 3 4))"},
      {"%a ? %b : %c ? %d : %e", "(? (? %a %b %c) %d %e)"},
      {"%a || %b ? 1 : 2", "(? (|| %a %b) 1 2)"},
      {"-%a.b", "(neg (. %a b))"},
      {"!%a + 1", "(+ (! %a) 1)"},
      {"~-%a", "(~ (neg %a))"},
      {"*%a", "(* %a)"},
      {"%a.b.c[1, 2]", "(. (. %a b) c[(, 1 2)])"},
      {"%a[1, 2, 3]", "%a[(, (, 1 2) 3)]"},
      {"%o.m(1).f", "(. (method m %o 1) f)"},
      {"%g->x-->(%y)", "(--> (-> %g x) %y)"},
      {"1 + %a = 2 + 3", "(+ 1 (= %a (+ 2 3)))"},
      {"(1 + 2) * 3", "(* (+ 1 2) 3)"},
      {"foo", "foo"},
      {"break", "break"},
      {"1.5e2 'tag' \"s\"", "syntax error"},
   };
   for (const auto& c : cases)
   {
      // A bare expression is not accepted as a statement, so it is tested as the right side of an
      // assignment.
      std::string text = std::string("%r = ") + c.expression + ";";
      std::string expected = std::string("(= %r ") + c.tree + ")";
      // A rejected text yields no assignment around it, so the expectation is used without the
      // wrapper.
      if (std::string(c.tree) == "syntax error")
         expected = c.tree;
      EXPECT_EQ(tree(text), lower(expected)) << c.expression;
   }
}

TEST_F(ParserTest, StatementTrees)
{
   // These rows pin the rewriting done while parsing. Cases become nested if nodes, "1 or 2"
   // becomes two comparisons joined by ||, and switch$ compares with $= instead of ==. An else
   // belongs to the nearest if. Parent is recognised in any letter case, which the lowered output
   // still proves, because the call kind would read "call" otherwise.
   const struct
   {
      const char* text;
      const char* tree;
   } cases[] = {
      {"%a = %b = 3;", "(= %a (= %b 3))"},
      {"%o.f = {1, 2};", "(.= %o f 1)"},
      {"%a[1] += 2;", "(+= %a 2)"},
      {"%a--;", "(-= %a 1)"},
      {"%o.f <<= 2;", "(.<<= %o f 2)"},
      {"Parent::onAdd(%this);", "(parent Parent::onAdd %this)"},
      {"PARENT::x();", "(parent PARENT::x)"},
      {"Foo::bar(1, 2);", "(call Foo::bar 1 2)"},
      {"%o.m();", "(method m %o)"},
      {"for (;;) {}", "(loop - 1 - {})"},
      {"do { foo(); } while (%x)", "(do - %x - {(call foo)})"},
      {"if (%a) if (%b) x(); else y();", "(if %a {(if %b {(call x)} else {(call y)})})"},
      {"switch (%s) { case 1 or 2: a(); case 3: b(); default: c(); }",
       "(if (|| (== %s 1) (== %s 2)) {(call a)} else {(if (== %s 3) {(call b)} else {(call c)})})"},
      {"switch$ (%s) { case \"x\": a(); }", "(if ($= %s \"x\") {(call a)})"},
      {"datablock D(n : p) { datablock = 1; a[2] = 3; };", "(datablock D n : p {(.= - datablock 1) (.= - a[2] 3)})"},
      {"new Foo([in] : par, 1) { f = 2; new Bar(c); };",
       "(new Foo [in] : par args 1 {(.= - f 2)} children (new Bar c))"},
      {"new Foo();", "(new Foo \"\")"},
      {"newmsg M(n : p);", "(newmsg M n : p)"},
      {"package P { function f(%x) {} function A::g() { return; } };",
       "(function P/f (%x) {}) (function P/A::g () {(return)})"},
      {"/// one\n/// two\nfunction f() {}", "(doc  one\n two) (function f () {})"},
   };
   for (const auto& c : cases)
      EXPECT_EQ(tree(c.text), lower(c.tree)) << c.text;
}

TEST_F(ParserTest, StatementsKeepTheLineOfTheirKeyword)
{
   ASSERT_EQ(parseText("\n\nif (%a\n)\n{ foo(); }\nwhile\n(1) {}"), ParseOk);
   StmtNode* first = getParsedStatements();
   // Both nodes are dereferenced below, so the test stops here if either is absent.
   ASSERT_TRUE(first && first->next);
   EXPECT_EQ(first->dbgLineNumber, 3u);
   EXPECT_EQ(first->next->dbgLineNumber, 6u);
}

TEST_F(ParserTest, DeclarationsBeforeAnErrorAreKept)
{
   ConsoleCapture quiet;
   // The error is on the third line: the function and the assignment before it stay in the list,
   // and g behind it is not added.
   EXPECT_EQ(parseText("function f() {}\n%a = 1;\n%b = ;\nfunction g() {}"), ParseSyntaxError);
   EXPECT_EQ(lower(showList(getParsedStatements())), "(function f () {}) (= %a 1)");
}

TEST_F(ParserTest, DeepNestingFailsWithStackOverflowInsteadOfCrashing)
{
   ConsoleCapture capture;
   // Twenty thousand open parentheses have to be held before the first can close, which exceeds
   // the parser's limit. The failure has its own result code, distinct from a syntax error.
   std::string deep = "%a = " + std::string(20000, '(') + "1" + std::string(20000, ')') + ";";
   EXPECT_EQ(parseText(deep), ParseStackOverflow);
   EXPECT_TRUE(capture.contains("parser stack overflow"));

   // A long flat chain within the limit parses.
   std::string chain = "%a = 1";
   // These additions group to the left, so the chain is long without leaving a thousand unfinished
   // expressions open as nested parentheses would.
   for (int i = 0; i < 1000; i++)
      chain += " + 1";
   EXPECT_EQ(parseText(chain + ";"), ParseOk);
}
}
