/*
 * Computes closest points, contacts, ray hits and bounds for pairs of world-space shapes. A sphere
 * is handled as a capsule whose two ends coincide, so one set of segment routines serves both.
 * ContactShapes picks a routine by the pair of types and flips the result when the pair was tested
 * in reverse, so normals point from B towards A. Depth is positive for penetration and may go down
 * to -margin across a gap. Terrain tests first reject by bounds, then visit only the cells in
 * reach. Box axes must be orthonormal and ray directions unit length.
 */
#include "platform/physics/Geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Heightfield.h"

namespace engine::physics {

namespace {
// Mostly compared with squared lengths, where it stands for about 0.0003 units.
constexpr float kEps = 1e-7f;

float Dist2(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 d = a - b;
    return glm::dot(d, d);
}

// Some unit vector at right angles to nothing in particular, for coincident centres.
const glm::vec3 kUp{0.f, 1.f, 0.f};
}  // namespace

// Projects p onto the line and clamps to the ends. From (0,0,0) to (4,0,0) with p at (5,1,0), t is
// 20/16 = 1.25, clamped to 1, which gives b. A segment of almost no length yields a and t = 0,
// avoiding a division by zero.
glm::vec3 ClosestOnSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p, float* tOut) {
    glm::vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > kEps ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    if (tOut) *tOut = t;
    return a + ab * t;
}

