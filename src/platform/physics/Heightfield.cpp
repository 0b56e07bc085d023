/*
 * Turns height samples into a queryable surface and also supplies the samples. NoiseHeights makes
 * them from seeded value noise and ReadHeightImage from a PGM image; both give values in 0..1, row
 * by row, which is the form SetSamples takes. SetSamples has to run before the surface is queried,
 * since it sets the sample count, cell sizes and heights the other methods read. Height and Normal
 * share Locate to find the cell under a point, then pick one of its two triangles.
 */
#include "platform/physics/Heightfield.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine::physics {

namespace {
struct CellPos {
    int i, j;
    float fx, fz;
};

// Needs n of at least 2 and finite input; both callers test that first. The index stops at n - 2
// so that sample i + 1 exists, and the far edge belongs to the last cell with a fraction of 1.
// With n = 5 and cellX = 2, lx = 8 gives x = 4, i = 3, fx = 1.
CellPos Locate(const Heightfield& f, float lx, float lz) {
    float x = std::clamp(lx / f.cellX, 0.f, static_cast<float>(f.n - 1));
    float z = std::clamp(lz / f.cellZ, 0.f, static_cast<float>(f.n - 1));
    int i = std::min(static_cast<int>(x), f.n - 2);
    int j = std::min(static_cast<int>(z), f.n - 2);
    return {i, j, x - static_cast<float>(i), z - static_cast<float>(j)};
}
}  // namespace

// The result is measured from the base: origin.y is not added here, while Triangles does add it.
float Heightfield::Height(float lx, float lz) const {
    if (n < 2) return 0.f;
    if (!std::isfinite(lx) || !std::isfinite(lz)) return 0.f;
    CellPos c = Locate(*this, lx, lz);
    float h00 = At(c.i, c.j), h10 = At(c.i + 1, c.j), h01 = At(c.i, c.j + 1), h11 = At(c.i + 1, c.j + 1);
    // The sum of the fractions tells the side of the diagonal. With h00 = 0, h10 = 2, h01 = 4, fx
    // = 0.25 and fz = 0.5 the height is 0.5 + 2 = 2.5.
    if (c.fx + c.fz <= 1.f) return h00 + c.fx * (h10 - h00) + c.fz * (h01 - h00);
    return h11 + (1.f - c.fx) * (h01 - h11) + (1.f - c.fz) * (h10 - h11);
}

glm::vec3 Heightfield::Normal(float lx, float lz) const {
    if (n < 2 || !std::isfinite(lx) || !std::isfinite(lz)) return {0.f, 1.f, 0.f};
    CellPos c = Locate(*this, lx, lz);
    float h00 = At(c.i, c.j), h10 = At(c.i + 1, c.j), h01 = At(c.i, c.j + 1), h11 = At(c.i + 1, c.j + 1);
    float dx, dz;  // slopes of the triangle under the point
    if (c.fx + c.fz <= 1.f) {
        dx = (h10 - h00) / cellX;
        dz = (h01 - h00) / cellZ;
    } else {
        // This triangle does not contain sample (i, j), so its slopes come from the two edges that
        // meet at (i+1, j+1).
        dx = (h11 - h01) / cellX;
        dz = (h11 - h10) / cellZ;
    }
    return glm::normalize(glm::vec3(-dx, 1.f, -dz));
}

void Heightfield::Triangles(int i, int j, glm::vec3 tri[6]) const {
    float x0 = origin.x + static_cast<float>(i) * cellX, x1 = x0 + cellX;
    float z0 = origin.z + static_cast<float>(j) * cellZ, z1 = z0 + cellZ;
    glm::vec3 p00{x0, origin.y + At(i, j), z0};
    glm::vec3 p10{x1, origin.y + At(i + 1, j), z0};
    glm::vec3 p01{x0, origin.y + At(i, j + 1), z1};
    glm::vec3 p11{x1, origin.y + At(i + 1, j + 1), z1};
    // Wound so the face normals point up.
    tri[0] = p00, tri[1] = p01, tri[2] = p10;
    tri[3] = p10, tri[4] = p01, tri[5] = p11;
}

