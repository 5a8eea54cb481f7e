// The declaration statement: scalar variables (kind 1) and arrays (kind 3), in the global
// store or the current level's local record, with the persistent flag's rules.
#include "expr/arrays.h"
#include "expr/evaluator.h"
#include "expr/store_access.h"
#include "host/format_message.h"
#include "host/runtime.h"
#include "interp/codes.h"
#include "interp/statement_table.h"
#include "objects/object_arrays.h"
#include "objects/object_codes.h"
#include "objects/object_registry.h"

namespace ferry {
namespace {

// Scalar declaration codes with a case of their own; the others read nothing after the type.
bool hasScalarCase(uint8_t t) { return t <= vtVariant || declarationReadsIndex(t); }

template <typename List, typename Entry>
void growUntil(List& list, int index, const Entry& fresh) {
    if (index < 0) raise(formatMessage(msg::kBadIndex, "Variable", index));
    if (static_cast<size_t>(index) >= list.size()) list.resize(static_cast<size_t>(index) + 1, fresh);
}

void growPoolUntil(Bytes& pool, int index, uint8_t t) {
    if (index < 0) raise(formatMessage(msg::kBadIndex, "Variable", index));
    const size_t need = (static_cast<size_t>(index) + 1) * kTypeWidth[t];
    if (pool.size() < need) pool.resize(need, 0);
}

void declareScalar(Runtime& rt, bool persistent) {
    const uint8_t t = rt.code.u8();
    if (!hasScalarCase(t)) return;
    if (t > vtVariant) {
        declareObject(rt, t, rt.code.u16());
        return;
    }
    const int index = rt.code.i16();

    Store& s = rt.store;
    const bool global = rt.calls.level == 0 || persistent;
    if (t == vtVariant) {  // variants are always global
        growUntil(s.variants, index, VariantCell{});
        VariantCell& cell = s.variants[static_cast<size_t>(index)];
        if (!persistent || (cell.kind != vkInteger && cell.kind != vkExtended && cell.kind != vkText))
            cell.kind = vkInteger;  // the stored 32-bit value stays as it was
        return;
    }
    if (t == vtFixString) {
        auto& list = global ? s.fixed : localRecord(rt).fixed;
        growUntil(list, index, TFixString{});
        const int32_t length = evalTrunc(rt);
        TFixString& f = list[static_cast<size_t>(index)];
        if (global && persistent && f.text.size() >= static_cast<size_t>(f.length > 0 ? f.length : 0)) return;
        f.text = blanks(length);
        f.length = length;
        return;
    }
    if (t == vtString) {
        auto& list = global ? s.strings : localRecord(rt).strings;
        growUntil(list, index, std::string());
        if (global && !persistent) list[static_cast<size_t>(index)].clear();
        return;
    }
    Bytes& pool = global ? s.scalars[t] : localRecord(rt).pools[t];
    growPoolUntil(pool, index, t);
    if (global && !persistent) std::fill_n(pool.begin() + static_cast<ptrdiff_t>(index) * kTypeWidth[t], kTypeWidth[t], 0);
}

void declareArrayStatement(Runtime& rt) {
    const Bounds b = readBoundsList(rt);
    const uint8_t t = rt.code.u8();
    const int n = rt.code.i16();
    if (t <= vtVariant) {
        declareArray(rt, t, n, b);
    } else if (t >= 30 && t <= 115) {
        declareObjectArray(rt, t, n, b);
    }
}

// stDeclare: [persistent] [kind], then kind 1 [type] [index] + extras, kind 3 [bounds]
// [type] [array] + extras; other kinds read nothing more.
void execDeclare(Runtime& rt) {
    const bool persistent = rt.code.u8() != 0;
    enum DeclarationKind : uint8_t {
#define FERRY_DECLARATION_KIND(code, name, meaning) name = code,
#include "interp/declaration_kinds.def"
#undef FERRY_DECLARATION_KIND
    };
    const uint8_t kind = rt.code.u8();
    if (kind == dkScalar)
        declareScalar(rt, persistent);
    else if (kind == dkArray)
        declareArrayStatement(rt);
}

}  // namespace

void registerDeclarationStatements(StatementTable& t) { t[stDeclare] = execDeclare; }

}  // namespace ferry
