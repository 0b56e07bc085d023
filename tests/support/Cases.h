#pragma once
// Tables of cases print by name, not as bytes: a case struct gets a PrintTo that says what
// it is, and its instantiation names each test after the case with `CaseName`.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace wktest {

// A test name from a case's words: letters and digits stay, anything else becomes '_'.
inline std::string CaseName(std::string_view words) {
    std::string out;
    for (char c : words) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        out += keep ? c : '_';
    }
    return out.empty() ? std::string("_") : out;
}

// Names each test after its case's `what`.
struct NameByWhat {
    template <class P>
    std::string operator()(const testing::TestParamInfo<P>& info) const {
        return CaseName(info.param.what);
    }
};

// Names each test after what its PrintTo says.
struct NameByPrint {
    template <class P>
    std::string operator()(const testing::TestParamInfo<P>& info) const {
        return CaseName(testing::PrintToString(info.param));
    }
};

}  // namespace wktest
