// The data pointer and the embedded resources: stRestore moves the data pointer, and
// stSaveResource writes a resource into a file.
#include <fcntl.h>
#include <unistd.h>

#include "expr/builtin_args.h"
#include "host/format_message.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/codes.h"
#include "interp/statement_table.h"
#include "platform/path_mapper.h"

namespace ferry {
namespace {

void execRestore(Runtime& rt) {
    const int32_t offset = rt.code.i32();
    rt.layout.dataPointer = rt.layout.dataBase + static_cast<uint32_t>(offset);
}

// The position must be one the resource table holds (what bfResourcePosition gives): any
// other is a run-time error rather than a length read from the middle of the code. The file
// is created or replaced; one that cannot be created is the stream error "Cannot create
// file NAME".
void execSaveResource(Runtime& rt) {
    const int32_t position = evalTrunc(rt);
    const std::string name = evalText(rt);
    int k = -1;
    for (size_t i = 0; i < rt.layout.resources.size(); ++i)
        if (static_cast<int64_t>(rt.layout.resources[i]) == position) k = static_cast<int>(i);
    if (k < 0) raise(formatMessage(msg::kNoResourceAt, position));
    fetchResource(rt, k);
    if (rt.sandboxed) return;
    const MappedPath m = mapPath(name);
    const int fd = m.ok() ? ::open(m.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666) : -1;
    if (fd < 0) raise(formatMessageText(msg::kCannotCreateFile, name));
    for (size_t done = 0; done < rt.scratch.size();) {
        const ssize_t n = ::write(fd, rt.scratch.data() + done, rt.scratch.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace

void registerDataStatements(StatementTable& t) {
    t[stRestore] = execRestore;
    t[stSaveResource] = execSaveResource;
}

}  // namespace ferry