// Finds the parameters s and t that minimise the distance between the two segments. It solves for
// s on the infinite lines, derives t from s, and solves s again if t had to be clamped. Segments
// shrunk to points take their own branches, since a or e would otherwise be a zero divisor.
void ClosestSegmentSegment(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2, const glm::vec3& q2,
                           glm::vec3& c1, glm::vec3& c2) {
    glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.f, t = 0.f;
    if (a <= kEps && e <= kEps) {
        s = t = 0.f;
    } else if (a <= kEps) {
        t = std::clamp(f / e, 0.f, 1.f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.f, 1.f);
        } else {
            float b = glm::dot(d1, d2), denom = a * e - b * b;
            // Parallel segments make denom vanish. Any s is then a valid start, so 0 is taken and
            // t follows from it.
            s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
            t = (b * s + f) / e;
            // Once t is clamped, the old s belongs to a point off the second segment, so the
            // chosen end is projected back onto the first. For (0,0,0)-(4,0,0) and
            // (3,1,0)-(5,3,0), s starts at 0.5 and t at -0.5; t becomes 0 and s 0.75, giving the
            // pair (3,0,0) and (3,1,0).
            if (t < 0.f) {
                t = 0.f;
                s = std::clamp(-c / a, 0.f, 1.f);
            } else if (t > 1.f) {
                t = 1.f;
                s = std::clamp((b - c) / a, 0.f, 1.f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

// Finds which region of the triangle p projects into: a corner, an edge or the inside. The tests
// depend on their order, as each one relies on the earlier regions having been ruled out. With a
// (0,0,0), b (1,0,0), c (0,1,0) and p (0.5,-1,0), vc is -1, d1 is 0.5 and d3 is -0.5, so the
// answer is halfway along ab.
glm::vec3 ClosestOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.f && d2 <= 0.f) return a;
    glm::vec3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.f && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.f && d1 >= 0.f && d3 <= 0.f) return a + ab * (d1 / (d1 - d3));
    glm::vec3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.f && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.f && d2 >= 0.f && d6 <= 0.f) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.f && (d4 - d3) >= 0.f && (d5 - d6) >= 0.f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // va, vb and vc are the weights of a, b and c up to a common factor; dividing by their sum
    // makes them add up to 1.
    float denom = 1.f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

namespace {
// Closest points between segment p..q and triangle abc.
void ClosestSegmentTriangle(const glm::vec3& p, const glm::vec3& q, const glm::vec3* tri, glm::vec3& onSeg,
                            glm::vec3& onTri) {
    const glm::vec3 &a = tri[0], &b = tri[1], &c = tri[2];
    glm::vec3 n = glm::cross(b - a, c - a);
    float dp = glm::dot(n, p - a), dq = glm::dot(n, q - a);
    // Entered when the ends lie on different sides of the triangle's plane or p lies in it. With
    // dp = 2 and dq = -6 the crossing is at t = 2/8 = 0.25. A segment lying in the plane has dp
    // equal to dq, and t = 0 avoids dividing by zero.
    if ((dp <= 0.f) != (dq <= 0.f) || dp == 0.f) {
        float t = dp != dq ? dp / (dp - dq) : 0.f;
        glm::vec3 x = p + (q - p) * t;
        // Inside when x is on the inner side of all three edges.
        if (glm::dot(glm::cross(b - a, x - a), n) >= 0.f && glm::dot(glm::cross(c - b, x - b), n) >= 0.f &&
            glm::dot(glm::cross(a - c, x - c), n) >= 0.f) {
            onSeg = onTri = x;
            return;
        }
    }
    float best = 1e30f;
    auto consider = [&](const glm::vec3& s, const glm::vec3& t) {
        float d = Dist2(s, t);
        if (d < best) {
            best = d;
            onSeg = s;
            onTri = t;
        }
    };
    // Without a crossing inside the triangle, the closest pair involves a segment end or a
    // triangle edge, so two end tests and three edge tests cover every case.
    consider(p, ClosestOnTriangle(p, a, b, c));
    consider(q, ClosestOnTriangle(q, a, b, c));
    glm::vec3 s(0.f), t(0.f);
    ClosestSegmentSegment(p, q, a, b, s, t);
    consider(s, t);
    ClosestSegmentSegment(p, q, b, c, s, t);
    consider(s, t);
    ClosestSegmentSegment(p, q, c, a, s, t);
    consider(s, t);
}

// The transpose undoes the rotation only because the axes are orthonormal.
glm::vec3 ToLocal(const Shape& box, const glm::vec3& p) {
    return glm::transpose(box.axes) * (p - box.center);
}

// Squared distance from a local point to the box, 0 inside. Half size (1,1,1) and p (3,0,2) give
// an excess of (2,0,1), so 5.
float BoxDist2Local(const glm::vec3& h, const glm::vec3& p) {
    glm::vec3 d = glm::max(glm::abs(p) - h, glm::vec3(0.f));
    return glm::dot(d, d);
}

bool ContactCapsuleBox(const glm::vec3& a, const glm::vec3& b, float r, const Shape& box, float margin,
                       Contact& out) {
    glm::vec3 la = ToLocal(box, a), lb = ToLocal(box, b);
    const glm::vec3& h = box.half;
    // Distance to the box is convex along the segment: a ternary search finds its minimum.
    float lo = 0.f, hi = 1.f;
    // Each pass keeps two thirds of the interval, so 28 passes narrow it to about a
    // hundred-thousandth of the segment. A sphere's ends coincide and need no search.
    if (Dist2(la, lb) > kEps) {
        for (int it = 0; it < 28; ++it) {
            float m1 = lo + (hi - lo) / 3.f, m2 = hi - (hi - lo) / 3.f;
            if (BoxDist2Local(h, la + (lb - la) * m1) <= BoxDist2Local(h, la + (lb - la) * m2))
                hi = m2;
            else
                lo = m1;
        }
    }
    glm::vec3 lp = la + (lb - la) * ((lo + hi) * 0.5f);
    glm::vec3 lq = glm::clamp(lp, -h, h);
    float d2 = Dist2(lp, lq);
    if (d2 > (r + margin) * (r + margin)) return false;
    // The centre line stays outside the box, so the normal runs from the nearest box point to it.
    // Nearer than this the direction would be mostly rounding error, and the face search further
    // down takes over.
    if (d2 > 1e-10f) {
        float d = std::sqrt(d2);
        out.normal = box.axes * ((lp - lq) / d);
        out.depth = r - d;
        out.point = box.center + box.axes * lq;
        out.surface = out.normal;
        // On an edge or corner the normal is slanted, but surface should name a real face. Of the
        // faces the point lies beyond, the most upward one wins: past +x and +y of an unrotated
        // box, that is the top. Starting at -2 lets even a downward face, at -1, be chosen.
        float bestUp = -2.f;
        for (int i = 0; i < 3; ++i) {
            if (std::abs(lp[i]) <= h[i]) continue;
            glm::vec3 face = box.axes[i] * (lp[i] > 0.f ? 1.f : -1.f);
            if (face.y > bestUp) {
                bestUp = face.y;
                out.surface = face;
            }
        }
        return true;
    }
    // The segment passes through the box: push it out through the nearest face.
    float bestDepth = 1e30f;
    int bestAxis = 1;
    float bestSign = 1.f;
    for (int i = 0; i < 3; ++i) {
        for (float s : {1.f, -1.f}) {
            // The push that brings the whole capsule out through this face, measured from the end
            // lying deepest behind it. With h 1, r 0.5 and ends at 0.2 and 0.6, the positive face
            // needs 1.5 - 0.2 = 1.3 and the negative one 1.5 + 0.6 = 2.1, so the positive one is
            // kept.
            float need = h[i] + r - std::min(s * la[i], s * lb[i]);
            if (need < bestDepth) {
                bestDepth = need;
                bestAxis = i;
                bestSign = s;
            }
        }
    }
    glm::vec3 ln(0.f);
    ln[bestAxis] = bestSign;
    out.normal = box.axes * ln;
    out.surface = out.normal;
    out.depth = bestDepth;
    glm::vec3 lpt = lp;
    lpt[bestAxis] = bestSign * h[bestAxis];
    out.point = box.center + box.axes * lpt;
    return true;
}

bool ContactCapsuleCapsule(const glm::vec3& a, const glm::vec3& b, float r, const Shape& o, float margin,
                           Contact& out) {
    glm::vec3 c1, c2;
    ClosestSegmentSegment(a, b, o.a, o.b, c1, c2);
    float rs = r + o.radius;
    float d2 = Dist2(c1, c2);
    if (d2 > (rs + margin) * (rs + margin)) return false;
    float d = std::sqrt(d2);
    out.normal = d > 1e-6f ? (c1 - c2) / d : kUp;
    out.surface = out.normal;
    out.depth = rs - d;
    out.point = c2 + out.normal * o.radius;
    return true;
}

// n samples make n - 1 cells, so the last cell index is n - 2. Floor is used because a cast alone
// rounds towards zero. With origin 0, cell size 2 and n = 5, x from -1 to 5 gives -1 and 2,
// clamped to 0 and 2.
void CellRange(const Heightfield& f, float x0, float z0, float x1, float z1, int& i0, int& j0, int& i1,
               int& j1) {
    i0 = std::clamp(static_cast<int>(std::floor((x0 - f.origin.x) / f.cellX)), 0, f.n - 2);
    i1 = std::clamp(static_cast<int>(std::floor((x1 - f.origin.x) / f.cellX)), 0, f.n - 2);
    j0 = std::clamp(static_cast<int>(std::floor((z0 - f.origin.z) / f.cellZ)), 0, f.n - 2);
    j1 = std::clamp(static_cast<int>(std::floor((z1 - f.origin.z) / f.cellZ)), 0, f.n - 2);
}

bool InsideXZ(const Heightfield& f, const glm::vec3& p) {
    float lx = p.x - f.origin.x, lz = p.z - f.origin.z;
    return lx >= 0.f && lz >= 0.f && lx <= f.sizeX && lz <= f.sizeZ;
}

// Works in two stages. An end of the centre line under the surface settles the result by itself;
// only when neither end is buried are the triangles in reach searched for the nearest one.
bool ContactCapsuleTerrain(const glm::vec3& a, const glm::vec3& b, float r, const Shape& t, float margin,
                           Contact& out) {
    const Heightfield& f = *t.field;
    if (f.n < 2) return false;
    float reach = r + margin;
    if (std::min(a.y, b.y) - reach > f.origin.y + f.maxH) return false;
    glm::vec3 lo = glm::min(a, b) - reach, hi = glm::max(a, b) + reach;
    if (hi.x < f.origin.x || hi.z < f.origin.z || lo.x > f.origin.x + f.sizeX || lo.z > f.origin.z + f.sizeZ)
        return false;
    // An end below the surface: push it up along the surface normal (the triangle test
    // alone would find the underside and push the wrong way).
    bool found = false;
    for (const glm::vec3* e : {&a, &b}) {
        if (!InsideXZ(f, *e)) continue;
        float lx = e->x - f.origin.x, lz = e->z - f.origin.z;
        float below = f.origin.y + f.Height(lx, lz) - e->y;
        if (below < 0.f) continue;
        glm::vec3 n = f.Normal(lx, lz);
        // The vertical gap times n.y is the distance to the local surface plane. An end 2 below a
        // 60 degree slope, where n.y is 0.5, has a depth of 1 plus the radius. The deeper of the
        // two ends is kept.
        float depth = below * n.y + r;
        if (!found || depth > out.depth) {
            found = true;
            out.depth = depth;
            out.normal = out.surface = n;
            out.point = glm::vec3(e->x, e->y + below, e->z);
        }
    }
    if (found) return true;
    int i0, j0, i1, j1;
    CellRange(f, lo.x, lo.z, hi.x, hi.z, i0, j0, i1, j1);
    float best = (reach) * (reach);
    glm::vec3 tri[6];
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            float cellTop = f.origin.y + std::max(std::max(f.At(i, j), f.At(i + 1, j)),
                                                  std::max(f.At(i, j + 1), f.At(i + 1, j + 1)));
            // A cell whose highest corner is below the capsule's reach cannot touch it, which
            // saves the costlier triangle tests.
            if (std::min(a.y, b.y) - reach > cellTop) continue;
            f.Triangles(i, j, tri);
            for (int k = 0; k < 2; ++k) {
                glm::vec3 s(0.f), q(0.f);
                ClosestSegmentTriangle(a, b, tri + 3 * k, s, q);
                float d2 = Dist2(s, q);
                // The first contact may lie exactly at the reach; after that only a strictly
                // nearer triangle replaces it.
                if (d2 >= best && found) continue;
                if (d2 > reach * reach) continue;
                glm::vec3 fn =
                    glm::normalize(glm::cross(tri[3 * k + 1] - tri[3 * k], tri[3 * k + 2] - tri[3 * k]));
                float d = std::sqrt(d2);
                glm::vec3 n = d > 1e-6f ? (s - q) / d : fn;
                if (glm::dot(n, fn) < 0.f) n = fn;  // never pull into the ground
                best = d2;
                found = true;
                out.depth = r - d;
                out.normal = n;
                out.surface = fn;
                out.point = q;
            }
        }
    }
    return found;
}

