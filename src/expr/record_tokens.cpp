#include "expr/record_tokens.h"

#include <string>

#include "host/format_message.h"
#include "interp/codes.h"

namespace ferry {

// Records are not carried out by this version yet: each record token is a clear run-time
// error that names it.
void evalRecordToken(Runtime&, EvalFrame&, uint8_t token) {
    raise(formatMessage(msg::kNotImplemented, std::string(codeInfo(CodeKind::Token, token).name).c_str()));
}

void pushRecordParameterField(Runtime&, EvalFrame&, int) {
    raise(formatMessage(msg::kNotImplemented, "A record parameter (tkParameter kind 29)"));
}

}  // namespace ferry
