#pragma once
#include "combat/Back.h"
