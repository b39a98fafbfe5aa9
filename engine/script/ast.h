#pragma once
// The syntax tree of a script. The parser builds it in the compiler's arena; the compiler walks it
// twice: `precompile*` counts the words each node will write (and fills the constant tables),
// `compile*` writes them. Both passes must agree word for word.

#include "platform/types.h"
#include "script/compiler.h"
#include "script/scriptLexer.h"

#include <new>

namespace Compiler
{
   /// Where the compile pass writes. A write past the counted size is never made: it marks the
   /// stream as overflowed and the compile is refused.
   struct CodeStream
   {
      CodeWord* code = nullptr;
      U32 size = 0;
      U32* lineBreakPairs = nullptr;
      U32 lineBreakPairCount = 0;
      bool overflowed = false;

      void put(U32 ip, CodeWord word)
      {
         if (ip < size)
            code[ip] = word;
         else
            overflowed = true;
      }
      void putName(U32 ip, const char* name) { put(ip, compileIdent(name, ip)); }
      /// Stores a line-break entry (line, ip) as the next pair.
      void addBreakLine(U32 line, U32 ip);
   };
}

using Compiler::CodeStream;
using Compiler::TypeReq;

struct StmtNode
{
   StmtNode* next = nullptr;
   const char* dbgFileName = nullptr;
   U32 dbgLineNumber = 0;

   virtual ~StmtNode() = default;
   virtual U32 precompileStmt(U32 loopCount) = 0;
   virtual U32 compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp) = 0;
   virtual void setPackage(const char* packageName) {}

   /// Appends `next` at the end of the list that starts here.
   void append(StmtNode* tail);
   StmtNode* getTail();

protected:
   void addBreakCount();
   void addBreakLine(CodeStream& out, U32 ip);
};

/// Precompile and compile of a statement list.
U32 precompileBlock(StmtNode* block, U32 loopCount);
U32 compileBlock(StmtNode* block, CodeStream& out, U32 ip, U32 continueIp, U32 breakIp);

/// `break` and `continue`: a jump out of the loop or to its next round. Outside a loop the
/// statement is warned about and writes no code.
struct LoopJumpStmtNode : StmtNode
{
   bool inLoop = false;

protected:
   U32 precompileJump(U32 loopCount, const char* keyword);
   U32 compileJump(CodeStream& out, U32 ip, U32 target);
};

struct BreakStmtNode : LoopJumpStmtNode
{
   U32 precompileStmt(U32 loopCount) override;
   U32 compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp) override;
};

struct ContinueStmtNode : LoopJumpStmtNode
{
   U32 precompileStmt(U32 loopCount) override;
   U32 compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp) override;
};

struct ExprNode : StmtNode
{
   U32 precompileStmt(U32 loopCount) override;
   U32 compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp) override;

   virtual U32 precompile(TypeReq type) = 0;
   virtual U32 compile(CodeStream& out, U32 ip, TypeReq type) = 0;
   virtual TypeReq getPreferredType() = 0;
};

struct ReturnStmtNode : StmtNode
{
   ExprNode* expr = nullptr;
   U32 precompileStmt(U32 loopCount) override;
   U32 compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp) override;
};

struct IfStmtNode : StmtNode
{
   ExprNode* testExpr = nullptr;
   StmtNode* ifBlock = nullptr;
   StmtNode* elseBlock = nullptr;
   U32 endIfOffset = 0;
   U32 elseOffset = 0;
   bool integer = false;
   bool propagate = false;

   U32 precompileStmt(U32 loopCount) override;
   U32 compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp) override;
};

struct LoopStmtNode : StmtNode
{
   ExprNode* testExpr = nullptr;
   ExprNode* initExpr = nullptr;
   ExprNode* endLoopExpr = nullptr;
   StmtNode* loopBlock = nullptr;
   bool isDoLoop = false;
   U32 loopBlockStartOffset = 0;
   U32 continueOffset = 0;
   U32 breakOffset = 0;
   bool integer = false;

   U32 precompileStmt(U32 loopCount) override;
   U32 compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp) override;
};

struct VarNode;

struct FunctionDeclStmtNode : StmtNode
{
   const char* fnName = nullptr;
   VarNode* args = nullptr;
   StmtNode* stmts = nullptr;
   const char* nameSpace = nullptr;
   const char* package = nullptr;
   U32 endOffset = 0;
   U32 argc = 0;

   U32 precompileStmt(U32 loopCount) override;
   U32 compileStmt(CodeStream& out, U32 ip, U32 continueIp, U32 breakIp) override;
   void setPackage(const char* packageName) override { package = packageName; }
};

// ---- expressions ----------------------------------------------------------------------------------

struct BinaryExprNode : ExprNode
{
   S32 op = 0;  ///< the operator's token kind
   ExprNode* left = nullptr;
   ExprNode* right = nullptr;
};

struct IntBinaryExprNode : BinaryExprNode
{
   TypeReq subType = Compiler::TypeReqInt;
   U32 operand = 0;  ///< the opcode
   void getSubTypeOperand();
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqInt; }
};

struct FloatBinaryExprNode : BinaryExprNode
{
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqFloat; }
};

struct StreqExprNode : BinaryExprNode
{
   bool eq = true;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqInt; }
};

