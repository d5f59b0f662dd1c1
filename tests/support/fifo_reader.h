// A reader of a FIFO on a thread of its own, as `cat fifo > got` or `head -c N fifo` started in
// another shell: for a program that writes into the FIFO while run_program runs it.
#pragma once

#include <string>
#include <thread>

struct fifo_plan {
    int open_after_ms = 0;        // > 0: the reader comes late, and the writer waits for it meanwhile
    long stop_after = -1;         // >= 0: the reader closes after this many bytes, as `head -c N`
    int time_limit_seconds = 20;  // then it stops reading, so that a writer that never comes fails
};

class fifo_reader {
public:
    // Makes the FIFO at path when it is not there. A reader that stops early opens at once,
    // before the program runs, and shrinks the pipe to one page, so that a longer output
    // surely meets the closed end.
    fifo_reader(const std::string& path, fifo_plan plan);
    ~fifo_reader();
    fifo_reader(const fifo_reader&) = delete;
    fifo_reader& operator=(const fifo_reader&) = delete;

    // Waits for the reader to end: what it read.
    std::string bytes();

private:
    void read_all();

    std::string path_;
    fifo_plan plan_;
    int fd_ = -1;
    std::string got_;
    std::thread thread_;
};