// Tests nine points of the box against the height below or above them and keeps the deepest. The
// bits of k choose the corner signs, so k = 5 is +x, -y, +z; k = 8 is the centre of the local
// bottom face. Points off the terrain are skipped. box.lo is read, so ComputeBounds must have run
// on the box.
bool ContactBoxTerrain(const Shape& box, const Shape& t, float margin, Contact& out) {
    const Heightfield& f = *t.field;
    if (f.n < 2 || box.lo.y - margin > f.origin.y + f.maxH) return false;
    bool found = false;
    for (int k = 0; k < 9; ++k) {
        glm::vec3 l = k == 8
                          ? glm::vec3(0.f, -box.half.y, 0.f)
                          : glm::vec3((k & 1) ? box.half.x : -box.half.x, (k & 2) ? box.half.y : -box.half.y,
                                      (k & 4) ? box.half.z : -box.half.z);
        glm::vec3 p = box.center + box.axes * l;
        if (!InsideXZ(f, p)) continue;
        float lx = p.x - f.origin.x, lz = p.z - f.origin.z;
        float surface = f.origin.y + f.Height(lx, lz);
        glm::vec3 n = f.Normal(lx, lz);
        float depth = (surface - p.y) * n.y;
        if (depth < -margin) continue;
        if (!found || depth > out.depth) {
            found = true;
            out.depth = depth;
            out.normal = out.surface = n;
            out.point = glm::vec3(p.x, surface, p.z);
        }
    }
    return found;
}

