#include "baixo/a.h"
