// The text of the message that reports a failed operation of the editor.
#pragma once

#include <cstdint>
#include <string>

#include "DataSetFile.h"

namespace intro {

constexpr char16_t kFailureCaption[] = u"INTRO";

// For a result of the data set or editor operations other than 0: a head that names what failed
// (the engine's operation, a platform failure, or the field whose text does not convert),
// followed by the system's text for the last error value. A data set too large for its slot is
// reported with its size, one that the file no longer holds with the count the file holds, one
// that would take the file past its largest size with that size.
std::u16string FailureText(std::int32_t code, DataSetFile &file);

}  // namespace intro
