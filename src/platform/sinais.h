// Process-wide settings the program and its test programs set before any thread starts.
#pragma once

namespace platform {

// A write to a connection the peer has closed raises SIGPIPE, whose default ends the process: a tax authority
// or mail server dropping a connection would take the whole session with it. Ignored, the write fails with
// EPIPE and each transport reports that as its own error. Call first thing in main, before any thread exists,
// so every thread (the database engine's, libcurl's resolver) inherits it.
void ignorarSigpipe();

// With TZ unset the C library looks at /etc/localtime again (a stat of the file) on every conversion of a
// local time, and Qt converts each date and time read from the database: a report of 100,000 sales spent a
// fifth of its reading there. Naming that same file in TZ keeps the same zone and reads it once. A TZ the
// user set stays. Call before any thread exists: the environment is not safe to change under other threads.
void fixarFusoLocal();

}  // namespace platform
