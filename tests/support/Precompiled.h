// The test programs' precompiled header: the engine's, and GoogleTest, which every test file
// includes and which is larger than the rest together.
#pragma once

#include "platform/core/Precompiled.h"

#include <gtest/gtest.h>
