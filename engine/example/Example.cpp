// A short tour of the engine: write a few typed values to a file, read them back, print them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <tresk/Tresk.h>

namespace {

int Fail(Tresk &file, const char *step) {
    char description[256];
    file.GetErrorDescription(description, sizeof(description) - 1);
    std::printf("%s failed: failure %d, error %d: %s", step, file.GetFailure(), file.GetError(),
                description);
    return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char **argv) {
    const char *folder = std::getenv("TMPDIR");
    const std::string path =
        argc > 1 ? argv[1]
                 : std::string(folder != nullptr ? folder : "/tmp") + "/tresk-example.bin";

    Tresk file;
    if (file.Initialize(ZVX_MODE_RDWR, 16384) < 0) return Fail(file, "Initialize");
    if (file.Open(path.c_str(), 1, 1, 0) < 0) return Fail(file, "Open");

    const std::int32_t numbers[] = {1, 22, 333, 4444};
    const double ratio = 2.718281828459045;
    if (file.PutLong(numbers, 4, -1) < 0) return Fail(file, "PutLong");
    if (file.PutDouble(&ratio, 1, -1) < 0) return Fail(file, "PutDouble");
    std::printf("wrote 4 longs and 1 double to %s: %d bytes\n", path.c_str(), file.GetSize());

    std::int32_t back[4] = {};
    double ratioBack = 0;
    const std::int32_t longs = file.GetLong(back, 4, 0);
    if (longs < 0) return Fail(file, "GetLong");
    if (file.GetDouble(&ratioBack, 1, -1) < 0) return Fail(file, "GetDouble");
    std::printf("read %d longs back: %d %d %d %d, and the double %.15g\n", longs, back[0], back[1],
                back[2], back[3], ratioBack);

    const std::int32_t rolledBack = file.UnGet(-1);
    std::printf("rolled back %d bytes of the double; position %d\n", rolledBack,
                file.GetPosition());
    if (file.Close() < 0) return Fail(file, "Close");
    std::printf("closed the file\n");
    return EXIT_SUCCESS;
}
