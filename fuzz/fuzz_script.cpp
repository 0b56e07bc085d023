// Input scripts: each input is parsed as a script file and, when it parses, queued on the
// scripted input source as a headless run would.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Script.h"
#include "platform/input/ScriptedInput.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wkfuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    wildkin::Script script;
    std::string error;
    if (wildkin::ParseScript(text, "fuzz.txt", script, &error)) wildkin::ScheduleScript(script);
    engine::ScriptedInput::Clear();
    return 0;
}
