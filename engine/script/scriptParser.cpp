/*
 * Turns the token stream from nextToken() into a syntax tree by recursive descent, with one method
 * per construct and precedence climbing for binary operators. Declarations go, in source order,
 * onto the list headed by Compiler::current().statements, which parse() empties first and
 * getParsedStatements() hands out afterwards. Methods look at most two tokens ahead, and nodes
 * take their line from the last consumed token unless a line is passed in. A syntax error or too
 * much nesting is reported and then thrown as ParseAbort, which Parser::run() turns into the
 * returned result, leaving the declarations completed before it on the list.
 */
#include "script/scriptParser.h"

#include "script/ast.h"
#include "script/scriptLexer.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Script
{
   namespace
   {
      /// Thrown to unwind the parse after the error has been reported; the nodes built so far live
      /// in the arena, so nothing leaks.
      struct ParseAbort
      {
         // Becomes the return value of Parser::run(), and so of parse().
         ParseResult result;
      };

      /// Builds a linked list of nodes in source order.
      template <typename Node> class NodeList
      {
      public:
         // Keeps a reference to the caller's head pointer, which must outlive the list. The head
         // is written only by the first add, so the caller has to start it at null for an empty
         // list to read as null.
         explicit NodeList(Node*& head) : mHead(head) {}
         void add(Node* node)
         {
            // mTail doubles as the "list is not empty" flag: while it is null the node becomes the
            // head, afterwards it is linked behind the tail.
            if (mTail)
               mTail->next = node;
            else
               mHead = node;
            mTail = node;
         }
         /// Adds a node that may lead a chain of its own (a package's functions).
         void addChain(Node* first)
         {
            // add() links the front of the chain, then the tail moves to the chain's last node. If
            // the tail stayed on first, the next add would overwrite first->next and drop the rest
            // of the chain.
            add(first);
            mTail = first->getTail();
         }

      private:
         Node*& mHead;
         Node* mTail = nullptr;
      };

      // Holds the state of a single parse: the lookahead buffer, the line of the last token and
      // the nesting count. A thrown ParseAbort does not restore that state, so a parser is not
      // reused after run() returns.
      class Parser
      {
      public:
         ParseResult run();

      private:
         // ---- tokens ----
         Token mTokens[2];
         Token mTaken;  ///< the token last taken
         // Number of valid tokens in mTokens, from 0 to 2; entries at or beyond it are stale.
         U32 mBuffered = 0;
         U32 mPrevLine = 1;  ///< line of the last consumed token
         // Nesting levels currently charged against MaxParseDepth. Whatever enter() adds must be
         // taken off again, by DepthGuard or by subtracting the count a loop has kept.
         U32 mDepth = 0;
         // Stack address at the time the parser is constructed; enter() measures stack use from
         // here, so construction and run() must share one stack, with run() called from the same
         // frame or deeper.
         uintptr_t mStackBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
         // Result of the parenthesized primary finished last. The tree has no node for
         // parentheses, so this pointer is how isStatementExpression() can tell "(f());" from
         // "f();".
         ExprNode* mLastParenExpr = nullptr;

         // Kept out of line, and handing out references to members, so that no token copies
         // sit in the frames of the recursive parse functions.
         [[gnu::noinline]] const Token& peek(U32 n = 0)
         {
            // Reads tokens only when asked for, so the scanner runs no further ahead than the
            // grammar needs. n must be 0 or 1, because the buffer holds two tokens.
            while (mBuffered <= n)
               mTokens[mBuffered++] = nextToken();
            // The reference points into the buffer, so the next take() changes what it shows.
            return mTokens[n];
         }
         S32 kind(U32 n = 0) { return peek(n).kind; }
         // Consumes the next token. The result refers to mTaken and lasts only until the next
         // take(), so callers pull out the text or value they need at once.
         [[gnu::noinline]] const Token& take()
         {
            mTaken = peek();
            // Shifts the second token down even when only one was buffered. The slot then holds a
            // stale token, but mBuffered drops to 0 and peek() refills it before it is read.
            mTokens[0] = mTokens[1];
            mBuffered--;
            mPrevLine = mTaken.line;
            return mTaken;
         }
         // Consumes the next token only if it is of kind k, and otherwise leaves it for the caller
         // to try something else. This is the test used for optional parts.
         bool accept(S32 k)
         {
            if (kind() != k)
               return false;
            take();
            return true;
         }
         // Demands a token of kind k and abandons the parse if another one comes. The returned
         // reference has the same short life as that of take().
         const Token& expect(S32 k)
         {
            if (kind() != k)
               fail();
            return take();
         }
         [[noreturn]] void fail()
         {
            // The scan position is past the token that fits no rule, as the report expects.
            peek();
            reportError("parse error");
            throw ParseAbort{ParseSyntaxError};
         }

         // Charges n levels for the lifetime of a scope. If enter() throws inside the constructor,
         // the destructor does not run and the levels stay charged; this does not matter, since
         // the exception ends the parse in run().
         struct DepthGuard
         {
            Parser& parser;
            U32 levels;
            DepthGuard(Parser& p, U32 n = 1) : parser(p), levels(n) { parser.enter(n); }
            ~DepthGuard() { parser.mDepth -= levels; }
         };
         // Adds levels without arranging for their release. Loops that build chains call it
         // directly, once per link, so that a long "a + b + c + ..." counts against the same limit
         // as real recursion although the loop itself does not recurse.
         void enter(U32 n)
         {
            mDepth += n;
            // Besides the depth, the stack actually used is bounded: frame sizes differ between
            // builds (sanitizers make them several times larger).
            uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
            // The byte check assumes a stack that grows towards lower addresses. Comparing first
            // keeps the unsigned subtraction from wrapping to a huge number when here is not below
            // the base.
            if (mDepth > MaxParseDepth || (mStackBase > here && mStackBase - here > MaxParseStackBytes))
            {
               reportError("parser stack overflow");
               throw ParseAbort{ParseStackOverflow};
            }
         }

         // Stamps the node with the line of the last consumed token, so the moment of the call
         // matters: a node made after its operands carries the line where they end, not where they
         // begin.
         template <typename T> T* node() { return allocNode<T>(mPrevLine); }
         template <typename T> T* binary(ExprNode* left, ExprNode* right)
         {
            T* n = node<T>();
            n->left = left;
            n->right = right;
            return n;
         }
         /// An access to a field or element of an object (read, assignment or compound assignment).
         template <typename T> T* slot(ExprNode* object, const char* name, ExprNode* index)
         {
            T* n = node<T>();
            n->objectExpr = object;
            n->slotName = name;
            n->arrayExpr = index;
            return n;
         }
         /// A use of a variable or of one of its elements.
         template <typename T> T* variable(const char* name, ExprNode* index)
         {
            T* n = node<T>();
            n->varName = name;
            n->arrayIndex = index;
            return n;
         }
         // Takes the line explicitly, because by the time the body has been parsed mPrevLine has
         // moved on to the body's last token.
         static LoopStmtNode* loop(U32 line, ExprNode* test, StmtNode* body)
         {
            LoopStmtNode* n = allocNode<LoopStmtNode>(line);
            n->testExpr = test;
            n->loopBlock = body;
            return n;
         }

         // ---- declarations and statements ----
         StmtNode* parseDeclaration();
         [[gnu::noinline]] FunctionDeclStmtNode* parseFunction();
         [[gnu::noinline]] StmtNode* parsePackage();
         StmtNode* parseStatement();
         StmtNode* parseStatements(bool inSwitch);
         StmtNode* parseBlock();
         [[gnu::noinline]] StmtNode* parseIf();
         [[gnu::noinline]] StmtNode* parseWhile();
         [[gnu::noinline]] StmtNode* parseDo();
         [[gnu::noinline]] StmtNode* parseFor();
         [[gnu::noinline]] StmtNode* parseSwitch();
         [[gnu::noinline]] StmtNode* parseDatablock();

         // ---- expressions ----
         ExprNode* parseExpression();
         /// "(" expression ")"; inlined so that the recursive parse keeps its frame count.
         [[gnu::always_inline]] ExprNode* parseParenthesized()
         {
            expect('(');
            ExprNode* expr = parseExpression();
            expect(')');
            return expr;
         }
         /// An element index "[a, b]" if one follows, else null; inlined like parseParenthesized.
         [[gnu::always_inline]] ExprNode* parseOptionalIndex()
         {
            if (!accept('['))
               return nullptr;
            ExprNode* index = parseIndexList();
            expect(']');
            return index;
         }
         ExprNode* parseBinary(S32 minPrecedence);
         ExprNode* parseUnary();
         ExprNode* parsePostfix(ExprNode* expr);
         ExprNode* parsePrimary();
         [[gnu::noinline]] ExprNode* parseVariable();
         [[gnu::noinline]] ExprNode* parseCall(const char* nameSpace, const char* name);
         ExprNode* parseArguments();
         ExprNode* parseIndexList();
         ExprNode* parseClassName();
         [[gnu::noinline]] ObjectDeclNode* parseObject(bool isMessage);
         [[gnu::noinline]] SlotAssignNode* parseFieldAssignment();
         bool isAssignOperator(S32 k);
         AssignDecl parseAssignOperator();
         bool isStatementExpression(ExprNode* expr);

         StrConstNode* makeStr(const char* text, bool tag, bool doc);
         ConstantNode* makeConstant(const char* name);
         IntNode* makeInt(S32 value);
         FloatNode* makeFloat(F64 value);
      };

      // Binding strength of the binary operators (higher binds tighter); 0 for none.
      S32 binaryPrecedence(S32 k)
      {
         switch (k)
         {
            case TokOrOr: return 1;
            case TokAndAnd: return 2;
            case '|': return 3;
            case '^': return 4;
            case '&': return 5;
            case TokEq: case TokNe: return 6;
            case '<': case '>': case TokLe: case TokGe: return 7;
            // Concatenation and string comparison share one level and group to the left: a
            // TokStrEq b TokConcatOperator c becomes (a TokStrEq b) TokConcatOperator c.
            case TokConcatOperator: case TokStrEq: case TokStrNe: return 8;
            case TokShl: case TokShr: return 9;
            case '+': case '-': return 10;
            case '*': case '/': case '%': return 11;
            // Zero tells parseBinary() that the token is no binary operator and the expression
            // ends before it. Assignment operators land here too; parseVariable() and
            // parsePostfix() deal with those.
            default: return 0;
         }
      }

      // Parses declarations until TokEnd. Only ParseAbort is caught; another exception type would
      // pass through to the caller of parse().
      ParseResult Parser::run()
      {
         try
         {
            NodeList<StmtNode> output(Compiler::current().statements);
            while (kind() != TokEnd)
            {
               StmtNode* declaration = parseDeclaration();
               // Each declaration joins the output as soon as it is complete, so a later error
               // leaves the earlier ones in place.
               if (declaration)
                  output.addChain(declaration);
            }
            return ParseOk;
         }
         catch (const ParseAbort& abort)
         {
            return abort.result;
         }
      }

      // Functions and packages are recognized here alone. Inside a body their keywords reach
      // parsePrimary(), which rejects them, so functions cannot be nested.
      StmtNode* Parser::parseDeclaration()
      {
         if (kind() == TokFunction)
            return parseFunction();
         if (kind() == TokPackage)
            return parsePackage();
         return parseStatement();
      }

      FunctionDeclStmtNode* Parser::parseFunction()
      {
         DepthGuard guard(*this);
         expect(TokFunction);
         // The first identifier is the function name unless "::" follows. For "A::f" it moves to
         // nameSpace and the second identifier becomes the name; for plain "f" nameSpace stays
         // null.
         const char* first = expect(TokIdentifier).text;
         const char* nameSpace = nullptr;
         const char* name = first;
         if (accept(TokColonColon))
         {
            nameSpace = first;
            name = expect(TokIdentifier).text;
         }
         expect('(');
         VarNode* args = nullptr;
         NodeList<VarNode> argList(args);
         U32 argc = 0;
         if (kind() != ')')
         {
            for (;;)
            {
               VarNode* arg = node<VarNode>();
               arg->varName = expect(TokVariableName).text;
               argList.add(arg);
               argc++;
               // Every comma must be followed by another variable name, so a trailing comma as in
               // "(%a, )" fails at the expect above.
               if (!accept(','))
                  break;
            }
         }
         expect(')');
         expect('{');
         StmtNode* body = parseStatements(false);
         expect('}');
         // Allocated after the closing brace has been consumed, so the node carries the line of
         // that brace.
         FunctionDeclStmtNode* fn = node<FunctionDeclStmtNode>();
         fn->fnName = name;
         fn->nameSpace = nameSpace;
         fn->args = args;
         fn->argc = argc;
         fn->stmts = body;
         return fn;
      }

      // A package has no node of its own: each function is marked with the package name and they
      // are returned as one chain, which is why run() adds declarations with addChain(). The body
      // must hold at least one function and nothing else, and the closing brace needs a ';'.
      StmtNode* Parser::parsePackage()
      {
         expect(TokPackage);
         const char* packageName = expect(TokIdentifier).text;
         expect('{');
         StmtNode* list = nullptr;
         do
         {
            FunctionDeclStmtNode* fn = parseFunction();
            fn->setPackage(packageName);
            if (list)
               list->append(fn);
            else
               list = fn;
         } while (kind() == TokFunction);
         expect('}');
         expect(';');
         return list;
      }

      // Collects statements up to a token that ends the list and leaves that token for the caller.
      // An empty list gives null. With inSwitch set, the next case or default label ends the list
      // as well.
      StmtNode* Parser::parseStatements(bool inSwitch)
      {
         StmtNode* list = nullptr;
         NodeList<StmtNode> statements(list);
         for (;;)
         {
            S32 k = kind();
            // Stopping at TokEnd lets an unclosed block return normally, so that the caller's
            // expect('}') reports the error.
            if (k == '}' || k == TokEnd || (inSwitch && (k == TokCase || k == TokDefault)))
               return list;
            statements.addChain(parseStatement());
         }
      }

      // Accepts a braced list or a single statement. "{}" yields null, so the blocks stored in if
      // and loop nodes may be null.
      StmtNode* Parser::parseBlock()
      {
         if (accept('{'))
         {
            StmtNode* list = parseStatements(false);
            expect('}');
            return list;
         }
         return parseStatement();
      }

      // Dispatches on the first token; anything that is not a statement keyword must be an
      // expression. A bare block or a lone ';' matches nothing here and ends as a syntax error in
      // parsePrimary(). On success the result is a node, which the addChain() call in
      // parseStatements() relies on.
      StmtNode* Parser::parseStatement()
      {
         DepthGuard guard(*this);
         switch (kind())
         {
            case TokIf: return parseIf();
            case TokWhile: return parseWhile();
            case TokDo: return parseDo();
            case TokFor: return parseFor();
            case TokSwitch:
            case TokSwitchStr: return parseSwitch();
            case TokDatablock: return parseDatablock();
            case TokBreak:
               // This is the one place that needs the second lookahead token. "break;" is a
               // statement, while "break" before another token drops out of the switch and is read
               // by parsePrimary() as a constant.
               if (kind(1) != ';')
                  break;  // "break" as a bare word in an expression
               take();
               take();
               return node<BreakStmtNode>();
            case TokContinue:
               take();
               expect(';');
               return node<ContinueStmtNode>();
            case TokReturn:
            {
               take();
               ReturnStmtNode* ret = nullptr;
               if (accept(';'))
                  return node<ReturnStmtNode>();
               ExprNode* value = parseExpression();
               expect(';');
               ret = node<ReturnStmtNode>();
               ret->expr = value;
               return ret;
            }
            case TokDocComment:
               // A doc comment turns into a string constant that stands as a statement by itself,
               // with no ';' after it.
               return makeStr(take().text, false, true);
            default: break;
         }
         ExprNode* expr = parseExpression();
         // An expression may stand alone only if it calls, creates or assigns. "%x = 1;" passes,
         // while "%x;" and "5;" are syntax errors.
         if (!isStatementExpression(expr))
            fail();
         expect(';');
         return expr;
      }

      // Looks at the outermost node only. "(f());" is refused because the call itself came out of
      // parentheses, but "(f()).g();" is accepted, since the outer call is a new node wrapped
      // around it.
      bool Parser::isStatementExpression(ExprNode* expr)
      {
         if (expr == mLastParenExpr)
            return false;
         return dynamic_cast<FuncCallExprNode*>(expr) || dynamic_cast<ObjectDeclNode*>(expr) ||
                dynamic_cast<AssignExprNode*>(expr) || dynamic_cast<AssignOpExprNode*>(expr) ||
                dynamic_cast<SlotAssignNode*>(expr) || dynamic_cast<SlotAssignOpNode*>(expr);
      }

      StmtNode* Parser::parseIf()
      {
         // The line comes from the keyword token, read before the condition and blocks are parsed;
         // node() would give the line on which the last block ends.
         U32 line = static_cast<U32>(take().intValue);
         ExprNode* test = parseParenthesized();
         StmtNode* ifBlock = parseBlock();
         StmtNode* elseBlock = nullptr;
         // An inner if gets to look for TokElse before the outer one does, so an else belongs to
         // the nearest if.
         if (accept(TokElse))
            elseBlock = parseBlock();
         IfStmtNode* stmt = allocNode<IfStmtNode>(line);
         stmt->testExpr = test;
         stmt->ifBlock = ifBlock;
         stmt->elseBlock = elseBlock;
         return stmt;
      }

      StmtNode* Parser::parseWhile()
      {
         U32 line = static_cast<U32>(take().intValue);
         ExprNode* test = parseParenthesized();
         StmtNode* body = parseBlock();
         return loop(line, test, body);
      }

      // The body comes first, so the loop takes its line from the closing while keyword rather
      // than from do. Parsing stops after the ')' of the condition; no ';' is consumed.
      StmtNode* Parser::parseDo()
      {
         take();
         StmtNode* body = parseBlock();
         U32 line = static_cast<U32>(expect(TokWhile).intValue);
         ExprNode* test = parseParenthesized();
         LoopStmtNode* doLoop = loop(line, test, body);
         doLoop->isDoLoop = true;
         return doLoop;
      }

      // Each of the three parts may be left out. A missing init or end expression is stored as
      // null, but a missing test becomes the constant 1, so "for (;;)" gets a condition that holds
      // on every pass.
      StmtNode* Parser::parseFor()
      {
         U32 line = static_cast<U32>(take().intValue);
         expect('(');
         ExprNode* init = kind() == ';' ? nullptr : parseExpression();
         expect(';');
         ExprNode* test = kind() == ';' ? nullptr : parseExpression();
         expect(';');
         ExprNode* end = kind() == ')' ? nullptr : parseExpression();
         expect(')');
         StmtNode* body = parseBlock();
         LoopStmtNode* forLoop = loop(line, test ? test : makeInt(1), body);
         forLoop->initExpr = init;
         forLoop->endLoopExpr = end;
         return forLoop;
      }

      StmtNode* Parser::parseSwitch()
      {
         bool isStringSwitch = take().kind == TokSwitchStr;
         ExprNode* switchExpr = parseParenthesized();
         expect('{');
         // At least one case has to come before any default. The default branch below depends on
         // this, because it writes through last without a null check.
         if (kind() != TokCase)
            fail();

         // Each case becomes an if whose test compares the one shared switch expression with each
         // of its values; the next case (or the default part) is its else block.
         IfStmtNode* first = nullptr;
         IfStmtNode* last = nullptr;
         U32 cases = 0;
         while (kind() == TokCase)
         {
            // The loop does not recurse, but each case sits one level deeper in the else chain, so
            // it is charged as nesting. The total is given back after the closing brace.
            enter(1);
            cases++;
            U32 line = static_cast<U32>(take().intValue);
            std::vector<ExprNode*> compares;
            do
            {
               ExprNode* value = parseExpression();
               if (isStringSwitch)
               {
                  // switchExpr is the same node in every comparison, not a copy, so a pass that
                  // changes it through one test changes it for all of them.
                  StreqExprNode* streq = binary<StreqExprNode>(switchExpr, value);
                  streq->eq = true;
                  compares.push_back(streq);
               }
               else
               {
                  IntBinaryExprNode* equal = binary<IntBinaryExprNode>(switchExpr, value);
                  equal->op = TokEq;
                  compares.push_back(equal);
               }
            } while (accept(TokOr));
            // Several values: first || (second || (...)).
            ExprNode* test = compares.back();
            // Folds from the back. With three values test starts as c2, i = 1 gives c1 || c2, and
            // i = 0 gives c0 || (c1 || c2). With one value i starts at 0 and the loop body does
            // not run. The do loop above guarantees at least one entry.
            for (size_t i = compares.size() - 1; i-- > 0;)
            {
               IntBinaryExprNode* either = binary<IntBinaryExprNode>(compares[i], test);
               either->op = TokOrOr;
               test = either;
            }
            expect(':');
            // The body becomes the if block of this case alone, so control does not fall through
            // into the next case.
            StmtNode* body = parseStatements(true);
            IfStmtNode* stmt = allocNode<IfStmtNode>(line);
            stmt->testExpr = test;
            stmt->ifBlock = body;
            if (last)
            {
               last->elseBlock = stmt;
               // Set on each case that has another case as its else block; a default part attached
               // below does not set it.
               last->propagate = true;
            }
            else
               first = stmt;
            last = stmt;
         }
         // A default part must come last: a case after it ends its statement list and then fails
         // at expect('}').
         if (accept(TokDefault))
         {
            expect(':');
            last->elseBlock = parseStatements(true);
         }
         expect('}');
         mDepth -= cases;
         return first;
      }

      StmtNode* Parser::parseDatablock()
      {
         take();
         ObjectDeclNode* decl = node<ObjectDeclNode>();
         decl->classNameExpr = makeConstant(expect(TokIdentifier).text);
         expect('(');
         decl->objectNameExpr = makeConstant(expect(TokIdentifier).text);
         decl->parentObject = StringTable->insert("");
         if (accept(':'))
            decl->parentObject = expect(TokIdentifier).text;
         expect(')');
         expect('{');
         NodeList<SlotAssignNode> fields(decl->slotDecls);
         // The do loop demands at least one field, so an empty datablock body is a syntax error,
         // unlike the body of a "new" object.
         do
            fields.add(parseFieldAssignment());
         while (kind() != '}');
         expect('}');
         expect(';');
         decl->isDatablock = true;
         // The node was allocated right after the keyword, so its line is moved here to that of
         // the final ';'. parseObject() keeps the earlier line instead.
         decl->dbgLineNumber = mPrevLine;
         return decl;
      }

      SlotAssignNode* Parser::parseFieldAssignment()
      {
         const char* name;
         const char* datablockField = nullptr;
         if (kind() == TokDatablock)
         {
            take();
            name = datablockField = StringTable->insert("datablock");
         }
         else
            name = expect(TokIdentifier).text;
         // Compares pointers, not text: they match only if the keyword branch set both. In that
         // case no index is allowed, and "datablock[0] = ..." fails at the expect('=') below.
         ExprNode* index = name != datablockField ? parseOptionalIndex() : nullptr;
         expect('=');
         ExprNode* value = parseExpression();
         expect(';');
         // There is no object expression, because the field belongs to the declaration whose
         // slotDecls list receives it.
         SlotAssignNode* field = slot<SlotAssignNode>(nullptr, name, index);
         field->valueExpr = value;
         return field;
      }

      // ---- expressions ----

      ExprNode* Parser::parseExpression()
      {
         DepthGuard guard(*this);
         // Level 1 is the weakest binding, so this takes in every binary operator and stops at '?'
         // or at a token that is no operator.
         ExprNode* test = parseBinary(1);
         U32 chained = 0;
         // "?:" groups to the left: a ? b : c ? d : e is (a ? b : c) ? d : e.
         while (kind() == '?')
         {
            enter(1);
            chained++;
            take();
            // The middle part is closed in by '?' and ':', so it may be a full expression with its
            // own "?:". The last part is parsed with parseBinary(), which leaves a following '?'
            // to this loop and so gives the grouping to the left.
            ExprNode* whenTrue = parseExpression();
            expect(':');
            ExprNode* whenFalse = parseBinary(1);
            ConditionalExprNode* cond = node<ConditionalExprNode>();
            cond->testExpr = test;
            cond->trueExpr = whenTrue;
            cond->falseExpr = whenFalse;
            test = cond;
         }
         mDepth -= chained;
         return test;
      }

      // Precedence climbing: consumes operators that bind at least as tightly as minPrecedence and
      // leaves weaker ones to the caller. In "a + b * c" the right side of '+' (10) is parsed at
      // level 11, which admits '*', giving a + (b * c).
      ExprNode* Parser::parseBinary(S32 minPrecedence)
      {
         DepthGuard guard(*this);
         ExprNode* left = parseUnary();
         U32 chained = 0;
         for (;;)
         {
            S32 k = kind();
            S32 precedence = binaryPrecedence(k);
            if (precedence == 0 || precedence < minPrecedence)
               break;
            enter(1);
            chained++;
            // For a concatenation the token's intValue is the character to put between the
            // operands; for other operators it goes unused. It has to be read now, since parsing
            // the right side overwrites mTaken.
            S32 joiner = take().intValue;
            // One level higher than the operator itself makes equal operators group to the left:
            // in "a - b - c" the right side stops at the second '-', because 10 < 11, and the loop
            // builds (a - b) - c.
            ExprNode* right = parseBinary(precedence + 1);
            ExprNode* result;
            switch (k)
            {
               case '+': case '-': case '*': case '/':
               {
                  FloatBinaryExprNode* n = binary<FloatBinaryExprNode>(left, right);
                  n->op = k;
                  result = n;
                  break;
               }
               case TokStrEq: case TokStrNe:
               {
                  StreqExprNode* n = binary<StreqExprNode>(left, right);
                  n->eq = k == TokStrEq;
                  result = n;
                  break;
               }
               case TokConcatOperator:
               {
                  StrcatExprNode* n = binary<StrcatExprNode>(left, right);
                  n->appendChar = joiner;
                  result = n;
                  break;
               }
               // The remaining operators work on integers: '%', the bit operators, shifts, numeric
               // comparisons and the logical operators.
               default:
               {
                  IntBinaryExprNode* n = binary<IntBinaryExprNode>(left, right);
                  n->op = k;
                  result = n;
                  break;
               }
            }
            left = result;
         }
         mDepth -= chained;
         return left;
      }

      // Prefix operators nest to the right, so "-!x" is -(!x). They bind tighter than any binary
      // operator but looser than the postfix forms: "-a * b" is (-a) * b, and "-%o.f" negates the
      // field. No constants are folded here, so "-5" is a negation node above the integer 5.
      ExprNode* Parser::parseUnary()
      {
         DepthGuard guard(*this);
         S32 k = kind();
         if (k == '-' || k == '!' || k == '~' || k == '*')
         {
            take();
            ExprNode* operand = parseUnary();
            if (k == '-')
            {
               FloatUnaryExprNode* n = node<FloatUnaryExprNode>();
               n->op = k;
               n->expr = operand;
               return n;
            }
            if (k == '*')
            {
               TTagDerefNode* n = node<TTagDerefNode>();
               n->expr = operand;
               return n;
            }
            IntUnaryExprNode* n = node<IntUnaryExprNode>();
            n->op = k;
            n->expr = operand;
            return n;
         }
         return parsePostfix(parsePrimary());
      }

      // Plain '=' is left out because callers handle it themselves, a field assignment also
      // accepting a braced list there.
      bool Parser::isAssignOperator(S32 k)
      {
         switch (k)
         {
            case TokPlusPlus: case TokMinusMinus: case TokPlusAssign: case TokMinusAssign:
            case TokMulAssign: case TokDivAssign: case TokModAssign: case TokAndAssign:
            case TokXorAssign: case TokOrAssign: case TokShlAssign: case TokShrAssign:
               return true;
            default:
               return false;
         }
      }

      // Call only after isAssignOperator() has said yes: the default branch stands for
      // TokShrAssign and would read any other token as a right shift.
      AssignDecl Parser::parseAssignOperator()
      {
         AssignDecl decl;
         switch (take().kind)
         {
            // "%x++" is reduced to "%x += 1". The operand is built here and the method returns at
            // once, as no expression follows the operator.
            case TokPlusPlus: decl.token = '+'; decl.expr = makeFloat(1); return decl;
            case TokMinusMinus: decl.token = '-'; decl.expr = makeFloat(1); return decl;
            case TokPlusAssign: decl.token = '+'; break;
            case TokMinusAssign: decl.token = '-'; break;
            case TokMulAssign: decl.token = '*'; break;
            case TokDivAssign: decl.token = '/'; break;
            case TokModAssign: decl.token = '%'; break;
            case TokAndAssign: decl.token = '&'; break;
            case TokXorAssign: decl.token = '^'; break;
            case TokOrAssign: decl.token = '|'; break;
            case TokShlAssign: decl.token = TokShl; break;
            default: decl.token = TokShr; break;
         }
         decl.expr = parseExpression();
         return decl;
      }

      // Wraps expr in one node per postfix step, each result being the object of the next:
      // "%a.b.c" is the access to c on (%a.b). An assignment ends the chain, since its value has
      // been read as a whole expression.
      ExprNode* Parser::parsePostfix(ExprNode* expr)
      {
         U32 chained = 0;
         for (;;)
         {
            S32 k = kind();
            if (k == '.')
            {
               enter(1);
               chained++;
               take();
               const char* name = expect(TokIdentifier).text;
               if (kind() == '(')
               {
                  // A method call: the object is the first argument.
                  take();
                  ExprNode* args = parseArguments();
                  expect(')');
                  // Puts the object at the front of the argument chain, so "%o.move(1, 2)" passes
                  // %o, 1, 2. The link is set after the arguments are parsed, and expr is not yet
                  // part of another list.
                  expr->next = args;
                  FuncCallExprNode* call = node<FuncCallExprNode>();
                  call->funcName = name;
                  call->args = expr;
                  call->callType = Compiler::MethodCall;
                  expr = call;
                  continue;
               }
               ExprNode* index = parseOptionalIndex();
               if (kind() == '=')
               {
                  take();
                  ExprNode* value;
                  if (accept('{'))
                  {
                     // A list assigns only its first value.
                     value = parseArguments();
                     if (!value)
                        fail();
                     expect('}');
                     // Cuts off the rest of the list: with "{1, 2, 3}" all three values must
                     // parse, but only 1 remains attached. An empty list has already failed above.
                     value->next = nullptr;
                  }
                  else
                     value = parseExpression();
                  SlotAssignNode* assign = slot<SlotAssignNode>(expr, name, index);
                  assign->valueExpr = value;
                  expr = assign;
                  break;
               }
               if (isAssignOperator(kind()))
               {
                  AssignDecl decl = parseAssignOperator();
                  SlotAssignOpNode* assign = slot<SlotAssignOpNode>(expr, name, index);
                  assign->op = decl.token;
                  assign->valueExpr = decl.expr;
                  expr = assign;
                  break;
               }
               expr = slot<SlotAccessNode>(expr, name, index);
               continue;
            }
            if (k == TokArrow || k == TokDeepArrow)
            {
               enter(1);
               chained++;
               take();
               InternalSlotAccessNode* access = node<InternalSlotAccessNode>();
               access->objectExpr = expr;
               // The name may be an identifier or a parenthesized expression, which is just what
               // parseClassName() accepts.
               access->slotExpr = parseClassName();
               access->recurse = k == TokDeepArrow;
               expr = access;
               continue;
            }
            break;
         }
         mDepth -= chained;
         return expr;
      }

      // Gives a constant for a plain identifier or, in parentheses, any expression, so that the
      // name can be computed when the script runs.
      ExprNode* Parser::parseClassName()
      {
         if (kind() == '(')
            return parseParenthesized();
         return makeConstant(expect(TokIdentifier).text);
      }

      // Returns the arguments chained through next, or null if there are none. It stops before the
      // closing token, ')' for calls and '}' for braced value lists, and the caller consumes it. A
      // comma must be followed by another expression.
      ExprNode* Parser::parseArguments()
      {
         if (kind() == ')' || kind() == '}')
            return nullptr;
         ExprNode* first = parseExpression();
         ExprNode* tail = first;
         while (accept(','))
         {
            ExprNode* arg = parseExpression();
            tail->next = arg;
            tail = arg;
         }
         return first;
      }

      // Joins several indices into one expression, from left to right: "[a, b, c]" becomes ((a,
      // b), c). At least one index is required, so "[]" is an error.
      ExprNode* Parser::parseIndexList()
      {
         ExprNode* index = parseExpression();
         while (accept(','))
         {
            ExprNode* right = parseExpression();
            index = binary<CommaCatExprNode>(index, right);
         }
         return index;
      }

      // Parses the argument list of a call whose name has already been consumed. nameSpace is null
      // for an unqualified call, hence the null test before the comparison. For "Parent::f()" only
      // callType changes; the namespace is stored all the same.
      ExprNode* Parser::parseCall(const char* nameSpace, const char* name)
      {
         expect('(');
         ExprNode* args = parseArguments();
         expect(')');
         FuncCallExprNode* call = node<FuncCallExprNode>();
         call->funcName = name;
         call->nameSpace = nameSpace;
         call->args = args;
         call->callType = Compiler::FunctionCall;
         if (nameSpace && Str::compareNoCase(nameSpace, "Parent") == 0)
            call->callType = Compiler::ParentCall;
         return call;
      }

      // Handles assignment where the variable is read, not as a binary operator. The value is a
      // full expression, so "%a = %b = 1" is %a = (%b = 1), and "%x + %y = 3" is %x + (%y = 3).
      ExprNode* Parser::parseVariable()
      {
         const char* name = take().text;
         ExprNode* index = parseOptionalIndex();
         if (kind() == '=')
         {
            take();
            ExprNode* value = parseExpression();
            AssignExprNode* assign = variable<AssignExprNode>(name, index);
            assign->expr = value;
            return assign;
         }
         if (isAssignOperator(kind()))
         {
            AssignDecl decl = parseAssignOperator();
            AssignOpExprNode* assign = variable<AssignOpExprNode>(name, index);
            assign->op = decl.token;
            assign->expr = decl.expr;
            return assign;
         }
         return variable<VarNode>(name, index);
      }

      // Parses an object or message creation, starting at its keyword, which the caller has
      // checked. Messages allow neither the bracketed name, nor constructor arguments, nor nested
      // objects. The ';' after the whole expression is left to the caller.
      ObjectDeclNode* Parser::parseObject(bool isMessage)
      {
         DepthGuard guard(*this);
         take();
         ObjectDeclNode* decl = node<ObjectDeclNode>();
         decl->isMessage = isMessage;
         decl->classNameExpr = parseClassName();
         expect('(');
         if (!isMessage && accept('['))
         {
            decl->isClassNameInternal = true;
            decl->objectNameExpr = kind() == ']' ? makeStr("", false, false) : parseExpression();
            expect(']');
         }
         else
         {
            S32 k = kind();
            // The name may be omitted if a parent, the arguments or the closing parenthesis
            // follows. A ',' counts only for objects; in a message it goes to parseExpression()
            // and fails there.
            bool noName = k == ')' || k == ':' || (!isMessage && k == ',');
            decl->objectNameExpr = noName ? makeStr("", false, false) : parseExpression();
         }
         decl->parentObject = StringTable->insert("");
         if (accept(':'))
            decl->parentObject = expect(TokIdentifier).text;
         if (!isMessage && accept(','))
         {
            decl->argList = parseArguments();
            // A comma promises at least one argument, so "new A(name, )" is rejected.
            if (!decl->argList)
               fail();
         }
         expect(')');
         if (accept('{'))
         {
            NodeList<SlotAssignNode> fields(decl->slotDecls);
            // Fields must all come before nested objects: a field after the first child matches
            // neither loop and fails at expect('}').
            while (kind() == TokIdentifier || kind() == TokDatablock)
               fields.add(parseFieldAssignment());
            NodeList<ObjectDeclNode> children(decl->subObjects);
            while (!isMessage && kind() == TokNew)
            {
               children.add(parseObject(false));
               // A nested object is not a statement, so its ';' has to be consumed here.
               expect(';');
            }
            expect('}');
         }
         return decl;
      }

      ExprNode* Parser::parsePrimary()
      {
         DepthGuard guard(*this);
         switch (kind())
         {
            case '(':
            {
               take();
               ExprNode* expr = parseExpression();
               expect(')');
               // Recorded after the inner expression is complete, so parentheses inside it cannot
               // replace the outer result.
               mLastParenExpr = expr;
               return expr;
            }
            case TokIntegerLiteral: return makeInt(take().intValue);
            case TokFloatLiteral:
            {
               const Token literal = take();
               FloatNode* n = makeFloat(literal.floatValue);
               n->wholeDigits = literal.wideInteger;
               return n;
            }
            case TokStringLiteral: return makeStr(take().text, false, false);
            case TokTaggedStringLiteral: return makeStr(take().text, true, false);
            case TokBreak:
               take();
               return makeConstant(StringTable->insert("break"));
            case TokVariableName: return parseVariable();
            case TokNew: return parseObject(false);
            case TokNewMsg: return parseObject(true);
            case TokIdentifier:
            {
               const char* name = take().text;
               if (kind() == '(')
                  return parseCall(nullptr, name);
               // With "::" the first identifier is the namespace. A qualified name must be a call:
               // "A::b" without '(' fails in parseCall(), while a lone identifier becomes a
               // constant.
               if (accept(TokColonColon))
               {
                  const char* function = expect(TokIdentifier).text;
                  return parseCall(name, function);
               }
               return makeConstant(name);
            }
            default: fail();
         }
      }

      // Copies the text, terminator included, into memory from consoleAlloc(), so the node has its
      // own writable characters apart from the token. text must not be null.
      StrConstNode* Parser::makeStr(const char* text, bool tag, bool doc)
      {
         StrConstNode* n = node<StrConstNode>();
         size_t length = std::strlen(text);
         n->str = static_cast<char*>(Compiler::consoleAlloc(static_cast<U32>(length + 1)));
         std::memcpy(n->str, text, length + 1);
         n->tag = tag;
         n->doc = doc;
         return n;
      }

      // Stores the pointer without copying the characters, unlike makeStr(), so name must stay
      // valid as long as the node is used.
      ConstantNode* Parser::makeConstant(const char* name)
      {
         ConstantNode* n = node<ConstantNode>();
         n->value = name;
         return n;
      }

      IntNode* Parser::makeInt(S32 value)
      {
         IntNode* n = node<IntNode>();
         n->value = value;
         return n;
      }

      FloatNode* Parser::makeFloat(F64 value)
      {
         FloatNode* n = node<FloatNode>();
         n->value = value;
         return n;
      }
   }

   // Clears the list first, so that it holds declarations of this run only. The parser is created
   // here, which also makes this the point from which stack use is measured. After an error the
   // list may still be partly filled, so callers should check the result.
   ParseResult parse()
   {
      Compiler::current().statements = nullptr;
      Parser parser;
      return parser.run();
   }

   // Head of the list built by the last parse(); null if it was cleared or nothing was completed.
   StmtNode* getParsedStatements() { return Compiler::current().statements; }
   // Forgets the list head only; the nodes themselves are not freed here.
   void clearParsedStatements() { Compiler::current().statements = nullptr; }
}
