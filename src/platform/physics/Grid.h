#pragma once
// A uniform grid over two world axes (x-z for the 3D world, x-y for the 2D one): each
// item sits in every cell its box covers. The grid grows to take in new items, never to
// more cells than its number of items warrants; items too large for it (terrains, huge
// volumes, far-away strays) go on a short list that every query visits.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::physics {

class Grid {
  public:
    explicit Grid(float cellSize) : cell_(cellSize), baseCell_(cellSize) {}

    // Drops every item; keepCellSize keeps the tuned cell size for a refill.
    void Clear(bool keepCellSize = false);
    // Picks the cell size again when the number of items has changed a lot since the
    // last time (about two items per cell), so sparse and crowded worlds both query fast.
    void Retune();
    // Inserts or moves an item (a small non-negative id) to the box [x0, x1] x [y0, y1].
    // True when its cells changed.
    bool Set(int item, float x0, float y0, float x1, float y1);
    // Row-major index of the cell holding the point (for laying items out in cell order).
    [[nodiscard]] std::uint64_t CellKey(float x, float y) const;
    void Remove(int item);

    // f(item) for every item in the cells the box touches, then the large items.
    // An item may come more than once; callers filter.
    template <class F>
    void Query(float x0, float y0, float x1, float y1, F&& f) const {
        for (int item : large_) f(item);
        if (nx_ == 0) return;
        int cx0, cy0, cx1, cy1;
        if (!CellsOf(x0, y0, x1, y1, cx0, cy0, cx1, cy1, true)) return;
        for (int y = cy0; y <= cy1; ++y) {
            const Cell* row = &cells_[static_cast<std::size_t>(y) * nx_];
            for (int x = cx0; x <= cx1; ++x) ForCell(row[x], f);
        }
    }

    // The same for a disc of radius r about (x, y): rows and cells the disc cannot reach are
    // skipped (a wide search visits about a fifth fewer cells than its square would).
    template <class F>
    void QueryDisc(float x, float y, float r, F&& f) const {
        for (int item : large_) f(item);
        if (nx_ == 0) return;
        int cx0, cy0, cx1, cy1;
        if (!CellsOf(x - r, y - r, x + r, y + r, cx0, cy0, cx1, cy1, true)) return;
        if (cy1 - cy0 < 3) {
            // Too few rows for trimming to pay.
            for (int cy = cy0; cy <= cy1; ++cy) {
                const Cell* row = &cells_[static_cast<std::size_t>(cy) * nx_];
                for (int cx = cx0; cx <= cx1; ++cx) ForCell(row[cx], f);
            }
            return;
        }
        // Trimmed a little wide, so rounding never drops a cell the disc touches.
        const float reachR = r * 1.0001f + cell_ * 1e-3f, r2 = reachR * reachR, inv = 1.f / cell_;
        for (int cy = cy0; cy <= cy1; ++cy) {
            // The row's nearest edge to the centre: how far the disc reaches across it.
            const float rowLo = oy_ + cell_ * static_cast<float>(cy), rowHi = rowLo + cell_;
            const float dy = y < rowLo ? rowLo - y : (y > rowHi ? y - rowHi : 0.f);
            const float reach = r2 - dy * dy;
            if (reach < 0.f) continue;
            const float half = std::sqrt(reach);
            const float fa = (x - half - ox_) * inv, fb = (x + half - ox_) * inv;
            if (fb < static_cast<float>(cx0)) continue;
            const int a = fa <= static_cast<float>(cx0) ? cx0 : std::min(cx1, static_cast<int>(fa));
            const int b = fb >= static_cast<float>(cx1) ? cx1 : static_cast<int>(fb);
            const Cell* row = &cells_[static_cast<std::size_t>(cy) * nx_];
            for (int cx = a; cx <= b; ++cx) ForCell(row[cx], f);
        }
    }

    template <class F>
    void ForLarge(F&& f) const {
        for (int item : large_) f(item);
    }

    // A cell keeps its first few items in place (cells are read one after another by
    // queries) and the rest in a side list.
    static constexpr int kInline = 6;
    struct Cell {
        int count = 0;
        int spill = -1;  // index into spills_
        int local[kInline] = {};
    };
    template <class F>
    __attribute__((always_inline)) void ForCell(const Cell& c, F&& f) const {
        int n = std::min(c.count, kInline);
        for (int i = 0; i < n; ++i) f(c.local[i]);
        if (c.count > kInline)
            for (int item : spills_[static_cast<std::size_t>(c.spill)]) f(item);
    }

    // Walks the cells along a ray (origin ox, oy; direction dx, dy per unit of t) from t = 0
    // to tMax, nearest first: f(cell, tEnter) returns false to stop. Large items are not
    // visited (use ForLarge).
    template <class F>
    void Walk(float ox, float oy, float dx, float dy, float tMax, F&& f) const;

    [[nodiscard]] float cellSize() const { return cell_; }
    [[nodiscard]] std::size_t cellCount() const { return cells_.size(); }

