#pragma once
#include "baixo/a.h"
#include "alto/b.h"
