// The application (object type 85): the one instance of the process, whatever object index
// a program names. This part holds what needs no window: the title, the executable's name,
// the hint settings (stored until the desktop shows hints) and the help file name; the
// desktop module supplies the icon, handle, minimize and help members.
#pragma once

#include <cstdint>
#include <string>

#include "objects/object.h"

namespace ferry {

struct Runtime;

class TApplication : public Object {
public:
    std::string title;
    std::string helpFile;
    int32_t hintColor = static_cast<int32_t>(0x80000018);  // the system colour of hint windows
    int32_t hintPause = 500;
    int32_t hintShortPause = 0;
    int32_t hintHidePause = 2500;
    bool showHint = true;
};

TApplication& application(Runtime& rt);

}  // namespace ferry
