// How an engine tells its caller how far it has got, without knowing what the caller does
// with it. The caller says when it wants to hear next, so the engine spends one compare per
// step of work.
#pragma once

#include <climits>

namespace glyz {

struct progress_sink {
    // Told the work done so far and the whole work; returns the amount of work done at which
    // it wants to be told next (LONG_MAX: never again).
    long (*report)(void* context, long done, long total) = nullptr;
    void* context = nullptr;
};

// The engine's side: asks the sink only at the amounts it asked for.
struct progress_meter {
    progress_sink sink;
    long total;
    long due = sink.report != nullptr ? 0 : LONG_MAX;

    void at(long done)
    {
        if (is_due(done)) [[unlikely]] {
            tell(done);
        }
    }
    bool is_due(long done) const { return done >= due; }
    // Out of the engines' loops, so that their registers stay theirs.
    [[gnu::noinline]] void tell(long done) { due = sink.report(sink.context, done, total); }
};

}  // namespace glyz
