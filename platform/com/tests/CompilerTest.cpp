// The type library compiler as a build runs it: good sources give loadable libraries, faulty
// ones a message with the line and a failing exit status.
#include <gtest/gtest.h>
#include <winapi/Owners.h>
#include <winapi/TypeLib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <testkit/TempFolder.h>

namespace {

// The outcome of one compiler run: its exit status, or -1 if it did not exit normally (killed by a
// signal, say), and what it wrote to standard error.
struct Compiled {
    int status;
    std::string messages;
};

// Runs the compiler through the shell on the given source. The file names in the folder are fixed,
// so a later call with the same folder overwrites the source and the messages of the earlier one.
Compiled Compile(const TempFolder &folder, const std::string &source) {
    WriteContents(folder.Path("library.idl"), source);
    std::string command = std::string(COMPILER_PATH) + " " + folder.Path("library.idl") +
                          " -o " + folder.Path("library.tlb") + " -I " + STDOLE_FOLDER +
                          " 2> " + folder.Path("messages.txt");
    // std::system returns a wait status, not the exit code, hence the decoding below.
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadContents(folder.Path("messages.txt"))};
}

const char kHead[] =
    "[uuid(01234567-89AB-CDEF-0123-456789ABCDEF), version(2.3), helpstring(\"Small\")]\n"
    "library Small\n"
    "{\n"
    "    importlib(\"stdole2.tlb\");\n";

// Compiles a small library and reads it back through LoadTypeLib. The source also exercises both
// comment styles, a constant numbered from its predecessor, and a property declared as separate
// get and put.
TEST(Compiler, GoodSourceGivesALoadableLibrary) {
    TempFolder folder;
    std::string source = std::string(kHead) +
                         "    /* a comment */ typedef enum { A = -1, B } Letters; // more\n"
                         "    [object, uuid(01234567-89AB-CDEF-0123-456789ABCDE0), dual]\n"
                         "    interface ISmall : IDispatch {\n"
                         "        [propget, id(0)] HRESULT Value([out, retval] Letters *v);\n"
                         "        [propput, id(0)] HRESULT Value([in] Letters v);\n"
                         "        HRESULT Auto([in, defaultvalue(B)] Letters v);\n"
                         "    };\n"
                         "};\n";
    Compiled compiled = Compile(folder, source);
    ASSERT_EQ(compiled.status, 0) << compiled.messages;
    std::string path = folder.Path("library.tlb");
    std::u16string wide(path.begin(), path.end());
    ITypeLib *library = nullptr;
    ASSERT_EQ(LoadTypeLib(wide.c_str(), &library), S_OK);
    TLIBATTR *attributes = nullptr;
    library->GetLibAttr(&attributes);
    EXPECT_EQ(attributes->wMajorVerNum, 2);
    EXPECT_EQ(attributes->wMinorVerNum, 3);
    library->ReleaseTLibAttr(attributes);
    ITypeInfo *type = nullptr;
    // Types are numbered in order of declaration: the enumeration Letters is 0 and ISmall is 1.
    ASSERT_EQ(library->GetTypeInfo(1, &type), S_OK);
    FUNCDESC *desc = nullptr;
    ASSERT_EQ(type->GetFuncDesc(2, &desc), S_OK);
    // Auto declares no id, so the compiler assigns one; its low word, 2, matches the method's
    // index in the interface.
    EXPECT_EQ(desc->memid, 0x60020002);
    // IDispatch takes up slots 0 to 6, three of them from IUnknown. The get, the put and Auto
    // follow in 7, 8 and 9, so with 8-byte pointers the offset is 72.
    EXPECT_EQ(desc->oVft, 9 * static_cast<SHORT>(sizeof(void *)));
    // The default was written as the constant B, which follows A = -1 and is therefore 0.
    EXPECT_EQ(desc->lprgelemdescParam[0].paramdesc.pparamdescex->varDefaultValue.lVal, 0);
    type->ReleaseFuncDesc(desc);
    // Index 0 is the get and index 1 the put; they share id 0 and differ in invkind.
    ASSERT_EQ(type->GetFuncDesc(1, &desc), S_OK);
    EXPECT_EQ(desc->invkind, INVOKE_PROPERTYPUT);
    type->ReleaseFuncDesc(desc);
    type->Release();
    library->Release();
}

