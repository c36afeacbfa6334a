// The engine's one entry: the run, planned and made here, behind one pointer.
#include "engine/engine.h"

#include "run/run.h"
#include "threads/thread_plan.h"

namespace tumbril::engine {

Engine::Engine(const RunSettings& settings, core::MemoryBudget& budget, core::Destination& console,
               const LanePath& lane_path)
    : run_(std::make_unique<Run>(settings, budget, console, lane_path, plan_threads(settings))) {}

Engine::~Engine() = default;

EngineResult Engine::run() { return run_->run(); }

}  // namespace tumbril::engine
