// Linked into every test program by ombrisa_add_test, those with a main of their own included: SIGPIPE is
// ignored while the program is still single-threaded, before main, so the test servers' threads and the
// transports under test see a closed peer as a failed write instead of the end of the process.
#include "platform/sinais.h"

namespace {

const bool sigpipeIgnorado = [] {
    platform::ignorarSigpipe();
    return true;
}();

}  // namespace
