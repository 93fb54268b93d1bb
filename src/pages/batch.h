#pragma once
// The six batch pages: point-file loading, batch computation and the result list.
#include "app/Unit1.h"

struct BatchPages {};