// Separating-axis test: two boxes are apart exactly when some face normal or cross product of
// their edges shows a gap. A gap wider than margin on one axis ends the search; otherwise the axis
// of least overlap gives the normal and depth.
bool ContactBoxBox(const Shape& A, const Shape& B, float margin, Contact& out) {
    glm::vec3 axes[15];
    int count = 0;
    for (int i = 0; i < 3; ++i) axes[count++] = A.axes[i];
    for (int i = 0; i < 3; ++i) axes[count++] = B.axes[i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            glm::vec3 c = glm::cross(A.axes[i], B.axes[j]);
            float l = glm::length(c);
            // Nearly parallel edges give a cross product with no usable direction. They are left
            // out, so count may stay below 15.
            if (l > 1e-5f) axes[count++] = c / l;
        }
    glm::vec3 d = A.center - B.center;
    float bestOverlap = 1e30f;
    glm::vec3 bestAxis = kUp;
    for (int k = 0; k < count; ++k) {
        const glm::vec3& L = axes[k];
        // ra and rb are the half lengths of the boxes' shadows on L. With 1 and 2 and centres 2.5
        // apart along L, the overlap is 0.5.
        float ra = 0.f, rb = 0.f;
        for (int i = 0; i < 3; ++i) {
            ra += A.half[i] * std::abs(glm::dot(A.axes[i], L));
            rb += B.half[i] * std::abs(glm::dot(B.axes[i], L));
        }
        float dist = glm::dot(d, L);
        float overlap = ra + rb - std::abs(dist);
        if (overlap < -margin) return false;
        // Face axes win near-ties against edge axes, for steadier resting contacts.
        if (overlap < bestOverlap - (k < 6 ? 0.f : 1e-4f)) {
            bestOverlap = overlap;
            // L and -L separate equally well; the sign is chosen so the normal points from B to A.
            bestAxis = dist >= 0.f ? L : -L;
        }
    }
    out.depth = bestOverlap;
    out.normal = out.surface = bestAxis;
    float rb = 0.f;
    for (int i = 0; i < 3; ++i) rb += B.half[i] * std::abs(glm::dot(B.axes[i], bestAxis));
    // Starts from A's point nearest B's centre and, if that lies beyond B's extent along the
    // normal, pulls it back. At 1.05 from the centre with rb = 1 it moves by 0.05.
    glm::vec3 onA = ClosestOnBox(A, B.center);
    out.point = onA - bestAxis * std::max(0.f, glm::dot(onA - B.center, bestAxis) - rb);
    return true;
}

