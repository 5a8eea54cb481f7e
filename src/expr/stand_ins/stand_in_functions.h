// The functions of the stand-in table, declared from stand_ins.def; each lives in the file
// of its library.
#pragma once

#include "expr/stand_ins/stand_in.h"

namespace ferry::standin {

#define FERRY_STAND_IN(library, name, implementation, differs) uint32_t implementation(StandInCall& call);
#include "expr/stand_ins/stand_ins.def"
#undef FERRY_STAND_IN

}  // namespace ferry::standin
