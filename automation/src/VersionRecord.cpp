// The module's version record, kept as text in a section of its own (".zavrix_version") so
// that tools read it from the file without loading the module.
namespace {

[[gnu::used, gnu::section(".zavrix_version")]] constexpr char kVersionRecord[] =
    "FileVersion=2.1.0.0\n"
    "ProductVersion=2.1.0.0\n"
    "Language=0x0409\n"
    "CodePage=1200\n"
    "FileDescription=Zavrix COM Component\n"
    "OriginalFilename=Zavrix.dll\n"
    "InternalName=Zavrix.dll\n"
    "OLESelfRegister=\n";

}  // namespace
