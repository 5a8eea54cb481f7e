// The members of the file stream (type 46) and the memory stream (type 47). Most members
// are shared: they act on the stream whatever its medium. The file stream's open and close
// fill and empty its table slot; the memory stream's own members reach its block.
#include "services/stream_members.h"

#include <memory>

#include "expr/arrays.h"
#include "expr/records.h"
#include "host/format_message.h"
#include "host/messages.h"
#include "objects/member_args.h"
#include "objects/object_registry.h"
#include "objects/object_types.h"
#include "platform/checked_copy.h"
#include "services/stream_arrays.h"
#include "services/stream_text.h"
#include "services/streams.h"

namespace ferry {

TStream* streamObject(Runtime& rt, ObjectRef object) {
    if (object.type != 46 && object.type != 47) return nullptr;
    return &objectAs<TStream>(rt, object);
}

void refuseFilesWhenSandboxed(Runtime& rt, const std::string& name, bool create) {
    if (rt.sandboxed) raise(formatMessageText(create ? msg::kCannotCreateFile : msg::kCannotOpenFile, name));
}

namespace {

TStream& streamOf(Runtime& rt, ObjectRef s) { return objectAs<TStream>(rt, s); }

// --- the file stream's slot ---

// The slot of a file stream; an index outside the table is a run-time error.
Object*& fileSlot(Runtime& rt, ObjectRef s) {
    TypeStorage& st = typeStorage(rt, 46);
    if (s.index < 0 || static_cast<size_t>(s.index) >= st.entries.size())
        raise(formatMessage(msg::kBadIndex, "TFileStream", s.index));
    return st.entries[static_cast<size_t>(s.index)];
}

// Opens into the slot. An earlier stream in the slot is abandoned, not closed: it stays
// open until the process ends.
void openInto(Runtime& rt, ObjectRef s, const std::string& name, int32_t mode) {
    Object*& slot = fileSlot(rt, s);
    refuseFilesWhenSandboxed(rt, name, ((static_cast<uint32_t>(mode) | fmShareDenyNone) & 0xFFFF) == fmCreate);
    std::unique_ptr<Object> stream(openFileStream(name, static_cast<uint32_t>(mode) | fmShareDenyNone));
    slot = stream.get();
    typeStorage(rt, 46).owned.push_back(std::move(stream));
}

void fileOpen(Runtime& rt, ObjectRef s) {
    const std::string name = argText(rt);
    const int32_t mode = argInt(rt);
    openInto(rt, s, name, mode);
}

void fileOpenResult(Runtime& rt, ObjectRef s, EvalFrame& f) {
    const std::string name = argText(rt);
    const int32_t mode = argRound(rt);
    double result = -1;
    try {
        openInto(rt, s, name, mode);
    } catch (const RuntimeError&) {
        result = 0;  // the expression reports the failure by its value
    }
    pushNumberResult(f, result);
}

void fileClose(Runtime& rt, ObjectRef s) {
    Object*& slot = fileSlot(rt, s);
    Object* stream = slot;
    if (!stream) return;
    slot = nullptr;
    auto& owned = typeStorage(rt, 46).owned;
    for (auto it = owned.begin(); it != owned.end(); ++it) {
        if (it->get() == stream) {
            owned.erase(it);  // closes the file
            break;
        }
    }
}

void fileHandle(Runtime& rt, ObjectRef s, EvalFrame& f) { pushIntResult(f, objectAs<TFileStream>(rt, s).handle()); }

// --- shared members ---

void streamReadNumber(Runtime& rt, ObjectRef s, EvalFrame& f) {
    const int32_t width = argRound(rt);
    pushNumberResult(f, readNumber(streamOf(rt, s), width));
}

void streamReadText(Runtime& rt, ObjectRef s, EvalFrame& f) {
    const int32_t count = argRound(rt);
    pushTextResult(f, readText(streamOf(rt, s), count));
}

void streamWriteNumber(Runtime& rt, ObjectRef s) {
    const double value = argDouble(rt);
    const double width = argDouble(rt);
    writeNumber(streamOf(rt, s), value, width);
}

void streamWriteText(Runtime& rt, ObjectRef s) {
    const std::string text = argText(rt);
    const int32_t count = argInt(rt);
    writeText(streamOf(rt, s), text, count);
}

void streamSeek(Runtime& rt, ObjectRef s) {
    const int32_t offset = argInt(rt);
    const int32_t origin = argInt(rt);
    streamOf(rt, s).seek(offset, origin);
}

void streamIgnoreInt(Runtime& rt, ObjectRef s) {
    argInt(rt);
    streamOf(rt, s);  // the slot must hold a stream all the same
}

void streamSize(Runtime& rt, ObjectRef s, EvalFrame& f) { pushNumberResult(f, static_cast<double>(streamOf(rt, s).size())); }

void streamSetPosition(Runtime& rt, ObjectRef s) {
    const int32_t p = argInt(rt);
    streamOf(rt, s).setPosition(p);
}

void streamPosition(Runtime& rt, ObjectRef s, EvalFrame& f) {
    pushNumberResult(f, static_cast<double>(streamOf(rt, s).position()));
}

// Source operand: the source type, a kind byte, a slot (kind 12) or a 2-byte index, one
// ignored byte, the count, one ignored byte.
void streamCopyFrom(Runtime& rt, ObjectRef s) {
    ObjectRef source;
    source.type = rt.code.u8();
    const uint8_t kind = rt.code.u8();
    source.index = kind == 12 ? objectIndexInSlot(rt, rt.code.u8()) : rt.code.i16();
    argIgnored(rt);
    const int32_t count = argInt(rt);
    argIgnored(rt);
    TStream& target = streamOf(rt, s);
    if (TStream* from = streamObject(rt, source)) target.copyFrom(*from, count);
}

void streamReadLine(Runtime& rt, ObjectRef s, EvalFrame& f) { pushTextResult(f, readLine(streamOf(rt, s))); }

void streamWriteLine(Runtime& rt, ObjectRef s) {
    const std::string text = argText(rt);
    writeLine(streamOf(rt, s), text);
}

void streamLineCount(Runtime& rt, ObjectRef s, EvalFrame& f) {
    pushNumberResult(f, static_cast<double>(lineCount(streamOf(rt, s))));
}

void streamWriteElements(Runtime& rt, ObjectRef s) { transferElements(rt, streamOf(rt, s), true); }
void streamReadElements(Runtime& rt, ObjectRef s) { transferElements(rt, streamOf(rt, s), false); }
void streamWriteField(Runtime& rt, ObjectRef s) { transferArrayField(rt, streamOf(rt, s), true); }
void streamReadField(Runtime& rt, ObjectRef s) { transferArrayField(rt, streamOf(rt, s), false); }

void streamAtEnd(Runtime& rt, ObjectRef s, EvalFrame& f) {
    TStream& st = streamOf(rt, s);
    pushNumberResult(f, st.position() < st.size() ? 0 : -1);
}

// Writes the resource whose length field stands at `position` in the image: it passes
// through the resource scratch stream, and the code position is kept.
void streamWriteResource(Runtime& rt, ObjectRef s) {
    const int32_t position = argInt(rt);
    TStream& st = streamOf(rt, s);
    const uint32_t back = rt.code.pos;
    rt.code.seek(position);
    const int32_t length = rt.code.i32();
    rt.scratch.clear();
    if (length > 0) {
        const uint32_t avail = rt.code.size() - rt.code.pos;
        rt.scratch.resize(static_cast<uint32_t>(length) < avail ? static_cast<uint32_t>(length) : avail);
        rt.code.read(rt.scratch.data(), static_cast<uint32_t>(rt.scratch.size()));
    }
    rt.code.pos = back;
    st.write(rt.scratch.data(), static_cast<int64_t>(rt.scratch.size()));
}

void streamReadByte(Runtime& rt, ObjectRef s, EvalFrame& f) {
    uint8_t b = 0;  // past the end: 0
    streamOf(rt, s).read(&b, 1);
    pushNumberResult(f, b);
}

void streamWriteByte(Runtime& rt, ObjectRef s) {
    const uint8_t b = static_cast<uint8_t>(argInt(rt));
    streamOf(rt, s).write(&b, 1);
}

// --- the memory stream's own members ---

TMemoryStream& memoryOf(Runtime& rt, ObjectRef s) { return objectAs<TMemoryStream>(rt, s); }

void memorySetSize(Runtime& rt, ObjectRef s) {
    const int32_t size = argInt(rt);
    memoryOf(rt, s).setSize(size);
}

void memoryClear(Runtime& rt, ObjectRef s) { memoryOf(rt, s).clear(); }

void memoryWritePieces(Runtime& rt, ObjectRef s) {
    const std::string text = argText(rt);
    const int32_t count = argInt(rt);
    TMemoryStream& m = memoryOf(rt, s);
    const int64_t total = count < 0 ? 0 : (static_cast<size_t>(count) < text.size() ? count : static_cast<int64_t>(text.size()));
    for (int64_t done = 0; done < total;) {
        const int64_t n = total - done < 32000 ? total - done : 32000;
        m.writeBuffer(text.data() + done, n);
        done += n;
    }
}

void memoryAddress(Runtime& rt, ObjectRef s, EvalFrame& f) {
    uint8_t* block = memoryOf(rt, s).memory();
    pushNumberResult(f, block ? static_cast<double>(static_cast<int32_t>(programAddress(block))) : 0);
}

void memoryWriteFrom(Runtime& rt, ObjectRef s) {
    const uint32_t address = static_cast<uint32_t>(argInt(rt));
    const int32_t count = argInt(rt);
    TMemoryStream& m = memoryOf(rt, s);
    if (count <= 0) return;
    checkBlockBytes(static_cast<uint64_t>(count));
    std::unique_ptr<uint8_t[]> buf(new uint8_t[static_cast<size_t>(count)]);
    if (!copyFromAddress(buf.get(), address, static_cast<uint64_t>(count))) raise(formatMessage(msg::kBadAddress, address));
    m.write(buf.get(), count);
}

void memoryReadInto(Runtime& rt, ObjectRef s) {
    const uint32_t address = static_cast<uint32_t>(argInt(rt));
    const int32_t count = argInt(rt);
    TMemoryStream& m = memoryOf(rt, s);
    if (count <= 0) return;
    const int64_t at = m.position();
    // The bytes must lie in the block: beyond its end there is nothing to copy.
    if (at < 0 || at + count > m.size()) raise(msg::kStreamRead);
    if (!copyToAddress(address, m.memory() + at, static_cast<uint64_t>(count))) raise(formatMessage(msg::kBadAddress, address));
    m.setPosition(at + count);
}

std::unique_ptr<Object> createMemoryStream(Runtime&, ObjectRef) { return std::make_unique<TMemoryStream>(); }

const MemberEntry kFileStreamMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "services/file_stream_members.def"
#undef FERRY_MEMBER
};

const MemberEntry kMemoryStreamMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "services/memory_stream_members.def"
#undef FERRY_MEMBER
};

}  // namespace

void registerStreams() {
    registerObjectType(46, nullptr, kFileStreamMembers);
    registerObjectType(47, createMemoryStream, kMemoryStreamMembers);
}

}  // namespace ferry
