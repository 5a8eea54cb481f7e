#include "services/notify_icon_records.h"

#include <algorithm>
#include <cstring>

#include "objects/member_args.h"
#include "objects/object_types.h"

// The first byte of the executable's mapping, provided by the linker.
extern "C" const char __executable_start;

namespace ferry {
namespace {

int32_t readField(const TNotifyIconData& r, int offset) {
    int32_t v;
    std::memcpy(&v, r.bytes + offset, 4);
    return v;
}

void writeField(TNotifyIconData& r, int offset, int32_t v) { std::memcpy(r.bytes + offset, &v, 4); }

template <int Offset>
void setIconField(Runtime& rt, ObjectRef r) {
    const int32_t v = argInt(rt);
    writeField(objectAs<TNotifyIconData>(rt, r), Offset, v);
}

template <int Offset>
void getIconField(Runtime& rt, ObjectRef r, EvalFrame& f) {
    pushIntResult(f, readField(objectAs<TNotifyIconData>(rt, r), Offset));
}

// The text's bytes from the first byte of the tip field on, then a zero byte. The field holds
// 64 bytes, so a longer text is cut at 63 bytes and the record is never written past.
void setIconTip(Runtime& rt, ObjectRef r) {
    const std::string text = argText(rt);
    TNotifyIconData& d = objectAs<TNotifyIconData>(rt, r);
    const size_t n = std::min(text.size(), static_cast<size_t>(TNotifyIconData::kTipBytes - 1));
    std::memcpy(d.bytes + TNotifyIconData::kTipOffset, text.data(), n);
    d.bytes[TNotifyIconData::kTipOffset + n] = 0;
}

void getIconTip(Runtime& rt, ObjectRef r, EvalFrame& f) {
    const TNotifyIconData& d = objectAs<TNotifyIconData>(rt, r);
    const auto* tip = reinterpret_cast<const char*>(d.bytes + TNotifyIconData::kTipOffset);
    pushTextResult(f, std::string_view(tip, strnlen(tip, TNotifyIconData::kTipBytes)));
}

std::unique_ptr<Object> createRecord(Runtime&, ObjectRef) { return std::make_unique<TNotifyIconData>(); }

// A declaration sets the size and identifier fields; the others keep what they held.
void declareRecord(Runtime&, Object& record, ObjectRef) {
    auto* d = dynamic_cast<TNotifyIconData*>(&record);
    if (!d) raiseInvalidCast();
    writeField(*d, 0, TNotifyIconData::kSize);
    writeField(*d, 8, moduleInstanceHandle());
}

const MemberEntry kMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "services/notify_icon_members.def"
#undef FERRY_MEMBER
};

}  // namespace

int32_t moduleInstanceHandle() {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(&__executable_start));
}

TNotifyIconData& notifyIconRecord(Runtime& rt, int32_t index) { return objectAs<TNotifyIconData>(rt, {71, index}); }

void registerNotifyIconRecords() { registerObjectType(71, createRecord, kMembers, declareRecord); }

}  // namespace ferry
