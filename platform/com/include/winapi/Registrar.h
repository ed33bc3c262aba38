// The registrar: runs a registry script against HKEY_CLASSES_ROOT.
//
//   HKCR
//   {
//       Sample.1 = s 'Sample Class'
//       {
//           CLSID = s '{...}'
//       }
//       NoRemove CLSID
//       {
//           ForceRemove {...} = s 'Sample Class'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//               'Programmable'
//           }
//       }
//   }
//
// A key is a name or a quoted name, optionally `= s 'default value'`, optionally followed by a
// block of subkeys and `val name = s 'value'` entries. In quotes a quote is doubled. %NAME% is
// replaced by the value given for NAME before the script is read (%% stands for one %).
// Registering creates the keys and writes the values; a ForceRemove key is first deleted with its
// subkeys. Unregistering deletes every key not marked NoRemove with its subkeys, and the named
// values of the NoRemove keys. The script is read whole before anything is written, and the
// changes are one transaction. Blocks nest at most 32 levels below HKCR: a deeper script is
// malformed.
#pragma once

#include <winapi/Export.h>
#include <winapi/HResult.h>
#include <winapi/Types.h>

struct REGISTRAR_REPLACEMENT {
    LPCSTR name;   // without the percent signs
    LPCSTR value;  // UTF-8, put in as it is
};

extern "C" {

// `script` is UTF-8. A malformed script gives E_INVALIDARG and sets the thread's error object,
// whose description names the line and the fault; a failed registry update gives
// HRESULT_FROM_WIN32 of the registry's error.
WINAPI_EXPORT HRESULT RegistrarRunScript(LPCSTR script,
                                         const REGISTRAR_REPLACEMENT *replacements,
                                         UINT replacementCount, BOOL doRegister);

}  // extern "C"
