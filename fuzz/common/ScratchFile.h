// One scratch file per fuzz process, in a fresh temporary folder, rewritten for each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The scratch file's path; the folder is made on the first call.
const std::string &ScratchPath();
// Replaces the scratch file's bytes; false when it cannot be written.
bool WriteScratch(const std::uint8_t *data, std::size_t size);
