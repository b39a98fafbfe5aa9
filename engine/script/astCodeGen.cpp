// Code generation: the two passes over the syntax tree. Every precompile returns exactly the number
// of words its compile writes, conversions included.

#include "script/ast.h"
#include "script/codeBlock.h"
#include "console/console.h"
#include "script/scriptLexer.h"
#include "script/stringStack.h"
#include "math/mSaturate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

using namespace Compiler;

namespace
{
   /// The conversion word from a node's natural type to the requested one; 0 words when equal.
   U32 conversionOp(TypeReq from, TypeReq to)
   {
      // Equal types, and a source of TypeReqNone, give InvalidOpcode. Both conversionSize and
      // emitConversion read that as "nothing to emit", so the size counted and the words written
      // can't drift apart.
      switch (from)
      {
         case TypeReqText:
            return to == TypeReqInt ? TextToInt : to == TypeReqFloat ? TextToFloat : to == TypeReqNone ? TextToNone : U32(InvalidOpcode);
         case TypeReqFloat:
            return to == TypeReqInt ? FloatToInt : to == TypeReqText ? FloatToText : to == TypeReqNone ? FloatToNone : U32(InvalidOpcode);
         case TypeReqInt:
            return to == TypeReqFloat ? IntToFloat : to == TypeReqText ? IntToText : to == TypeReqNone ? IntToNone : U32(InvalidOpcode);
         default:
            return InvalidOpcode;
      }
   }

   U32 conversionSize(TypeReq from, TypeReq to) { return conversionOp(from, to) == InvalidOpcode ? 0 : 1; }

   // Must be called with the same pair of types that the node's precompile gave to conversionSize.
   // When no conversion applies it returns ip unchanged and writes nothing.
   U32 emitConversion(CodeStream& out, U32 ip, TypeReq from, TypeReq to)
   {
      U32 op = conversionOp(from, to);
      if (op == InvalidOpcode)
         return ip;
      out.put(ip, op);
      return ip + 1;
   }

   /// The word a 32-bit operand takes in memory: its bit pattern, zero-extended.
   CodeWord word32(S32 value) { return static_cast<U32>(value); }

   /// The compile-time number of a text constant requested as a number.
   F64 textConstantValue(const char* text, const char* fileName, U32 line)
   {
      // "true" has to be caught before atof, which finds no digits in it and would give 0.
      if (std::strcmp(text, "true") == 0)
         return 1;
      // atof reads a leading number and ignores what follows, so "12abc" counts as 12 without a
      // warning. "false" becomes 0 silently.
      F64 value = std::atof(text);
      if (value == 0 && std::strcmp(text, "false") != 0 && fileName)
         Con::warnTyped(0, "%s (%d): string always evaluates to 0.", fileName, line);
      return value;
   }

   // A test is compiled either as an integer or as a float, because the conditional jumps exist in
   // those two forms. An expression that prefers text, or nothing, is tested as a float, so "0.5"
   // counts as true.
   TypeReq testType(ExprNode* test) { return test->getPreferredType() == TypeReqInt ? TypeReqInt : TypeReqFloat; }
}

// ---- statements ------------------------------------------------------------------------------------

void CodeStream::addBreakLine(U32 line, U32 ip)
{
   // The count doubles as the index of the next free pair: index 2 fills words 4 and 5. It
   // advances even when the table is full; in that case nothing is written and overflowed is set
   // instead.
   U32 index = current().breakLineCount++;
   if (index < lineBreakPairCount)
   {
      lineBreakPairs[index * 2] = line;
      lineBreakPairs[index * 2 + 1] = ip;
   }
   else
      overflowed = true;
}

// The tail may itself be a list, since only the last link is changed. Each append walks the whole
// list from this node.
void StmtNode::append(StmtNode* tail) { getTail()->next = tail; }

StmtNode* StmtNode::getTail()
{
   StmtNode* walk = this;
   while (walk->next)
      walk = walk->next;
   return walk;
}

// The first-pass half of addBreakLine. A statement must call this exactly as often as its compile
// calls addBreakLine, with the same tables current, or the counted pairs won't match those
// written.
void StmtNode::addBreakCount() { current().breakLineCount++; }

void StmtNode::addBreakLine(CodeStream& out, U32 ip) { out.addBreakLine(dbgLineNumber, ip); }

// An empty (null) block takes 0 words. loopCount is the number of enclosing loops and is handed on
// so that break and continue can tell whether they have a target.
U32 precompileBlock(StmtNode* block, U32 loopCount)
{
   U32 size = 0;
   for (StmtNode* walk = block; walk; walk = walk->next)
      size += walk->precompileStmt(loopCount);
   return size;
}

// Each statement starts where the previous one stopped. continueIp and breakIp are absolute code
// addresses, passed down unchanged until a nested loop replaces them with its own.
U32 compileBlock(StmtNode* block, CodeStream& out, U32 ip, U32 continueIp, U32 breakIp)
{
   for (StmtNode* walk = block; walk; walk = walk->next)
      ip = walk->compileStmt(out, ip, continueIp, breakIp);
   return ip;
}

U32 LoopJumpStmtNode::precompileJump(U32 loopCount, const char* keyword)
{
   // The answer is stored because compileJump has no loop count to look at. A jump outside a loop
   // counts 0 words and no break line here, and compileJump must then write neither.
   inLoop = loopCount > 0;
   if (!inLoop)
   {
      Con::warnTyped(0, "%s (%d): %s outside of loop... ignoring.", dbgFileName ? dbgFileName : "", dbgLineNumber,
                     keyword);
      return 0;
   }
   addBreakCount();
   return 2;
}

