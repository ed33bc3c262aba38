// Reads a type library source into a library.
//
//   [uuid(...), version(1.0), helpstring("Sample Library")]
//   library SampleLib
//   {
//       importlib("stdole2.tlb");
//
//       typedef [helpstring("Colours.")] enum {
//           [helpstring("Red.")] ColorRed = 1,
//           [helpstring("Green.")] ColorGreen = 0x2
//       } Color;
//
//       [object, uuid(...), dual, oleautomation, helpstring("ISample Interface")]
//       interface ISample : IDispatch
//       {
//           [id(0x01), helpstring("Adds.")]
//           HRESULT Add([in] long a, [in, optional, defaultvalue(2)] long b,
//                       [in, optional] VARIANT *c, [out, retval] long *sum);
//       };
//
//       [uuid(...), helpstring("Sample Class")]
//       coclass Sample { [default] interface ISample; };
//   };
//
// Types: long, short, char, int, hyper, unsigned long/short/char/int, float, double, BSTR,
// VARIANT, VARIANT_BOOL, HRESULT, SCODE, DATE, CURRENCY, DECIMAL, void, IDispatch, IUnknown,
// and the library's enumerations and interfaces, each with any number of '*'.
#pragma once

#include <functional>
#include <string>

#include "TypeLibModel.h"

namespace tlbc {

// Finds and reads an imported library by the file name that importlib gives; false with the
// reason in the text when it cannot.
using ImportReader = std::function<bool(const std::string &file, com::typelib::Library *library,
                                        std::string *fault)>;

// The library, or false with "line N: ..." in `*fault`.
bool ParseSource(const std::string &source, const ImportReader &readImport,
                 com::typelib::Library *library, std::string *fault);

}  // namespace tlbc
