// The data folder's copy into the browser's storage: the page's glue (web/app.js) mounts /data on IDBFS
// and keeps the counts; one copy runs at a time, and writes made during it start one more after it.
#include <emscripten.h>

#include "engine/platform/data_flush.h"

namespace tommerly::engine {

namespace {

// clang-format off
EM_JS(void, StartDataFlush, (), {
    if (Module.tommerlyData) Module.tommerlyData.wrote();
});

EM_JS(double, DataWritten, (), {
    return Module.tommerlyData ? Module.tommerlyData.written : 0;
});

EM_JS(double, DataFlushed, (), {
    // Without the page's storage (a test under node) nothing waits for a copy.
    return Module.tommerlyData ? Module.tommerlyData.flushed : Infinity;
});
// clang-format on

}  // namespace

void DataFlush::Wrote() {
    StartDataFlush();
}

uint64_t DataFlush::Written() {
    return static_cast<uint64_t>(DataWritten());
}

bool DataFlush::Done(uint64_t ticket) {
    return DataFlushed() >= static_cast<double>(ticket);
}

}  // namespace tommerly::engine
