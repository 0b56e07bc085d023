/*
 * Keeps the one contact log in a function-local static, created on first use, and empties it when
 * taken.
 */
#include "PhysicsFixture.h"

#include "platform/core/Reflect.h"

namespace wktest {

std::vector<std::string>& ContactLog() {
    static std::vector<std::string> log;
    return log;
}

std::vector<std::string> TakeContacts() {
    auto v = ContactLog();
    ContactLog().clear();
    return v;
}

}  // namespace wktest

using wktest::ContactProbe;
ENGINE_COMPONENT(ContactProbe);
