#include "platform/physics/Grid.h"

namespace engine::physics {

namespace {
// Beyond these an item is cheaper on the large list than in thousands of cells, and
// the grid itself stays within a few tens of megabytes.
constexpr long long kLargeCells = 1024;
constexpr long long kMaxCells = 1 << 20;
// A grid grows only as far as its items need: up to this many cells per item (and a floor for
// small worlds). An item that strays far from the rest, like a body walking off the edge of the
// world, goes on the large list instead of stretching the grid (and its memory) after it.
constexpr long long kCellsPerItem = 64;
constexpr long long kMinGrowCells = 1 << 14;
}  // namespace

void Grid::Clear(bool keepCellSize) {
    live_ = 0;
    large_.clear();
    rects_.clear();
    boxes_.clear();
    spills_.clear();
    freeSpills_.clear();
    if (keepCellSize) {
        // Same cells, emptied: a refill of the same items needs no growing.
        std::fill(cells_.begin(), cells_.end(), Cell{});
        return;
    }
    cell_ = baseCell_;
    tunedAt_ = 0;
    cells_.clear();
    nx_ = ny_ = 0;
    ox_ = oy_ = 0.f;
}

void Grid::CellAdd(Cell& c, int item) {
    if (c.count < kInline) {
        c.local[c.count++] = item;
        return;
    }
    if (c.spill < 0) {
        if (!freeSpills_.empty()) {
            c.spill = freeSpills_.back();
            freeSpills_.pop_back();
        } else {
            c.spill = static_cast<int>(spills_.size());
            spills_.emplace_back();
        }
    }
    spills_[static_cast<std::size_t>(c.spill)].push_back(item);
    ++c.count;
}

void Grid::CellDrop(Cell& c, int item) {
    std::vector<int>* spill = c.spill >= 0 ? &spills_[static_cast<std::size_t>(c.spill)] : nullptr;
    auto last = [&]() -> int& { return c.count > kInline ? spill->back() : c.local[c.count - 1]; };
    int* at = nullptr;
    for (int i = 0; i < std::min(c.count, kInline); ++i)
        if (c.local[i] == item) at = &c.local[i];
    if (!at && spill)
        for (int& x : *spill)
            if (x == item) at = &x;
    if (!at) return;
    *at = last();
    if (c.count > kInline) spill->pop_back();
    --c.count;
    if (spill && spill->empty()) {
        freeSpills_.push_back(c.spill);
        c.spill = -1;
    }
}

void Grid::Insert(int item, const Rect& r) {
    if (r.large) {
        large_.push_back(item);
        return;
    }
    ++live_;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) CellAdd(cells_[static_cast<std::size_t>(y) * nx_ + x], item);
}

void Grid::Erase(int item, const Rect& r) {
    if (r.large) {
        // Keep the large list in insertion order: queries visit it first.
        large_.erase(std::find(large_.begin(), large_.end(), item));
        return;
    }
    --live_;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) CellDrop(cells_[static_cast<std::size_t>(y) * nx_ + x], item);
}

void Grid::Grow(const Box& b, long long items) {
    float x0 = b.x0, y0 = b.y0, x1 = b.x1, y1 = b.y1;
    if (nx_ > 0) {
        x0 = std::min(x0, ox_), y0 = std::min(y0, oy_);
        x1 = std::max(x1, ox_ + cell_ * static_cast<float>(nx_));
        y1 = std::max(y1, oy_ + cell_ * static_cast<float>(ny_));
    }
    // Room to spare, so a moving crowd does not regrow the grid every step.
    float mx = std::max((x1 - x0) * 0.25f, cell_ * 8.f), my = std::max((y1 - y0) * 0.25f, cell_ * 8.f);
    x0 -= mx, y0 -= my, x1 += mx, y1 += my;
    double nx = std::ceil((static_cast<double>(x1) - x0) / cell_),
           ny = std::ceil((static_cast<double>(y1) - y0) / cell_);
    const long long cap = std::min(kMaxCells, std::max(kMinGrowCells, kCellsPerItem * items));
    if (!(nx * ny <= static_cast<double>(cap))) return;  // caller puts the item on the large list
    ox_ = std::floor(x0 / cell_) * cell_;
    oy_ = std::floor(y0 / cell_) * cell_;
    nx_ = static_cast<int>(nx) + 1;
    ny_ = static_cast<int>(ny) + 1;
    cells_.assign(static_cast<std::size_t>(nx_) * ny_, Cell{});
    spills_.clear();
    freeSpills_.clear();
    live_ = 0;
    std::vector<int> oldLarge;
    oldLarge.swap(large_);
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        if (!rects_[i].in) continue;
        const Box& bb = boxes_[i];
        Rect r;
        r.in = true;
        if (rects_[i].large &&
            std::find(oldLarge.begin(), oldLarge.end(), static_cast<int>(i)) != oldLarge.end()) {
            // Re-evaluated below in the old list's order.
            r.large = true;
            rects_[i] = r;
            continue;
        }
        if (!CellsOf(bb.x0, bb.y0, bb.x1, bb.y1, r.x0, r.y0, r.x1, r.y1, false) ||
            static_cast<long long>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > kLargeCells) {
            r.large = true;
            large_.push_back(static_cast<int>(i));
        } else {
            Insert(static_cast<int>(i), r);
        }
        rects_[i] = r;
    }
    for (int i : oldLarge) {
        const Box& bb = boxes_[i];
        Rect r;
        r.in = true;
        if (!CellsOf(bb.x0, bb.y0, bb.x1, bb.y1, r.x0, r.y0, r.x1, r.y1, false) ||
            static_cast<long long>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > kLargeCells) {
            r.large = true;
            large_.push_back(i);
        } else {
            Insert(i, r);
        }
        rects_[i] = r;
    }
}