U32 LoopJumpStmtNode::compileJump(CodeStream& out, U32 ip, U32 target)
{
   if (!inLoop)
      return ip;
   addBreakLine(out, ip);
   out.put(ip++, Jump);
   out.put(ip++, target);
   return ip;
}

U32 BreakStmtNode::precompileStmt(U32 loopCount) { return precompileJump(loopCount, "break"); }

// Break and continue differ only in the target they pick: this one takes the address just past the
// loop.
U32 BreakStmtNode::compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp)
{
   return compileJump(out, ip, breakIp);
}

U32 ContinueStmtNode::precompileStmt(U32 loopCount) { return precompileJump(loopCount, "continue"); }

// Takes the address of the loop's end expression, or of its closing test when there is none, so
// the step still runs before the next round.
U32 ContinueStmtNode::compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp)
{
   return compileJump(out, ip, continueIp);
}

// An expression used as a statement is asked for no value. Plain reads and constants then shrink
// to 0 words, while calls and assignments still run and drop their result through a conversion to
// none.
U32 ExprNode::precompileStmt(U32 loopCount)
{
   addBreakCount();
   return precompile(TypeReqNone);
}

U32 ExprNode::compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp)
{
   addBreakLine(out, ip);
   return compile(out, ip, TypeReqNone);
}

U32 ReturnStmtNode::precompileStmt(U32 loopCount)
{
   addBreakCount();
   // The returned value is always produced as text. A bare return is the single Return word.
   return (expr ? expr->precompile(TypeReqText) : 0) + 1;
}

U32 ReturnStmtNode::compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp)
{
   addBreakLine(out, ip);
   if (expr)
      ip = expr->compile(out, ip, TypeReqText);
   out.put(ip++, Return);
   return ip;
}

U32 IfStmtNode::precompileStmt(U32 loopCount)
{
   addBreakCount();
   // Decided once here and reused by compileStmt, since the test's size and the jump opcode both
   // depend on it.
   integer = testType(testExpr) == TypeReqInt;
   U32 testSize = testExpr->precompile(integer ? TypeReqInt : TypeReqFloat);
   U32 ifSize = precompileBlock(ifBlock, loopCount);
   if (elseBlock)
   {
      // Offsets count from the statement's first word. With a test of 3 words, an if block of 4
      // and an else block of 5, the else starts at 3 + 2 + 4 + 2 = 11 and the end is 16. The last
      // 2 are the jump over the else block; without an else they are absent and the end is 9.
      elseOffset = testSize + 2 + ifSize + 2;
      endIfOffset = elseOffset + precompileBlock(elseBlock, loopCount);
   }
   else
      endIfOffset = testSize + 2 + ifSize;
   return endIfOffset;
}

U32 IfStmtNode::compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp)
{
   U32 start = ip;
   addBreakLine(out, ip);
   ip = testExpr->compile(out, ip, integer ? TypeReqInt : TypeReqFloat);
   out.put(ip++, integer ? JumpIfIntZero : JumpIfFloatZero);
   // Jump operands are absolute, so the statement's start is added to the stored offset. A failed
   // test goes to the else block, or past the statement if there is none.
   out.put(ip++, start + (elseBlock ? elseOffset : endIfOffset));
   ip = compileBlock(ifBlock, out, ip, continueIp, breakIp);
   if (elseBlock)
   {
      // Keeps a finished if block from running on into the else block.
      out.put(ip++, Jump);
      out.put(ip++, start + endIfOffset);
      ip = compileBlock(elseBlock, out, ip, continueIp, breakIp);
   }
   return ip;
}

U32 LoopStmtNode::precompileStmt(U32 loopCount)
{
   addBreakCount();
   // The test is precompiled once but written twice in a loop that isn't a do loop, so both copies
   // share this type, the same size and the same table entries.
   integer = testType(testExpr) == TypeReqInt;
   TypeReq testReq = integer ? TypeReqInt : TypeReqFloat;
   U32 initSize = initExpr ? initExpr->precompile(TypeReqNone) : 0;
   U32 testSize = testExpr->precompile(testReq);
   // One more enclosing loop makes break and continue valid inside the block.
   U32 blockSize = precompileBlock(loopBlock, loopCount + 1);
   U32 endSize = endLoopExpr ? endLoopExpr->precompile(TypeReqNone) : 0;

   // With init 2, test 3, block 10 and end expression 4 words, the block starts at 2 + 3 + 2 = 7,
   // continue lands at 17 and break at 17 + 4 + 3 + 2 = 26. As a do loop there is no leading test:
   // the block starts at 2, continue is 12 and break is 21.
   loopBlockStartOffset = initSize + (isDoLoop ? 0 : testSize + 2);
   continueOffset = loopBlockStartOffset + blockSize;
   breakOffset = continueOffset + endSize + testSize + 2;
   return breakOffset;
}

U32 LoopStmtNode::compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp)
{
   U32 start = ip;
   addBreakLine(out, ip);
   TypeReq testReq = integer ? TypeReqInt : TypeReqFloat;
   if (initExpr)
      ip = initExpr->compile(out, ip, TypeReqNone);
   // The leading test lets a loop run zero times. A do loop goes straight into its block, so that
   // runs at least once.
   if (!isDoLoop)
   {
      ip = testExpr->compile(out, ip, testReq);
      out.put(ip++, integer ? JumpIfIntZero : JumpIfFloatZero);
      out.put(ip++, start + breakOffset);
   }
   // The block gets this loop's own targets in place of the outer ones, so break and continue act
   // on the innermost loop.
   ip = compileBlock(loopBlock, out, ip, start + continueOffset, start + breakOffset);
   if (endLoopExpr)
      ip = endLoopExpr->compile(out, ip, TypeReqNone);
   // The closing copy of the test jumps back to the block, not to the leading test, so each
   // further round takes a single conditional jump. When it fails, execution falls out at the
   // break address.
   ip = testExpr->compile(out, ip, testReq);
   out.put(ip++, integer ? JumpIfIntNonZero : JumpIfFloatNonZero);
   out.put(ip++, start + loopBlockStartOffset);
   return ip;
}

