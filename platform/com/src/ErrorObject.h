// The runtime's own reports: a new error object made the thread's current one.
#pragma once

#include <string_view>

namespace com {

void ReportError(std::u16string_view source, std::u16string_view description);

}  // namespace com
