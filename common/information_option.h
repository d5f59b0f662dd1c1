#pragma once

// --help and --version are answered only as the whole command line: beside other arguments
// each is read as any other argument (a file name, say).
enum class information_option { none, help, version };

// Which of the two the command line is, or none.
information_option information_option_of(int argc, char** argv);