// The same contact seen from the other side: the point moves onto the other surface.
Contact Flip(Contact c) {
    c.normal = -c.normal;
    c.surface = -c.surface;
    // Relies on the normal having been negated already. For a sphere sunk 0.2 into a floor at y =
    // 0, the point moves from the floor down to the sphere's lowest point at -0.2.
    c.point += c.normal * c.depth;
    return c;
}
}  // namespace

// Yes-or-no counterpart of ContactCapsuleTerrain, with no margin: it returns at the first proof of
// overlap and computes no normal or depth. A vertical gap of at most r at either end is proof
// enough, since the true distance cannot be larger than the vertical one.
bool OverlapCapsuleTerrain(const glm::vec3& a, const glm::vec3& b, float r, const Shape& t) {
    const Heightfield& f = *t.field;
    if (f.n < 2) return false;
    if (std::min(a.y, b.y) - r > f.origin.y + f.maxH) return false;
    glm::vec3 lo = glm::min(a, b) - r, hi = glm::max(a, b) + r;
    if (hi.x < f.origin.x || hi.z < f.origin.z || lo.x > f.origin.x + f.sizeX || lo.z > f.origin.z + f.sizeZ)
        return false;
    // Below the surface, or above it by no more than the radius.
    for (const glm::vec3* e : {&a, &b})
        if (InsideXZ(f, *e) && e->y - (f.origin.y + f.Height(e->x - f.origin.x, e->z - f.origin.z)) <= r)
            return true;
    int i0, j0, i1, j1;
    CellRange(f, lo.x, lo.z, hi.x, hi.z, i0, j0, i1, j1);
    glm::vec3 tri[6];
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            float cellTop = f.origin.y + std::max(std::max(f.At(i, j), f.At(i + 1, j)),
                                                  std::max(f.At(i, j + 1), f.At(i + 1, j + 1)));
            if (std::min(a.y, b.y) - r > cellTop) continue;
            f.Triangles(i, j, tri);
            for (int k = 0; k < 2; ++k) {
                glm::vec3 s(0.f), q(0.f);
                ClosestSegmentTriangle(a, b, tri + 3 * k, s, q);
                if (Dist2(s, q) <= r * r) return true;
            }
        }
    }
    return false;
}

glm::vec3 ClosestOnBox(const Shape& box, const glm::vec3& p) {
    glm::vec3 l = glm::clamp(ToLocal(box, p), -box.half, box.half);
    return box.center + box.axes * l;
}

glm::vec3 ClosestPoint(const Shape& s, const glm::vec3& p) {
    switch (s.type) {
        case ShapeType::Sphere:
        case ShapeType::Capsule: {
            glm::vec3 c = ClosestOnSegment(s.a, s.b, p);
            glm::vec3 d = p - c;
            float l = glm::length(d);
            // Outside the radius l is greater than 0, so the division is defined. Centre distance
            // 4 and radius 1 scale d by 0.25.
            return l <= s.radius ? p : c + d * (s.radius / l);
        }
        case ShapeType::Box:
            return ClosestOnBox(s, p);
        case ShapeType::Terrain: {
            const Heightfield& f = *s.field;
            // Only x and z of q are used; its y is replaced by the surface height. The answer lies
            // straight above or below the clamped position, and a point under the surface keeps
            // its own y.
            glm::vec3 q = glm::clamp(p, f.origin, f.origin + glm::vec3(f.sizeX, 0.f, f.sizeZ));
            float y = f.origin.y + f.Height(q.x - f.origin.x, q.z - f.origin.z);
            return {q.x, p.y <= y ? p.y : y, q.z};
        }
    }
    return p;
}

