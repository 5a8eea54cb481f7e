// printf-style filling of the message templates in messages.h.
#pragma once

#include <cstdio>
#include <string>

namespace ferry {

template <typename... Args>
std::string formatMessage(const char* templ, Args... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, templ, args...);
    return buf;
}

// A message that carries a program-supplied text: the text may be long, so no fixed buffer.
inline std::string formatMessageText(const char* templ, const std::string& text) {
    std::string out;
    for (const char* p = templ; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += text;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace ferry
