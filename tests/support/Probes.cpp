/*
 * Describes the Probe and Quiet components to the engine by field and operation name, registers
 * both, and holds the call log that probes share.
 */
#include "support/Probes.h"

#include "platform/core/Reflect.h"

namespace wktest {

std::vector<std::string>& CallLog() {
    // One log serves the whole process, so entries stay until a test clears them.
    static std::vector<std::string> log;
    return log;
}

void Probe::Reflect(engine::TypeInfo<Probe>& t) {
    t.field("value", &Probe::value)
        .field("other", &Probe::other)
        .field("peer", &Probe::peer)
        .field("list", &Probe::list)
        .op("Add", &Probe::Add)
        .op("Ping", &Probe::Ping);
}

void Quiet::Reflect(engine::TypeInfo<Quiet>& t) {
    t.field("speed", &Quiet::speed);
}

}  // namespace wktest

using wktest::Probe;
using wktest::Quiet;
ENGINE_COMPONENT(Probe);
ENGINE_COMPONENT(Quiet);
