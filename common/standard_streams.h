#pragma once

// Makes the standard streams safe before any file is opened, first thing in main():
// - descriptors 0, 1 and 2 that the caller left closed are opened on /dev/null, so that no file
//   a program opens afterwards is handed one of them and then receives the console's text;
// - SIGPIPE is ignored, so that a console whose reader has gone (`| head -n 1`, `| true`) is a
//   write that fails with EPIPE, never the end of the program with its files half written; an
//   output FIFO whose reader goes away is then a failed write like any other.
// False when a closed descriptor could not be filled (/dev/null missing); the program then must
// not open its files.
bool ensure_standard_streams();
