// Terrain height images: each input is a PGM file; one that reads becomes a heightfield
// whose surface is sampled, as a terrain collider does with it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/physics/Heightfield.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wkfuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto file = wkfuzz::Scratch() / "input.pgm";
    wkfuzz::WriteBytes(file, data, size);
    int resolution = 0;
    std::vector<float> samples;
    std::string error;
    if (!engine::physics::ReadHeightImage(file.string(), resolution, samples, error)) return 0;
    engine::physics::Heightfield field;
    field.SetSamples(resolution, 100.f, 10.f, 100.f, samples);
    for (float at : {-1.f, 0.f, 33.3f, 50.f, 99.99f, 100.f, 1e9f}) {
        volatile float h = field.Height(at, 100.f - at);
        (void)h;
        (void)field.Normal(at, at);
    }
    return 0;
}
