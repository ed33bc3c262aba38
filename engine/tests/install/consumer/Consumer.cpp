// Writes three numbers and a text with the installed library, reads them back, and exits 0 when
// everything came back as written.
#include <cstdio>
#include <cstring>
#include <string>

#include <tresk/Tresk.h>

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    const std::string path = std::string(argv[1]) + "/consumer.bin";
    Tresk file;
    const std::int32_t numbers[3] = {7, -8, 9};
    std::int32_t back[3] = {};
    char text[16] = {};
    const bool written = file.Initialize(ZVX_MODE_RDWR_CLOSE, 4096) == 0 &&
                         file.Open(path.c_str(), 1, 1, 0) == 0 &&
                         file.PutLong(numbers, 3, -1) == 3 &&
                         file.PutText("outside", -1, -1, ZVX_TEXT_NULLTERM) == 8;
    const bool read = written && file.GetLong(back, 3, 0) == 3 &&
                      file.GetText(text, 15, -1, ZVX_TEXT_NULLTERM) == 8 && file.Close() == 0;
    const bool same =
        read && std::memcmp(numbers, back, sizeof(back)) == 0 && std::strcmp(text, "outside") == 0;
    std::printf("%s\n", same ? "consumer: values came back" : "consumer: values differ");
    return same ? 0 : 1;
}
