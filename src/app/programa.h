// The program as main() runs it: the set-up options (--criar-bancos,
// --definir-admin, --proteger), or the start, the login and the message loop.
#pragma once

#include <functional>

namespace app {

// aposAplicacao runs once the application object exists, before anything
// else of the start (the start benchmark watches the windows from there).
int executarPrograma(int argc, char** argv, const std::function<void()>& aposAplicacao = {});

}  // namespace app