bool Grid::Set(int item, float x0, float y0, float x1, float y1) {
    auto idx = static_cast<std::size_t>(item);
    if (idx >= rects_.size()) {
        rects_.resize(idx + 1);
        boxes_.resize(idx + 1);
    }
    boxes_[idx] = {x0, y0, x1, y1};
    Rect r;
    r.in = true;
    bool fits = nx_ > 0 && CellsOf(x0, y0, x1, y1, r.x0, r.y0, r.x1, r.y1, false);
    if (fits) {
        r.large = static_cast<long long>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > kLargeCells;
    } else {
        // Too big for any grid: do not grow for it.
        double w = (static_cast<double>(x1) - x0) / cell_, h = (static_cast<double>(y1) - y0) / cell_;
        if (!(w >= 0 && h >= 0) || (w + 1) * (h + 1) > static_cast<double>(kLargeCells)) {
            r.large = true;
        } else {
            Rect old = rects_[idx];
            if (old.in) {
                Erase(item, old);
                rects_[idx] = Rect{};
            }
            Grow(boxes_[idx], live_ + static_cast<long long>(large_.size()) + 1);
            fits = nx_ > 0 && CellsOf(x0, y0, x1, y1, r.x0, r.y0, r.x1, r.y1, false);
            r.large = !fits;
        }
    }
    Rect& old = rects_[idx];
    if (old.in && old.large == r.large &&
        (r.large || (old.x0 == r.x0 && old.y0 == r.y0 && old.x1 == r.x1 && old.y1 == r.y1)))
        return false;
    if (old.in) Erase(item, old);
    Insert(item, r);
    rects_[idx] = r;
    return true;
}

std::uint64_t Grid::CellKey(float x, float y) const {
    int cx0, cy0, cx1, cy1;
    if (nx_ == 0 || !CellsOf(x, y, x, y, cx0, cy0, cx1, cy1, true)) return ~std::uint64_t{0} - 1;
    return static_cast<std::uint64_t>(cy0) * static_cast<std::uint64_t>(nx_) +
           static_cast<std::uint64_t>(cx0);
}

void Grid::Rebuild() {
    std::vector<Rect> old;
    old.swap(rects_);
    std::vector<int> oldLarge;
    oldLarge.swap(large_);
    cells_.clear();
    spills_.clear();
    freeSpills_.clear();
    nx_ = ny_ = 0;
    live_ = 0;
    rects_.assign(old.size(), Rect{});
    // Size the grid for everything at once rather than growing item by item.
    Box all{INFINITY, INFINITY, -INFINITY, -INFINITY};
    long long items = static_cast<long long>(oldLarge.size());
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (!old[i].in || old[i].large) continue;
        ++items;
        const Box& b = boxes_[i];
        all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1),
               std::max(all.y1, b.y1)};
    }
    if (all.x0 <= all.x1) Grow(all, items);
    // Large items first, in their old order, then the rest by id: the same history always
    // gives the same grid.
    for (int i : oldLarge) {
        const Box& b = boxes_[static_cast<std::size_t>(i)];
        Set(i, b.x0, b.y0, b.x1, b.y1);
    }
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (!old[i].in || old[i].large) continue;
        const Box& b = boxes_[i];
        Set(static_cast<int>(i), b.x0, b.y0, b.x1, b.y1);
    }
}

void Grid::Retune() {
    if (live_ < 16 || (live_ < tunedAt_ * 2 && live_ * 2 > tunedAt_)) return;
    tunedAt_ = live_;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        if (!rects_[i].in || rects_[i].large) continue;
        const Box& b = boxes_[i];
        x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0), x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
    }
    float area = std::max(x1 - x0, baseCell_) * std::max(y1 - y0, baseCell_);
    float want =
        std::clamp(std::sqrt(area / static_cast<float>(live_)) * 1.5f, baseCell_ * 0.5f, baseCell_ * 8.f);
    if (want > cell_ * 0.7f && want < cell_ * 1.4f) return;
    cell_ = want;
    Rebuild();
}

void Grid::Remove(int item) {
    auto idx = static_cast<std::size_t>(item);
    if (idx >= rects_.size() || !rects_[idx].in) return;
    Erase(item, rects_[idx]);
    rects_[idx] = Rect{};
}

}  // namespace engine::physics
