/*
 * Encodes the x86-64 instructions that native routines need into a byte buffer, with one method
 * per instruction form. Jumps, calls and pool reads first write a zero displacement and record a
 * fixup. Labels start unbound and take the code offset they are bound at. finish(), called after
 * all emission, puts the deduplicated constants after the padded code and rewrites each fixup as a
 * displacement from the end of its four bytes.
 */
#include "interp/compiled/x64_assembler.h"

#include <cstddef>

namespace ferry::compiled::x64 {

Label Assembler::newLabel() {
    // -1 marks the label unbound until bind; finish returns empty code if a fixup still refers to
    // such a label.
    labels_.push_back(-1);
    return static_cast<Label>(labels_.size() - 1);
}

// The offset is that of the next byte emitted, so a label may be used by jumps before or after it
// is bound.
void Assembler::bind(Label l) { labels_[static_cast<size_t>(l)] = static_cast<int64_t>(code_.size()); }

Mem Assembler::constant(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    int k = 0;
    while (static_cast<size_t>(k) < constants_.size() && constants_[static_cast<size_t>(k)] != bits) ++k;
    if (static_cast<size_t>(k) == constants_.size()) constants_.push_back(bits);
    Mem m;
    m.constant = k;
    return m;
}

void Assembler::dword(uint32_t v) {
    for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
}

void Assembler::modrmMem(uint8_t reg, const Mem& m) {
    const uint8_t r = static_cast<uint8_t>(reg << 3);
    if (m.constant >= 0) {
        // [rip + disp32], resolved by finish(): no immediate ever follows such an operand.
        byte(static_cast<uint8_t>(0x05 | r));
        // Constant k is kept as label -1 - k so one fixup list serves both kinds: constant 0
        // becomes -1, constant 2 becomes -3.
        fixups_.push_back({code_.size(), -1 - m.constant});
        dword(0);
        return;
    }
    if (m.index >= 0) {
        // Mod 10 with rm 100 calls for a SIB byte; the SIB's top bits 11 give the scale of 8 that
        // atIndex promises.
        byte(static_cast<uint8_t>(0x84 | r));
        byte(static_cast<uint8_t>(0xC0 | (m.index << 3) | m.base));
    } else if (m.base == rsp) {
        // Rm 100 already means a SIB follows, so rsp as a base needs a SIB with no index and base
        // rsp (0x24).
        byte(static_cast<uint8_t>(0x84 | r));
        byte(0x24);
    } else {
        // Mod 10 takes a 32-bit displacement, used even when it is zero, which also covers rbp as
        // a base.
        byte(static_cast<uint8_t>(0x80 | r | m.base));
    }
    dword(static_cast<uint32_t>(m.disp));
}

void Assembler::rel32(Label l) {
    fixups_.push_back({code_.size(), l});
    dword(0);
}

void Assembler::movLoad(Reg r, Mem m) { byte(0x8B); modrmMem(r, m); }
void Assembler::movLoad64(Reg r, Mem m) { rexW(); byte(0x8B); modrmMem(r, m); }
void Assembler::movStore(Mem m, Reg r) { byte(0x89); modrmMem(r, m); }
void Assembler::movStoreImm(Mem m, int32_t v) {
    byte(0xC7);
    modrmMem(0, m);
    dword(static_cast<uint32_t>(v));
}
void Assembler::movStoreByte(Mem m, uint8_t v) {
    byte(0xC6);
    modrmMem(0, m);
    byte(v);
}
void Assembler::movImm(Reg r, int32_t v) {
    // Writing a 32-bit register clears its upper half, so the full register ends up holding the
    // zero-extended value.
    byte(static_cast<uint8_t>(0xB8 + r));
    dword(static_cast<uint32_t>(v));
}
void Assembler::movImm64(Reg r, uint64_t v) {
    rexW();
    byte(static_cast<uint8_t>(0xB8 + r));
    dword(static_cast<uint32_t>(v));
    dword(static_cast<uint32_t>(v >> 32));
}
void Assembler::mov64(Reg dst, Reg src) { rexW(); byte(0x89); modrmReg(src, dst); }
void Assembler::movsxd(Reg dst, Reg src) { rexW(); byte(0x63); modrmReg(dst, src); }
void Assembler::movsxdLoad(Reg dst, Mem m) { rexW(); byte(0x63); modrmMem(dst, m); }
void Assembler::inc(Reg r) { byte(0xFF); modrmReg(0, r); }
void Assembler::dec(Reg r) { byte(0xFF); modrmReg(1, r); }
void Assembler::decMem(Mem m) { byte(0xFF); modrmMem(1, m); }
void Assembler::incMem(Mem m) { byte(0xFF); modrmMem(0, m); }
void Assembler::neg(Reg r) { byte(0xF7); modrmReg(3, r); }
void Assembler::addImm(Reg r, int32_t v) { byte(0x81); modrmReg(0, r); dword(static_cast<uint32_t>(v)); }
void Assembler::subImmMem(Mem m, int32_t v) {
    byte(0x81);
    modrmMem(5, m);
    dword(static_cast<uint32_t>(v));
}
void Assembler::imulImm(Reg dst, Reg src, int32_t v) { byte(0x69); modrmReg(dst, src); dword(static_cast<uint32_t>(v)); }
void Assembler::sub64Load(Reg r, Mem m) { rexW(); byte(0x2B); modrmMem(r, m); }
void Assembler::sar64(Reg r, uint8_t bits) { rexW(); byte(0xC1); modrmReg(7, r); byte(bits); }
void Assembler::cmpLoad(Reg r, Mem m) { byte(0x3B); modrmMem(r, m); }
void Assembler::cmp64Load(Reg r, Mem m) { rexW(); byte(0x3B); modrmMem(r, m); }
void Assembler::cmp64(Reg a, Reg b) { rexW(); byte(0x39); modrmReg(b, a); }
void Assembler::xor32(Reg dst, Reg src) { byte(0x31); modrmReg(src, dst); }
void Assembler::test32(Reg a, Reg b) { byte(0x85); modrmReg(b, a); }
void Assembler::setcc(Cond c, Reg r) { byte(0x0F); byte(static_cast<uint8_t>(0x90 + c)); modrmReg(0, r); }
void Assembler::push(Reg r) { byte(static_cast<uint8_t>(0x50 + r)); }
void Assembler::pop(Reg r) { byte(static_cast<uint8_t>(0x58 + r)); }
void Assembler::ret() { byte(0xC3); }

void Assembler::jmp(Label l) { byte(0xE9); rel32(l); }
void Assembler::jcc(Cond c, Label l) { byte(0x0F); byte(static_cast<uint8_t>(0x80 + c)); rel32(l); }
void Assembler::call(Label l) { byte(0xE8); rel32(l); }
void Assembler::callAbsolute(const void* target) {
    // The target is absolute and is reached through rax, so whatever rax held before the call is
    // lost.
    movImm64(rax, reinterpret_cast<uintptr_t>(target));
    byte(0xFF);
    modrmReg(2, rax);
}

// Emits sub rsp, imm32 with a zero immediate; the returned place is passed to patch32 once the
// frame size is known.
size_t Assembler::subRspPatchable() {
    rexW();
    byte(0x81);
    modrmReg(5, rsp);
    const size_t place = code_.size();
    dword(0);
    return place;
}
void Assembler::patch32(size_t place, int32_t v) {
    for (int i = 0; i < 4; ++i) code_[place + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// The mandatory prefix goes before 0F; no REX byte is needed because only xmm0 to xmm7 and the
// legacy registers appear.
void Assembler::sse(uint8_t prefix, uint8_t op, uint8_t reg, const Mem& m) {
    byte(prefix);
    byte(0x0F);
    byte(op);
    modrmMem(reg, m);
}
void Assembler::sseReg(uint8_t prefix, uint8_t op, uint8_t reg, uint8_t rm) {
    byte(prefix);
    byte(0x0F);
    byte(op);
    modrmReg(reg, rm);
}

void Assembler::movsdLoad(Xmm x, Mem m) { sse(0xF2, 0x10, x, m); }
void Assembler::movsdStore(Mem m, Xmm x) { sse(0xF2, 0x11, x, m); }
void Assembler::movapd(Xmm dst, Xmm src) { sseReg(0x66, 0x28, dst, src); }
void Assembler::addsd(Xmm dst, Xmm src) { sseReg(0xF2, 0x58, dst, src); }
void Assembler::addsd(Xmm dst, Mem m) { sse(0xF2, 0x58, dst, m); }
void Assembler::subsd(Xmm dst, Xmm src) { sseReg(0xF2, 0x5C, dst, src); }
void Assembler::subsd(Xmm dst, Mem m) { sse(0xF2, 0x5C, dst, m); }
void Assembler::mulsd(Xmm dst, Xmm src) { sseReg(0xF2, 0x59, dst, src); }
void Assembler::ucomisd(Xmm a, Xmm b) { sseReg(0x66, 0x2E, a, b); }
void Assembler::ucomisd(Xmm a, Mem m) { sse(0x66, 0x2E, a, m); }
void Assembler::xorpd(Xmm dst, Xmm src) { sseReg(0x66, 0x57, dst, src); }
// Without REX.W the source register is read as 32 bits.
void Assembler::cvtsi2sd(Xmm dst, Reg src) { sseReg(0xF2, 0x2A, dst, src); }

CacheVector<uint8_t> Assembler::finish() {
    CacheVector<uint8_t> out = code_;
    while (out.size() % 8 != 0) out.push_back(0xCC);  // int3: never reached
    // Padding to a multiple of 8 puts each constant at an 8-byte offset from the code's start.
    const size_t pool = out.size();
    for (uint64_t c : constants_)
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(c >> (8 * i)));
    for (const Fixup& f : fixups_) {
        if (f.label >= 0 && labels_[static_cast<size_t>(f.label)] < 0) return {};  // a label never bound
        // A pool constant sits at pool + 8k: with 40 bytes of padded code, constant 2 (label -3)
        // is at 56.
        const int64_t target = f.label >= 0 ? labels_[static_cast<size_t>(f.label)]
                                            : static_cast<int64_t>(pool + 8 * static_cast<size_t>(-1 - f.label));
        // The field ends its instruction, so the displacement counts from place + 4: a jmp whose
        // E9 is at 10 has its field at 11, and a label bound at 40 gives 40 - 15 = 25.
        const int64_t disp = target - static_cast<int64_t>(f.place + 4);
        for (int i = 0; i < 4; ++i) out[f.place + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint64_t>(disp) >> (8 * i));
    }
    return out;
}

}  // namespace ferry::compiled::x64
