// What other object types use of the file stream (type 46) and memory stream (type 47): the
// lookup of a stream a program names (pictures, grids, rich edits and string lists load from
// and save to streams), and the refusal of files in a sandboxed run.
#pragma once

#include <string>

#include "objects/object.h"

namespace ferry {

struct Runtime;
class TStream;

// The stream a file-stream or memory-stream reference names; null for any other type. A
// file-stream slot that holds nothing, or a bad index, is a run-time error.
TStream* streamObject(Runtime& rt, ObjectRef object);

// A sandboxed run (the fuzz target) opens no files: opening fails as for a file that
// cannot be opened (or created).
void refuseFilesWhenSandboxed(Runtime& rt, const std::string& name, bool create);

}  // namespace ferry
