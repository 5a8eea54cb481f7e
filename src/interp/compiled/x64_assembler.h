// A small x86-64 assembler for the machine code of native routines (native_routines.cpp):
// the instructions that code needs and nothing more, with labels resolved when the code is
// finished and a pool of 8-byte constants read relative to the instruction pointer.
//
// Only the eight legacy registers and xmm0 to xmm7 are used, so no instruction needs the
// register-extension bits; 64-bit forms set REX.W. Every memory operand is written with a
// 32-bit displacement, which keeps the encoder to one form per addressing shape.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "interp/compiled/cache_allocator.h"

namespace ferry::compiled::x64 {

enum Reg : uint8_t { rax = 0, rcx = 1, rdx = 2, rbx = 3, rsp = 4, rbp = 5, rsi = 6, rdi = 7 };
enum Xmm : uint8_t { xmm0 = 0, xmm1, xmm2, xmm3, xmm4, xmm5, xmm6, xmm7 };

// Condition codes of Jcc and SETcc. After ucomisd, "below" is "less or unordered" and
// "parity" is "unordered".
enum Cond : uint8_t {
    Overflow = 0x0, Below = 0x2, AboveEqual = 0x3, Equal = 0x4, NotEqual = 0x5, BelowEqual = 0x6,
    Above = 0x7, Sign = 0x8, Parity = 0xA, NoParity = 0xB, Less = 0xC, GreaterEqual = 0xD, LessEqual = 0xE, Greater = 0xF,
};

// A memory operand: [base + disp], [base + index * 8 + disp] or a constant of the pool.
struct Mem {
    Reg base = rax;
    int8_t index = -1;  // a register scaled by 8, or none
    int32_t disp = 0;
    int constant = -1;  // an entry of the constant pool (instruction-pointer relative)
};
inline Mem at(Reg base, int32_t disp) { return Mem{base, -1, disp, -1}; }
inline Mem atIndex(Reg base, Reg index, int32_t disp = 0) { return Mem{base, static_cast<int8_t>(index), disp, -1}; }

using Label = int;

class Assembler {
public:
    Label newLabel();
    void bind(Label l);
    // The pool entry holding `value`'s bits (one entry per distinct value).
    Mem constant(double value);

    // Integer moves and arithmetic (32-bit unless named 64).
    void movLoad(Reg r, Mem m);          // mov r32, [m]
    void movLoad64(Reg r, Mem m);        // mov r64, [m]
    void movStore(Mem m, Reg r);         // mov [m], r32
    void movStoreImm(Mem m, int32_t v);  // mov dword [m], imm32
    void movStoreByte(Mem m, uint8_t v); // mov byte [m], imm8
    void movImm(Reg r, int32_t v);       // mov r32, imm32
    void movImm64(Reg r, uint64_t v);    // mov r64, imm64
    void mov64(Reg dst, Reg src);        // mov r64, r64
    void movsxd(Reg dst, Reg src);       // movsxd r64, r32
    void movsxdLoad(Reg dst, Mem m);     // movsxd r64, dword [m]
    void inc(Reg r);
    void dec(Reg r);
    void decMem(Mem m);                  // dec dword [m]
    void incMem(Mem m);                  // inc dword [m]
    void neg(Reg r);
    void addImm(Reg r, int32_t v);
    void subImmMem(Mem m, int32_t v);    // sub dword [m], imm32
    void imulImm(Reg dst, Reg src, int32_t v);
    void sub64Load(Reg r, Mem m);        // sub r64, [m]
    void sar64(Reg r, uint8_t bits);
    void cmpLoad(Reg r, Mem m);          // cmp r32, [m]
    void cmp64Load(Reg r, Mem m);        // cmp r64, [m]
    void cmp64(Reg a, Reg b);            // cmp a64, b64
    void xor32(Reg dst, Reg src);
    void test32(Reg a, Reg b);
    void setcc(Cond c, Reg r);           // the low byte of rax, rcx, rdx or rbx
    void push(Reg r);
    void pop(Reg r);
    void ret();

    // Jumps and calls, all with 32-bit displacements.
    void jmp(Label l);
    void jcc(Cond c, Label l);
    void call(Label l);
    void callAbsolute(const void* target);  // through rax
    // A 32-bit immediate patched once its value is known (the frame size); returns its place.
    size_t subRspPatchable();
    void patch32(size_t place, int32_t v);

    // Scalar doubles.
    void movsdLoad(Xmm x, Mem m);
    void movsdStore(Mem m, Xmm x);
    void movapd(Xmm dst, Xmm src);
    void addsd(Xmm dst, Xmm src);
    void addsd(Xmm dst, Mem m);
    void subsd(Xmm dst, Xmm src);
    void subsd(Xmm dst, Mem m);
    void mulsd(Xmm dst, Xmm src);
    void ucomisd(Xmm a, Xmm b);
    void ucomisd(Xmm a, Mem m);
    void xorpd(Xmm dst, Xmm src);
    void cvtsi2sd(Xmm dst, Reg src);     // from a 32-bit integer

    // The finished code: the labels resolved and the constant pool after the code. Every
    // label used must be bound (empty when one is not). The code refers to itself only by relative displacements, so
    // it runs wherever it is copied.
    CacheVector<uint8_t> finish();
    size_t size() const { return code_.size(); }
    // The offset of a bound label in the finished code.
    size_t offsetOf(Label l) const { return static_cast<size_t>(labels_[static_cast<size_t>(l)]); }

private:
    void byte(uint8_t b) { code_.push_back(b); }
    void dword(uint32_t v);
    void rexW() { byte(0x48); }
    void modrmReg(uint8_t reg, uint8_t rm) { byte(static_cast<uint8_t>(0xC0 | (reg << 3) | rm)); }
    void modrmMem(uint8_t reg, const Mem& m);
    void sse(uint8_t prefix, uint8_t op, uint8_t reg, const Mem& m);
    void sseReg(uint8_t prefix, uint8_t op, uint8_t reg, uint8_t rm);
    void rel32(Label l);

    struct Fixup {
        size_t place;   // the displacement's first byte
        Label label;    // a code label, or -1 - k for constant k
    };
    // In the compiled code's own memory, like all of it (see cache_allocator.h).
    CacheVector<uint8_t> code_;
    CacheVector<int64_t> labels_;
    CacheVector<Fixup> fixups_;
    CacheVector<uint64_t> constants_;
};

}  // namespace ferry::compiled::x64
