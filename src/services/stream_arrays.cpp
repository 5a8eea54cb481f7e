/*
 * Moves runs of array elements and the array fields of records between the variable store and a
 * stream, in the direction `write` picks. transferElements reads its operand from the code stream
 * in order (form, element type, array, then the start element's subscripts through
 * elementPosition, then the count) and moves element by element by type. Entries of the string
 * list move as their current bytes, fixed strings as padded text, and numeric elements as their
 * pool bytes. transferArrayField locates a record or record-array element and one of its array
 * fields, then moves fixed strings one by one and numeric fields as a single block.
 */
#include "services/stream_arrays.h"

#include <algorithm>

#include "expr/evaluator.h"
#include "expr/records.h"
#include "expr/store_access.h"
#include "host/format_message.h"
#include "host/messages.h"
#include "host/runtime.h"
#include "objects/object_reference.h"
#include "services/streams.h"

namespace ferry {

namespace {

// Position `k` elements after `start`, which must still be a position (32 bits).
int32_t positionAfter(int32_t start, int64_t k, int64_t width) {
    // Computed in 64 bits so the sum cannot wrap: start INT32_MAX - 2 with k 1 and width 4 raises
    // instead of becoming a negative position.
    const int64_t p = start + k * width;
    if (p < INT32_MIN || p > INT32_MAX) raise(formatMessage(msg::kBadIndex, "Array element at position", -1));
    return static_cast<int32_t>(p);
}

// A fixed string's bytes on the stream: its text padded with spaces to its length.
void writeFixed(TStream& s, const TFixString& f) {
    const std::string padded = cutAndPad(f.text, f.length);
    s.write(padded.data(), static_cast<int64_t>(padded.size()));
}

// The next `length` bytes become the text (spaces where the stream ends).
void readFixed(TStream& s, TFixString& f) {
    std::string text = cutAndPad(std::string(), f.length);
    s.read(text.data(), static_cast<int64_t>(text.size()));
    assignFixed(f, text);
}

}  // namespace

void transferElements(Runtime& rt, TStream& s, bool write) {
    const uint8_t form = rt.code.u8();
    const uint8_t t = rt.code.u8();
    const int array = form == 3 ? rt.code.i16() : objectIndexInSlot(rt, rt.code.u8());
    // Checked before anything is indexed by `t`, because kTypeWidth and arrayPools are both looked
    // up with it.
    if (t > vtFixString) raise(formatMessage(msg::kStreamElementType, t));
    const int32_t start = elementPosition(rt, arrayDescriptor(rt, t, array), t);
    const int32_t count = evalTrunc(rt);
    Store& st = rt.store;
    // A list entry moves exactly its current length and that length never changes; on reading, it
    // is first blanked so a short stream leaves spaces rather than the old text.
    if (t == vtString) {
        for (int64_t k = 0; k < count; ++k) {
            const int32_t pos = positionAfter(start, k, 1);
            // Any negative position raises here, before the list is indexed.
            if (pos < 0) raiseListIndex(pos);
            // Entries past the list's end hold no text yet: nothing to write or to fill.
            if (static_cast<size_t>(pos) >= st.stringArray.size()) break;
            std::string& e = st.stringArray[static_cast<size_t>(pos)];
            if (write) {
                s.write(e.data(), static_cast<int64_t>(e.size()));
            } else {
                std::fill(e.begin(), e.end(), ' ');
                s.read(e.data(), static_cast<int64_t>(e.size()));
            }
        }
        return;
    }
    if (t == vtFixString) {
        for (int64_t k = 0; k < count; ++k) {
            TFixString& e = listEntry(st.fixedArray, positionAfter(start, k, 1));
            if (write) writeFixed(s, e);
            else readFixed(s, e);
        }
        return;
    }
    // Positions are byte offsets in the pool, stepping by the type's width: width 4, start 8, k 2
    // gives 16.
    const int64_t w = kTypeWidth[t];
    for (int64_t k = 0; k < count; ++k) {
        uint8_t* p = arrayPoolAt(st.arrayPools[t], positionAfter(start, k, w), t);
        // Read and write counts are not examined, so a short read leaves the rest of that
        // element's old bytes.
        if (write) s.write(p, w);
        else s.read(p, w);
    }
}

void transferArrayField(Runtime& rt, TStream& s, bool write) {
    const uint8_t form = rt.code.u8();
    RecordElement at;
    // Form 37 names a single record; form 38 reads an element of a record array, whose subscripts
    // follow.
    if (form == 37) {
        at.record = rt.code.u16();
    } else if (form == 38) {
        const int array = rt.code.i16();
        at = readRecordElement(rt, array, ElementRule::TruncateOnce);
    } else {
        rt.code.skip(2);
        return;
    }
    const uint8_t fieldType = rt.code.u8();
    const int field = rt.code.u16();
    // Anything but an array field returns here, after its whole operand has been read.
    if (fieldType < 14 || fieldType > 21) return;

    const TStructs& r = recordAt(rt, at.record);
    const FieldInfo info = recordField(r, field);
    // Maps field types 14 to 21 onto element types 1 to 8.
    const uint8_t t = static_cast<uint8_t>(fieldType - 13);
    const ArrayDescriptor a = arrayDescriptor(rt, t, info.array);
    const int32_t start = regionPosition(a.base, at.element, info.count);
    // Only the first dimension's span counts; a span of zero or below moves nothing.
    const int64_t n = a.span[0] > 0 ? a.span[0] : 0;
    Store& st = rt.store;
    if (t == vtFixString) {
        for (int64_t k = 0; k < n; ++k) {
            TFixString& e = listEntry(st.fixedArray, positionAfter(start, k, 1));
            if (write) writeFixed(s, e);
            else readFixed(s, e);
        }
        return;
    }
    // Numeric fields move in one copy between the pool and the stream.
    Bytes& pool = st.arrayPools[t];
    const int64_t bytes = n * kTypeWidth[t];
    // Returning first means an empty field never raises, whatever its start.
    if (bytes == 0) return;
    // The whole run is checked once: start 100 with 5 elements of width 8 needs a pool of at least
    // 140 bytes.
    if (start < 0 || start + bytes > static_cast<int64_t>(pool.size()))
        raise(formatMessage(msg::kBadIndex, "Array element at position", start));
    // Reading goes through readBuffer, so a stream with fewer than `bytes` bytes left raises a
    // stream read error.
    if (write) s.write(pool.data() + start, bytes);
    else s.readBuffer(pool.data() + start, bytes);
}

}  // namespace ferry