U32 FunctionDeclStmtNode::precompileStmt(U32 loopCount)
{
   precompileIdent(fnName);
   precompileIdent(nameSpace);
   precompileIdent(package);
   argc = 0;
   for (StmtNode* walk = args; walk; walk = walk->next)
   {
      // The parameter list is linked through the statements' next pointer, and every entry must be
      // a VarNode for this cast to hold.
      precompileIdent(static_cast<VarNode*>(walk)->varName);
      argc++;
   }
   // A call passes at most this many arguments: the parameters past them could never be given one.
   if (argc > StringStack::MaxArgs)
      Con::warnTyped(0, "%s (%d): %s declares %d parameters; a call passes at most %d, the rest stay empty.",
                     dbgFileName ? dbgFileName : "", dbgLineNumber, fnName ? fnName : "", S32(argc),
                     S32(StringStack::MaxArgs));
   // The body's constants go into the function tables.
   setCurrentTables(true);
   // The count restarts at 0, so a break in the body can't refer to a loop around the declaration.
   U32 bodySize = precompileBlock(stmts, 0);
   setCurrentTables(false);
   addBreakCount();  // the closing Return
   // The 8 is the seven fixed header words plus the closing Return; each parameter adds one name
   // word. Two parameters and a body of 10 words give 20.
   endOffset = bodySize + argc + 8;
   return endOffset;
}

U32 FunctionDeclStmtNode::compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp)
{
   U32 start = ip;
   out.put(ip++, DeclareFunction);
   out.putName(ip++, fnName);
   out.putName(ip++, nameSpace);
   out.putName(ip++, package);
   // Tells a declaration with an empty body from one with statements. The closing Return is
   // written in both cases.
   out.put(ip++, stmts ? 1 : 0);
   // The address just past the closing Return, that is, the first word after the whole
   // declaration.
   out.put(ip++, start + endOffset);
   out.put(ip++, argc);
   for (StmtNode* walk = args; walk; walk = walk->next)
      out.putName(ip++, static_cast<VarNode*>(walk)->varName);
   // Must bracket the body just as in precompileStmt, because the indices stored in the nodes
   // belong to the tables that were current then. The break line of the closing Return is likewise
   // added after switching back.
   setCurrentTables(true);
   // The zero targets are never written: a jump outside the body's own loops was marked as not in
   // a loop and emits nothing.
   ip = compileBlock(stmts, out, ip, 0, 0);
   setCurrentTables(false);
   addBreakLine(out, ip);
   out.put(ip++, Return);
   return ip;
}

namespace
{
   /// Each expression of a list as text, pushed as the next argument of the call being built.
   U32 pushedArgumentsSize(StmtNode* list)
   {
      // Every entry must be an expression node. Each costs its own words plus one PushArgument; an
      // empty list costs nothing.
      U32 size = 0;
      for (StmtNode* walk = list; walk; walk = walk->next)
         size += static_cast<ExprNode*>(walk)->precompile(TypeReqText) + 1;
      return size;
   }
   U32 compilePushedArguments(CodeStream& out, U32 ip, StmtNode* list)
   {
      for (StmtNode* walk = list; walk; walk = walk->next)
      {
         ip = static_cast<ExprNode*>(walk)->compile(out, ip, TypeReqText);
         out.put(ip++, PushArgument);
      }
      return ip;
   }
}

// ---- binary expressions ---------------------------------------------------------------------------

void IntBinaryExprNode::getSubTypeOperand()
{
   // subType is the type both operands are compiled to; the result is an integer whichever it is.
   // Comparisons switch it to float so that 1.2 < 1.7 holds, where both sides cut to integers
   // would be equal.
   subType = TypeReqInt;
   switch (op)
   {
      case '^': operand = BitXor; break;
      case '%': operand = Modulo; break;
      case '&': operand = BitAnd; break;
      case '|': operand = BitOr; break;
      case '<': operand = CompareLess; subType = TypeReqFloat; break;
      case '>': operand = CompareGreater; subType = TypeReqFloat; break;
      case Script::TokGe: operand = CompareGreaterEqual; subType = TypeReqFloat; break;
      case Script::TokLe: operand = CompareLessEqual; subType = TypeReqFloat; break;
      case Script::TokEq: operand = CompareEqual; subType = TypeReqFloat; break;
      case Script::TokNe: operand = CompareNotEqual; subType = TypeReqFloat; break;
      case Script::TokOrOr: operand = LogicalOr; break;
      case Script::TokAndAnd: operand = LogicalAnd; break;
      case Script::TokShr: operand = ShiftRight; break;
      case Script::TokShl: operand = ShiftLeft; break;
      default: operand = BitOr; break;
   }
}

U32 IntBinaryExprNode::precompile(TypeReq type)
{
   // Must run before anything is sized: it sets operand and subType, which the rest of this method
   // and compile depend on.
   getSubTypeOperand();
   U32 size;
   // The logical operators need no operator word of their own. Two words of conditional jump
   // between the operands take its place.
   if (operand == LogicalOr || operand == LogicalAnd)
      size = left->precompile(subType) + 2 + right->precompile(subType);
   else
      size = right->precompile(subType) + left->precompile(subType) + 1;
   return size + conversionSize(TypeReqInt, type);
}

