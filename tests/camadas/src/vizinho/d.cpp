#include "alto/b.h"
#include "baixo/a.h"