bool ContactCapsule(const glm::vec3& a, const glm::vec3& b, float r, const Shape& other, float margin,
                    Contact& out) {
    switch (other.type) {
        case ShapeType::Sphere:
        case ShapeType::Capsule:
            return ContactCapsuleCapsule(a, b, r, other, margin, out);
        case ShapeType::Box:
            return ContactCapsuleBox(a, b, r, other, margin, out);
        case ShapeType::Terrain:
            return ContactCapsuleTerrain(a, b, r, other, margin, out);
    }
    return false;
}

// The specialised routines take the capsule, or the box against terrain, as their first shape.
// Pairs that arrive the other way round are tested swapped and flipped, which keeps the normal
// pointing from B to A. Two terrains never make contact.
bool ContactShapes(const Shape& A, const Shape& B, float margin, Contact& out) {
    if (IsSwept(A.type)) return ContactCapsule(A.a, A.b, A.radius, B, margin, out);
    if (A.type == ShapeType::Box) {
        if (IsSwept(B.type)) {
            if (!ContactCapsule(B.a, B.b, B.radius, A, margin, out)) return false;
            out = Flip(out);
            return true;
        }
        if (B.type == ShapeType::Box) return ContactBoxBox(A, B, margin, out);
        return ContactBoxTerrain(A, B, margin, out);
    }
    // A is terrain.
    if (IsSwept(B.type)) {
        if (!ContactCapsule(B.a, B.b, B.radius, A, margin, out)) return false;
        out = Flip(out);
        return true;
    }
    if (B.type == ShapeType::Box) {
        if (!ContactBoxTerrain(B, A, margin, out)) return false;
        out = Flip(out);
        return true;
    }
    return false;
}