U32 IntBinaryExprNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   if (operand == LogicalOr || operand == LogicalAnd)
   {
      // Short-circuit: the deciding operand's value is the result.
      ip = left->compile(out, ip, subType);
      out.put(ip++, operand == LogicalOr ? JumpIfIntNonZeroKeep : JumpIfIntZeroKeep);
      // The end of the right operand isn't known yet, so the word is reserved and filled in below.
      // The target lies before the conversion word, so a result that skipped the right side is
      // converted too.
      U32 jumpOperand = ip++;
      ip = right->compile(out, ip, subType);
      out.put(jumpOperand, ip);
   }
   else
   {
      // The right side is evaluated first and the left one last, the operand order that the binary
      // opcodes are given throughout. Side effects in the right operand therefore happen before
      // those in the left.
      ip = right->compile(out, ip, subType);
      ip = left->compile(out, ip, subType);
      out.put(ip++, operand);
   }
   return emitConversion(out, ip, TypeReqInt, type);
}

U32 FloatBinaryExprNode::precompile(TypeReq type)
{
   return right->precompile(TypeReqFloat) + left->precompile(TypeReqFloat) + 1 + conversionSize(TypeReqFloat, type);
}

U32 FloatBinaryExprNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   ip = right->compile(out, ip, TypeReqFloat);
   ip = left->compile(out, ip, TypeReqFloat);
   // Every operator other than +, - and * is emitted as Divide.
   U32 opcode = op == '+' ? Add : op == '-' ? Subtract : op == '*' ? Multiply : Divide;
   out.put(ip++, opcode);
   return emitConversion(out, ip, TypeReqFloat, type);
}

U32 StreqExprNode::precompile(TypeReq type)
{
   // The two single words are AdvanceTextNul, which keeps the left text while the right one is
   // built, and CompareText. An inequality test adds one LogicalNot.
   U32 size = left->precompile(TypeReqText) + 1 + right->precompile(TypeReqText) + 1;
   if (!eq)
      size++;
   return size + conversionSize(TypeReqInt, type);
}

U32 StreqExprNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   ip = left->compile(out, ip, TypeReqText);
   out.put(ip++, AdvanceTextNul);
   ip = right->compile(out, ip, TypeReqText);
   out.put(ip++, CompareText);
   if (!eq)
      out.put(ip++, LogicalNot);
   return emitConversion(out, ip, TypeReqInt, type);
}

U32 StrcatExprNode::precompile(TypeReq type)
{
   // A join character travels as an operand of its advance opcode, hence two words instead of one.
   // The last word is the RewindText that joins both parts.
   U32 size = left->precompile(TypeReqText) + (appendChar ? 2 : 1) + right->precompile(TypeReqText) + 1;
   return size + conversionSize(TypeReqText, type);
}

U32 StrcatExprNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   ip = left->compile(out, ip, TypeReqText);
   if (appendChar)
   {
      out.put(ip++, AdvanceTextChar);
      out.put(ip++, static_cast<U32>(appendChar));
   }
   else
      out.put(ip++, AdvanceText);
   ip = right->compile(out, ip, TypeReqText);
   out.put(ip++, RewindText);
   return emitConversion(out, ip, TypeReqText, type);
}

U32 CommaCatExprNode::precompile(TypeReq type)
{
   // The warning belongs to the first pass, so compile can convert without repeating it. The code
   // is still generated.
   if (type == TypeReqInt || type == TypeReqFloat)
      Con::warnTyped(0, "%s (%d): converting comma string to a number... probably wrong.",
                     dbgFileName ? dbgFileName : "", dbgLineNumber);
   U32 size = left->precompile(TypeReqText) + 1 + right->precompile(TypeReqText) + 1;
   return size + conversionSize(TypeReqText, type);
}

U32 CommaCatExprNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   ip = left->compile(out, ip, TypeReqText);
   out.put(ip++, AdvanceTextComma);
   ip = right->compile(out, ip, TypeReqText);
   out.put(ip++, RewindText);
   return emitConversion(out, ip, TypeReqText, type);
}

// ---- unary and conditional ----------------------------------------------------------------------

U32 IntUnaryExprNode::precompile(TypeReq type)
{
   TypeReq operandType = expr->getPreferredType();
   // A "!" on a float or text operand tests it as a float. Cutting 0.5 to the integer 0 first
   // would make !0.5 come out as 1. Other operators here work on integers.
   integer = !(op == '!' && (operandType == TypeReqFloat || operandType == TypeReqText));
   return expr->precompile(integer ? TypeReqInt : TypeReqFloat) + 1 + conversionSize(TypeReqInt, type);
}

U32 IntUnaryExprNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   ip = expr->compile(out, ip, integer ? TypeReqInt : TypeReqFloat);
   // The opcode must match the operand's type chosen in precompile; both forms leave an integer,
   // which is what the conversion below starts from.
   if (op == '!')
      out.put(ip++, integer ? LogicalNot : LogicalNotFloat);
   else
      out.put(ip++, Complement);
   return emitConversion(out, ip, TypeReqInt, type);
}

U32 FloatUnaryExprNode::precompile(TypeReq type)
{
   return expr->precompile(TypeReqFloat) + 1 + conversionSize(TypeReqFloat, type);
}

U32 FloatUnaryExprNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   ip = expr->compile(out, ip, TypeReqFloat);
   out.put(ip++, Negate);
   return emitConversion(out, ip, TypeReqFloat, type);
}

U32 ConditionalExprNode::precompile(TypeReq type)
{
   // Both branches are compiled straight to the requested type, so they end with the same kind of
   // value and no shared conversion follows. The two 2s are the conditional jump and the jump over
   // the false branch.
   integer = testType(testExpr) == TypeReqInt;
   return testExpr->precompile(integer ? TypeReqInt : TypeReqFloat) + 2 + trueExpr->precompile(type) + 2 +
          falseExpr->precompile(type);
}

