#include "objects/object_arrays.h"

#include <algorithm>
#include <string>

#include "expr/arrays.h"
#include "expr/evaluator.h"
#include "host/format_message.h"
#include "host/runtime.h"
#include "objects/object_codes.h"
#include "objects/object_registry.h"

namespace ferry {
namespace {

constexpr int kObjectArrays = 51;
constexpr int kSingleObjects = 51;  // indexes 0 to 50 belong to single objects

std::unique_ptr<ArrayDescriptor>& descriptorSlot(Runtime& rt, uint8_t type, int array) {
    const ObjectTypeInfo& t = objectTypeInfo(type);
    if (array < 0 || array >= kObjectArrays)
        raise(formatMessage(msg::kBadDescriptor, (std::string(t.className) + " array").c_str(), array));
    TypeStorage& s = typeStorage(rt, type);
    if (s.arrays.empty()) s.arrays.resize(kObjectArrays);
    return s.arrays[static_cast<size_t>(array)];
}

const ArrayDescriptor& declaredDescriptor(Runtime& rt, uint8_t type, int array) {
    const auto& d = descriptorSlot(rt, type, array);
    if (!d) raise(formatMessage(msg::kArrayNotDeclared, std::string(objectTypeInfo(type).className).c_str(), array));
    return *d;
}

// Trunc(E) + 1: the elements and the spare after them (none when E is below 0).
size_t elementsWithSpare(const Bounds& b) {
    const int32_t n = trunc32(b.elements);
    return n < 0 ? 0 : static_cast<size_t>(n) + 1;
}

void appendNew(Runtime& rt, uint8_t type, size_t count) {
    checkListGrowth(typeStorage(rt, type).entries.size(), count);
    for (size_t i = 0; i < count; ++i) appendObject(rt, type);
}

}  // namespace

void declareObjectArray(Runtime& rt, uint8_t type, int array, const Bounds& b) {
    const ObjectTypeInfo& t = objectTypeInfo(type);
    if (!t.arraysDeclared) return;
    auto& slot = descriptorSlot(rt, type, array);
    slot = std::make_unique<ArrayDescriptor>();  // an earlier descriptor is abandoned
    TypeStorage& s = typeStorage(rt, type);
    // Types made by their create member (glass frames) get only the descriptor; the create
    // member appends the elements one by one.
    const bool createdByMember = t.declaration != ObjectDeclaration::Create;
    if (!createdByMember && s.entries.size() < kSingleObjects) appendNew(rt, type, kSingleObjects - s.entries.size());
    ArrayDescriptor& d = *slot;
    d.base = static_cast<int32_t>(s.entries.size());
    std::copy(b.offset, b.offset + 5, d.offset);
    std::copy(b.span, b.span + 5, d.span);
    if (!createdByMember) appendNew(rt, type, elementsWithSpare(b));
}

int32_t objectElementIndex(Runtime& rt, uint8_t type, int array) {
    if (!objectTypeInfo(type).arrayElements) return 0;
    // A copy: a subscript may call a routine that declares the array again.
    const ArrayDescriptor d = declaredDescriptor(rt, type, array);
    // The sum in double precision with the subscripts as they are; one truncation at the end,
    // so a fraction in one dimension carries into the next.
    const int count = rt.code.u8();
    double sum = d.base;
    int k = 0;
    for (; k < count - 1; ++k) {
        const double x = evalNumber(rt);
        const double offset = k < 5 ? d.offset[k] : 0;
        const double stride = k + 1 < 5 ? d.span[k + 1] : 1;
        sum += (offset + x) * stride;
    }
    const double x = evalNumber(rt);
    sum += (k < 5 ? d.offset[k] : 0) + x;
    return trunc32(sum);
}

void redimObjectArray(Runtime& rt, uint8_t type, int array, const Bounds& b) {
    const ObjectTypeInfo& t = objectTypeInfo(type);
    if (!t.arraysRedimensioned) return;
    auto& slot = descriptorSlot(rt, type, array);
    if (!slot) raise(formatMessage(msg::kArrayNotDeclared, std::string(t.className).c_str(), array));
    ArrayDescriptor& d = *slot;
    TypeStorage& s = typeStorage(rt, type);
    const int32_t newBase = static_cast<int32_t>(s.entries.size());
    const double oldTotal = d.span[0];
    // The surviving elements are the same instances, listed again from the new base on.
    const size_t survivors = b.elements <= oldTotal ? static_cast<size_t>(std::max(0, trunc32(b.elements)))
                                                    : static_cast<size_t>(std::max(0, d.span[0]));
    checkListGrowth(s.entries.size(), survivors);
    for (size_t i = 0; i < survivors; ++i) {
        const int64_t from = static_cast<int64_t>(d.base) + static_cast<int64_t>(i);
        if (from < 0 || from >= static_cast<int64_t>(s.entries.size())) raise(formatMessage(msg::kListIndex, static_cast<int>(from)));
        Object* survivor = s.entries[static_cast<size_t>(from)];
        s.entries.push_back(survivor);
    }
    if (b.elements > oldTotal) {
        const size_t wanted = elementsWithSpare(b);
        if (wanted > survivors) appendNew(rt, type, wanted - survivors);
    }
    d.base = newBase;
    std::copy(b.offset, b.offset + 5, d.offset);
    std::copy(b.span, b.span + 5, d.span);
}

}  // namespace ferry
