#pragma once

// Descriptors 0, 1 and 2 that the caller left closed are opened on /dev/null, so that no file a
// program opens afterwards is handed one of them and then receives the console's text. Called
// first thing in main(), before any file is opened. False when a closed descriptor could not be
// filled (/dev/null missing); the program then must not open its files.
bool ensure_standard_streams();