U32 ConditionalExprNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   ip = testExpr->compile(out, ip, integer ? TypeReqInt : TypeReqFloat);
   out.put(ip++, integer ? JumpIfIntZero : JumpIfFloatZero);
   // Both jump operands are reserved and filled in once their targets are known. With 2 words for
   // each part and a start of 0, toFalse is word 3 and receives 8, and toEnd is word 7 and
   // receives 10.
   U32 toFalse = ip++;
   ip = trueExpr->compile(out, ip, type);
   out.put(ip++, Jump);
   U32 toEnd = ip++;
   out.put(toFalse, ip);
   ip = falseExpr->compile(out, ip, type);
   out.put(toEnd, ip);
   return ip;
}

// ---- constants ----------------------------------------------------------------------------------

namespace
{
   /// A number constant's table entry for the requested type: its text in the string table or its
   /// value in the float table. Two words are loaded unless nothing is requested.
   template <typename Number>
   U32 precompileNumber(TypeReq type, Number value, U32& index)
   {
      // index stays untouched here, and also for an integer request, because the integer goes into
      // the code itself and needs no table entry.
      if (type == TypeReqNone)
         return 0;
      if (type == TypeReqText)
      {
         // Chosen at compile time by the C++ type of the constant, so an IntNode's text is made
         // from its integer and a FloatNode's from its double.
         if constexpr (std::is_integral_v<Number>)
            index = getCurrentStringTable().addIntString(value);
         else
            index = getCurrentStringTable().addFloatString(value);
      }
      else if (type == TypeReqFloat)
         index = getCurrentFloatTable().add(value);
      return 2;
   }

   /// Loads a constant as the requested type: the integer itself, or the table entry at `index`
   /// (loaded as text by `textOp`).
   U32 compileConstantLoad(CodeStream& out, U32 ip, TypeReq type, S32 integer, U32 index,
                           U32 textOp = LoadImmediateText)
   {
      // A request for nothing writes nothing, matching the 0 that the precompile methods return
      // for it.
      switch (type)
      {
         case TypeReqInt: out.put(ip++, LoadImmediateInt); out.put(ip++, word32(integer)); break;
         case TypeReqFloat: out.put(ip++, LoadImmediateFloat); out.put(ip++, index); break;
         case TypeReqText: out.put(ip++, textOp); out.put(ip++, index); break;
         default: break;
      }
      return ip;
   }
}

U32 IntNode::precompile(TypeReq type) { return precompileNumber(type, value, index); }

U32 IntNode::compile(CodeStream& out, U32 ip, TypeReq type) { return compileConstantLoad(out, ip, type, value, index); }

U32 FloatNode::precompile(TypeReq type)
{
   // Here the text is written out in full as a whole number, without an exponent: 1e20 becomes a 1
   // followed by twenty zeros.
   if (type == TypeReqText && wholeDigits)
   {
      // The largest double has 309 digits before the point, so even with a sign and the terminator
      // the text fits.
      char digits[400];
      std::snprintf(digits, sizeof(digits), "%.0f", value);
      index = getCurrentStringTable().add(digits);
      return 2;
   }
   return precompileNumber(type, value, index);
}

U32 FloatNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   return compileConstantLoad(out, ip, type, mSaturateToS32(value), index);
}

U32 StrConstNode::precompile(TypeReq type)
{
   // A doc constant is always loaded as text and then converted, even when no value is wanted. It
   // therefore takes 2 words plus a conversion where a plain string would take 0.
   if (doc)
   {
      index = getCurrentStringTable().add(str, true, false);
      return 2 + conversionSize(TypeReqText, type);
   }
   if (type == TypeReqText)
   {
      index = getCurrentStringTable().add(str, true, tag);
      return 2;
   }
   if (type == TypeReqNone)
      return 0;
   // Kept in the node because compile needs the number again, both to choose its form and as the
   // immediate integer.
   fVal = textConstantValue(str, dbgFileName, dbgLineNumber);
   if (type == TypeReqFloat)
      index = getCurrentFloatTable().add(fVal);
   if (type == TypeReqInt && mSaturateToS32(fVal) < 0)
   {
      // An immediate integer reads back zero-extended (so 0xFF000000 stays positive), which would
      // turn "-5" into 4294967291: a negative text constant comes in as its number instead.
      index = getCurrentFloatTable().add(F64(mSaturateToS32(fVal)));
      // LoadImmediateFloat, its table index and FloatToInt. For "-5" the table holds -5.0, and the
      // conversion gives the signed -5.
      return 3;
   }
   return 2;
}

U32 StrConstNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   if (doc)
   {
      out.put(ip++, DocText);
      out.put(ip++, index);
      return emitConversion(out, ip, TypeReqText, type);
   }
   // Must be the same condition as in precompile, or the node would write 2 words where 3 were
   // counted. The type is checked first because fVal is only computed for number requests.
   if (type == TypeReqInt && mSaturateToS32(fVal) < 0)
   {
      out.put(ip++, LoadImmediateFloat);
      out.put(ip++, index);
      return emitConversion(out, ip, TypeReqFloat, TypeReqInt);
   }
   // The tag opcode matters for text requests only; as a number, a tagged string loads like any
   // other.
   return compileConstantLoad(out, ip, type, mSaturateToS32(fVal), index, tag ? TagToText : LoadImmediateText);
}

U32 ConstantNode::precompile(TypeReq type)
{
   // As text, the constant is its own name, registered as an identifier instead of going into the
   // string table. As a number it follows the rules for text constants, so true gives 1.
   if (type == TypeReqText)
   {
      precompileIdent(value);
      return 2;
   }
   if (type == TypeReqNone)
      return 0;
   fVal = textConstantValue(value, dbgFileName, dbgLineNumber);
   if (type == TypeReqFloat)
      index = getCurrentFloatTable().add(fVal);
   return 2;
}

