#include "platform/physics/Grid.h"

namespace engine::physics {

namespace {
// Beyond these an item is cheaper on the large list than in thousands of cells, and
// the grid itself stays within a few tens of megabytes.
constexpr long long kLargeCells = 1024;
constexpr long long kMaxCells = 1 << 20;
}  // namespace

void Grid::Clear() {
    cells_.clear();
    large_.clear();
    rects_.clear();
    boxes_.clear();
    nx_ = ny_ = 0;
    ox_ = oy_ = 0.f;
}

bool Grid::CellsOf(float x0, float y0, float x1, float y1, int& cx0, int& cy0, int& cx1, int& cy1,
                   bool clamp) const {
    double fx0 = std::floor((static_cast<double>(x0) - ox_) / cell_), fx1 = std::floor((static_cast<double>(x1) - ox_) / cell_);
    double fy0 = std::floor((static_cast<double>(y0) - oy_) / cell_), fy1 = std::floor((static_cast<double>(y1) - oy_) / cell_);
    if (!(fx0 <= fx1) || !(fy0 <= fy1)) return false;  // also NaN
    if (clamp) {
        if (fx1 < 0 || fy1 < 0 || fx0 >= nx_ || fy0 >= ny_) return false;
        fx0 = std::max(fx0, 0.0), fy0 = std::max(fy0, 0.0);
        fx1 = std::min(fx1, static_cast<double>(nx_ - 1)), fy1 = std::min(fy1, static_cast<double>(ny_ - 1));
    } else if (fx0 < 0 || fy0 < 0 || fx1 >= nx_ || fy1 >= ny_) {
        return false;
    }
    cx0 = static_cast<int>(fx0), cy0 = static_cast<int>(fy0), cx1 = static_cast<int>(fx1), cy1 = static_cast<int>(fy1);
    return true;
}

void Grid::Insert(int item, const Rect& r) {
    if (r.large) {
        large_.push_back(item);
        return;
    }
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) cells_[static_cast<std::size_t>(y) * nx_ + x].push_back(item);
}

void Grid::Erase(int item, const Rect& r) {
    auto drop = [item](std::vector<int>& v) {
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] == item) {
                v[i] = v.back();
                v.pop_back();
                return;
            }
    };
    if (r.large) {
        // Keep the large list in insertion order: queries visit it first.
        large_.erase(std::find(large_.begin(), large_.end(), item));
        return;
    }
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) drop(cells_[static_cast<std::size_t>(y) * nx_ + x]);
}

void Grid::Grow(const Box& b) {
    float x0 = b.x0, y0 = b.y0, x1 = b.x1, y1 = b.y1;
    if (nx_ > 0) {
        x0 = std::min(x0, ox_), y0 = std::min(y0, oy_);
        x1 = std::max(x1, ox_ + cell_ * static_cast<float>(nx_));
        y1 = std::max(y1, oy_ + cell_ * static_cast<float>(ny_));
    }
    // Room to spare, so a moving crowd does not regrow the grid every step.
    float mx = std::max((x1 - x0) * 0.25f, cell_ * 8.f), my = std::max((y1 - y0) * 0.25f, cell_ * 8.f);
    x0 -= mx, y0 -= my, x1 += mx, y1 += my;
    double nx = std::ceil((static_cast<double>(x1) - x0) / cell_), ny = std::ceil((static_cast<double>(y1) - y0) / cell_);
    if (!(nx * ny <= static_cast<double>(kMaxCells))) return;  // caller puts the item on the large list
    ox_ = std::floor(x0 / cell_) * cell_;
    oy_ = std::floor(y0 / cell_) * cell_;
    nx_ = static_cast<int>(nx) + 1;
    ny_ = static_cast<int>(ny) + 1;
    cells_.assign(static_cast<std::size_t>(nx_) * ny_, {});
    std::vector<int> oldLarge;
    oldLarge.swap(large_);
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        if (!rects_[i].in) continue;
        const Box& bb = boxes_[i];
        Rect r;
        r.in = true;
        if (rects_[i].large && std::find(oldLarge.begin(), oldLarge.end(), static_cast<int>(i)) != oldLarge.end()) {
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

void Grid::Set(int item, float x0, float y0, float x1, float y1) {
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
            Grow(boxes_[idx]);
            fits = nx_ > 0 && CellsOf(x0, y0, x1, y1, r.x0, r.y0, r.x1, r.y1, false);
            r.large = !fits;
        }
    }
    Rect& old = rects_[idx];
    if (old.in && old.large == r.large &&
        (r.large || (old.x0 == r.x0 && old.y0 == r.y0 && old.x1 == r.x1 && old.y1 == r.y1)))
        return;
    if (old.in) Erase(item, old);
    Insert(item, r);
    rects_[idx] = r;
}

void Grid::Remove(int item) {
    auto idx = static_cast<std::size_t>(item);
    if (idx >= rects_.size() || !rects_[idx].in) return;
    Erase(item, rects_[idx]);
    rects_[idx] = Rect{};
}

}  // namespace engine::physics
