#pragma once
// The kind table lives in core/kinds; this path stays for the files that still include it here.
#include "core/kinds/plan_kind.h"
