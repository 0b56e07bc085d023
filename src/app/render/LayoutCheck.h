#pragma once
// --check-layout: every scene and panel the game shows, at the window sizes, text sizes and
// languages players use, checked for interface elements that cover each other and texts that
// do not fit their boxes even set as small as the renderer may set them.
#include <ostream>

namespace wildkin {

struct Options;

// Prints one line per problem and, last, "layout: N overlaps in M screens" (texts that spill
// count as overlaps); 0 when there are none, 1 otherwise.
int CheckLayout(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace wildkin