U32 ConstantNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   switch (type)
   {
      // putName relies on precompileIdent having been called for this name in the first pass.
      case TypeReqText: out.put(ip++, LoadIdentifier); out.putName(ip++, value); break;
      case TypeReqInt: out.put(ip++, LoadImmediateInt); out.put(ip++, word32(mSaturateToS32(fVal))); break;
      case TypeReqFloat: out.put(ip++, LoadImmediateFloat); out.put(ip++, index); break;
      default: break;
   }
   return ip;
}

U32 TTagDerefNode::precompile(TypeReq type)
{
   // An integer request needs no table entry, since compile passes 0 as the immediate value. A
   // request for nothing takes no words.
   if (type == TypeReqText)
      index = getCurrentStringTable().add("", true, false);
   else if (type == TypeReqFloat)
      index = getCurrentFloatTable().add(0);
   return type == TypeReqNone ? 0 : 2;
}

U32 TTagDerefNode::compile(CodeStream& out, U32 ip, TypeReq type) { return compileConstantLoad(out, ip, type, 0, index); }

// ---- variables ------------------------------------------------------------------------------------

namespace
{
   U32 loadVariableOp(TypeReq type)
   {
      // Anything but integer and float loads as text. Callers have already dealt with TypeReqNone
      // before coming here.
      return type == TypeReqInt ? LoadVariableInt : type == TypeReqFloat ? LoadVariableFloat : LoadVariableText;
   }
   U32 storeVariableOp(TypeReq type)
   {
      return type == TypeReqInt ? StoreVariableInt : type == TypeReqFloat ? StoreVariableFloat : StoreVariableText;
   }
   U32 loadFieldOp(TypeReq type)
   {
      return type == TypeReqInt ? LoadFieldInt : type == TypeReqFloat ? LoadFieldFloat : LoadFieldText;
   }

   /// The opcode and operand type of a compound assignment's operator.
   void assignOperator(S32 op, U32& opcode, TypeReq& subType)
   {
      // Arithmetic works on floats, while modulo, bit operations and shifts work on integers. Text
      // is never chosen, which the compound assignments below depend on.
      subType = TypeReqInt;
      switch (op)
      {
         case '+': opcode = Add; subType = TypeReqFloat; break;
         case '-': opcode = Subtract; subType = TypeReqFloat; break;
         case '*': opcode = Multiply; subType = TypeReqFloat; break;
         case '/': opcode = Divide; subType = TypeReqFloat; break;
         case '%': opcode = Modulo; break;
         case '&': opcode = BitAnd; break;
         case '^': opcode = BitXor; break;
         case '|': opcode = BitOr; break;
         case Script::TokShl: opcode = ShiftLeft; break;
         default: opcode = ShiftRight; break;
      }
   }

   /// LoadIdentifier name, AdvanceText, index, RewindText: the array element's name as the top text.
   U32 arrayNameSize(ExprNode* index) { return 2 + 1 + index->precompile(TypeReqText) + 1; }
   U32 compileArrayName(CodeStream& out, U32 ip, const char* name, ExprNode* index)
   {
      // The index text is joined directly to the name, so $v with index 5 names the variable $v5.
      // Two indices that give the same text reach the same element.
      out.put(ip++, LoadIdentifier);
      out.putName(ip++, name);
      out.put(ip++, AdvanceText);
      ip = index->compile(out, ip, TypeReqText);
      out.put(ip++, RewindText);
      return ip;
   }

   /// Selects a plain or array variable (creating it when asked) for the load or store that follows.
   U32 selectVariableSize(ExprNode* index) { return index ? arrayNameSize(index) + 1 : 2; }
   U32 compileSelectVariable(CodeStream& out, U32 ip, const char* name, ExprNode* index, bool create)
   {
      // Reads pass create as false and stores pass true; both forms have the same size, so
      // selectVariableSize needn't know which is meant.
      if (index)
      {
         ip = compileArrayName(out, ip, name, index);
         out.put(ip++, create ? SelectArrayVariableCreate : SelectArrayVariable);
      }
      else
      {
         out.put(ip++, create ? SelectVariableCreate : SelectVariable);
         out.putName(ip++, name);
      }
      return ip;
   }

   /// Selects an object's field for the load or store that follows. An array index is computed
   /// first and kept as text below the object's while the object is found; without an object
   /// expression the object just created is selected.
   U32 selectFieldSize(ExprNode* objectExpr, ExprNode* arrayExpr)
   {
      // With an object expression and an index of 2 words each, this gives 3 + 3 + 2 + 2 = 10. The
      // last 2 are TerminateRewindText and SelectFieldIndex, which take up the index text again
      // once the field is selected.
      U32 size = 0;
      if (arrayExpr)
         size += arrayExpr->precompile(TypeReqText) + 1;
      size += objectExpr ? objectExpr->precompile(TypeReqText) + 1 : 1;
      size += 2;
      if (arrayExpr)
         size += 2;
      return size;
   }
   U32 compileSelectField(CodeStream& out, U32 ip, ExprNode* objectExpr, const char* slotName, ExprNode* arrayExpr)
   {
      // The index is evaluated before the object is selected, so anything the index expression
      // selects on its way can't replace that object.
      if (arrayExpr)
      {
         ip = arrayExpr->compile(out, ip, TypeReqText);
         out.put(ip++, AdvanceText);
      }
      if (objectExpr)
      {
         ip = objectExpr->compile(out, ip, TypeReqText);
         out.put(ip++, SelectObject);
      }
      else
         out.put(ip++, SelectNewObject);
      out.put(ip++, SelectField);
      out.putName(ip++, slotName);
      if (arrayExpr)
      {
         out.put(ip++, TerminateRewindText);
         out.put(ip++, SelectFieldIndex);
      }
      return ip;
   }

