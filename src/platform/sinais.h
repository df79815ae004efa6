// Process-wide signal dispositions the program and its test programs set before any thread starts.
#pragma once

namespace platform {

// A write to a connection the peer has closed raises SIGPIPE, whose default ends the process: a tax authority
// or mail server dropping a connection would take the whole session with it. Ignored, the write fails with
// EPIPE and each transport reports that as its own error. Call first thing in main, before any thread exists,
// so every thread (the database engine's, libcurl's resolver) inherits it.
void ignorarSigpipe();

}  // namespace platform
