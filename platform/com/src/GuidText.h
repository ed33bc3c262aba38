#pragma once

#include <string>

#include <winapi/Guid.h>

namespace com {

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" as UTF-8, as the registry keeps it.
std::string GuidText(REFGUID guid);

}  // namespace com
