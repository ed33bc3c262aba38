// One scratch file per fuzz process, in a fresh temporary folder, rewritten for each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A fresh folder named Prefix-XXXXXX under $TMPDIR (default /tmp), removed with its contents when
// the process exits; aborts when none can be made.
std::string MakeScratchFolder(const char *Prefix);
// The scratch file's path; the folder is made on the first call.
const std::string &ScratchPath();
// Replaces the scratch file's bytes; false when it cannot be written.
bool WriteScratch(const std::uint8_t *data, std::size_t size);
