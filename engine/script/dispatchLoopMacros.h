#pragma once
// The shorthand of the dispatch loop (`runActivations` in script/compiledEval.cpp), which includes
// this file last among its headers and undefines every name after the loop; nothing else
// includes it.
//
// These macros name the loop's own locals (the registers `ip`, `code`, `cold`, the
// stack tops `iTop` and `fTop` over the interpreter's value stacks, `exitCode`, `act`,
// `dispatchTable`) and its labels (`coldExit`, `valueStackOverflow`, `label_<instruction>`): they
// are the loop's words, not functions, so that the registers stay locals the compiler keeps in
// machine registers and a full stack leaves through the loop's own exit. Used anywhere else they
// would mean nothing.

// Loads the running activation's registers from its record (on entry, after a call or a return).
#define LOAD_ACTIVATION()               \
   do                                   \
   {                                    \
      cold = &act->cold;                \
      code = act->code;                 \
      ip = act->resumeIp;               \
   } while (0)

// Hands the stack tops to code that may run script or push onto them, and takes them back.
#define SYNC_OUT()           \
   do                        \
   {                         \
      in.intTop = iTop;      \
      in.floatTop = fTop;    \
   } while (0)
#define SYNC_IN()            \
   do                        \
   {                         \
      iTop = in.intTop;      \
      fTop = in.floatTop;    \
   } while (0)
// Runs an out-of-line instruction: the stacks go over to it and come back, and an exit it
// answers leaves the loop.
#define RUN_COLD(call)                 \
   do                                  \
   {                                   \
      SYNC_OUT();                      \
      ip = (call);                     \
      SYNC_IN();                       \
      if (ip >= FirstExit) [[unlikely]] \
      {                                \
         exitCode = ip;                \
         goto coldExit;                \
      }                                \
   } while (0)

// Bounds-checked pushes; reads are masked into the stack (see ValueStackMask).
#define INT_PUSH(value)                 \
   do                                   \
   {                                    \
      if (++iTop >= ValueStackSize) [[unlikely]] \
         goto valueStackOverflow;       \
      in.intStack[iTop] = (value);               \
   } while (0)
#define FLOAT_PUSH(value)               \
   do                                   \
   {                                    \
      if (++fTop >= ValueStackSize) [[unlikely]] \
         goto valueStackOverflow;       \
      in.floatStack[fTop] = (value);               \
   } while (0)
#define INT_AT(i) in.intStack[(i) & ValueStackMask]
#define FLOAT_AT(i) in.floatStack[(i) & ValueStackMask]

// The two top entries as `l` (the top) and `r` (below it), replaced by the expression's value;
// a compare pushes its answer onto the integer stack.
#define INT_BINARY(expr)                                      \
   do                                                         \
   {                                                          \
      const S64 l = INT_AT(iTop);                             \
      const S64 r = INT_AT(iTop - 1);                         \
      iTop--;                                                 \
      INT_AT(iTop) = (expr);                                  \
   } while (0)
#define FLOAT_BINARY(expr)                                    \
   do                                                         \
   {                                                          \
      const F64 l = FLOAT_AT(fTop);                           \
      const F64 r = FLOAT_AT(fTop - 1);                       \
      fTop--;                                                 \
      FLOAT_AT(fTop) = (expr);                                \
   } while (0)
#define FLOAT_COMPARE(expr)                                   \
   do                                                         \
   {                                                          \
      const F64 l = FLOAT_AT(fTop);                           \
      const F64 r = FLOAT_AT(fTop - 1);                       \
      fTop -= 2;                                              \
      INT_PUSH((expr) ? 1 : 0);                               \
   } while (0)

// A variable instruction forgets the object, field and documentation registers.
#define FORGET_REGISTERS() cold->forgetRegisters()
// A conditional jump: to its operand, or past it.
#define JUMP_IF(condition) ip = (condition) ? U32(code[ip]) : ip + 1
// `&&` / `||`: a jump keeps the deciding value for its target; falling through drops it.
#define JUMP_KEEPING_IF(condition) \
   do                              \
   {                               \
      if (condition)               \
         ip = U32(code[ip]);       \
      else                         \
      {                            \
         iTop--;                   \
         ip++;                     \
      }                            \
   } while (0)

// The running instruction's own position, while ip is still just past its first word: every
// instruction that needs it reads it before moving ip over its operands. It has no register of
// its own, which the stack tops need more.
#define INSTRUCTION_IP (ip - 1)
// A superinstruction's record (script/instructionRewrite.h).
#define STEP_RECORD() cold->block->rewritten.stepOf(code[INSTRUCTION_IP])
// The record, with the variable its shape names selected (as its SelectVariable word would) and
// at hand as `variable`.
#define SELECT_STEP_VARIABLE(step, variable)                                      \
   const FusedStep& step = STEP_RECORD();                                         \
   [[maybe_unused]] Variable* const variable = selectStepVariable(in, step, code, cold->variables); \
   FORGET_REGISTERS()

// Each instruction's code is both a case of the switch and a label of the dispatch table.
#define INSTRUCTION(name) \
   case name:             \
   label_##name
// A superinstruction is reached through the table only (a breakpoint never hides one).
#define SUPER(name) label_##name
// Fills the dispatch table (`dispatchTable`) on the loop's first run: every instruction's and
// superinstruction's label, the default for any other word.
#define TABLE_ENTRY(name) dispatchTable[name] = &&label_##name;
#define FILL_DISPATCH_TABLE()                   \
   do                                           \
   {                                            \
      for (void*& target : dispatchTable)       \
         target = &&label_default;              \
      FOR_EACH_INSTRUCTION(TABLE_ENTRY)         \
      FOR_EACH_SUPERINSTRUCTION(TABLE_ENTRY)    \
   } while (0)
