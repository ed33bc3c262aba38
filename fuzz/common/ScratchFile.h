// One scratch folder per fuzz process with a scratch file, rewritten for each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A fresh folder named Prefix-XXXXXX under $TMPDIR (default /tmp), removed with its contents when
// the process exits; aborts when none can be made.
std::string MakeScratchFolder(const char *Prefix);
// The process's scratch folder, made on the first call; every file a target touches lies in it.
const std::string &ScratchFolder();
// The scratch file's path, in the scratch folder.
const std::string &ScratchPath();
// Replaces the bytes of the file at `path` (made when missing); false when it cannot be written.
bool WriteFileBytes(const std::string &path, const std::uint8_t *data, std::size_t size);
// Replaces the scratch file's bytes; false when it cannot be written.
bool WriteScratch(const std::uint8_t *data, std::size_t size);
