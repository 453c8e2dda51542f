// The one ordered shutdown sequence. It runs once, at normal exit (return
// from main or std::exit) and at every stop of the process, stage by stage:
// the information files first (close held files, release locks), then the fb
// units (headers written, files closed). A stop that comes while the
// sequence runs ends the process at once.
//
// Process-wide state that a hook touches must never be destroyed (allocate
// it once with new and keep it): static destructors can run before the
// sequence does at normal exit.
#pragma once

namespace kvl::platform {

enum class ShutdownStage { information_files = 0, fb_units = 1 };

using ShutdownHook = void (*)();

// Registers a hook in its stage; hooks of one stage run in the order they
// were registered. Registering the same hook twice in a stage is a no-op.
void register_shutdown(ShutdownStage stage, ShutdownHook hook);

// Runs the sequence once; later calls do nothing.
void run_shutdown();

// True from the moment the process began to end (a stop or the sequence).
bool process_ending();

// Ends the process with `code`: runs the sequence, flushes the console and
// exits. Called while the process is already ending, it flushes the console
// and ends the process at once.
[[noreturn]] void exit_process(int code);

// Test seam for fuzz targets, whose stops are expected outcomes: while a hook
// is set, exit_process calls it with the code first thing, and the hook must
// not return (it throws, and the target catches around its call). The
// process then goes on as if nothing had ended: nothing ran, the state of
// the code that stopped is whatever it was. Pass nullptr to restore the
// real stop. Tests of stops keep running in child processes.
using StopHook = void (*)(int code);
void set_stop_hook(StopHook hook);

}  // namespace kvl::platform