   // Lets a node report its type from the operator alone, because getPreferredType may be asked
   // before precompile has filled in subType.
   TypeReq assignOperatorType(S32 op)
   {
      U32 opcode;
      TypeReq type;
      assignOperator(op, opcode, type);
      return type;
   }
}

U32 VarNode::precompile(TypeReq type)
{
   // An unused read generates no code at all, so the index expression isn't evaluated either: a
   // call inside it won't run.
   if (type == TypeReqNone)
      return 0;
   precompileIdent(varName);
   return selectVariableSize(arrayIndex) + 1;
}

U32 VarNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   if (type == TypeReqNone)
      return ip;
   ip = compileSelectVariable(out, ip, varName, arrayIndex, false);
   out.put(ip++, loadVariableOp(type));
   return ip;
}

U32 AssignExprNode::precompile(TypeReq type)
{
   // The value is stored in its own natural type, whatever the surrounding expression wants, and
   // converted afterwards. Only a value without a preference takes the requested type, and text if
   // there is none.
   subType = expr->getPreferredType();
   if (subType == TypeReqNone)
      subType = type;
   if (subType == TypeReqNone)
      subType = TypeReqText;
   precompileIdent(varName);
   // A text value stored into an array element is kept aside while the element's name is built.
   const bool keepText = arrayIndex && subType == TypeReqText;
   // The 2 words are the AdvanceText and TerminateRewindText around the name. Numbers aren't held
   // as text, and a plain variable's name is an operand, so neither needs them.
   U32 size = expr->precompile(subType) + (keepText ? 2 : 0) + selectVariableSize(arrayIndex);
   return size + 1 + conversionSize(subType, type);
}

U32 AssignExprNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   // The value comes before the selection because evaluating it may select other variables. The
   // store must follow the selection of its own target directly.
   ip = expr->compile(out, ip, subType);
   // A text value is kept below the element's name while the name is built.
   const bool keepText = arrayIndex && subType == TypeReqText;
   if (keepText)
      out.put(ip++, AdvanceText);
   ip = compileSelectVariable(out, ip, varName, arrayIndex, true);
   if (keepText)
      out.put(ip++, TerminateRewindText);
   out.put(ip++, storeVariableOp(subType));
   // The stored value remains as the result of the expression, so it is converted, or dropped when
   // nothing is requested.
   return emitConversion(out, ip, subType, type);
}

TypeReq AssignOpExprNode::getPreferredType() { return assignOperatorType(op); }

U32 AssignOpExprNode::precompile(TypeReq type)
{
   assignOperator(op, operand, subType);
   precompileIdent(varName);
   U32 size = expr->precompile(subType) + selectVariableSize(arrayIndex);
   // The 3 words are the load of the old value, the operator and the store.
   return size + 3 + conversionSize(subType, type);
}

U32 AssignOpExprNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   // The right side comes first and the variable's old value second, the same order as in the
   // binary expressions, so $x -= 2 computes $x - 2. The value is a number, so building an array
   // name can't overwrite it.
   ip = expr->compile(out, ip, subType);
   ip = compileSelectVariable(out, ip, varName, arrayIndex, true);
   out.put(ip++, subType == TypeReqFloat ? LoadVariableFloat : LoadVariableInt);
   out.put(ip++, operand);
   out.put(ip++, subType == TypeReqFloat ? StoreVariableFloat : StoreVariableInt);
   return emitConversion(out, ip, subType, type);
}

// ---- objects and fields -------------------------------------------------------------------------

U32 SlotAccessNode::precompile(TypeReq type)
{
   // As with variables, an unused field read emits nothing, and its object and index expressions
   // are not evaluated.
   if (type == TypeReqNone)
      return 0;
   precompileIdent(slotName);
   return selectFieldSize(objectExpr, arrayExpr) + 1;
}

U32 SlotAccessNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   if (type == TypeReqNone)
      return ip;
   ip = compileSelectField(out, ip, objectExpr, slotName, arrayExpr);
   out.put(ip++, loadFieldOp(type));
   return ip;
}

U32 InternalSlotAccessNode::precompile(TypeReq type)
{
   if (type == TypeReqNone)
      return 0;
   // The single word is SelectObject; the 2 are FindInternalChild and its recurse flag. The result
   // is an integer, converted if something else is asked for.
   return objectExpr->precompile(TypeReqText) + 1 + slotExpr->precompile(TypeReqText) + 2 +
          conversionSize(TypeReqInt, type);
}

U32 InternalSlotAccessNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   if (type == TypeReqNone)
      return ip;
   ip = objectExpr->compile(out, ip, TypeReqText);
   out.put(ip++, SelectObject);
   ip = slotExpr->compile(out, ip, TypeReqText);
   out.put(ip++, FindInternalChild);
   out.put(ip++, recurse ? 1 : 0);
   return emitConversion(out, ip, TypeReqInt, type);
}

U32 SlotAssignNode::precompile(TypeReq type)
{
   precompileIdent(slotName);
   // The value is always stored as text, also when it is a number. The extra word keeps it below
   // the texts that selecting the object and the index will produce.
   U32 size = valueExpr->precompile(TypeReqText) + 1;
   size += selectFieldSize(objectExpr, arrayExpr);
   return size + 2 + conversionSize(TypeReqText, type);
}