// Needs a resolution of at least 2, because n - 1 is a divisor, and resolution squared samples,
// because At indexes h by n. The origin is left as it was.
void Heightfield::SetSamples(int resolution, float sx, float sy, float sz,
                             const std::vector<float>& normalised) {
    n = resolution;
    sizeX = sx;
    sizeZ = sz;
    cellX = sx / static_cast<float>(n - 1);
    cellZ = sz / static_cast<float>(n - 1);
    h.resize(normalised.size());
    // Both bounds start at the opposite end of the 0..sy range so the first sample replaces them.
    // With sy = 10, samples 0.2 and 1.5 become 2 and 10, giving minH = 2 and maxH = 10.
    minH = sy, maxH = 0.f;
    for (std::size_t k = 0; k < h.size(); ++k) {
        h[k] = std::clamp(normalised[k], 0.f, 1.f) * sy;
        minH = std::min(minH, h[k]);
        maxH = std::max(maxH, h[k]);
    }
    if (h.empty()) minH = maxH = 0.f;
}

namespace {
// Works in unsigned 32-bit arithmetic, where overflow wraps by definition, so negative coordinates
// are fine and the result does not depend on the machine.
std::uint32_t Hash(std::int32_t x, std::int32_t z, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h ^ (h >> 13)) * 0xC2B2AE35u;
    h ^= static_cast<std::uint32_t>(z) * 0x27D4EB2Fu;
    h = (h ^ (h >> 15)) * 0x165667B1u;
    return h ^ (h >> 16);
}

float Lattice(std::int32_t x, std::int32_t z, std::uint32_t seed) {
    // 24 bits fit a float exactly, so the quotient covers 0 to 1 with both ends included.
    return static_cast<float>(Hash(x, z, seed) & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

float Smooth(float t) {
    // The slope is zero at t = 0 and t = 1, so neighbouring noise cells join without a crease; t =
    // 0.25 gives 0.15625.
    return t * t * (3.f - 2.f * t);
}

float ValueNoise(float x, float z, std::uint32_t seed) {
    // Floor, not truncation, keeps the fraction in 0..1 below zero: x = -0.25 falls in cell -1
    // with fraction 0.75.
    float fx = std::floor(x), fz = std::floor(z);
    auto ix = static_cast<std::int32_t>(fx), iz = static_cast<std::int32_t>(fz);
    float tx = Smooth(x - fx), tz = Smooth(z - fz);
    float a = Lattice(ix, iz, seed), b = Lattice(ix + 1, iz, seed);
    float c = Lattice(ix, iz + 1, seed), d = Lattice(ix + 1, iz + 1, seed);
    float ab = a + (b - a) * tx, cd = c + (d - c) * tx;
    return ab + (cd - ab) * tz;
}
}  // namespace

std::vector<float> NoiseHeights(int resolution, float sizeX, float sizeZ, int seed, int octaves,
                                float frequency, float persistence) {
    std::vector<float> v(static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution), 0.f);
    if (octaves <= 0) return v;
    float lo = 1e30f, hi = -1e30f;
    for (int j = 0; j < resolution; ++j) {
        for (int i = 0; i < resolution; ++i) {
            float x = sizeX * static_cast<float>(i) / static_cast<float>(resolution - 1);
            float z = sizeZ * static_cast<float>(j) / static_cast<float>(resolution - 1);
            float sum = 0.f, amp = 1.f, f = frequency;
            for (int o = 0; o < octaves; ++o) {
                // Each octave gets its own seed offset; otherwise the octaves would sample the
                // same lattice and repeat its pattern at every scale.
                sum +=
                    amp * ValueNoise(x * f, z * f,
                                     static_cast<std::uint32_t>(seed) + static_cast<std::uint32_t>(o) * 101u);
                amp *= persistence;
                f *= 2.f;
            }
            v[static_cast<std::size_t>(j) * resolution + i] = sum;
            lo = std::min(lo, sum);
            hi = std::max(hi, sum);
        }
    }
    float range = hi - lo;
    // Stretches the sums so the lowest becomes 0 and the highest 1: with sums from 0.5 to 1.5,
    // 0.75 becomes 0.25. A flat field has no range to divide by and becomes all 0.
    for (float& x : v) x = range > 0.f ? (x - lo) / range : 0.f;
    return v;
}

