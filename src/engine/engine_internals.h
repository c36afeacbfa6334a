// For the tests and benchmarks only: the engine's own state, so that they can run its fast
// and plain paths on its tables and compare them. The program never includes this header.
#ifndef TUMBRIL_ENGINE_ENGINE_INTERNALS_H
#define TUMBRIL_ENGINE_ENGINE_INTERNALS_H

#include "engine/engine.h"

namespace tumbril::engine {

struct EngineInternals {
    static const RunSettings& settings(const Engine& engine) { return engine.settings_; }
    static TrialContext& context(Engine& engine) { return engine.context_; }
    static RunTables& tables(Engine& engine) { return engine.tables_; }
    static const RunTables& tables(const Engine& engine) { return engine.tables_; }
    static RandomSource& random(Engine& engine) { return engine.random_; }
};

}  // namespace tumbril::engine

#endif
