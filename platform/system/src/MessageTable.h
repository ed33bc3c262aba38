// The texts that FormatMessage gives for system error numbers and HRESULTs.
#pragma once

#include <string_view>

#include <winapi/Types.h>

namespace winapi {

// The text for a Win32 error number or HRESULT, ending with CR LF; empty when there is none. An
// HRESULT made from a Win32 number (0x8007xxxx) has the text of that number.
std::string_view FindMessageText(DWORD messageId);

}  // namespace winapi
