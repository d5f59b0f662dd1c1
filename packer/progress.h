// The percentage line shown while packing: the share of the work done, in hundredths of a
// percent, shown when it grew by more than 0.18 since the last line shown. The share of
// work not yet finished is below 100, so 100 is never shown.
#pragma once

#include "console.h"
#include "glyz_messages.h"

constexpr long progress_scale = 10000;  // hundredths of a percent
constexpr long progress_step = 18;      // a line when the share grew by more than this

// Where the line shown next is due: the first amount of work done whose share exceeds the
// last one shown by more than the step. The work done only grows, so one compare per step
// of work does.
struct progress {
    long total_work;
    long last_shown = -1;
    long due_at = 0;

    explicit progress(long total) : total_work(total) { plan(); }

    void plan()
    {
        // smallest amount done with done * scale / total >= last_shown + step + 1
        long share = last_shown + progress_step + 1;
        due_at = total_work > 0 ? (share * total_work + progress_scale - 1) / progress_scale : -1;
    }

    void at(long done)
    {
        if (due_at < 0 || done < due_at) {
            return;
        }
        long p = (done * progress_scale) / total_work;
        console_print(glyz_text.progress, p / 100, p % 100);
        last_shown = p;
        plan();
    }
};