// Enumerations of an imported library, which have no identifiers, keep their own names: each is
// a reference of its own.
TEST(Compiler, ImportedEnumerationsAreReferredToOneByOne) {
    TempFolder folder;
    const std::string base = std::string(kHead) +
                             "    typedef enum { A = 1 } First;\n"
                             "    typedef enum { B = 2 } Second;\n"
                             "    [object, uuid(01234567-89AB-CDEF-0123-456789ABCDE0), dual]\n"
                             "    interface IBase : IDispatch { HRESULT F([in] First f); };\n"
                             "};\n";
    ASSERT_EQ(Compile(folder, base).status, 0);
    std::filesystem::rename(folder.Path("library.tlb"), folder.Path("base.tlb"));
    const std::string derived =
        "[uuid(01234567-89AB-CDEF-0123-456789ABCDE1), version(1.0)]\n"
        "library Derived\n{\n"
        "    importlib(\"stdole2.tlb\");\n    importlib(\"base.tlb\");\n"
        "    [object, uuid(01234567-89AB-CDEF-0123-456789ABCDE2), dual]\n"
        "    interface IDerived : IBase { HRESULT G([in] First f, [in] Second s); };\n"
        "};\n";
    std::string shouted = derived;
    shouted.replace(shouted.find("base.tlb"), 8, "BASE.TLB");
    const Compiled found = Compile(folder, shouted);
    EXPECT_EQ(found.status, 0) << "importlib finds a file without regard to case\n"
                               << found.messages;
    const Compiled compiled = Compile(folder, derived);
    ASSERT_EQ(compiled.status, 0) << compiled.messages;
    const std::string path = folder.Path("library.tlb");
    winapi::Owned<ITypeLib> library;
    ASSERT_EQ(LoadTypeLib(std::u16string(path.begin(), path.end()).c_str(), library.Out()), S_OK);
    winapi::Owned<ITypeInfo> type;
    ASSERT_EQ(library->GetTypeInfo(0, type.Out()), S_OK);
    FUNCDESC *desc = nullptr;
    ASSERT_EQ(type->GetFuncDesc(0, &desc), S_OK);
    EXPECT_EQ(desc->oVft, 8 * static_cast<SHORT>(sizeof(void *)));
    const char16_t *names[] = {u"First", u"Second"};
    for (SHORT i = 0; i < 2; ++i) {
        winapi::Owned<ITypeInfo> referred;
        winapi::OwnedBstr name;
        ASSERT_EQ(type->GetRefTypeInfo(desc->lprgelemdescParam[i].tdesc.hreftype, referred.Out()),
                  S_OK);
        referred->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr);
        EXPECT_EQ(std::u16string(name.Get()), names[i]);
    }
    type->ReleaseFuncDesc(desc);
}

TEST(Compiler, FaultsNameTheirLine) {
    struct Case {
        std::string body;
        std::string message;
    } cases[] = {
        {"    interface IX : IDispatch {};\n};\n", "line 5: the interface needs a uuid"},
        {"    [uuid(0123)] coclass C { };\n};\n", "line 5: malformed uuid 0123"},
        {"    typedef enum { A = 1, A = 2 } E;\n};\n", "line 5: constant A defined twice"},
        {"    [object, uuid(01234567-89AB-CDEF-0123-456789ABCDE0), dual]\n"
         "    interface IX : IDispatch {\n"
         "        long Count();\n    };\n};\n",
         "line 7: the methods of a dual interface return HRESULT"},
        {"    [object, uuid(01234567-89AB-CDEF-0123-456789ABCDE0)]\n"
         "    interface IX : IDispatch {\n"
         "        HRESULT F([in, optional] long a);\n    };\n};\n",
         "line 7: an optional parameter without a default value must be a VARIANT"},
        {"    [object, uuid(01234567-89AB-CDEF-0123-456789ABCDE0)]\n"
         "    interface IX : IDispatch {\n"
         "        HRESULT F([out, retval] long *a, [in] long b);\n    };\n};\n",
         "line 7: the retval parameter must be the last and an out parameter"},
        {"    [object, uuid(01234567-89AB-CDEF-0123-456789ABCDE0)]\n"
         "    interface IX : IDispatch {\n"
         "        HRESULT F([in] Unknown a);\n    };\n};\n",
         "line 7: unknown type Unknown"},
        {"    [object, uuid(01234567-89AB-CDEF-0123-456789ABCDE0)]\n"
         "    interface IX : INothing {\n    };\n};\n",
         "line 6: unknown base interface INothing"},
        {"    importlib(\"missing.tlb\");\n};\n", "line 5: cannot import missing.tlb: not found"},
        {"    [object, uuid(01234567-89AB-CDEF-0123-456789ABCDE0)]\n"
         "    interface IX : IDispatch {\n"
         "        HRESULT F([in, defaultvalue(\"x\")] long a);\n    };\n};\n",
         "line 7: the default value does not suit the parameter's type"},
        {"    coclass\n", "line 6: expected the class's name, found the end"},
    };
    TempFolder folder;
    for (const Case &c : cases) {
        Compiled compiled = Compile(folder, kHead + c.body);
        // Exactly 1 is required, so a compiler that crashes, which Compile reports as -1, does not
        // pass as one that found the fault.
        EXPECT_EQ(compiled.status, 1) << c.body;
        // Only a part of the output is compared, which leaves the compiler free to print more
        // around the message.
        EXPECT_NE(compiled.messages.find(c.message), std::string::npos)
            << c.body << "\ngave: " << compiled.messages;
    }
}

}  // namespace