namespace {
// Next header token of a PGM, skipping blanks and comments.
bool Token(const std::vector<unsigned char>& d, std::size_t& p, long long& value) {
    while (p < d.size()) {
        if (d[p] == '#') {
            while (p < d.size() && d[p] != '\n') ++p;
        } else if (d[p] == ' ' || d[p] == '\t' || d[p] == '\r' || d[p] == '\n') {
            ++p;
        } else {
            break;
        }
    }
    if (p >= d.size() || d[p] < '0' || d[p] > '9') return false;
    value = 0;
    while (p < d.size() && d[p] >= '0' && d[p] <= '9') {
        value = value * 10 + (d[p] - '0');
        // Stopping here keeps long digit runs from overflowing value.
        if (value > 1000000) return false;
        ++p;
    }
    return true;
}
}  // namespace

bool ReadHeightImage(const std::string& path, int& resolution, std::vector<float>& out, std::string& error) {
    constexpr long long kMaxSide = 4097;
    std::error_code ec;
    auto bytes = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read height image \"" + path + "\"";
        return false;
    }
    // The largest image we accept, plus room for a header.
    if (bytes > static_cast<std::uintmax_t>(kMaxSide * kMaxSide * 2 + 4096)) {
        error = "height image \"" + path + "\" is too large";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set without end-of-file, and ends up here.
    if (!in.good() && !in.eof()) {
        error = "cannot read height image \"" + path + "\"";
        return false;
    }
    if (d.size() < 2 || d[0] != 'P' || d[1] != '5') {
        error = "height image \"" + path + "\" is not a binary PGM (P5)";
        return false;
    }
    std::size_t p = 2;
    long long w = 0, h = 0, maxval = 0;
    // The last test guarantees a byte after maxval, so the step past it leaves p within d.size()
    // and the size subtraction below cannot wrap.
    if (!Token(d, p, w) || !Token(d, p, h) || !Token(d, p, maxval) || p >= d.size()) {
        error = "height image \"" + path + "\" has a broken header";
        return false;
    }
    ++p;  // the single blank after maxval
    if (w != h || w < 2 || w > kMaxSide) {
        error = "height image \"" + path + "\" must be square with 2 to 4097 pixels per side, is " +
                std::to_string(w) + "x" + std::to_string(h);
        return false;
    }
    if (maxval < 1 || maxval > 65535) {
        error = "height image \"" + path + "\" has an invalid maximum value";
        return false;
    }
    const std::size_t bpp = maxval > 255 ? 2 : 1;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (d.size() - p < count * bpp) {
        error = "height image \"" + path + "\" is truncated";
        return false;
    }
    std::vector<float> v(count);
    for (std::size_t k = 0; k < count; ++k) {
        // Two-byte samples store the high byte first: bytes 1 and 2 give 258.
        unsigned value = bpp == 2 ? (static_cast<unsigned>(d[p + 2 * k]) << 8) | d[p + 2 * k + 1] : d[p + k];
        v[k] = std::min(1.f, static_cast<float>(value) / static_cast<float>(maxval));
    }
    // The outputs are written after the last check, so a failed read changes neither of them.
    resolution = static_cast<int>(w);
    out = std::move(v);
    return true;
}

}  // namespace engine::physics