  private:
    struct Rect {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool in = false;
        bool large = false;
    };
    struct Box {
        float x0, y0, x1, y1;
    };
    bool CellsOf(float x0, float y0, float x1, float y1, int& cx0, int& cy0, int& cx1, int& cy1,
                 bool clamp) const;
    void Insert(int item, const Rect& r);
    void Erase(int item, const Rect& r);
    void Grow(const Box& b, long long items);  // items: how many the grid holds once grown

    void Rebuild();

    float cell_, baseCell_;
    int live_ = 0;     // items in cells (not large)
    int tunedAt_ = 0;  // live_ when the cell size was last chosen
    float ox_ = 0.f, oy_ = 0.f;
    int nx_ = 0, ny_ = 0;
    void CellAdd(Cell& c, int item);
    void CellDrop(Cell& c, int item);

    std::vector<Cell> cells_;
    std::vector<std::vector<int>> spills_;
    std::vector<int> freeSpills_;
    std::vector<int> large_;
    std::vector<Rect> rects_;
    std::vector<Box> boxes_;
};

// floor() without a library call (the baseline x86-64 target has no rounding instruction).
// Values beyond +-1e9 cells (or NaN) are refused: false.
inline bool CellIndex(float v, long long& out) {
    if (!(v > -1e9f && v < 1e9f)) return false;
    auto i = static_cast<long long>(v);
    out = static_cast<float>(i) > v ? i - 1 : i;
    return true;
}

// Inline: every query starts here, and a small one does little else.
__attribute__((always_inline)) inline bool Grid::CellsOf(float x0, float y0, float x1, float y1, int& cx0,
                                                         int& cy0, int& cx1, int& cy1, bool clamp) const {
    const float inv = 1.f / cell_;
    long long fx0, fx1, fy0, fy1;
    if (!CellIndex((x0 - ox_) * inv, fx0) || !CellIndex((x1 - ox_) * inv, fx1) ||
        !CellIndex((y0 - oy_) * inv, fy0) || !CellIndex((y1 - oy_) * inv, fy1))
        return false;
    if (fx0 > fx1 || fy0 > fy1) return false;
    if (clamp) {
        if (fx1 < 0 || fy1 < 0 || fx0 >= nx_ || fy0 >= ny_) return false;
        fx0 = std::max(fx0, 0ll), fy0 = std::max(fy0, 0ll);
        fx1 = std::min(fx1, static_cast<long long>(nx_ - 1)),
        fy1 = std::min(fy1, static_cast<long long>(ny_ - 1));
    } else if (fx0 < 0 || fy0 < 0 || fx1 >= nx_ || fy1 >= ny_) {
        return false;
    }
    cx0 = static_cast<int>(fx0), cy0 = static_cast<int>(fy0), cx1 = static_cast<int>(fx1),
    cy1 = static_cast<int>(fy1);
    return true;
}

template <class F>
void Grid::Walk(float ox, float oy, float dx, float dy, float tMax, F&& f) const {
    if (nx_ == 0) return;
    // Clip the ray to the grid's area.
    float gx0 = ox_, gy0 = oy_, gx1 = ox_ + cell_ * static_cast<float>(nx_),
          gy1 = oy_ + cell_ * static_cast<float>(ny_);
    float t0 = 0.f, t1 = tMax;
    const float o[2] = {ox, oy}, d[2] = {dx, dy}, lo[2] = {gx0, gy0}, hi[2] = {gx1, gy1};
    for (int i = 0; i < 2; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] >= hi[i]) return;
            continue;
        }
        float a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (!(t0 <= t1)) return;
    float px = (ox + dx * t0 - ox_) / cell_, py = (oy + dy * t0 - oy_) / cell_;
    int x = std::clamp(static_cast<int>(std::floor(px)), 0, nx_ - 1);
    int y = std::clamp(static_cast<int>(std::floor(py)), 0, ny_ - 1);
    int sx = dx > 0.f ? 1 : -1, sy = dy > 0.f ? 1 : -1;
    float adx = std::abs(dx), ady = std::abs(dy);
    float dtx = adx > 1e-12f ? cell_ / adx : INFINITY, dty = ady > 1e-12f ? cell_ / ady : INFINITY;
    float nextX =
        adx > 1e-12f
            ? t0 + (dx > 0.f ? static_cast<float>(x + 1) - px : px - static_cast<float>(x)) * cell_ / adx
            : INFINITY;
    float nextY =
        ady > 1e-12f
            ? t0 + (dy > 0.f ? static_cast<float>(y + 1) - py : py - static_cast<float>(y)) * cell_ / ady
            : INFINITY;
    float tEnter = t0;
    for (;;) {
        if (!f(cells_[static_cast<std::size_t>(y) * nx_ + x], tEnter)) return;
        if (nextX < nextY) {
            if (nextX > t1) return;
            x += sx;
            tEnter = nextX;
            nextX += dtx;
        } else {
            if (nextY > t1) return;
            y += sy;
            tEnter = nextY;
            nextY += dty;
        }
        if (x < 0 || y < 0 || x >= nx_ || y >= ny_) return;
    }
}

}  // namespace engine::physics
