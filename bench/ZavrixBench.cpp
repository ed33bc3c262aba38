// The automation component against the engine: PutLong and GetLong of 1 and of 1000 values
// through IDispatch::Invoke of a Zavrix object, and the engine's own inline calls. One pass is
// 100,000 calls of one value or 10,000 calls of 1000 values, each at the current position; both
// sides go back to offset 0 whenever the next call would leave the 16 KiB window, so that the
// engine's calls stay in its inline path. GetLong of one value is also measured at explicit
// offsets spread over the window, on both sides.
#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <tresk/Tresk.h>
#include <winapi/ComRuntime.h>
#include <winapi/TypeInfo.h>
#include <zavrix/IZavrix.h>

#include "Cases.h"
#include "Files.h"
#include "Pass.h"

namespace bench {
namespace {

constexpr int kSingleCalls = 100000;
constexpr int kArrayCalls = 10000;
constexpr LONG kArrayLength = 1000;
constexpr DISPID kGetLong = 0x0a;
constexpr DISPID kPutLong = 0x14;
constexpr LONG kWindow = 16384;

// Calls that fit the window before the position goes back to 0.
int CallsPerWindow(LONG count) {
    return static_cast<int>(kWindow / (count * 4));
}

// 4096 values at offset 0, so that every read finds its values.
void Prefill(Tresk &engine) {
    const std::vector<std::int32_t> values(kWindow / 4, 42);
    engine.PutLong(values.data(), kWindow / 4, 0);
    engine.SetPosition(0);
}

// A Zavrix object on its own file, registered in a registry in the data folder.
IZavrix *ZavrixObject() {
    static IZavrix *object = []() -> IZavrix * {
        setenv("XDG_DATA_HOME", DataFolder().c_str(), 1);
        CoInitialize(nullptr);
        void *module = dlopen(ZAVRIX_PATH, RTLD_NOW | RTLD_LOCAL);
        auto registerServer =
            module != nullptr
                ? reinterpret_cast<DllRegisterServerFunction>(dlsym(module, "DllRegisterServer"))
                : nullptr;
        IZavrix *created = nullptr;
        if (registerServer == nullptr || registerServer() != S_OK ||
            CoCreateInstance(CLSID_Zavrix, nullptr, CLSCTX_INPROC_SERVER, IID_IZavrix,
                             reinterpret_cast<void **>(&created)) != S_OK)
            return nullptr;
        LONG result = 0;
        created->Initialize(ZVX_MODE_RDWR_CLOSE, kWindow, &result);
        const std::string path = DataPath("zavrix.bin");
        VARIANT name;
        VariantInit(&name);
        name.vt = VT_BSTR;
        name.bstrVal = SysAllocString(std::u16string(path.begin(), path.end()).c_str());
        created->Open(&name, VARIANT_TRUE, VARIANT_TRUE, 5, &result);
        VariantClear(&name);
        return result == 0 ? created : nullptr;
    }();
    return object;
}

// An engine object on its own file.
Tresk *EngineObject() {
    static Tresk *engine = [] {
        auto *made = new Tresk();
        made->Initialize(ZVX_MODE_RDWR_CLOSE, kWindow);
        made->Open(DataPath("engine.bin").c_str(), 1, 1, 5);
        Prefill(*made);
        return made;
    }();
    return engine;
}

// A VARIANT of one 32-bit value, or of an array of kArrayLength of them.
VARIANT LongValues(LONG count) {
    VARIANT values;
    VariantInit(&values);
    if (count == 1) {
        values.vt = VT_I4;
        values.lVal = 42;
    } else {
        values.vt = VT_ARRAY | VT_I4;
        values.parray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(count));
    }
    return values;
}

// The offset of call i at an explicit offset: the values of the window in a scattered order.
LONG OffsetOfCall(int i) {
    return static_cast<LONG>((static_cast<std::uint32_t>(i) * 2654435761u) % (kWindow / 4) * 4);
}

// Invoke of PutLong or GetLong with the buffer by reference, the count and the current
// position, or explicit offsets when `positioned`.
void Invoked(benchmark::State &state, DISPID member, LONG count, int calls, bool positioned) {
    IZavrix *object = ZavrixObject();
    if (object == nullptr) return state.SkipWithError("no Zavrix object");
    VARIANT buffer = LongValues(count);
    VARIANT prefill = LongValues(kWindow / 4);
    LONG done = 0;
    object->PutLong(&prefill, -1, 0, &done);
    VariantClear(&prefill);
    object->SetPosition(0, &done);
    const int perWindow = CallsPerWindow(count);
    VARIANT arguments[3];
    for (VARIANT &argument : arguments)
        VariantInit(&argument);
    arguments[2].vt = VT_BYREF | VT_VARIANT;
    arguments[2].pvarVal = &buffer;
    arguments[1].vt = VT_I4;
    arguments[1].lVal = count;
    arguments[0].vt = VT_I4;
    arguments[0].lVal = -1;
    DISPPARAMS params{arguments, nullptr, 3, 0};
    VARIANT result;
    VariantInit(&result);
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i) {
            if (positioned) {
                arguments[0].lVal = OffsetOfCall(i);
            } else if (i % perWindow == 0) {
                object->SetPosition(0, &done);
            }
            if (object->Invoke(member, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr,
                               nullptr) != S_OK ||
                result.lVal != count)
                return state.SkipWithError("wrong count");
        }
    }
    VariantClear(&buffer);
    state.SetItemsProcessed(state.iterations() * calls);
}