struct StrcatExprNode : BinaryExprNode
{
   S32 appendChar = 0;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqText; }
};

struct CommaCatExprNode : BinaryExprNode
{
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqText; }
};

struct IntUnaryExprNode : ExprNode
{
   S32 op = 0;  ///< '!' or '~'
   ExprNode* expr = nullptr;
   bool integer = false;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqInt; }
};

struct FloatUnaryExprNode : ExprNode
{
   S32 op = 0;  ///< '-'
   ExprNode* expr = nullptr;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqFloat; }
};

struct ConditionalExprNode : ExprNode
{
   ExprNode* testExpr = nullptr;
   ExprNode* trueExpr = nullptr;
   ExprNode* falseExpr = nullptr;
   bool integer = false;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return trueExpr->getPreferredType(); }
};

struct IntNode : ExprNode
{
   S32 value = 0;
   U32 index = 0;  ///< float-table index or string-table offset, by request
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqInt; }
};

struct FloatNode : ExprNode
{
   F64 value = 0;
   U32 index = 0;
   /// Written as whole decimal digits beyond S32: as text it keeps those digits ("99999999999"),
   /// where a float's own text form would round it ("1e+11").
   bool wholeDigits = false;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqFloat; }
};

struct StrConstNode : ExprNode
{
   char* str = nullptr;
   F64 fVal = 0;
   U32 index = 0;
   bool tag = false;
   bool doc = false;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqText; }
};

struct ConstantNode : ExprNode
{
   const char* value = nullptr;
   F64 fVal = 0;
   U32 index = 0;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqText; }
};

struct VarNode : ExprNode
{
   const char* varName = nullptr;
   ExprNode* arrayIndex = nullptr;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqNone; }
};

struct AssignExprNode : ExprNode
{
   const char* varName = nullptr;
   ExprNode* expr = nullptr;
   ExprNode* arrayIndex = nullptr;
   TypeReq subType = Compiler::TypeReqNone;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return expr->getPreferredType(); }
};

/// The operator of a compound assignment: the operator token ('+', '-', ..., TokShl, TokShr) and
/// its right-hand value.
struct AssignDecl
{
   S32 token = 0;
   ExprNode* expr = nullptr;
};

struct AssignOpExprNode : ExprNode
{
   const char* varName = nullptr;
   ExprNode* expr = nullptr;
   ExprNode* arrayIndex = nullptr;
   S32 op = 0;
   U32 operand = 0;
   TypeReq subType = Compiler::TypeReqNone;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct SlotAccessNode : ExprNode
{
   ExprNode* objectExpr = nullptr;
   ExprNode* arrayExpr = nullptr;
   const char* slotName = nullptr;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqNone; }
};

struct InternalSlotAccessNode : ExprNode
{
   ExprNode* objectExpr = nullptr;
   ExprNode* slotExpr = nullptr;
   bool recurse = false;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqInt; }
};

struct SlotAssignNode : ExprNode
{
   ExprNode* objectExpr = nullptr;
   ExprNode* arrayExpr = nullptr;
   const char* slotName = nullptr;
   ExprNode* valueExpr = nullptr;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqText; }
};

struct SlotAssignOpNode : ExprNode
{
   ExprNode* objectExpr = nullptr;
   ExprNode* arrayExpr = nullptr;
   const char* slotName = nullptr;
   S32 op = 0;
   ExprNode* valueExpr = nullptr;
   U32 operand = 0;
   TypeReq subType = Compiler::TypeReqNone;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct FuncCallExprNode : ExprNode
{
   const char* funcName = nullptr;
   const char* nameSpace = nullptr;
   ExprNode* args = nullptr;
   U32 callType = Compiler::FunctionCall;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqText; }
};

struct ObjectDeclNode : ExprNode
{
   ExprNode* classNameExpr = nullptr;
   ExprNode* objectNameExpr = nullptr;
   ExprNode* argList = nullptr;
   const char* parentObject = nullptr;
   SlotAssignNode* slotDecls = nullptr;
   ObjectDeclNode* subObjects = nullptr;
   U32 failOffset = 0;
   bool isDatablock = false;
   bool isClassNameInternal = false;
   bool isMessage = false;

   U32 precompileSubObject(bool placeAtRoot);
   U32 compileSubObject(CodeStream& out, U32 ip, bool placeAtRoot);
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqInt; }
};

/// The prefix '*' (tag dereference): it evaluates nothing and yields the empty text (0 as a
/// number), so the value stacks stay balanced.
struct TTagDerefNode : ExprNode
{
   ExprNode* expr = nullptr;
   U32 index = 0;
   U32 precompile(TypeReq type) override;
   U32 compile(CodeStream& out, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override { return Compiler::TypeReqNone; }
};

// ---- node allocation ---------------------------------------------------------------------------

/// Creates a node in the compiler's arena, stamped with the lexer's file name and `line`. Nodes
/// are never destroyed one by one: the arena is released as a whole after the compile.
template <typename T> T* allocNode(U32 line)
{
   T* node = new (Compiler::consoleAlloc(sizeof(T))) T();
   node->dbgFileName = Script::getCurrentFile();
   node->dbgLineNumber = line;
   return node;
}
