#include "progress.h"

#include "console.h"
#include "glyz_messages.h"

namespace {

// Plans the next line: the smallest amount done with done * scale / total >= last_shown +
// step + 1.
void plan(progress_display& line)
{
    long share = line.last_shown + progress_step + 1;
    line.due_at = line.total_work > 0 ? (share * line.total_work + progress_scale - 1) / progress_scale : LONG_MAX;
}

long show(void* context, long done, long total)
{
    auto& line = *static_cast<progress_display*>(context);
    if (total != line.total_work) {
        line = {total, -1, 0};
        plan(line);
    }
    if (done >= line.due_at) {
        long p = (done * progress_scale) / line.total_work;
        console_print(glyz_text.progress, p / 100, p % 100);
        line.last_shown = p;
        plan(line);
    }
    return line.due_at;
}

}  // namespace

glyz::progress_sink progress_on_console(progress_display& line)
{
    return {show, &line};
}