U32 SlotAssignNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   ip = valueExpr->compile(out, ip, TypeReqText);
   out.put(ip++, AdvanceText);
   ip = compileSelectField(out, ip, objectExpr, slotName, arrayExpr);
   // Brings back the value set aside at the start. If there is an array index, compileSelectField
   // has already taken its text off, so the two levels unwind in reverse order.
   out.put(ip++, TerminateRewindText);
   out.put(ip++, StoreFieldText);
   return emitConversion(out, ip, TypeReqText, type);
}

TypeReq SlotAssignOpNode::getPreferredType() { return assignOperatorType(op); }

U32 SlotAssignOpNode::precompile(TypeReq type)
{
   // Sets operand and subType for compile. The final 3 words are again load, operator and store,
   // this time on the selected field.
   assignOperator(op, operand, subType);
   precompileIdent(slotName);
   U32 size = valueExpr->precompile(subType) + selectFieldSize(objectExpr, arrayExpr);
   return size + 3 + conversionSize(subType, type);
}

U32 SlotAssignOpNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   ip = valueExpr->compile(out, ip, subType);
   // The field is selected once and serves both the load and the store, so object and index
   // expressions with side effects run a single time.
   ip = compileSelectField(out, ip, objectExpr, slotName, arrayExpr);
   out.put(ip++, subType == TypeReqFloat ? LoadFieldFloat : LoadFieldInt);
   out.put(ip++, operand);
   out.put(ip++, subType == TypeReqFloat ? StoreFieldFloat : StoreFieldInt);
   return emitConversion(out, ip, subType, type);
}

U32 FuncCallExprNode::precompile(TypeReq type)
{
   precompileIdent(funcName);
   precompileIdent(nameSpace);
   // The leading 1 is PushArgumentFrame, and the 4 are the call opcode, function name, namespace
   // and call type. A call yields text, so other requests add a conversion.
   U32 size = 1 + pushedArgumentsSize(args);
   return size + 4 + conversionSize(TypeReqText, type);
}

U32 FuncCallExprNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   // Opens a frame before any argument is evaluated, so a call nested in an argument collects its
   // arguments in a frame of its own.
   out.put(ip++, PushArgumentFrame);
   ip = compilePushedArguments(out, ip, args);
   // Only the opcode depends on the call type; the operands are the same, so precompile needn't
   // tell the two apart.
   out.put(ip++, callType == FunctionCall ? CallResolve : Call);
   out.putName(ip++, funcName);
   out.putName(ip++, nameSpace);
   out.put(ip++, callType);
   return emitConversion(out, ip, TypeReqText, type);
}

U32 ObjectDeclNode::precompileSubObject(bool placeAtRoot)
{
   precompileIdent(parentObject);
   // The 13 are PushArgumentFrame, two PushArgument, CreateObject with its five operands, and
   // AddObject and EndObject with one operand each. A word added to compileSubObject must be
   // counted here too.
   U32 size = 13 + classNameExpr->precompile(TypeReqText) + objectNameExpr->precompile(TypeReqText);
   size += pushedArgumentsSize(argList);
   for (StmtNode* walk = slotDecls; walk; walk = walk->next)
      size += static_cast<ExprNode*>(walk)->precompile(TypeReqNone);
   for (StmtNode* walk = subObjects; walk; walk = walk->next)
      size += static_cast<ObjectDeclNode*>(walk)->precompileSubObject(false);
   // Counted from this object's own first word. Nested objects have their own offsets, so each one
   // can be skipped separately.
   failOffset = size;
   return size;
}

U32 ObjectDeclNode::compileSubObject(CodeStream& out, U32 ip, bool placeAtRoot)
{
   U32 start = ip;
   out.put(ip++, PushArgumentFrame);
   ip = classNameExpr->compile(out, ip, TypeReqText);
   out.put(ip++, PushArgument);
   ip = objectNameExpr->compile(out, ip, TypeReqText);
   out.put(ip++, PushArgument);
   ip = compilePushedArguments(out, ip, argList);
   out.put(ip++, CreateObject);
   out.putName(ip++, parentObject);
   out.put(ip++, isDatablock ? 1 : 0);
   out.put(ip++, isClassNameInternal ? 1 : 0);
   out.put(ip++, isMessage ? 1 : 0);
   // The address just past this object's EndObject, so a jump there leaves out its fields and
   // everything nested in it.
   out.put(ip++, start + failOffset);
   // Fields are assigned between CreateObject and AddObject, so they hold their values by the time
   // the object is added.
   for (StmtNode* walk = slotDecls; walk; walk = walk->next)
      ip = static_cast<ExprNode*>(walk)->compile(out, ip, TypeReqNone);
   out.put(ip++, AddObject);
   out.put(ip++, placeAtRoot ? 1 : 0);
   // Nested objects are built after their parent has been added and before its EndObject. They
   // always pass false, so only the outermost declaration is placed at the root.
   for (StmtNode* walk = subObjects; walk; walk = walk->next)
      ip = static_cast<ObjectDeclNode*>(walk)->compileSubObject(out, ip, false);
   out.put(ip++, EndObject);
   out.put(ip++, (isDatablock || placeAtRoot) ? 1 : 0);
   return ip;
}

U32 ObjectDeclNode::precompile(TypeReq type)
{
   // The 2 words load the integer 0 ahead of the outermost object. Nested objects go through
   // precompileSubObject directly and don't have them.
   return 2 + precompileSubObject(true) + conversionSize(TypeReqInt, type);
}

U32 ObjectDeclNode::compile(CodeStream& out, U32 ip, TypeReq type)
{
   out.put(ip++, LoadImmediateInt);
   out.put(ip++, 0);
   ip = compileSubObject(out, ip, true);
   return emitConversion(out, ip, TypeReqInt, type);
}
