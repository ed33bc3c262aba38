// A short tour of the engine: numbers, a text, a search and a VARIANT array written to a file and
// read back. The file is a temporary one, removed at the end, unless a path is given.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <tresk/Tresk.h>
#include <winapi/OleAuto.h>

namespace {

int Fail(Tresk &file, const char *step) {
    char description[256];
    file.GetErrorDescription(description, sizeof(description) - 1);
    std::printf("%s failed: failure %d, error %d: %s", step, file.GetFailure(), file.GetError(),
                description);
    return EXIT_FAILURE;
}

bool Numbers(Tresk &file) {
    const std::int32_t numbers[] = {1, 22, 333, 4444};
    std::int32_t back[4] = {};
    if (file.PutLong(numbers, 4, 0) != 4 || file.GetLong(back, 4, 0) != 4) return false;
    std::printf("numbers: %d %d %d %d\n", back[0], back[1], back[2], back[3]);
    return true;
}

// A length-prefixed text after the numbers, read back into memory the engine allocates.
bool Text(Tresk &file) {
    if (file.PutText("hello, file", -1, 16, ZVX_TEXT_PREFIXED) < 0) return false;
    char *text = nullptr;
    if (file.GetTextAlloc(&text, -1, 16, ZVX_TEXT_PREFIXED) < 0) return false;
    std::printf("text: %s\n", text);
    ::operator delete(text);
    return true;
}

// The offsets of the number 333 and of the bare text "FILE" (letters compared without case),
// searching the whole file from its start.
bool Search(Tresk &file) {
    const std::int32_t wanted = 333;
    const std::int32_t number = file.FindLong(&wanted, 1, 0, -1, 0);
    const std::int32_t text = file.FindTextA("FILE", 4, 0, -1, ZVX_FIND_TEXT_STRING);
    if (number < 0 || text < 0) return false;
    std::printf("333 found at offset %d, \"FILE\" at %d\n", number, text);
    return true;
}

// Three doubles as a VARIANT array, stored as their bare 24 bytes at the end of the file, and
// read back into an array of the same shape.
bool Variants(Tresk &file) {
    const std::int32_t end = file.GetSize();
    VARIANT values;
    VariantInit(&values);
    values.vt = VT_ARRAY | VT_R8;
    values.parray = SafeArrayCreateVector(VT_R8, 0, 3);
    if (values.parray == nullptr) return false;
    double *cells = nullptr;
    SafeArrayAccessData(values.parray, reinterpret_cast<void **>(&cells));
    cells[0] = 0.5, cells[1] = 1.5, cells[2] = 2.5;
    SafeArrayUnaccessData(values.parray);
    const bool stored = file.PutVariant(&values, -1, end) == 3;
    cells = nullptr;
    SafeArrayAccessData(values.parray, reinterpret_cast<void **>(&cells));
    cells[0] = cells[1] = cells[2] = 0;
    SafeArrayUnaccessData(values.parray);
    const bool read = stored && file.GetVariant(&values, -1, end) == 3;
    if (read) {
        SafeArrayAccessData(values.parray, reinterpret_cast<void **>(&cells));
        std::printf("doubles: %g %g %g\n", cells[0], cells[1], cells[2]);
        SafeArrayUnaccessData(values.parray);
    }
    VariantClear(&values);
    return read;
}

}  // namespace

int main(int argc, char **argv) {
    const char *folder = std::getenv("TMPDIR");
    const bool temporary = argc < 2;
    const std::string path =
        temporary ? std::string(folder != nullptr ? folder : "/tmp") + "/tresk-example.bin"
                  : argv[1];

    Tresk file;
    if (file.Initialize(ZVX_MODE_RDWR, 16384) < 0) return Fail(file, "Initialize");
    if (file.Open(path.c_str(), 1, 1, 0) < 0) return Fail(file, "Open");
    if (!Numbers(file)) return Fail(file, "numbers");
    if (!Text(file)) return Fail(file, "text");
    if (!Search(file)) return Fail(file, "search");
    if (!Variants(file)) return Fail(file, "variants");
    std::printf("%s: %d bytes\n", path.c_str(), file.GetSize());
    if (file.Close() < 0) return Fail(file, "Close");
    if (temporary && file.DeleteFile_(path.c_str()) < 0) return Fail(file, "DeleteFile_");
    return EXIT_SUCCESS;
}