namespace {
// Assumes a unit d, which drops the leading factor of the quadratic. A centre 5 ahead with radius
// 1 gives b = -5, cc = 24, disc = 1 and t = 4. From inside the sphere t comes out negative, so
// callers check its sign.
bool RaySphere(const glm::vec3& c, float r, const glm::vec3& o, const glm::vec3& d, float& t) {
    glm::vec3 m = o - c;
    float b = glm::dot(m, d), cc = glm::dot(m, m) - r * r;
    if (cc > 0.f && b > 0.f) return false;
    float disc = b * b - cc;
    if (disc < 0.f) return false;
    t = -b - std::sqrt(disc);
    return true;
}

// Treats the capsule as a cylinder side plus two end spheres and keeps the earliest hit. A ray
// starting inside or on the surface reports nothing.
bool RayCapsule(const Shape& s, const glm::vec3& o, const glm::vec3& d, float& tBest, glm::vec3& nBest) {
    if (Dist2(ClosestOnSegment(s.a, s.b, o), o) <= s.radius * s.radius) return false;
    bool hit = false;
    tBest = 1e30f;
    glm::vec3 axis = s.b - s.a;
    float len = glm::length(axis);
    if (len > 1e-6f) {
        glm::vec3 u = axis / len, m = o - s.a;
        // Removing the part along the axis turns the side test into a flat ray against a circle.
        glm::vec3 dp = d - u * glm::dot(d, u), mp = m - u * glm::dot(m, u);
        float A = glm::dot(dp, dp), B = 2.f * glm::dot(mp, dp), C = glm::dot(mp, mp) - s.radius * s.radius;
        float disc = B * B - 4.f * A * C;
        // A near 0 means the ray runs along the axis and cannot enter through the side; the end
        // spheres below handle it.
        if (A > 1e-9f && disc >= 0.f) {
            float t = (-B - std::sqrt(disc)) / (2.f * A);
            // The cylinder formula is for an endless tube, so a hit counts only between the two
            // ends.
            float along = glm::dot(m + d * t, u);
            if (t >= 0.f && along >= 0.f && along <= len) {
                hit = true;
                tBest = t;
                nBest = (mp + dp * t) / s.radius;
            }
        }
    }
    for (const glm::vec3* c : {&s.a, &s.b}) {
        float t;
        if (RaySphere(*c, s.radius, o, d, t) && t >= 0.f && t < tBest) {
            hit = true;
            tBest = t;
            nBest = (o + d * t - *c) / s.radius;
        }
    }
    return hit;
}

// Slab test in the box's own frame: the ray is inside the box where its spans between the three
// pairs of faces overlap. tmin is the latest entry and tmax the earliest exit. With half size 1,
// origin x = -3 and direction +x, t1 is 2 and t2 is 4, so it hits at 2 with normal -x.
bool RayBox(const Shape& s, const glm::vec3& o, const glm::vec3& d, float& t, glm::vec3& n) {
    glm::vec3 lo = ToLocal(s, o), ld = glm::transpose(s.axes) * d;
    float tmin = -1e30f, tmax = 1e30f;
    int axis = -1;
    float sign = 1.f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: the ray either misses for its whole length or is not
        // limited by them, and the division below must be avoided.
        if (std::abs(ld[i]) < 1e-12f) {
            if (lo[i] < -s.half[i] || lo[i] > s.half[i]) return false;
            continue;
        }
        float inv = 1.f / ld[i];
        float t1 = (-s.half[i] - lo[i]) * inv, t2 = (s.half[i] - lo[i]) * inv;
        float sg = -1.f;
        // Travelling towards negative values, the ray enters through the positive face, so the
        // normal's sign flips with the swap.
        if (t1 > t2) {
            std::swap(t1, t2);
            sg = 1.f;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = sg;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (tmin < 0.f || axis < 0) return false;  // starts inside (or behind)
    t = tmin;
    glm::vec3 ln(0.f);
    ln[axis] = sign;
    n = s.axes * ln;
    return true;
}

bool RayTriangle(const glm::vec3* tri, const glm::vec3& o, const glm::vec3& d, float& t) {
    glm::vec3 e1 = tri[1] - tri[0], e2 = tri[2] - tri[0];
    glm::vec3 p = glm::cross(d, e2);
    float det = glm::dot(e1, p);
    // Upward-facing triangles only: det < 0 means the ray comes from below.
    if (det <= 1e-12f) return false;
    float inv = 1.f / det;
    glm::vec3 s = o - tri[0];
    // u and v are the weights of tri[1] and tri[2]; the hit is inside when neither is negative and
    // their sum is at most 1.
    float u = glm::dot(s, p) * inv;
    if (u < 0.f || u > 1.f) return false;
    glm::vec3 q = glm::cross(s, e1);
    float v = glm::dot(d, q) * inv;
    if (v < 0.f || u + v > 1.f) return false;
    t = glm::dot(e2, q) * inv;
    return t >= 0.f;
}

// Clips the ray to the terrain's box, then steps through the grid cells beneath it in the order it
// crosses them. The first cell with a hit therefore holds the nearest one, and the walk can stop
// there.
bool RayTerrain(const Shape& s, const glm::vec3& o, const glm::vec3& d, float maxDist, float& tHit,
                glm::vec3& nHit) {
    const Heightfield& f = *s.field;
    if (f.n < 2) return false;
    // Clip to the terrain's box.
    glm::vec3 lo = f.origin + glm::vec3(0.f, f.minH, 0.f),
              hi = f.origin + glm::vec3(f.sizeX, f.maxH, f.sizeZ);
    float t0 = 0.f, t1 = maxDist;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            // The small slack gives perfectly flat terrain, where minH equals maxH, a box of some
            // thickness to hit. It also lets the entry point fall just outside the grid, hence the
            // clamped cell indices below.
            if (o[i] < lo[i] - 1e-4f || o[i] > hi[i] + 1e-4f) return false;
            continue;
        }
        float a = (lo[i] - 1e-4f - o[i]) / d[i], b = (hi[i] + 1e-4f - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    // Walk the cells under the ray.
    glm::vec3 p = o + d * t0;
    float gx = (p.x - f.origin.x) / f.cellX, gz = (p.z - f.origin.z) / f.cellZ;
    int i = std::clamp(static_cast<int>(std::floor(gx)), 0, f.n - 2);
    int j = std::clamp(static_cast<int>(std::floor(gz)), 0, f.n - 2);
    int stepI = d.x > 0.f ? 1 : -1, stepJ = d.z > 0.f ? 1 : -1;
    // Ray length between two crossings of cell borders in x. With cellX 2 and d.x 0.5 it is 4;
    // starting at gx = 1.25 the first border is 0.75 * 2 / 0.5 = 3 further on. A ray that does not
    // move in x gets a value so large that this border is never next.
    float dtI = std::abs(d.x) > 1e-12f ? f.cellX / std::abs(d.x) : 1e30f;
    float dtJ = std::abs(d.z) > 1e-12f ? f.cellZ / std::abs(d.z) : 1e30f;
    float nextI =
        std::abs(d.x) > 1e-12f
            ? t0 + ((d.x > 0.f ? static_cast<float>(i + 1) - gx : gx - static_cast<float>(i)) * f.cellX) /
                       std::abs(d.x)
            : 1e30f;
    float nextJ =
        std::abs(d.z) > 1e-12f
            ? t0 + ((d.z > 0.f ? static_cast<float>(j + 1) - gz : gz - static_cast<float>(j)) * f.cellZ) /
                       std::abs(d.z)
            : 1e30f;
    float tCell = t0;
    glm::vec3 tri[6];
    // Each step goes one way along x or z, so a crossing visits fewer than 2n cells; the limit
    // only guarantees that the loop ends.
    for (int guard = 0; guard < 4 * f.n + 8; ++guard) {
        float tOut = std::min(std::min(nextI, nextJ), t1);
        float yIn = o.y + d.y * tCell, yOut = o.y + d.y * tOut;
        float top = f.origin.y + std::max(std::max(f.At(i, j), f.At(i + 1, j)),
                                          std::max(f.At(i, j + 1), f.At(i + 1, j + 1)));
        // The ray is straight, so its lowest height in the cell is at the entry or the exit. If
        // that clears the highest corner, the triangles need no test.
        if (std::min(yIn, yOut) <= top + 1e-4f) {
            f.Triangles(i, j, tri);
            float best = 1e30f;
            int which = -1;
            for (int k = 0; k < 2; ++k) {
                float t;
                if (RayTriangle(tri + 3 * k, o, d, t) && t < best && t <= maxDist) {
                    best = t;
                    which = k;
                }
            }
            if (which >= 0) {
                tHit = best;
                const glm::vec3* tr = tri + 3 * which;
                nHit = glm::normalize(glm::cross(tr[1] - tr[0], tr[2] - tr[0]));
                return true;
            }
        }
        if (tOut >= t1) break;
        if (nextI < nextJ) {
            i += stepI;
            tCell = nextI;
            nextI += dtI;
        } else {
            j += stepJ;
            tCell = nextJ;
            nextJ += dtJ;
        }
        if (i < 0 || j < 0 || i > f.n - 2 || j > f.n - 2) break;
    }
    return false;
}
}  // namespace

// t and n have meaning only when this returns true; a failed test may have written to them. Rays
// starting inside a sphere, capsule or box miss it.
bool RayShape(const Shape& s, const glm::vec3& o, const glm::vec3& d, float maxDist, float& t, glm::vec3& n) {
    switch (s.type) {
        case ShapeType::Sphere: {
            glm::vec3 m = o - s.a;
            if (glm::dot(m, m) <= s.radius * s.radius) return false;
            if (!RaySphere(s.a, s.radius, o, d, t) || t < 0.f || t > maxDist) return false;
            n = (o + d * t - s.a) / s.radius;
            return true;
        }
        case ShapeType::Capsule:
            return RayCapsule(s, o, d, t, n) && t <= maxDist;
        case ShapeType::Box:
            return RayBox(s, o, d, t, n) && t <= maxDist;
        case ShapeType::Terrain:
            return RayTerrain(s, o, d, maxDist, t, n);
    }
    return false;
}

void ComputeBounds(Shape& s) {
    switch (s.type) {
        case ShapeType::Sphere:
        case ShapeType::Capsule:
            s.lo = glm::min(s.a, s.b) - s.radius;
            s.hi = glm::max(s.a, s.b) + s.radius;
            break;
        case ShapeType::Box: {
            glm::vec3 e(0.f);
            // Each rotated axis adds its absolute reach in x, y and z. A box of half size 1 turned
            // 45 degrees about y reaches 0.707 + 0.707 = 1.414 in x and z.
            for (int i = 0; i < 3; ++i) e += glm::abs(s.axes[i]) * s.half[i];
            s.lo = s.center - e;
            s.hi = s.center + e;
            break;
        }
        case ShapeType::Terrain: {
            const Heightfield& f = *s.field;
            s.lo = f.origin + glm::vec3(0.f, f.minH, 0.f);
            s.hi = f.origin + glm::vec3(f.sizeX, f.maxH, f.sizeZ);
            break;
        }
    }
}

// Reads lo and hi, so it says something about the shape only after ComputeBounds has filled them.
bool Finite(const Shape& s) {
    auto fin = [](const glm::vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    return fin(s.lo) && fin(s.hi) && std::isfinite(s.radius);
}

}  // namespace engine::physics
