#pragma once
#include "combat/Fine.h"
#include "platform/core/Event.h"
#include "quest/Flow.h"
