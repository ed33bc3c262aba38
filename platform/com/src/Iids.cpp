// The published identifiers of the runtime's interfaces.
#include <winapi/Guid.h>

namespace {

// Puts data1 in front of the fixed tail that these identifiers share: 0x00020400 gives
// {00020400-0000-0000-C000-000000000046}.
constexpr GUID OleGuid(DWORD data1) {
    return {data1, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}

}  // namespace

extern "C" {

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// Copied from GUID_NULL, which therefore has to be defined above it.
const IID IID_NULL = GUID_NULL;
const IID IID_IUnknown = OleGuid(0x00000000);
const IID IID_IClassFactory = OleGuid(0x00000001);
const IID IID_IDispatch = OleGuid(0x00020400);
const IID IID_ITypeInfo = OleGuid(0x00020401);
const IID IID_ITypeLib = OleGuid(0x00020402);
const IID IID_ITypeComp = OleGuid(0x00020403);
// This and the next two do not end in the tail that OleGuid supplies, so each is spelled out in
// full.
const IID IID_IErrorInfo = {
    0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
const IID IID_ICreateErrorInfo = {
    0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
const IID IID_ISupportErrorInfo = {
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

}  // extern "C"
