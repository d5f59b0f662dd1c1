// The percentage line shown while packing: the share of the work done, in hundredths of a
// percent, shown when it grew by more than 0.18 since the last line shown. The share of
// work not yet finished is below 100, so 100 is never shown.
#pragma once

#include "progress_sink.h"

constexpr long progress_scale = 10000;  // hundredths of a percent
constexpr long progress_step = 18;      // a line when the share grew by more than this

// One packing run's line. Where the line shown next is due: the first amount of work done
// whose share exceeds the last one shown by more than the step.
struct progress_display {
    long total_work = -1;
    long last_shown = -1;
    long due_at = 0;
};

// The engines' sink: prints the line through the console when it is due.
glyz::progress_sink progress_on_console(progress_display& line);
