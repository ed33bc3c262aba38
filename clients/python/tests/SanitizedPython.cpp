// The Python interpreter, linked with the sanitizers' runtime so that it can load the sanitizer
// build's extension module and run the package's tests with it.
#include <Python.h>

int main(int argc, char **argv) {
    return Py_BytesMain(argc, argv);
}
