// The binary image of a type library. Little-endian; the header gives where each section starts:
//
//   header    magic "TRSKTLB\0", u32 format version (1), u32 image size,
//             u32 strings offset, u32 string count, u32 library offset,
//             u32 imports offset, u32 import count, u32 externals offset, u32 external count,
//             u32 types offset, u32 type count                                    (52 bytes)
//   strings   per string: u32 unit count, the UTF-16 units; referred to by index
//   library   GUID, u32 lcid, u16 major, u16 minor, u16 syskind, u16 flags, name, doc,
//             u32 help context, help file                          (names and texts: string index)
//   imports   per import: libid GUID, u16 major, u16 minor, u32 lcid, file name
//   externals per imported type: u32 import index, GUID, name, u16 type kind, u16 0
//   types     per type: u16 kind, u16 flags, GUID, name, doc, u32 help context, u16 major,
//             u16 minor, u16 table slots, u16 impl count, u16 func count, u16 var count;
//             then its impls (u32 type reference, u32 flags), funcs and vars
//   func      i32 memid, name, doc, u32 help context, u16 invoke kind, u16 flags, u16 slot,
//             u16 param count, result type; then per param: name, u16 flags, u16 0, type, value
//   var       i32 memid, name, doc, u32 help context, u16 var kind, u16 flags, type, value
//   type      u16 vt, u16 pointer levels, u32 reference (VT_USERDEFINED: type index, or
//             0x40000000 + external index)
//   value     u16 vt, 6 bytes 0, 8 bytes: the integer, the double's bits, or a string index
//
// A GUID is its 16 bytes in memory order. Reading checks every offset, count, index and code:
// a corrupt image is refused, never read beyond its end. The strings that the references copy may
// take at most twice the image's size: the model stays within a small multiple of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <winapi/HResult.h>

#include "TypeLibModel.h"

namespace com::typelib {

std::vector<std::uint8_t> WriteImage(const Library &library);

// S_OK, or TYPE_E_UNSUPFORMAT for what is no image of this format, TYPE_E_INVDATAREAD for a
// corrupt one.
HRESULT ReadImage(const std::uint8_t *data, std::size_t size, Library *library);

// Whether the data begin like an image.
bool IsImage(const std::uint8_t *data, std::size_t size);

// The size that an image's header gives, for an image followed by other data; 0 when the data
// are too short to say.
std::size_t DeclaredSize(const std::uint8_t *data, std::size_t size);

}  // namespace com::typelib