void Direct(benchmark::State &state, bool reading, LONG count, int calls, bool positioned) {
    Tresk *engine = EngineObject();
    std::vector<std::int32_t> values(static_cast<std::size_t>(count), 42);
    const int perWindow = CallsPerWindow(count);
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i) {
            std::int32_t at = -1;
            if (positioned) {
                at = OffsetOfCall(i);
            } else if (i % perWindow == 0) {
                engine->SetPosition(0);
            }
            const std::int32_t moved = reading ? engine->GetLong(values.data(), count, at)
                                               : engine->PutLong(values.data(), count, at);
            if (moved != count) return state.SkipWithError("wrong count");
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * calls);
}

}  // namespace

void RegisterZavrixCases() {
    AsPass(benchmark::RegisterBenchmark("ZavrixPutLong1/engine", Invoked, kPutLong, 1, kSingleCalls,
                                        false));
    AsPass(benchmark::RegisterBenchmark("ZavrixPutLong1/direct", Direct, false, 1, kSingleCalls,
                                        false));
    AsPass(benchmark::RegisterBenchmark("ZavrixGetLong1/engine", Invoked, kGetLong, 1, kSingleCalls,
                                        false));
    AsPass(benchmark::RegisterBenchmark("ZavrixGetLong1/direct", Direct, true, 1, kSingleCalls,
                                        false));
    AsPass(benchmark::RegisterBenchmark("ZavrixGetLong1At/engine", Invoked, kGetLong, 1,
                                        kSingleCalls, true));
    AsPass(benchmark::RegisterBenchmark("ZavrixGetLong1At/direct", Direct, true, 1, kSingleCalls,
                                        true));
    AsPass(benchmark::RegisterBenchmark("ZavrixPutLong1000/engine", Invoked, kPutLong, kArrayLength,
                                        kArrayCalls, false));
    AsPass(benchmark::RegisterBenchmark("ZavrixPutLong1000/direct", Direct, false, kArrayLength,
                                        kArrayCalls, false));
    AsPass(benchmark::RegisterBenchmark("ZavrixGetLong1000/engine", Invoked, kGetLong, kArrayLength,
                                        kArrayCalls, false));
    AsPass(benchmark::RegisterBenchmark("ZavrixGetLong1000/direct", Direct, true, kArrayLength,
                                        kArrayCalls, false));
}

}  // namespace bench
